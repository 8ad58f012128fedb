#pragma once
// The two triangles of a grid cell in one colour and tag, A B C and then
// C D A: the pixels both FillTriangle calls leave, in the rows of one band.
//
//   const TCellFill fill(plot, band, clip); // once per band; clip: cut at the picture's edge
//   fill(A, B, C, D, red, green, blue, tag);
//   fill.Inside(A, B, C, D, red, green, blue, tag); // corners known to lie in the picture and the band
//
// Inline, for the pass calls it for every cell. The corners come by value and
// the picture's layout is held here, not read through the plot: a byte
// written could be any byte to the compiler, so anything read through memory
// would be read again after every pixel.
#include <algorithm>

#include "raster/draw.h"
#include "raster/pixel_ink.h"

class TCellFill {
public:
    TCellFill(TDraw3D& plot, TRowBand band, bool clip = false)
        : plot_(plot), bits_(plot.Image.Bits.data()), bytesPerLine_(static_cast<size_t>(plot.Image.BytesPerLine)),
          width_(plot.Image.Width), height_(plot.Image.Height), band_(band), clip_(clip)
    {
    }

    // A cell whose corners all lie within the picture and the band's rows:
    // only its size decides the way.
    void Inside(TPixelPoint A, TPixelPoint B, TPixelPoint C, TPixelPoint D, uint8_t Red, uint8_t Green,
                uint8_t Blue, TPixelTag tag) const
    {
        const int32_t wide = std::max(std::max(A.PX, B.PX), std::max(C.PX, D.PX))
                             - std::min(std::min(A.PX, B.PX), std::min(C.PX, D.PX));
        const int32_t tall = std::max(std::max(A.PY, B.PY), std::max(C.PY, D.PY))
                             - std::min(std::min(A.PY, B.PY), std::min(C.PY, D.PY));
        if ((wide | tall) <= 1) [[likely]] { // both 0 or 1
            const TPixelInk ink{bits_, bytesPerLine_, static_cast<size_t>(width_), tag, Red, Green, Blue};
            ink.Put(A);
            ink.Put(B);
            ink.Put(C);
            ink.Put(D);
            return;
        }
        Triangles(A, B, C, D, Red, Green, Blue, tag);
    }

    // Whether the box around the corners meets the picture within the
    // band's rows: a cell that does not leaves every pixel as it is, cut at
    // the edge or not.
    bool Reaches(TPixelPoint A, TPixelPoint B, TPixelPoint C, TPixelPoint D) const
    {
        return std::max(std::max(A.PY, B.PY), std::max(C.PY, D.PY)) >= std::max(band_.First, 0)
               && std::min(std::min(A.PY, B.PY), std::min(C.PY, D.PY)) < std::min(band_.Last, height_)
               && std::max(std::max(A.PX, B.PX), std::max(C.PX, D.PX)) >= 0
               && std::min(std::min(A.PX, B.PX), std::min(C.PX, D.PX)) < width_;
    }

    // Any cell.
    void operator()(TPixelPoint A, TPixelPoint B, TPixelPoint C, TPixelPoint D, uint8_t Red, uint8_t Green,
                    uint8_t Blue, TPixelTag tag) const
    {
        const int32_t ymin = std::min(std::min(A.PY, B.PY), std::min(C.PY, D.PY));
        const int32_t ymax = std::max(std::max(A.PY, B.PY), std::max(C.PY, D.PY));
        // Both triangles lie within the rows of their corners.
        if (ymax < band_.First || ymin >= band_.Last) return;
        const int32_t xmin = std::min(std::min(A.PX, B.PX), std::min(C.PX, D.PX));
        const int32_t xmax = std::max(std::max(A.PX, B.PX), std::max(C.PX, D.PX));
        // A cell within a 2 x 2 box of the picture: both triangles are drawn,
        // and each covers its corners' own pixels and no other (see
        // FillTriangle), so the cell covers its four corners' pixels.
        if (xmin >= 0 && xmax < width_ && ymin >= 0 && ymax < height_ && xmax - xmin <= 1 && ymax - ymin <= 1)
            [[likely]] {
            const TPixelInk ink{bits_, bytesPerLine_, static_cast<size_t>(width_), tag, Red, Green, Blue};
            if (ymin >= band_.First && ymax < band_.Last) {
                ink.Put(A);
                ink.Put(B);
                ink.Put(C);
                ink.Put(D);
            } else {
                for (TPixelPoint p : {A, B, C, D})
                    if (p.PY >= band_.First && p.PY < band_.Last) ink.Put(p);
            }
            return;
        }
        Triangles(A, B, C, D, Red, Green, Blue, tag);
    }

private:
    // Out of line: a big cell is rare, and inlined its calls crowd the short
    // path's registers.
    [[gnu::noinline]] void Triangles(TPixelPoint A, TPixelPoint B, TPixelPoint C, TPixelPoint D, uint8_t Red,
                                     uint8_t Green, uint8_t Blue, TPixelTag tag) const
    {
        const auto fill = clip_ ? FillTriangleClipped : static_cast<decltype(&FillTriangleClipped)>(FillTriangle);
        fill(plot_, A, B, C, Red, Green, Blue, tag, band_);
        fill(plot_, C, D, A, Red, Green, Blue, tag, band_);
    }

    TDraw3D& plot_;
    uint8_t* bits_;
    size_t bytesPerLine_;
    int32_t width_, height_;
    TRowBand band_;
    bool clip_; // a triangle past the picture's edge is cut there, not left out
};
