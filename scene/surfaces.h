#pragma once
// The surfaces of a picture beside the control panel's formula: each a
// formula, the colour of its front side and whether it is drawn. The back
// side's colour follows from the front's.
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
// formula, in the pass's own front colour (FrontColor), the others distinct
// from it and each other.
TColor SurfaceColor(int number);

// The back side of a surface whose front has this colour: for the pass's own
// front colour its own back colour (BackColor); otherwise each channel
// mirrored between the colour's least and greatest channel (the opposite hue,
// as light and as strong), made darker where that leaves it too close to the
// front.
TColor BackColorOf(TColor front);

inline TSurfacePaint PaintOf(TColor front) { return {{front, BackColorOf(front)}, std::nullopt, {}}; }

// "Surface 2 (x/2)": number counts from 1, as the windows show them; the
// formula printable, as the label starts a message (base/printable.h).
std::string SurfaceLabel(int number, const std::string& formula);
