#pragma once
// The default settings with N x N segments, and the geometry a pass sets up
// from them, shared by the benchmarks that draw.
#include <cstdint>
#include <vector>

#include "plot/settings.h"

inline constexpr int32_t ImageSide = 500;
// The grid sizes every drawing benchmark runs at.
inline const std::vector<int64_t> GridSizes{50, 200, 1000, 2000};

// The panel's defaults with the proportional top edge of a square picture.
TFieldTexts DefaultTexts(int64_t segments);

// An image of ImageSide squared with the window mapping, the eye and the
// projection of the default view, as a pass leaves them before its walk.
void SetUpDefaultView(TDraw3D& plot, int64_t segments);

// The corners of an N x N grid over the default bounds, (N+1)^2 of them, row
// after row from the lowest y, each mapped to its pixel by the core's own
// projection.
std::vector<TPixelPoint> ProjectedGrid(TDraw3D& plot, int64_t segments);
