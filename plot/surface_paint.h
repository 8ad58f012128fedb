#pragma once
// The colours one surface's pass paints its cells in: its two side colours,
// or a palette laid over a range of heights, as the scene settles them for
// each surface from the drawing options (scene/scene.h), and the lines
// drawn over them. The default is the
// panel's formula in its own colours.
//
//   TSurfacePaint paint;
//   paint.Sides = {{255, 160, 150}, {150, 235, 255}};
//   paint.ByHeight.emplace(*FindPalette("viridis"), THeightRange{-1, 1});
//   Plocha(plot, texts, platform, options, paint);
#include <optional>

#include "plot/palette.h"
#include "plot/shade.h"
#include "plot/surface_lines.h"

struct TSurfacePaint {
    TSideColours Sides = SideColours;
    // Colour by height: each cell's sides from the palette at the cell's
    // height (plot/palette.h), in place of Sides.
    std::optional<THeightColours> ByHeight;
    // The hue of its sides where the light does not fall (TShade::ShadowTint):
    // white, the grey at Disp, unless the surface has a colour of its own.
    TColor ShadowTint = White;
    // Level and mesh lines over the cells (plot/surface_lines.h).
    TSurfaceLines Lines = {};
};
