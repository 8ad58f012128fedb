#pragma once
// What a pass draws beyond the control panel's fields: the colours of the
// surface's two sides, or colour by height, and whether the light shades
// them. The defaults are the pass behind Start.
//
//   TPassOptions options;
//   options.Sides = {{255, 160, 150}, {150, 235, 255}};
//   options.ByHeight.emplace(*FindPalette("viridis"), THeightRange{-1, 1});
//   Plocha(plot, texts, platform, options);
#include <optional>

#include "plot/palette.h"
#include "plot/shade.h"

struct TPassOptions {
    TSideColours Sides = SideColours;
    // Colour by height: each cell's sides from the palette at the cell's
    // height (plot/palette.h), in place of Sides.
    std::optional<THeightColours> ByHeight;
    // Each side in its colour as it is, without the light (TShade::WithoutLight).
    bool WithoutLight = false;
};
