#include "ui/surface_readout.h"

#include <exception>
#include <string>
#include <utility>

#include "base/float_state.h"

TSurfaceReadout::TSurfaceReadout(const TDraw3D& drawn, const TFieldTexts& texts, TPassRecord record)
    : plot_(drawn), texts_(texts), record_(std::move(record)), width_(drawn.Image.Width), height_(drawn.Image.Height)
{
    plot_.Image = {}; // the window keeps the pixels
}

bool TSurfaceReadout::Plan()
{
    if (plan_ != TPlan::Pending) return plan_ == TPlan::Ready;
    plan_ = TPlan::Unusable;
    TDraw3D scratch{};
    TSettings s;
    TField bad{};
    try {
        if (!ReadSettings(scratch, texts_, s, bad).empty()) return false;
    } catch (const std::exception&) {
        return false;
    }
    double yEnd = 0;
    if (!PlanColumns(s.BoundX1, s.BoundX2, plot_.DX, columns_)
        || !PlanRows(s.BoundY1, s.BoundY2, plot_.DY, static_cast<int64_t>(columns_.X1.size()), rowStarts_, yEnd))
        return false;
    // A record from another grid would name other cells.
    if (static_cast<int64_t>(columns_.X1.size()) != record_.Columns
        || static_cast<int64_t>(rowStarts_.size()) != record_.Rows)
        return false;
    std::string err;
    program_ = CompilePostfix(plot_, s.Formula, err);
    compiled_ = err.empty();
    y1_.resize(columns_.X1.size());
    y3_.resize(columns_.X1.size());
    plan_ = TPlan::Ready;
    return true;
}

std::optional<TSurfacePoint> TSurfaceReadout::At(int32_t px, int32_t py)
{
    const TFloatState state;
    if (px < 0 || py < 0 || px >= width_ || py >= height_) return std::nullopt;
    const size_t pixel = static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px);
    if (pixel >= record_.CellOfPixel.size()) return std::nullopt;
    const uint64_t cell = record_.CellOfPixel[pixel];
    if (cell == 0 || !Plan()) return std::nullopt;
    const uint64_t columns = static_cast<uint64_t>(record_.Columns);
    const auto row = static_cast<size_t>((cell - 1) / columns);
    const auto column = static_cast<int64_t>((cell - 1) % columns);
    if (row >= rowStarts_.size()) return std::nullopt;

    RowPositions(rowStarts_[row], plot_.DY, column, column + 1, y1_.data(), y3_.data());
    TSurfacePoint point{columns_.X1[static_cast<size_t>(column)], y1_[static_cast<size_t>(column)], std::nullopt};
    if (!compiled_) return point;
    plot_.X = point.X;
    plot_.Y = point.Y;
    std::string err;
    try {
        const double z = EvaluatePostfix(plot_, program_, err);
        if (err.empty()) point.Z = z;
    } catch (const std::exception&) {
        // the pass drew this cell, so its corner evaluated; nothing to add if not
    }
    return point;
}

QString ReadoutText(const TSurfacePoint& point)
{
    const auto number = [](double v) { return QString::number(v, 'g', 6); };
    QString text = QStringLiteral("x = %1, y = %2").arg(number(point.X), number(point.Y));
    if (point.Z) text += QStringLiteral(", z = %1").arg(number(*point.Z));
    return text;
}
