#pragma once
// Everything that makes a picture: the control panel's field texts and the
// options beyond them. The windows hold one, the command line builds one from
// its arguments, and the table in options.h names each member once for both
// and for the files that keep them.
//
//   TDocument doc;                       // the panel's design texts, 500 x 500
//   Text(doc.Fields, TField::EditRov) = "x^2-y^2";
//   doc.Axes = true;
#include <cstdint>
#include <optional>
#include <vector>

#include "plot/palette.h"
#include "plot/settings.h"
#include "scene/surfaces.h"

struct TDocument {
    TFieldTexts Fields = DefaultFieldTexts();
    int32_t Width = 500; // pixels of the picture
    int32_t Height = 500;
    bool Axes = false;   // the axes box with its scales over the surface
    // The surfaces drawn beside the one of Fields' formula, at most
    // MaxSurfaces - 1 of them.
    std::vector<TSceneSurface> Surfaces;
    int32_t Smooth = 1;  // smooth edges: drawn at Smooth x Smooth the size and averaged down; 1 is off
    // Colour by height with this palette (one of Palettes), or null: the two
    // side colours of each surface.
    const TPalette* Palette = nullptr;
    // The heights at the palette's ends (Lo < Hi); unset, those drawn.
    std::optional<THeightRange> ColorRange;
    bool Unlit = false;          // each side in its colour as it is, without the light
    bool HideColorScale = false; // no colour scale beside a surface coloured by height
    bool Holes = false;                 // cells where a formula fails are left out
    std::optional<THeightRange> ZRange; // every surface cut to these heights
};
