#pragma once
// A document's picture with its background left out, for a PNG with an
// alpha channel (--background transparent): drawn once over black and once
// over white, so that whatever lies over the background, in part or whole
// (the edges that smooth edges soften, the axes' and scale's antialiased
// strokes and text), keeps exactly the share of it that covers the pixel.
//
//   std::vector<uint8_t> alpha;
//   TPassOutcome outcome = RenderTransparent(plot, doc, platform, alpha);
//   WritePng(plot.Image, "surface.png", texts, alpha);
#include <cstdint>
#include <vector>

#include "document/render.h"

// RenderDocument twice, the background black and then white; platform is
// used by both (its record and repaint those of the second). Once both have
// drawn everything, alpha holds each pixel's opacity (row by row, Width to a
// row; 255 where nothing of the background shows) and plot.Image its colour
// undivided by it, the background's share taken out; a pixel with nothing
// over the background is black and 0.
TPassOutcome RenderTransparent(TDraw3D& plot, const TDocument& doc, const TPassPlatform& platform,
                               std::vector<uint8_t>& alpha);
