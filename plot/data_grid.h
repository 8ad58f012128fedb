#pragma once
// Heights a file holds on a grid of its own, drawn in place of a formula:
// a text matrix, a row a line, its values separated by white space, commas
// or semicolons (one kind a file). An optional first row of x and first
// column of y give the coordinates (the corner between them is ignored);
// without them x and y count the columns and rows from 0. An empty value or
// "nan" is no data, drawn as a hole.
//
//   TDataRead read = ReadDataFile("terrain.txt");
//   if (!read.Error.empty()) return read.Error;   // "terrain.txt, line 3, column 7: 'abc' is no number"
//   const TDataGrid& grid = *read.Grid;           // grid.Z[row * grid.Columns + column], row 0 at the lowest y
//
// Coordinates must step evenly (within a thousandth of a step), rising or
// falling; the grid is stored rising in both. With coordinates, the row and
// column are the first line and value: a row whose first value is empty or
// not a number, or, with white space between values, a first row one value
// shorter than the rest.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/evaluate_block.h"

struct TDataGrid {
    int64_t Columns = 0, Rows = 0; // nodes along x and y, 2 or more each
    // The first and last node's coordinates, rising, and their texts as the
    // file gives them (the walk reads its bounds from text).
    double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    std::string X0Text, X1Text, Y0Text, Y1Text;
    std::vector<double> Z; // Rows x Columns, rising y then rising x; NaN where there is no data
    uint64_t Checksum = 0; // of the file's bytes (FNV-1a), to tell when it changed
};

struct TDataRead {
    std::optional<TDataGrid> Grid;
    std::string Error; // "" when read; else names the file, and the line and column where there is one
};

// At most this many nodes: 2^28 doubles are 2 GiB.
inline constexpr int64_t MaxDataNodes = int64_t{1} << 28;

TDataRead ReadDataText(std::string_view text, const std::string& source);
TDataRead ReadDataFile(const std::string& path);

// FNV-1a over the bytes, as TDataGrid::Checksum.
uint64_t DataChecksum(std::string_view bytes);

// The height at (x, y): a node's value where (x, y) is a node within a
// millionth of a step; between nodes, the bilinear mean of the cell's four
// nodes; NaN outside the grid or where a node in the mean has no data.
double DataHeight(const TDataGrid& grid, double x, double y);

// DataHeight at each point, as the block evaluator gives a formula's values:
// a point without data ends with a text (it is a hole; a data surface's pass
// always leaves holes). Returns count.
size_t DataBlock(const TDataGrid& grid, const double* xs, const double* ys, size_t count, double* z, TPointEnd* ends);
