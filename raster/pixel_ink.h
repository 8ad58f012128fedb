#pragma once
// A fill's colour and tag, written at single pixels.
#include "raster/draw.h"

struct TPixelInk {
    TImage& image;
    TPixelTag tag;
    uint8_t red, green, blue;

    void Put(TPixelPoint p) const
    {
        uint8_t* pixel = image.ScanLine(p.PY) + 3 * static_cast<size_t>(p.PX);
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
        if (tag.Plane) tag.Plane[static_cast<size_t>(p.PY) * image.Width + p.PX] = tag.Value;
    }
};
