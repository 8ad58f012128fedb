/*
 * Turns a pixel of a drawn picture back into a point of the surface. The pass's record gives the
 * number of the cell that owns the pixel, Plan replays the grid walk once to place that cell, and
 * At finds the height there, from the data grid or from a formula compiled when first needed. If
 * the cell's first corner has no value, At computes its four corners and takes the first point of
 * the part with values. At changes plot_, the scratch rows and the compiled formulas as it works,
 * so calls on one object must not overlap.
 */
#include "ui/surface_readout.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "base/float_state.h"
#include "formula/evaluate_block.h"
#include "plot/cell_edges.h"

TSurfaceReadout::TSurfaceReadout(const TDraw3D& drawn, const TFieldTexts& texts, TPassRecord record,
                                 std::vector<TSceneSurface> further, std::vector<uint8_t> surfaceOfPixel,
                                 std::vector<TParameter> parameters, std::shared_ptr<const TDataGrid> data)
    : plot_(drawn), texts_(texts), record_(std::move(record)), width_(drawn.Image.Width), height_(drawn.Image.Height),
      further_(std::move(further)), surfaceOfPixel_(std::move(surfaceOfPixel)), parameters_(std::move(parameters)),
      data_(std::move(data))
{
    plot_.Image = {}; // the window keeps the pixels
    // Hidden further surfaces do not count: when none is visible, the text names no surface
    // number.
    for (const TSceneSurface& s : further_) several_ |= s.Visible;
    // Slot 0 is for the fields' formula, so slot k belongs to further_[k - 1].
    programs_.resize(further_.size() + 1);
}

bool TSurfaceReadout::Plan()
{
    if (plan_ != TPlan::Pending) return plan_ == TPlan::Ready;
    // Marked first, so that each early return below is a lasting answer and later calls do not
    // replay the walk again.
    plan_ = TPlan::Unusable;
    TSettings s;
    try {
        const std::optional<TSettings> read = SettingsOf(texts_);
        if (!read) return false;
        s = *read;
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
    // Cell numbers start at 1, since 0 is background, and run along the rows: with 40 columns,
    // cell 85 is row 84 / 40 = 2 and column 84 % 40 = 4.
    const uint64_t columns = static_cast<uint64_t>(record_.Columns);
    const auto row = static_cast<size_t>((cell - 1) / columns);
    const auto column = static_cast<int64_t>((cell - 1) % columns);
    if (row >= rowStarts_.size()) return std::nullopt;

    // Asks for this one column only; its results are read at the column's own index, which is why
    // the scratch rows are as long as the grid is wide.
    RowPositions(rowStarts_[row], plot_.DY, column, column + 1, y1_.data(), y3_.data());
    TSurfacePoint point{columns_.X1[static_cast<size_t>(column)], y1_[static_cast<size_t>(column)], std::nullopt};
    point.Several = several_;
    if (pixel < surfaceOfPixel_.size()) point.Surface = surfaceOfPixel_[pixel];
    const size_t k = static_cast<size_t>(point.Surface);
    if (k >= programs_.size()) return point;
    // A data cell is drawn only when its four nodes have data: P1 is a node.
    if (k == 0 && data_) {
        if (const double z = DataHeight(*data_, point.X, point.Y); !std::isnan(z)) point.Z = z;
        return point;
    }
    // A formula that does not compile leaves its slot empty: the point has no height, and the next
    // call tries again.
    if (!programs_[k]) {
        std::string err;
        const std::string& formula = k == 0 ? Text(texts_, TField::EditRov) : further_[k - 1].Formula;
        const TPostfix program = CompilePostfix(plot_, formula, err, parameters_);
        if (!err.empty()) return point;
        programs_[k] = program;
    }
    plot_.X = point.X;
    plot_.Y = point.Y;
    std::string err;
    try {
        const double z = EvaluatePostfix(plot_, *programs_[k], err);
        if (err.empty()) {
            point.Z = z;
            return point;
        }
    } catch (const std::exception&) {
    }
    // Without a value at P1 the pass drew the cell with holes, as its part
    // where the formula has values: the point is that part's first.
    const double xs[4] = {point.X, columns_.X2[static_cast<size_t>(column)], columns_.X2[static_cast<size_t>(column)],
                          columns_.X4[static_cast<size_t>(column)]};
    // The corners go round the cell: the first two share P1's y, the last two the y of the far
    // side.
    const double ys[4] = {point.Y, point.Y, y3_[static_cast<size_t>(column)], y3_[static_cast<size_t>(column)]};
    double z[4];
    TPointEnd ends[4];
    const TBlockProgram block(plot_, *programs_[k]);
    TBlockStack stack(block);
    // A call may finish fewer points than asked for, so the next one starts behind those already
    // done.
    for (size_t done = 0; done < 4;)
        done += EvaluateBlock(block, stack, xs + done, ys + done, 4 - done, z + done, ends + done);
    TCellCorners corners;
    for (int p = 0; p < 4; ++p) {
        corners.P[p] = {xs[p], ys[p], z[p]};
        corners.Defined[p] = !ends[p].Text && !ends[p].Fault;
    }
    TCellEdges edges(block, true, std::nullopt);
    edges.Add(corners);
    edges.Find();
    const TCellFacets facets = edges.Facets(0);
    // With nothing of the cell to show, the point keeps P1's x and y and has no height.
    if (facets.Count == 0) return point;
    const TVector3& first = facets.Corner[0][0].P;
    point.X = first.X;
    point.Y = first.Y;
    point.Z = first.Z;
    return point;
}

QString ReadoutText(const TSurfacePoint& point)
{
    const auto number = [](double v) { return QString::number(v, 'g', 6); };
    QString text = QStringLiteral("x = %1, y = %2").arg(number(point.X), number(point.Y));
    if (point.Several) text = QStringLiteral("surface %1: ").arg(point.Surface + 1) + text;
    if (point.Z) text += QStringLiteral(", z = %1").arg(number(*point.Z));
    return text;
}
