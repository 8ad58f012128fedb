#pragma once
// The surfaces of a picture beside the control panel's formula: each a
// formula, the colour of its front side, whether a palette colours it instead
// and whether it is drawn. The back side's colour follows from the front's.
//
//   std::vector<TSceneSurface> further = {{"x/2", SurfaceColor(1), true}};
//   TSurfacePaint paint = PaintOf(further[0].Color); // its two sides
#include <cstddef>
#include <string>

#include "plot/surface_paint.h"

struct TSceneSurface {
    std::string Formula;
    TColor Color = FrontColor; // the front side's
    bool Visible = true;
    // Coloured by height when the picture has a palette, as the panel's
    // formula always is; otherwise in Color whatever the palette.
    bool ByHeight = false;
    friend bool operator==(const TSceneSurface&, const TSceneSurface&) = default;
};

// The panel's formula and up to seven more.
inline constexpr int MaxSurfaces = 8;
// The most surfaces a picture holds beside the panel's formula.
inline constexpr size_t MaxFurther = MaxSurfaces - 1;
// Whether a picture with `further` surfaces beside the panel's formula has
// room for one more.
inline bool RoomForAnother(size_t further) { return further < MaxFurther; }

// The front colour a new surface gets by default: number 0 is the panel's
// formula, in the pass's own front colour (FrontColor); each of the others,
// lit squarely by the default light, at least MinColourDistance from the
// background's cream and from every colour before it.
TColor SurfaceColor(int number);
// In RGB distance: apart at a glance.
inline constexpr double MinColourDistance = 60;

// The paint of a surface in a colour of its own: its back side that colour
// darkened (as a palette's back), and where the light does not fall, the
// grey at Disp in its hue; so two surfaces stay apart from either side. The
// panel's formula keeps the pass's own paint (TSurfacePaint{}).
TSurfacePaint PaintOf(TColor front);

// "Surface 2 (x/2)": number counts from 1, as the windows show them; the
// formula printable, as the label starts a message (base/printable.h).
std::string SurfaceLabel(int number, const std::string& formula);
