#include "plot/data_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/input_file.h"
#include "base/printable.h"

namespace {

constexpr double NoData = std::numeric_limits<double>::quiet_NaN();
// How far a coordinate may lie from its even step, in steps: a file written
// with six digits stays within it.
constexpr double EvenTolerance = 1e-3;
// How far a point of the walk may lie from a node and still take its value,
// in steps: the walk's roundings stay far within it.
constexpr double StepTolerance = 1e-6;

struct TField {
    std::string_view Text;
    size_t Column; // 1-based byte column
};

struct TLine {
    std::vector<TField> Fields;
    size_t Number;
};

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s, size_t& offset)
{
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1), ++offset;
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<TField> Split(std::string_view line, char separator)
{
    std::vector<TField> fields;
    if (separator == ' ') {
        for (size_t i = 0; i < line.size();) {
            if (Blank(line[i])) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < line.size() && !Blank(line[end])) ++end;
            fields.push_back({line.substr(i, end - i), i + 1});
            i = end;
        }
        return fields;
    }
    for (size_t start = 0;;) {
        const size_t end = std::min(line.find(separator, start), line.size());
        size_t offset = start;
        const std::string_view field = Trim(line.substr(start, end - start), offset);
        fields.push_back({field, offset + 1});
        if (end == line.size()) return fields;
        start = end + 1;
    }
}

bool IsNan(std::string_view s)
{
    return s.size() == 3 && (s[0] | 0x20) == 'n' && (s[1] | 0x20) == 'a' && (s[2] | 0x20) == 'n';
}

