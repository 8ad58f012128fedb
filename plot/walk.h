#pragma once
// The grid positions of the walk. The walk moves X and Y only by adding and
// subtracting the steps, each result rounded to a double, so a position is not
// BoundX1 + k*DX: it is whatever that chain of roundings gives, and the chain
// decides whether one more column or row fits under the upper bound. These
// routines replay exactly that chain.
//
// Per cell, with (x, y) its first corner:
//   P1 = (x, y)  P2 = (x+DX, y)  P3 = (x+DX, y+DY)  P4 = (x+DX-DX, y+DY)
// and the next cell starts at x' = (x+DX-DX)+DX, y' = (y+DY)-DY. After a row,
// the next row starts at Y+DY, with Y as the row's last cell left it.
#include <cstdint>
#include <cstring>
#include <vector>

// Two positions of the walk are the same corner only bit for bit: 0 and -0
// are different corners to the formula.
inline bool SamePosition(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// More columns or rows than this would not fit in memory to any purpose.
inline constexpr int64_t MaxWalkLines = 1 << 20;

struct TWalkColumns {
    std::vector<double> X1; // x of P1 of each column's cells
    std::vector<double> X2; // x of P2 and P3
    std::vector<double> X4; // x of P4
    double XEnd = 0;        // x after the last column, the value that ended the row
};

// False when x never passes Bound2 (a step of 0, a negative step, or one too
// small to move x) or when there would be more than MaxWalkLines columns.
bool PlanColumns(double Bound1, double Bound2, double DX, TWalkColumns& columns);

// Y of P1 and of P3 for each cell of the row that starts at start; returns y
// as the last cell leaves it. y1 and y3 hold `cells` entries.
double RowPositions(double start, double DY, int64_t cells, double* y1, double* y3);
// The same for cells [k0, k1) only (k0 <= k1), stepping quickly over the
// cells before k0 once y no longer drifts.
double RowPositions(double start, double DY, int64_t k0, int64_t k1, double* y1, double* y3);

// Y of P1 and of P3 of cell k alone, as RowPositions gives them.
void CellPositions(double start, double DY, int64_t k, double& y1, double& y3);

// The start of each row, and the value that ended the walk; false as for columns.
bool PlanRows(double Bound1, double Bound2, double DY, int64_t cells, std::vector<double>& starts, double& yEnd);
