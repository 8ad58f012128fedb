#include "scene/surfaces.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/printable.h"

namespace {

constexpr std::array<TColor, MaxSurfaces> Presets{{
    FrontColor,      // light blue, the panel's formula
    {255, 170, 150}, // salmon
    {170, 235, 140}, // light green
    {255, 225, 120}, // yellow
    {205, 175, 255}, // lavender
    {255, 165, 215}, // pink
    {130, 190, 255}, // blue
    {235, 200, 160}, // sand
}};

} // namespace

TColor SurfaceColor(int number) { return Presets[static_cast<size_t>(number) % Presets.size()]; }

TColor BackColorOf(TColor front)
{
    if (front == FrontColor) return BackColor;
    const int lo = std::min({front.R, front.G, front.B}), hi = std::max({front.R, front.G, front.B});
    auto mirror = [&](uint8_t c) { return static_cast<uint8_t>(lo + hi - c); };
    TColor back{mirror(front.R), mirror(front.G), mirror(front.B)};
    // A colour with little hue mirrors onto itself: take a darker shade.
    if (std::abs(back.R - front.R) + std::abs(back.G - front.G) + std::abs(back.B - front.B) < 96) {
        auto darker = [](uint8_t c) { return static_cast<uint8_t>(c * 3 / 5); };
        back = {darker(front.R), darker(front.G), darker(front.B)};
    }
    return back;
}

std::string SurfaceLabel(int number, const std::string& formula)
{
    return "Surface " + std::to_string(number) + " (" + Printable(formula) + ")";
}
