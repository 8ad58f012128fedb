// Rows of x, y, z on a regular grid, in any order (plot/data_grid.h).
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/printable.h"
#include "plot/data_text.h"

namespace {

// A parsed row with its source line, kept for messages and for the coordinate's text. Line points
// into the caller's TDataLines, which must outlive the row.
struct TRow {
    double X, Y, Z;
    const TDataLine* Line;
};

// The distinct values of one coordinate, rising, each with a row that holds
// it (for its text and for a message's line).
struct TAxis {
    std::vector<double> Values;
    // Runs parallel to Values and holds indices into the vector of rows, not line numbers.
    std::vector<size_t> RowOf;
};

// Sorts row indices by the coordinate and keeps one from each run of equal values, so the rows
// keep their file order. For x of 0, 10, 0, 10 the values are 0 and 10. Equality is exact, so two
// slightly different spellings of a coordinate become two values, which CheckAxis then judges.
// Which of several equal rows lands in RowOf is not fixed, as std::sort is not stable.
TAxis AxisOf(const std::vector<TRow>& rows, double TRow::*coordinate)
{
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a].*coordinate < rows[b].*coordinate; });
    TAxis axis;
    for (size_t i : order)
        if (axis.Values.empty() || axis.Values.back() != rows[i].*coordinate) {
            axis.Values.push_back(rows[i].*coordinate);
            axis.RowOf.push_back(i);
        }
    return axis;
}

// The column of x (0) or y (1) in a row's line.
const TDataField& FieldOf(const TRow& row, size_t k) { return row.Line->Fields[k]; }

// Gives an empty text when the axis is even, otherwise a message placed at a row that holds the
// offending value. The axis needs two or more values, which ReadDataRows checks before calling.
std::string CheckAxis(const TAxis& axis, const std::vector<TRow>& rows, const char* name, size_t k,
                      const std::string& source)
{
    const TRow& last = rows[axis.RowOf.back()];
    // Values rise, so this difference is the whole span. It must be finite before UnevenStep
    // derives a step from it.
    if (!std::isfinite(axis.Values.back() - axis.Values.front()))
        return DataAt(source, last.Line->Number, FieldOf(last, k).Column) + "the " + name +
               " coordinates span more than a double holds";
    if (const std::optional<TUnevenStep> uneven = UnevenStep(axis.Values)) {
        // The index counts distinct values, so RowOf leads back to a row. For x of 0, 1, 2.5 and 3
        // the step is 1 and the index 2, so the message names a row with 2.5 and a value near 2.
        const TRow& row = rows[axis.RowOf[uneven->Index]];
        return DataAt(source, row.Line->Number, FieldOf(row, k).Column) + "the grid is not regular: " + name +
               " = " + Printable(FieldOf(row, k).Text) + " lies off the even step of the " + name +
               " values, which puts a value near " + std::to_string(uneven->Even);
    }
    return "";
}

// A binary search that needs a value taken from the rows the axis was built from. For another
// value it would give the next larger one's index, or the size past the end.
size_t IndexOf(const TAxis& axis, double value)
{
    return static_cast<size_t>(std::lower_bound(axis.Values.begin(), axis.Values.end(), value) - axis.Values.begin());
}

} // namespace

