#pragma once
// Where the corners of a row's cells lie on the row's two lines of points:
// its bottom line at y of P1 and P2, its top line at y of P3 and P4. Cell n,
// counted in drawing order, has
//
//   P1 = bottom[A[n]]  P2 = bottom[B[n]]  P3 = top[B[n]]  P4 = top[C[n]]
//
// and points Begin[n] .. Begin[n+1]-1 of each line are those that cell n
// uses first, so the cells of a chunk (a range of columns computed by one
// thread) own a range of points that no other chunk writes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/walk.h"

struct TLineLayout {
    std::vector<double> X;        // x of each point on both lines; empty when each row gives its own
    std::vector<int32_t> A, B, C; // per cell in drawing order
    std::vector<int32_t> Begin;   // per cell in drawing order, and the number of points at the end
    // Per cell in drawing order: how many cells from it on each have A and B
    // one point past those of the cell before (itself counted), so that
    // their P1, P2 and P3 are runs of consecutive points.
    std::vector<int32_t> InStep;

    size_t Points() const { return static_cast<size_t>(Begin.back()); }
};

// Columns go in stretches of StretchColumns from the first: a thread computes
// and draws a stretch's cells together.
constexpr size_t StretchColumns = 64;

// Cells are drawn from the last column to the first when `leftwards`; a chunk
// starts every `chunk` columns from the first, a multiple of StretchColumns.
struct TChunking {
    size_t Cells;
    size_t Chunk;
    bool Leftwards;

    size_t Column(size_t n) const { return Leftwards ? Cells - 1 - n : n; }
    bool Starts(size_t n) const { return n == 0 || (Leftwards ? Cells - n : n) % Chunk == 0; }
    // The cell drawn `n`-th and those after it in its stretch of columns, as
    // far as the row goes.
    size_t InStretch(size_t n) const
    {
        const size_t k = Column(n);
        return std::min(Cells - n, Leftwards ? k % StretchColumns + 1 : StretchColumns - k % StretchColumns);
    }
};

// A row whose y stays put: every point of a line has the same y, so a cell
// shares each corner whose x is that of a corner of the cell drawn before it,
// bit for bit, unless the cell starts a chunk.
TLineLayout SharedLayout(const TWalkColumns& columns, const TChunking& chunking);

// A row whose y drifts from cell to cell: two points per cell on each line,
// bottom (X1, X2) and top (X4, X2), shared with no other cell.
TLineLayout OwnLayout(const TChunking& chunking);
