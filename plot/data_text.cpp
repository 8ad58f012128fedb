/*
 * Cuts the text of a data file into lines of fields and supplies the checks that the matrix and
 * row readers share. SplitDataLines runs first and settles one separator for the whole text; the
 * readers then pass single fields to NoDataText and DataNumber. Line and byte column numbers,
 * counted from 1, travel with the fields so that DataAt can point into the file. Once the
 * coordinates are numbers, UnevenStep tests their spacing.
 */
#include "plot/data_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/printable.h"

namespace {

// The carriage return is blank, so lines ending in CR LF lose it in trimming. The line feed is
// absent because SplitDataLines cuts there.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The offset moves only for blanks dropped in front, so it keeps pointing at the first byte of the
// result.
std::string_view Trim(std::string_view s, size_t& offset)
{
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1), ++offset;
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

// With white space a run of blanks is one gap and no field is empty. With a comma or semicolon
// each separator ends a field, so "1,,3," gives four: "1", "", "3" and "". A row can thus leave
// out a height without shifting the others.
std::vector<TDataField> Split(std::string_view line, char separator)
{
    std::vector<TDataField> fields;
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

} // namespace

// Blank lines and lines starting with # are skipped but still counted, so line numbers match the
// file. A text with nothing else gives no lines and is no failure here.
TResult<TDataLines> SplitDataLines(std::string_view text, const std::string& source)
{
    TDataLines split;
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
        // The unsigned cast keeps bytes above 0x7f, as in UTF-8, from comparing as negative and
        // being taken for control bytes.
        for (size_t i = 0; i < line.size(); ++i)
            if (static_cast<unsigned char>(line[i]) < 0x20 && !Blank(line[i]))
                return Failure(DataAt(source, number, i + 1) + "a control byte");
        // Chosen at the first line with content and kept for the rest. The semicolon wins over the
        // comma, so "1,5;2,5" becomes "1,5" and "2,5", which DataNumber refuses.
        if (!separator) separator = line.find(';') != std::string_view::npos   ? ';'
                                    : line.find(',') != std::string_view::npos ? ','
                                                                               : ' ';
        split.Lines.push_back({Split(line, separator), number});
        if (end == text.size()) break;
    }
    if (separator) split.Separator = separator;
    return split;
}

bool NoDataText(std::string_view s)
{
    return s.empty() || (s.size() == 3 && (s[0] | 0x20) == 'n' && (s[1] | 0x20) == 'a' && (s[2] | 0x20) == 'n');
}

// The whole text must be one finite number: "12abc", "inf" and "1e999" are refused. A leading plus
// is dropped because std::from_chars does not take one. `value` may be overwritten even when the
// result is false.
bool DataNumber(std::string_view s, double& value)
{
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    const auto [stop, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && stop == s.data() + s.size() && std::isfinite(value);
}

std::string DataAt(const std::string& source, size_t line, size_t column)
{
    return Printable(source) + ", line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// Finds the first inner value off the straight line between the two ends, which fit by definition.
// For 0, 10, 25, 30 the step is 10, and index 2 should be 20. A falling list works too, as the
// tolerance uses the step's size. The list needs two or more values, or the division is by 0.
std::optional<TUnevenStep> UnevenStep(const std::vector<double>& c)
{
    const double first = c.front(), step = (c.back() - first) / static_cast<double>(c.size() - 1);
    for (size_t i = 1; i + 1 < c.size(); ++i) {
        const double even = first + step * static_cast<double>(i);
        if (!(std::fabs(c[i] - even) <= EvenTolerance * std::fabs(step))) return TUnevenStep{i, even};
    }
    return std::nullopt;
}

// Drops the plus as DataNumber does and otherwise keeps the file's spelling, so "+1e3" becomes
// "1e3".
std::string DataCoordinateText(std::string_view s)
{
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    return std::string(s);
}
