#pragma once
// What a pass draws beyond the control panel's fields: the colours of the
// surface's two sides, or colour by height, and whether the light shades
// them; holes where the formula fails, and a height range. The defaults are
// the pass behind Start.
//
//   TPassOptions options;
//   options.Sides = {{255, 160, 150}, {150, 235, 255}};
//   options.ByHeight.emplace(*FindPalette("viridis"), THeightRange{-1, 1});
//   options.Holes = true;                 // sqrt(4-x^2-y^2) draws its half sphere
//   options.ZRange = THeightRange{-5, 5}; // 1/x without its walls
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
    // A cell with a corner the formula or the projection fails at, or whose
    // shading fails, is left out and the pass goes on; a pass that leaves
    // out every cell ends with ErrNothingDefined.
    bool Holes = false;
    // Each cell is cut at the planes z = Lo and z = Hi (Lo below Hi, both
    // finite) and only the part between them is drawn, in the cell's colour;
    // a pass that keeps no part of any cell ends with ErrNothingInRange.
    std::optional<THeightRange> ZRange;
};
