#pragma once
// The two triangles of a grid cell in one colour and tag, A B C and then
// C D A: the pixels both FillTriangle calls leave, in the rows of `band`.
// Inline, for the pass calls it for every cell; the corners come by value so
// that they stay in registers.
#include <algorithm>

#include "raster/draw.h"
#include "raster/pixel_ink.h"

inline void FillCell(TDraw3D& plot, TPixelPoint A, TPixelPoint B, TPixelPoint C, TPixelPoint D, uint8_t Red,
                     uint8_t Green, uint8_t Blue, TPixelTag tag, TRowBand band)
{
    const int32_t ymin = std::min(std::min(A.PY, B.PY), std::min(C.PY, D.PY));
    const int32_t ymax = std::max(std::max(A.PY, B.PY), std::max(C.PY, D.PY));
    // Both triangles lie within the rows of their corners.
    if (ymax < band.First || ymin >= band.Last) return;
    const int32_t xmin = std::min(std::min(A.PX, B.PX), std::min(C.PX, D.PX));
    const int32_t xmax = std::max(std::max(A.PX, B.PX), std::max(C.PX, D.PX));
    const TImage& image = plot.Image;
    // A cell within a 2 x 2 box of the picture: both triangles are drawn, and
    // each covers its corners' own pixels and no other (see FillTriangle), so
    // the cell covers its four corners' pixels.
    if (xmin >= 0 && xmax < image.Width && ymin >= 0 && ymax < image.Height && xmax - xmin <= 1 && ymax - ymin <= 1)
        [[likely]] {
        const TPixelInk ink{plot.Image, tag, Red, Green, Blue};
        if (ymin >= band.First && ymax < band.Last) {
            ink.Put(A);
            ink.Put(B);
            ink.Put(C);
            ink.Put(D);
        } else {
            for (TPixelPoint p : {A, B, C, D})
                if (p.PY >= band.First && p.PY < band.Last) ink.Put(p);
        }
        return;
    }
    FillTriangle(plot, A, B, C, Red, Green, Blue, tag, band);
    FillTriangle(plot, C, D, A, Red, Green, Blue, tag, band);
}
