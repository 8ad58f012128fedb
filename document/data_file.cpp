#include "document/data_file.h"

#include <cstdio>
#include <memory>

#include "base/printable.h"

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
    Text(doc.Fields, TField::EditBoundX1) = grid.X0Text;
    Text(doc.Fields, TField::EditBoundX2) = grid.X1Text;
    Text(doc.Fields, TField::EditBoundY1) = grid.Y0Text;
    Text(doc.Fields, TField::EditBoundY2) = grid.Y1Text;
    Text(doc.Fields, TField::EditSegmX) = std::to_string(grid.Columns - 1);
    Text(doc.Fields, TField::EditSegmY) = std::to_string(grid.Rows - 1);
    doc.Options.Data = std::make_shared<const TDataGrid>(std::move(*read.Grid));
    return "";
}
