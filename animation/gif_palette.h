#pragma once
// One palette of 256 colours for every frame of a GIF, and each frame's
// pixels mapped onto it.
//
//   TColourCounts counts;
//   for (const TImage& frame : frames) counts.Add(frame);
//   const TGifPalette palette(counts);
//   std::vector<uint8_t> indices = palette.Map(frame); // Width * Height, row by row
//
// The palette is cut from the colours of all frames by median cut: the box
// of colours with the widest side is halved at its pixels' median along that
// side until there are 256 boxes, each giving the mean of its pixels, so the
// many shades of a lit surface get many entries and a colour that fills much
// of a picture (the background) an exact one. Pixels are mapped with ordered
// dithering (an 8 x 8 Bayer matrix, fixed to the picture, not to the surface):
// a pixel's index depends only on its colour and its place, so what does not
// change between frames does not flicker, where error diffusion would send
// a change anywhere crawling across the rest; a colour the palette holds
// exactly is never dithered.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/image.h"

class TColourCounts {
public:
    TColourCounts();
    void Add(const TImage& image);

private:
    friend class TGifPalette;
    // By colour at 6 bits a channel: the pixels and their exact channels' sums.
    std::vector<uint64_t> count_, sum_;
};

class TGifPalette {
public:
    static constexpr int Size = 256;
    explicit TGifPalette(const TColourCounts& counts);
    // Red, green, blue of each entry; unused entries black.
    const std::array<std::array<uint8_t, 3>, Size>& Colours() const { return colours_; }
    std::vector<uint8_t> Map(const TImage& image);

private:
    uint8_t Nearest(int r, int g, int b);
    std::array<std::array<uint8_t, 3>, Size> colours_{};
    int used_ = 0;
    double amplitude_ = 0;           // the dither's spread, about the palette's spacing
    std::vector<int16_t> nearest_;   // by colour at 6 bits a channel, -1 until asked
    std::vector<std::pair<uint32_t, uint8_t>> exact_; // the entries by colour as 0xRRGGBB, sorted
};
