#pragma once
// The columns that the Bresenham walk of raster/bresenham.h gives a segment
// in one row, in closed form: a segment that reaches far past the picture
// costs the same as a short one, for only the picture's rows are asked for.
//
// From the left end A (x0, y0) with dx = |x1 - x0| and rise = |y1 - y0|:
//  - steep (rise >= dx, dx > 0): one pixel a row; after j rows the walk has
//    moved ceil((2 dx j - rise) / (2 rise)) columns. Its error after j rows
//    is 2 dx - rise + 2 dx j - 2 rise m_j and it moves when that is above 0,
//    which the ceiling satisfies by induction (and gives j at rise = dx).
//  - shallow (rise < dx): after i columns it has moved
//    n_i = ceil((2 rise i - dx) / (2 dx)) rows, so row n holds the columns
//    i with dx (2n - 1) / (2 rise) < i <= dx (2n + 1) / (2 rise), the first
//    from i = 0 and the last up to dx.
// Ends lie within int32_t, so dx, rise, i and j stay below 2^32 and every
// product below 2^66: the products are taken in 128 bits.
#include <cstdint>
#include <utility>

#include "base/image.h"

class TSegmentRows {
    __extension__ typedef __int128 Wide;

public:
    TSegmentRows(TPixelPoint A, TPixelPoint B)
    {
        if (B.PX < A.PX) std::swap(A, B);
        x0_ = A.PX;
        y0_ = A.PY;
        dx_ = int64_t{B.PX} - A.PX;
        const int64_t dy = int64_t{B.PY} - A.PY;
        rise_ = dy < 0 ? -dy : dy;
        step_ = dy < 0 ? -1 : 1;
    }

    int64_t Top() const { return step_ < 0 ? y0_ - rise_ : y0_; }
    int64_t Bottom() const { return step_ < 0 ? y0_ : y0_ + rise_; }

    // The first and last column of row y, Top() <= y <= Bottom().
    std::pair<int64_t, int64_t> Columns(int64_t y) const
    {
        const int64_t n = (y - y0_) * step_; // rows from A
        if (rise_ == 0) return {x0_, x0_ + dx_};
        if (rise_ >= dx_) {
            const Wide moved = CeilDiv(2 * static_cast<Wide>(dx_) * n - rise_, 2 * static_cast<Wide>(rise_));
            return {x0_ + static_cast<int64_t>(moved), x0_ + static_cast<int64_t>(moved)};
        }
        const int64_t first = n == 0 ? 0 : FirstOfRow(n), last = n == rise_ ? dx_ : FirstOfRow(n + 1) - 1;
        return {x0_ + first, x0_ + last};
    }

private:
    // ceil(a / b) for b > 0.
    static Wide CeilDiv(Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
    // The first column, counted from A, of row n >= 1 of a shallow segment.
    int64_t FirstOfRow(int64_t n) const
    {
        return static_cast<int64_t>(static_cast<Wide>(dx_) * (2 * n - 1) / (2 * static_cast<Wide>(rise_))) + 1;
    }

    int64_t x0_, y0_, dx_, rise_;
    int32_t step_;
};
