#pragma once
// The colour scale beside a surface coloured by height: a bar at the
// picture's right edge in the palette's colours, the low end of the range at
// its foot and the high end at its top, ticks at round steps (1, 2 or 5
// times a power of ten) with their numbers to its right, written as the axes
// write theirs, in their colour and font. Over the heights drawn its numbers
// are those of the z axis. Its title, when it has one, stands above the bar.
//
//   DrawColorScale(plot.Image, colours, "height / m");              // into the picture
//   DrawColorScaleOnto(canvas, doc.Width, doc.Height, colours, ""); // as shapes, 1 unit a pixel
//
// The bar's rows take the colour of the front of a cell at the height of the
// row's middle, unlit: what the surface shows with --unlit. A picture too
// small to hold the bar beside a surface (under 70 pixels high, or a bar that
// would reach the left half) gets none.
#include <cstdint>
#include <optional>
#include <string>

#include "base/image.h"
#include "overlay/canvas.h"
#include "plot/palette.h"

void DrawColorScale(TImage& image, const THeightColours& colours, const std::string& title = {});
// The pixels the scale takes from the right edge of a picture of this size,
// its gap to the surface included; 0 when it gets none.
int32_t ColorScaleRoom(int32_t width, int32_t height, const THeightColours& colours);
// The pixels the bar and its numbers cover, columns Left .. width and rows
// Top .. Bottom (the numbers at its ends included); nothing when it gets none.
struct TScaleArea {
    int32_t Left, Top, Bottom;
};
std::optional<TScaleArea> ColorScaleArea(int32_t width, int32_t height, const THeightColours& colours);
void DrawColorScaleOnto(TCanvas& canvas, int32_t width, int32_t height, const THeightColours& colours,
                        const std::string& title = {});
