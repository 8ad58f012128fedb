#include "plot/data_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/input_file.h"
#include "base/printable.h"
#include "plot/data_raster.h"
#include "plot/data_text.h"

namespace {

constexpr double NoData = std::numeric_limits<double>::quiet_NaN();
// How far a point of the walk may lie from a node and still take its value,
// in steps: the walk's roundings stay far within it.
constexpr double StepTolerance = 1e-6;

// Rows of x, y and z: a first line of three words (x,y,z), or first two
// lines of three values each, beginning with a number. A matrix with
// coordinates begins with an empty or worded corner followed by numbers, or
// with white space a first row one value shorter than the second; a matrix
// three heights wide and without coordinates reads as rows.
bool HoldsRows(const TDataLines& text)
{
    const std::vector<TDataLine>& lines = text.Lines;
    const std::vector<TDataField>& head = lines[0].Fields;
    if (head.size() != 3) return false;
    double ignored;
    auto word = [&](const TDataField& f) { return !NoDataText(f.Text) && !DataNumber(f.Text, ignored); };
    if (std::all_of(head.begin(), head.end(), word)) return true;
    return DataNumber(head[0].Text, ignored) && (lines.size() < 2 || lines[1].Fields.size() == 3);
}

} // namespace

uint64_t DataChecksum(std::string_view bytes) { return DataChecksumOn(FnvBasis, bytes); }

TDataRead ReadDataText(std::string_view text, const std::string& source)
{
    TResult<TDataLines> lines = SplitDataLines(text, source);
    if (!lines) return {std::nullopt, lines.Reason()};
    if (lines->Lines.empty()) return {std::nullopt, Printable(source) + ": no values"};
    TDataRead read = HoldsRows(*lines) ? ReadDataRows(*lines, source) : ReadDataMatrix(*lines, source);
    if (read.Grid) read.Grid->Checksum = DataChecksum(text);
    return read;
}

TDataRead ReadDataFile(const std::string& path)
{
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return {std::nullopt, "cannot read the data file " + Printable(path) + ": its name holds control bytes"};
    TInputFile file(path);
    if (!file.Error().empty()) return {std::nullopt, "cannot read " + Printable(path) + ": " + file.Error()};
    // GDAL reads a raster by its name and looks at its bytes more than once:
    // a pipe is text.
    if (file.Regular())
        if (std::optional<TDataRead> raster = ReadDataRaster(path)) return std::move(*raster);
    // Text of a grid at MaxDataNodes, at most 32 bytes a value.
    constexpr uint64_t MaxBytes = static_cast<uint64_t>(MaxDataNodes) * 32;
    std::string text;
    char block[1 << 16];
    for (size_t n; (n = file.Read(block, sizeof block)) > 0;) {
        if (text.size() + n > MaxBytes)
            return {std::nullopt, "cannot read " + Printable(path) + ": larger than " +
                                      std::to_string(MaxBytes >> 30) + " GiB"};
        text.append(block, n);
    }
    if (!file.Error().empty()) return {std::nullopt, "cannot read " + Printable(path) + ": " + file.Error()};
    return ReadDataText(text, path);
}

double DataHeight(const TDataGrid& grid, double x, double y)
{
    const double sx = (grid.X1 - grid.X0) / static_cast<double>(grid.Columns - 1);
    const double sy = (grid.Y1 - grid.Y0) / static_cast<double>(grid.Rows - 1);
    const double u = (x - grid.X0) / sx, v = (y - grid.Y0) / sy;
    if (!(u > -StepTolerance && v > -StepTolerance && u < static_cast<double>(grid.Columns - 1) + StepTolerance &&
          v < static_cast<double>(grid.Rows - 1) + StepTolerance))
        return NoData;
    auto node = [&](int64_t k, int64_t r) { return grid.Z[static_cast<size_t>(r * grid.Columns + k)]; };
    const double ku = std::round(u), kv = std::round(v);
    const auto k = static_cast<int64_t>(ku), r = static_cast<int64_t>(kv);
    if (std::fabs(u - ku) <= StepTolerance && std::fabs(v - kv) <= StepTolerance) return node(k, r);
    // A point within the tolerance outside the first node (u or v just
    // below 0) takes the first cell, as one just past the last takes the last.
    const int64_t k0 = std::clamp(static_cast<int64_t>(std::floor(u)), int64_t{0}, grid.Columns - 2);
    const int64_t r0 = std::clamp(static_cast<int64_t>(std::floor(v)), int64_t{0}, grid.Rows - 2);
    const double a = std::clamp(u - static_cast<double>(k0), 0.0, 1.0), b = std::clamp(v - static_cast<double>(r0), 0.0, 1.0);
    return (1 - b) * ((1 - a) * node(k0, r0) + a * node(k0 + 1, r0)) +
           b * ((1 - a) * node(k0, r0 + 1) + a * node(k0 + 1, r0 + 1));
}

size_t DataBlock(const TDataGrid& grid, const double* xs, const double* ys, size_t count, double* z, TPointEnd* ends)
{
    for (size_t i = 0; i < count; ++i) {
        const double h = DataHeight(grid, xs[i], ys[i]);
        const bool none = std::isnan(h);
        z[i] = none ? 0 : h;
        ends[i] = {static_cast<uint8_t>(none ? 1 + BadExpressionEvalText : 0), 0};
    }
    return count;
}
