#pragma once
// The one Bresenham walk behind both the drawn segment and the triangle's row
// spans, so that a filled triangle always covers exactly the segments that
// would outline it. Both ends must lie inside the image.
//
// The walk reports pixels to a target with two members: Row(y), called before
// the first pixel and whenever the row changes, and Pixel(x), a pixel in the
// current row. Runs along a row therefore cost no row lookup.
#include <cstdint>
#include <utility>

#include "base/image.h"

template <class Target>
inline void WalkLine(TPixelPoint A, TPixelPoint B, Target& to)
{
    // Always run from the left end, so swapping the ends changes nothing.
    int64_t dx = int64_t{B.PX} - A.PX;
    if (dx < 0) {
        std::swap(A, B);
        dx = -dx;
    }
    const int64_t dy = int64_t{B.PY} - A.PY;
    const int64_t rise = dy < 0 ? -dy : dy;
    const int32_t step = dy < 0 ? -1 : 1;
    int32_t x = A.PX;
    int32_t y = A.PY;
    to.Row(y);
    to.Pixel(x);

    if (dx == 0) { // vertical, or a single point
        while (y != B.PY) {
            y += step;
            to.Row(y);
            to.Pixel(x);
        }
    } else if (rise == 0) { // horizontal
        while (x < B.PX)
            to.Pixel(++x);
    } else if (rise == dx) { // diagonal
        while (x < B.PX) {
            y += step;
            to.Row(y);
            to.Pixel(++x);
        }
    } else if (rise > dx) {
        // Steep: one row per step. At e = 0 the column stays, in both
        // directions, so an upward segment mirrors the downward one.
        int64_t e = 2 * dx - rise;
        while (y != B.PY) {
            y += step;
            if (e > 0) {
                ++x;
                e += 2 * (dx - rise);
            } else {
                e += 2 * dx;
            }
            to.Row(y);
            to.Pixel(x);
        }
    } else {
        // Shallow: one column per step, the row changing at most once.
        int64_t e = 2 * rise - dx;
        while (x < B.PX) {
            ++x;
            if (e > 0) {
                y += step;
                e += 2 * (rise - dx);
                to.Row(y);
            } else {
                e += 2 * rise;
            }
            to.Pixel(x);
        }
    }
}
