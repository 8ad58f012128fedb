#pragma once
// What a pass draws beyond the control panel's fields: the colours of the
// surface's two sides. The defaults are the pass behind Start.
//
//   TPassOptions options;
//   options.Sides = {{255, 160, 150}, {150, 235, 255}};
//   Plocha(plot, texts, platform, options);
#include "plot/shade.h"

struct TPassOptions {
    TSideColours Sides = SideColours;
};