// The grid's shape is derived from the distinct x and y values, and each row is then placed by its
// coordinates, so line order does not matter. A grid is returned only when each node has exactly
// one row.
TDataRead ReadDataRows(const TDataLines& text, const std::string& source)
{
    auto fail = [](std::string why) { return TDataRead{std::nullopt, std::move(why)}; };
    const std::string name = Printable(source);
    const std::vector<TDataLine>& lines = text.Lines;
    // A first line of names (x,y,z) is a header.
    double ignored;
    // The first field is enough to tell: HoldsRows sends text here only if its first line is three
    // words or begins with a number.
    const size_t first = DataNumber(lines[0].Fields[0].Text, ignored) ? 0 : 1;
    // A node takes one row, so more rows than the node limit can never fit. Checking here avoids
    // reserving memory for them.
    if (lines.size() - first > static_cast<size_t>(MaxDataNodes))
        return fail(name + ": more than " + std::to_string(MaxDataNodes) + " heights");

    std::vector<TRow> rows;
    rows.reserve(lines.size() - first);
    for (size_t i = first; i < lines.size(); ++i) {
        const TDataLine& line = lines[i];
        if (line.Fields.size() != 3)
            return fail(DataAt(source, line.Number, line.Fields.back().Column) + std::to_string(line.Fields.size()) +
                        " values, and a row of x, y and z has 3");
        TRow row{0, 0, std::numeric_limits<double>::quiet_NaN(), &line};
        for (size_t k = 0; k < 2; ++k)
            if (!DataNumber(line.Fields[k].Text, k ? row.Y : row.X))
                return fail(DataAt(source, line.Number, line.Fields[k].Column) + "the " + (k ? "y" : "x") +
                            " coordinate '" + Printable(line.Fields[k].Text) + "' is no number");
        // An empty or "nan" z leaves the NaN set above, so the row still claims its node but
        // leaves a hole there.
        if (!NoDataText(line.Fields[2].Text) && !DataNumber(line.Fields[2].Text, row.Z))
            return fail(DataAt(source, line.Number, line.Fields[2].Column) + "'" + Printable(line.Fields[2].Text) +
                        "' is no number");
        rows.push_back(row);
    }
    const TAxis xs = AxisOf(rows, &TRow::X), ys = AxisOf(rows, &TRow::Y);
    // A file with only a header has no rows and so two empty axes; it stops here, before CheckAxis
    // reads their first and last values.
    if (xs.Values.size() < 2 || ys.Values.size() < 2)
        return fail(name + ": a grid needs 2 values of x and 2 of y at least, and this has " +
                    std::to_string(xs.Values.size()) + " of x and " + std::to_string(ys.Values.size()) + " of y");
    if (std::string err = CheckAxis(xs, rows, "x", 0, source); !err.empty()) return fail(err);
    if (std::string err = CheckAxis(ys, rows, "y", 1, source); !err.empty()) return fail(err);

    const size_t width = xs.Values.size(), height = ys.Values.size();
    // The row limit above does not bound the grid: 100000 rows along a diagonal have 100000
    // distinct x and y, which would ask for 10^10 nodes.
    if (static_cast<double>(width) * static_cast<double>(height) > static_cast<double>(MaxDataNodes))
        return fail(name + ": more than " + std::to_string(MaxDataNodes) + " heights");
    TDataGrid grid;
    grid.Columns = static_cast<int64_t>(width);
    grid.Rows = static_cast<int64_t>(height);
    grid.Z.assign(width * height, std::numeric_limits<double>::quiet_NaN());
    // Which row gave each node, +1; 0 for none yet.
    std::vector<size_t> given(width * height, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        // With x values 0, 10, 20 and y values 5, 6, the row for (10, 6) goes to node 1 * 3 + 1 =
        // 4.
        const size_t node = IndexOf(ys, rows[i].Y) * width + IndexOf(xs, rows[i].X);
        // A repeated node is refused even when its z is the same or has no data. The stored number
        // is one above the row's index, hence the - 1 in the message.
        if (given[node])
            return fail(DataAt(source, rows[i].Line->Number, FieldOf(rows[i], 0).Column) + "x = " +
                        Printable(FieldOf(rows[i], 0).Text) + ", y = " + Printable(FieldOf(rows[i], 1).Text) +
                        " again: line " + std::to_string(rows[given[node] - 1].Line->Number) + " gave it first");
        given[node] = i + 1;
        grid.Z[node] = rows[i].Z;
    }
    // A gap is found through `given`, not through Z, because a NaN height may come from a row that
    // says so. The first gap in order of rising y, then x, is reported.
    if (const auto none = std::find(given.begin(), given.end(), size_t{0}); none != given.end()) {
        // The node number splits back into its axes: with width 3, node 4 is x index 1 (4 % 3) and
        // y index 1 (4 / 3).
        const auto node = static_cast<size_t>(none - given.begin());
        return fail(name + ": the grid is not regular: no row for x = " +
                    Printable(FieldOf(rows[xs.RowOf[node % width]], 0).Text) + ", y = " +
                    Printable(FieldOf(rows[ys.RowOf[node / width]], 1).Text) +
                    " (a node without data is a row with an empty or nan z)");
    }
    // The axes already rise, so the ends need no flip as they do in a matrix. Each text comes from
    // a row holding that value.
    auto ends = [&](const TAxis& axis, size_t k, double& lo, double& hi, std::string& loText, std::string& hiText) {
        lo = axis.Values.front();
        hi = axis.Values.back();
        loText = DataCoordinateText(FieldOf(rows[axis.RowOf.front()], k).Text);
        hiText = DataCoordinateText(FieldOf(rows[axis.RowOf.back()], k).Text);
    };
    ends(xs, 0, grid.X0, grid.X1, grid.X0Text, grid.X1Text);
    ends(ys, 1, grid.Y0, grid.Y1, grid.Y0Text, grid.Y1Text);
    return {std::move(grid), ""};
}
