#include <algorithm>

#include "raster/draw.h"
#include "raster/segment_rows.h"

void FillTriangleClipped(TDraw3D& plot, TPixelPoint A, TPixelPoint B, TPixelPoint C, uint8_t Red, uint8_t Green,
                         uint8_t Blue, TPixelTag tag, TRowBand band)
{
    TImage& image = plot.Image;
    // Wholly inside, the cut leaves the whole fill, which walks its rows faster.
    auto inside = [&](TPixelPoint p) { return p.PX >= 0 && p.PY >= 0 && p.PX < image.Width && p.PY < image.Height; };
    if (inside(A) && inside(B) && inside(C)) return FillTriangle(plot, A, B, C, Red, Green, Blue, tag, band);
    const TSegmentRows sides[3] = {{A, B}, {B, C}, {A, C}};
    const int64_t top = std::min({int64_t{A.PY}, int64_t{B.PY}, int64_t{C.PY}});
    const int64_t bottom = std::max({int64_t{A.PY}, int64_t{B.PY}, int64_t{C.PY}});
    const int64_t first = std::max({top, int64_t{band.First}, int64_t{0}});
    const int64_t last = std::min({bottom, int64_t{band.Last} - 1, int64_t{image.Height} - 1});
    for (int64_t y = first; y <= last; ++y) {
        // The outline is connected, so some side holds every row between
        // the corners; the row's span runs between its sides' outer pixels,
        // as the whole fill's does, and only its part in the picture is written.
        int64_t left = INT64_MAX, right = INT64_MIN;
        for (const TSegmentRows& side : sides) {
            if (y < side.Top() || y > side.Bottom()) continue;
            const auto [from, to] = side.Columns(y);
            left = std::min(left, from);
            right = std::max(right, to);
        }
        left = std::max<int64_t>(left, 0);
        right = std::min<int64_t>(right, image.Width - 1);
        if (left > right) continue;
        const int32_t row = static_cast<int32_t>(y);
        uint8_t* pixel = image.ScanLine(row) + 3 * static_cast<size_t>(left);
        for (int64_t x = left; x <= right; ++x, pixel += 3) {
            pixel[0] = Blue;
            pixel[1] = Green;
            pixel[2] = Red;
        }
        if (tag.Plane) std::fill(tag.Plane + static_cast<size_t>(row) * image.Width + left,
                                 tag.Plane + static_cast<size_t>(row) * image.Width + right + 1, tag.Value);
    }
}
