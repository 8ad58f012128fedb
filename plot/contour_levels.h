#pragma once
// The heights of the level lines: about `count` round heights (1, 2 or 5
// times a power of ten, and its multiples) strictly inside a range of heights,
// as --contours N lays them across the heights drawn.
//
//   RoundLevels(9, {-1, 1});   // -0.8, -0.6, ..., 0.8
//   ContourLevels(options.Contours, drawn);   // the levels a picture draws
#include <cstdint>
#include <optional>
#include <vector>

#include "plot/draw_options.h"

// Ascending; empty when the range is empty or not finite.
std::vector<double> RoundLevels(int32_t count, THeightRange range);

// The levels given, or RoundLevels over `drawn` (the heights drawn, when known).
std::vector<double> ContourLevels(const TContours& contours, const std::optional<THeightRange>& drawn);
