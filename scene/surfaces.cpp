#include "scene/surfaces.h"

#include <algorithm>
#include <array>

#include "base/printable.h"

namespace {

// Mid tones: the default light makes a front up to 1.2 times as bright
// with 50 added, which takes any light colour to the cream.
constexpr std::array<TColor, MaxSurfaces> Presets{{
    FrontColor,      // light blue, the panel's formula
    {230, 90, 70},   // coral
    {90, 180, 80},   // green
    {150, 100, 220}, // violet
    {230, 160, 30},  // amber
    {40, 150, 150},  // teal
    {230, 60, 140},  // magenta
    {70, 90, 190},   // indigo
}};

// The colour's hue at full strength: each channel scaled so that the
// greatest is 255; white for black, which has no hue.
TColor HueOf(TColor c)
{
    const int hi = std::max({c.R, c.G, c.B});
    if (hi == 0) return White;
    auto scaled = [hi](uint8_t channel) { return static_cast<uint8_t>(channel * 255 / hi); };
    return {scaled(c.R), scaled(c.G), scaled(c.B)};
}

} // namespace

TColor SurfaceColor(int number) { return Presets[static_cast<size_t>(number) % Presets.size()]; }

TSurfacePaint PaintOf(TColor front)
{
    TSurfacePaint paint;
    paint.Sides = {front, DarkerBack(front)};
    paint.ShadowTint = HueOf(front);
    return paint;
}

std::string SurfaceLabel(int number, const std::string& formula)
{
    return "Surface " + std::to_string(number) + " (" + Printable(formula) + ")";
}
