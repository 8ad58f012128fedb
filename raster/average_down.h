#pragma once
// A picture drawn at K times its size in both directions, averaged down to
// its own size: each pixel gets, channel by channel, the mean of the K x K
// pixels it stands for, rounded half up. Edges drawn hard at the large size
// come out smooth, in the shades between the colours on either side.
//
//   SetupImage(big, 3 * 500, 3 * 500);   // ... drawn ...
//   SetupImage(plot, 500, 500);
//   AverageDown(big.Image, 3, plot.Image);
#include <cstdint>

#include "base/image.h"

// small is already of its size; big is k times that in each direction.
void AverageDown(const TImage& big, int32_t k, TImage& small);