// A finite number, the whole text.
bool Number(std::string_view s, double& value)
{
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    const auto [stop, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && stop == s.data() + s.size() && std::isfinite(value);
}

std::string At(const std::string& source, size_t line, size_t column)
{
    return Printable(source) + ", line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// Coordinates that step evenly from the first to the last, rising or falling.
std::string CheckSteps(const std::vector<double>& c, const char* axis, const std::string& where)
{
    const double first = c.front(), last = c.back(), n = static_cast<double>(c.size() - 1);
    if (!(first != last)) return where + "the " + axis + " coordinates do not change";
    if (!std::isfinite(last - first)) return where + "the " + axis + " coordinates span more than a double holds";
    const double step = (last - first) / n;
    for (size_t i = 1; i + 1 < c.size(); ++i) {
        const double even = first + step * static_cast<double>(i);
        if (!(std::fabs(c[i] - even) <= EvenTolerance * std::fabs(step)))
            return where + "the " + axis + " coordinates do not step evenly: number " + std::to_string(i + 1) +
                   " should lie near " + std::to_string(even);
    }
    return "";
}

} // namespace

uint64_t DataChecksum(std::string_view bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

TDataRead ReadDataText(std::string_view text, const std::string& source)
{
    auto fail = [](std::string why) { return TDataRead{std::nullopt, std::move(why)}; };
    const std::string name = Printable(source);
    // The lines with something on them; "#" begins a comment line.
    std::vector<TLine> lines;
    char separator = 0;
    size_t number = 0;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        size_t offset = 0;
        const std::string_view content = Trim(line, offset);
        if (content.empty() || content.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        for (size_t i = 0; i < line.size(); ++i)
            if (static_cast<unsigned char>(line[i]) < 0x20 && !Blank(line[i]))
                return fail(At(source, number, i + 1) + "a control byte");
        if (!separator) separator = line.find(';') != std::string_view::npos   ? ';'
                                    : line.find(',') != std::string_view::npos ? ','
                                                                               : ' ';
        lines.push_back({Split(line, separator), number});
        if (end == text.size()) break;
    }
    if (lines.empty()) return fail(name + ": no values");

    // Coordinates: a first row whose first value is empty or no number, or
    // one value short with white space.
    auto numeric = [](std::string_view s) {
        double v;
        return s.empty() || IsNan(s) || Number(s, v);
    };
    const std::vector<TField>& head = lines[0].Fields;
    const bool shortHead = separator == ' ' && lines.size() > 1 && head.size() + 1 == lines[1].Fields.size();
    const bool coordinates = shortHead || head.front().Text.empty() || !numeric(head.front().Text);
    const size_t skip = coordinates ? 1 : 0;   // rows and columns before the heights
    const size_t xFrom = shortHead ? 0 : skip; // the first x in the head row
    const size_t width = coordinates ? head.size() - xFrom : head.size();
    const size_t rows = lines.size() - skip;
    if (width < 2 || rows < 2)
        return fail(name + ": a grid needs 2 rows and 2 columns of heights at least, and this has " +
                    std::to_string(rows) + " by " + std::to_string(width));
    if (static_cast<double>(width) * static_cast<double>(rows) > static_cast<double>(MaxDataNodes))
        return fail(name + ": more than " + std::to_string(MaxDataNodes) + " heights");

    TDataGrid grid;
    grid.Columns = static_cast<int64_t>(width);
    grid.Rows = static_cast<int64_t>(rows);
    grid.Z.resize(width * rows);
    std::vector<double> xs(width), ys(rows);
    std::vector<std::string_view> xTexts(width), yTexts(rows);
    for (size_t k = 0; k < width; ++k) {
        if (!coordinates) {
            xs[k] = static_cast<double>(k);
            continue;
        }
        const TField& f = head[xFrom + k];
        if (!Number(f.Text, xs[k]))
            return fail(At(source, lines[0].Number, f.Column) + "the x coordinate '" + Printable(f.Text) +
                        "' is no number");
        xTexts[k] = f.Text;
    }
    for (size_t r = 0; r < rows; ++r) {
        const TLine& line = lines[r + skip];
        if (line.Fields.size() != width + skip)
            return fail(At(source, line.Number, line.Fields.back().Column) + std::to_string(line.Fields.size()) +
                        " values, and the rows before have " + std::to_string(width + skip));
        if (coordinates) {
            const TField& f = line.Fields[0];
            if (!Number(f.Text, ys[r]))
                return fail(At(source, line.Number, f.Column) + "the y coordinate '" + Printable(f.Text) +
                            "' is no number");
            yTexts[r] = f.Text;
        } else
            ys[r] = static_cast<double>(r);
        for (size_t k = 0; k < width; ++k) {
            const TField& f = line.Fields[skip + k];
            double z = NoData;
            if (!f.Text.empty() && !IsNan(f.Text) && !Number(f.Text, z))
                return fail(At(source, line.Number, f.Column) + "'" + Printable(f.Text) + "' is no number");
            grid.Z[r * width + k] = z;
        }
    }
    if (coordinates) {
        if (std::string err = CheckSteps(xs, "x", name + ": "); !err.empty()) return fail(err);
        if (std::string err = CheckSteps(ys, "y", name + ": "); !err.empty()) return fail(err);
    }
    // Stored rising in both.
    const bool flipX = xs.back() < xs.front(), flipY = ys.back() < ys.front();
    if (flipX)
        for (size_t r = 0; r < rows; ++r)
            for (size_t k = 0; k < width / 2; ++k) std::swap(grid.Z[r * width + k], grid.Z[r * width + width - 1 - k]);
    if (flipY)
        for (size_t r = 0; r < rows / 2; ++r)
            for (size_t k = 0; k < width; ++k) std::swap(grid.Z[r * width + k], grid.Z[(rows - 1 - r) * width + k]);
    auto ends = [&](const std::vector<double>& c, const std::vector<std::string_view>& t, bool flip, double& lo,
                    double& hi, std::string& loText, std::string& hiText) {
        const size_t a = flip ? c.size() - 1 : 0, b = flip ? 0 : c.size() - 1;
        lo = c[a];
        hi = c[b];
        loText = coordinates ? std::string(t[a]) : std::to_string(static_cast<int64_t>(c[a]));
        hiText = coordinates ? std::string(t[b]) : std::to_string(static_cast<int64_t>(c[b]));
        if (!loText.empty() && loText[0] == '+') loText.erase(0, 1);
        if (!hiText.empty() && hiText[0] == '+') hiText.erase(0, 1);
    };
    ends(xs, xTexts, flipX, grid.X0, grid.X1, grid.X0Text, grid.X1Text);
    ends(ys, yTexts, flipY, grid.Y0, grid.Y1, grid.Y0Text, grid.Y1Text);
    grid.Checksum = DataChecksum(text);
    return {std::move(grid), ""};
}

TDataRead ReadDataFile(const std::string& path)
{
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return {std::nullopt, "cannot read the data file " + Printable(path) + ": its name holds control bytes"};
    TInputFile file(path);
    if (!file.Error().empty()) return {std::nullopt, "cannot read " + Printable(path) + ": " + file.Error()};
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
    const int64_t k0 = std::min(static_cast<int64_t>(std::floor(u)), grid.Columns - 2);
    const int64_t r0 = std::min(static_cast<int64_t>(std::floor(v)), grid.Rows - 2);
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
