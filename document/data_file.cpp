#include "document/data_file.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "base/printable.h"

namespace {

// The cells along one axis of the grid, every stride-th node, and the upper
// bound's text where that leaves the last node out.
struct TSubsample {
    int64_t Cells, Stride;
    std::string Upper;
};

// Cells a field asks for: a whole number from 1 to the file's cells; more, or
// none (the option left it empty), is the file's own.
TSubsample SubsampleOf(const std::string& asked, int64_t cells, double lo, double hi, const std::string& hiText)
{
    int64_t n = 0;
    const auto [stop, error] = std::from_chars(asked.data(), asked.data() + asked.size(), n);
    if (error != std::errc() || stop != asked.data() + asked.size() || n < 1 || n >= cells) return {cells, 1, hiText};
    // Every stride-th node from the first: no more cells than asked, each
    // cell the same stride of the file's, so that every corner is a node and
    // takes its value unchanged. The nodes past the last whole stride are
    // left out, fewer than a stride.
    const int64_t stride = (cells + n - 1) / n, taken = cells / stride;
    if (taken * stride == cells) return {taken, stride, hiText};
    const double upper = lo + (hi - lo) * static_cast<double>(taken * stride) / static_cast<double>(cells);
    char text[32];
    return {taken, stride, {text, std::to_chars(text, text + sizeof text, upper).ptr}};
}

} // namespace

std::string ChecksumText(uint64_t checksum)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(checksum));
    return text;
}

std::string LoadData(TDocument& doc, std::string& warning)
{
    TDataRead read = ReadDataFile(doc.Data);
    if (!read.Error.empty()) return read.Error;
    const TDataGrid& grid = *read.Grid;
    const std::string checksum = ChecksumText(grid.Checksum);
    if (!doc.DataChecksum.empty() && doc.DataChecksum != checksum)
        warning = Printable(doc.Data) + " has changed since these settings were written (checksum " + checksum +
                  ", was " + Printable(doc.DataChecksum) + ")";
    doc.DataChecksum = checksum;
    const TSubsample x = SubsampleOf(Text(doc.Fields, TField::EditSegmX), grid.Columns - 1, grid.X0, grid.X1,
                                     grid.X1Text);
    const TSubsample y = SubsampleOf(Text(doc.Fields, TField::EditSegmY), grid.Rows - 1, grid.Y0, grid.Y1,
                                     grid.Y1Text);
    Text(doc.Fields, TField::EditBoundX1) = grid.X0Text;
    Text(doc.Fields, TField::EditBoundX2) = x.Upper;
    Text(doc.Fields, TField::EditBoundY1) = grid.Y0Text;
    Text(doc.Fields, TField::EditBoundY2) = y.Upper;
    Text(doc.Fields, TField::EditSegmX) = std::to_string(x.Cells);
    Text(doc.Fields, TField::EditSegmY) = std::to_string(y.Cells);
    doc.Options.Data = std::make_shared<const TDataGrid>(std::move(*read.Grid));
    return "";
}
