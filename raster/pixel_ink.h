#pragma once
// A fill's colour and tag, written at single pixels.
#include <cstring>

#include "raster/draw.h"

class TPixelInk {
public:
    TPixelInk(uint8_t* bits, size_t bytesPerLine, size_t width, TPixelTag tag, uint8_t red, uint8_t green,
              uint8_t blue)
        : bits_(bits), bytesPerLine_(bytesPerLine), width_(width), tag_(tag), blueGreen_{blue, green}, red_(red)
    {
    }
    TPixelInk(TImage& image, TPixelTag tag, uint8_t red, uint8_t green, uint8_t blue)
        : TPixelInk(image.Bits.data(), static_cast<size_t>(image.BytesPerLine), static_cast<size_t>(image.Width), tag,
                    red, green, blue)
    {
    }

    // The picture's layout is held here, not read through the image: a byte
    // written could be any byte to the compiler, that of the image's fields too.
    void Put(TPixelPoint p) const
    {
        uint8_t* pixel = bits_ + static_cast<size_t>(p.PY) * bytesPerLine_ + 3 * static_cast<size_t>(p.PX);
        std::memcpy(pixel, blueGreen_, 2); // one store of two bytes
        pixel[2] = red_;
        if (tag_.Plane) tag_.Plane[static_cast<size_t>(p.PY) * width_ + static_cast<size_t>(p.PX)] = tag_.Value;
    }

private:
    uint8_t* bits_;
    size_t bytesPerLine_, width_;
    TPixelTag tag_;
    uint8_t blueGreen_[2];
    uint8_t red_;
};
