// A text matrix: a row of heights a line, an optional first row of x and
// first column of y (plot/data_grid.h).
#include <cmath>
#include <limits>

#include "base/printable.h"
#include "plot/data_text.h"

namespace {

// Coordinates that step evenly from the first to the last, rising or falling.
std::string CheckSteps(const std::vector<double>& c, const char* axis, const std::string& where)
{
    // Both callers pass two or more finite values, so front and back exist and neither is NaN.
    const double first = c.front(), last = c.back();
    // This test comes before UnevenStep, which accepts a constant list because its step and its
    // deviations are all 0. DataHeight divides by the step, so a step of 0 must not get through.
    if (!(first != last)) return where + "the " + axis + " coordinates do not change";
    // Two finite ends can still lie too far apart: -1e308 to 1e308 overflows to infinity.
    // UnevenStep would then compare infinity with infinity and find every step even.
    if (!std::isfinite(last - first)) return where + "the " + axis + " coordinates span more than a double holds";
    if (const std::optional<TUnevenStep> uneven = UnevenStep(c))
        return where + "the " + axis + " coordinates do not step evenly: number " + std::to_string(uneven->Index + 1) +
               " should lie near " + std::to_string(uneven->Even);
    return "";
}

} // namespace

// Heights are read in file order and mirrored in place only at the end, so error messages can use
// the file's own lines and columns. The text must hold at least one line, which ReadDataText
// checks before it calls. Checksum stays 0 here, and ReadDataText fills it in from the whole text.
TDataRead ReadDataMatrix(const TDataLines& text, const std::string& source)
{
    auto fail = [](std::string why) { return TDataRead{std::nullopt, std::move(why)}; };
    const std::string name = Printable(source);
    const std::vector<TDataLine>& lines = text.Lines;
    const char separator = text.Separator;

    // Coordinates: a first row whose first value is empty or no number, or
    // one value short with white space.
    auto numeric = [](std::string_view s) {
        double v;
        return NoDataText(s) || DataNumber(s, v);
    };
    const std::vector<TDataField>& head = lines[0].Fields;
    // White space cannot show an empty corner, so the row lengths tell: "0 10 20" above "5 1 2 3"
    // has 3 values against 4 and is a row of x.
    const bool shortHead = separator == ' ' && lines.size() > 1 && head.size() + 1 == lines[1].Fields.size();
    // The empty corner needs its own test because numeric() takes an empty text as no data. A
    // first value of "nan" therefore counts as a height, not as a corner.
    const bool coordinates = shortHead || head.front().Text.empty() || !numeric(head.front().Text);
    const size_t skip = coordinates ? 1 : 0;   // rows and columns before the heights
    const size_t xFrom = shortHead ? 0 : skip; // the first x in the head row
    // With commas, ",0,10,20" has 4 fields and xFrom 1, so the width is 3. The short head "0 10
    // 20" has 3 fields and xFrom 0, which gives 3 as well.
    const size_t width = coordinates ? head.size() - xFrom : head.size();
    const size_t rows = lines.size() - skip;
    if (width < 2 || rows < 2)
        return fail(name + ": a grid needs 2 rows and 2 columns of heights at least, and this has " +
                    std::to_string(rows) + " by " + std::to_string(width));
    // The product is taken in doubles because a size_t product could wrap round and pass. It has
    // to come before the resize below.
    if (static_cast<double>(width) * static_cast<double>(rows) > static_cast<double>(MaxDataNodes))
        return fail(name + ": more than " + std::to_string(MaxDataNodes) + " heights");

    TDataGrid grid;
    grid.Columns = static_cast<int64_t>(width);
    grid.Rows = static_cast<int64_t>(rows);
    grid.Z.resize(width * rows);
    std::vector<double> xs(width), ys(rows);
    // These are views into the fields' text; strings are made only for the four end coordinates.
    std::vector<std::string_view> xTexts(width), yTexts(rows);
    for (size_t k = 0; k < width; ++k) {
        if (!coordinates) {
            xs[k] = static_cast<double>(k);
            continue;
        }
        const TDataField& f = head[xFrom + k];
        if (!DataNumber(f.Text, xs[k]))
            return fail(DataAt(source, lines[0].Number, f.Column) + "the x coordinate '" + Printable(f.Text) +
                        "' is no number");
        xTexts[k] = f.Text;
    }
    for (size_t r = 0; r < rows; ++r) {
        const TDataLine& line = lines[r + skip];
        // The expected count comes from the first row. Under a short head it is one more than that
        // row holds, since the y value comes in addition.
        if (line.Fields.size() != width + skip)
            return fail(DataAt(source, line.Number, line.Fields.back().Column) + std::to_string(line.Fields.size()) +
                        " values, and the rows before have " + std::to_string(width + skip));
        if (coordinates) {
            // A coordinate has to be a finite number: empty and "nan" are refused here, though
            // they are allowed as heights.
            const TDataField& f = line.Fields[0];
            if (!DataNumber(f.Text, ys[r]))
                return fail(DataAt(source, line.Number, f.Column) + "the y coordinate '" + Printable(f.Text) +
                            "' is no number");
            yTexts[r] = f.Text;
        } else
            ys[r] = static_cast<double>(r);
        for (size_t k = 0; k < width; ++k) {
            const TDataField& f = line.Fields[skip + k];
            double z = std::numeric_limits<double>::quiet_NaN();
            // NoDataText goes first because DataNumber refuses both "nan" and an empty text. For
            // those, z keeps its NaN and the node becomes a hole.
            if (!NoDataText(f.Text) && !DataNumber(f.Text, z))
                return fail(DataAt(source, line.Number, f.Column) + "'" + Printable(f.Text) + "' is no number");
            grid.Z[r * width + k] = z;
        }
    }
    if (coordinates) {
        if (std::string err = CheckSteps(xs, "x", name + ": "); !err.empty()) return fail(err);
        if (std::string err = CheckSteps(ys, "y", name + ": "); !err.empty()) return fail(err);
    }
    // Stored rising in both.
    const bool flipX = xs.back() < xs.front(), flipY = ys.back() < ys.front();
    // Each pair is swapped once, so the loop stops at half the width: with 5 columns, 0 and 4
    // change places, then 1 and 3, and column 2 stays.
    if (flipX)
        for (size_t r = 0; r < rows; ++r)
            for (size_t k = 0; k < width / 2; ++k) std::swap(grid.Z[r * width + k], grid.Z[r * width + width - 1 - k]);
    if (flipY)
        for (size_t r = 0; r < rows / 2; ++r)
            for (size_t k = 0; k < width; ++k) std::swap(grid.Z[r * width + k], grid.Z[(rows - 1 - r) * width + k]);
    // Only the heights were mirrored; the coordinate lists are still in file order. For y of 30,
    // 20, 10, flip is true, so a is 2 and b is 0, which gives lo 10 and hi 30 with the texts of
    // the same two rows.
    auto ends = [&](const std::vector<double>& c, const std::vector<std::string_view>& t, bool flip, double& lo,
                    double& hi, std::string& loText, std::string& hiText) {
        const size_t a = flip ? c.size() - 1 : 0, b = flip ? 0 : c.size() - 1;
        lo = c[a];
        hi = c[b];
        // Without coordinates the values are whole counts from 0, so the cast gives "4" where a
        // double would print as "4.000000".
        loText = coordinates ? DataCoordinateText(t[a]) : std::to_string(static_cast<int64_t>(c[a]));
        hiText = coordinates ? DataCoordinateText(t[b]) : std::to_string(static_cast<int64_t>(c[b]));
    };
    ends(xs, xTexts, flipX, grid.X0, grid.X1, grid.X0Text, grid.X1Text);
    ends(ys, yTexts, flipY, grid.Y0, grid.Y1, grid.Y0Text, grid.Y1Text);
    return {std::move(grid), ""};
}
