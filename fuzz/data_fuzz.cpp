// Any bytes -> the data reader: every outcome must be a grid or a one-line
// message that names the source; a grid's heights are then read at its
// nodes, between them and outside, as the pass reads them. Nothing may crash,
// leak or read out of bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plot/data_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TDataRead read = ReadDataText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    if (!read.Grid) {
        if (read.Error.empty() || read.Error.find('\n') != std::string::npos || read.Error.rfind("fuzz.txt", 0) != 0)
            std::abort();
        return 0;
    }
    const TDataGrid& grid = *read.Grid;
    if (grid.Columns < 2 || grid.Rows < 2 || grid.Z.size() != static_cast<size_t>(grid.Columns * grid.Rows)
        || !(grid.X0 < grid.X1) || !(grid.Y0 < grid.Y1))
        std::abort();
    // Nodes, between them, outside, and within a hair before the first node.
    const double hair = (grid.X1 - grid.X0) * 1e-12;
    const double xs[] = {grid.X0, grid.X1, (grid.X0 + grid.X1) / 2, grid.X0 - 1, grid.X1 + (grid.X1 - grid.X0),
                         grid.X0 - hair};
    const double ys[] = {grid.Y0, grid.Y1, grid.Y0 / 3 + grid.Y1 * 2 / 3, grid.Y1 + 1, grid.Y0,
                         grid.Y0 / 3 + grid.Y1 * 2 / 3};
    double z[6];
    TPointEnd ends[6];
    DataBlock(grid, xs, ys, 6, z, ends);
    for (int i = 0; i < 6; ++i)
        if (std::isnan(z[i])) std::abort();
    return 0;
}
