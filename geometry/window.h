#pragma once
// Mapping of the picture plane (u right, v up) onto pixels of plot.Image
// (column right, row down): the window X1..X2 x Y1..Y2 fills the image.
#include <cstdint>

#include "base/plot_state.h"

void SetWindow(TDraw3D& plot, double X1, double X2, double Y1, double Y2);
int32_t MapX(const TDraw3D& plot, double u);
int32_t MapY(const TDraw3D& plot, double v);
