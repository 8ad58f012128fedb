#pragma once
// The two triangles of a grid cell in one colour and tag, corner[0..2] and
// then corner[2], corner[3], corner[0]: the pixels both FillTriangle calls
// leave, in the rows of `band`. Inline, for the pass calls it for every cell.
#include <algorithm>

#include "raster/draw.h"
#include "raster/pixel_ink.h"

inline void FillCell(TDraw3D& plot, const TPixelPoint (&corner)[4], uint8_t Red, uint8_t Green, uint8_t Blue,
                     TPixelTag tag, TRowBand band)
{
    const TImage& image = plot.Image;
    const int32_t xmin = std::min(std::min(corner[0].PX, corner[1].PX), std::min(corner[2].PX, corner[3].PX));
    const int32_t xmax = std::max(std::max(corner[0].PX, corner[1].PX), std::max(corner[2].PX, corner[3].PX));
    const int32_t ymin = std::min(std::min(corner[0].PY, corner[1].PY), std::min(corner[2].PY, corner[3].PY));
    const int32_t ymax = std::max(std::max(corner[0].PY, corner[1].PY), std::max(corner[2].PY, corner[3].PY));
    // A cell within a 2 x 2 box of the picture: both triangles are drawn, and
    // each covers its corners' own pixels and no other (see FillTriangle), so
    // the cell covers its four corners' pixels.
    if (xmin >= 0 && xmax < image.Width && ymin >= 0 && ymax < image.Height && xmax - xmin <= 1 && ymax - ymin <= 1)
        [[likely]] {
        const TPixelInk ink{plot.Image, tag, Red, Green, Blue};
        if (ymin >= band.First && ymax < band.Last) {
            for (TPixelPoint p : corner) ink.Put(p);
        } else {
            for (TPixelPoint p : corner)
                if (p.PY >= band.First && p.PY < band.Last) ink.Put(p);
        }
        return;
    }
    FillTriangle(plot, corner[0], corner[1], corner[2], Red, Green, Blue, tag, band);
    FillTriangle(plot, corner[2], corner[3], corner[0], Red, Green, Blue, tag, band);
}
