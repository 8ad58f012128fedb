#pragma once
// Lines and text of an overlay as coverage (alpha only) the size of the
// picture, drawn by cairo and then blended into the picture's pixels in one
// colour:
//
//   const TCoverage layer(width, height);
//   SetUpAxesContext(layer.Cr());  ... draw ...
//   for each row r: layer.Row(r)[c] is the coverage of pixel (c, r), 0 .. 255
//   px = Blend(px, colour, coverage);
#include <cstdint>
#include <memory>

#include "base/image.h"
#include "plot/shade.h"

#include <cairo.h>

class TCoverage {
public:
    TCoverage(int32_t width, int32_t height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height), cairo_surface_destroy),
          cr_(cairo_create(surface_.get()), cairo_destroy)
    {
    }
    cairo_t* Cr() const { return cr_.get(); }
    bool Ok() const { return cairo_status(cr_.get()) == CAIRO_STATUS_SUCCESS; }
    // The coverage of one row, once everything is drawn.
    const uint8_t* Row(int32_t row) const
    {
        cairo_surface_flush(surface_.get());
        return cairo_image_surface_get_data(surface_.get())
               + static_cast<size_t>(row) * cairo_image_surface_get_stride(surface_.get());
    }

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr_;
};

// A channel `under` covered by `over` to the extent alpha / 255, rounded.
inline uint8_t Blend(uint8_t under, uint8_t over, unsigned alpha)
{
    return static_cast<uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

// The layer's coverage blended into the image (of the layer's size) in colour.
inline void BlendCoverage(TImage& image, const TCoverage& layer, TColor colour)
{
    for (int32_t r = 0; r < image.Height; ++r) {
        uint8_t* px = image.ScanLine(r);
        const uint8_t* cover = layer.Row(r);
        for (int32_t c = 0; c < image.Width; ++c, px += 3) {
            if (cover[c] == 0) continue;
            px[0] = Blend(px[0], colour.B, cover[c]);
            px[1] = Blend(px[1], colour.G, cover[c]);
            px[2] = Blend(px[2], colour.R, cover[c]);
        }
    }
}
