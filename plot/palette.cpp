#include "plot/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const TPalette* FindPalette(std::string_view name)
{
    for (const TPalette& p : Palettes)
        if (name == p.Name) return &p;
    return nullptr;
}

TColor PaletteColour(const TPalette& palette, double place)
{
    const std::span<const TPaletteStop> stops = palette.Stops;
    const double x = std::clamp(place, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    const size_t i = std::min(static_cast<size_t>(x), stops.size() - 2);
    const double f = x - static_cast<double>(i);
    const TPaletteStop &a = stops[i], &b = stops[i + 1];
    const auto byte = [f](double from, double to) {
        return static_cast<uint8_t>((from + f * (to - from)) * 255 + 0.5);
    };
    return {byte(a.R, b.R), byte(a.G, b.G), byte(a.B, b.B)};
}

TColor DarkerBack(TColor front)
{
    const auto darker = [](uint8_t c) { return static_cast<uint8_t>(c * 3 / 5); };
    return {darker(front.R), darker(front.G), darker(front.B)};
}

THeightColours::THeightColours(const TPalette& palette, THeightRange range) : palette_(&palette), range_(range)
{
    span_ = range.Hi - range.Lo;
    if (std::isinf(span_)) { // both ends beyond half the largest double: work in halves
        scale_ = 0.5;
        span_ = 0.5 * range.Hi - 0.5 * range.Lo;
    }
    reach_ = std::max(std::fabs(range.Lo), std::fabs(range.Hi));
}

// No step can overflow: a height strictly inside the range lies less than the
// span from Lo, and the quotient of a diverging palette is at most 1 in size.
double THeightColours::Place(double height) const
{
    if (palette_->Diverging) {
        if (!(reach_ > 0)) return 0.5;
        return 0.5 + 0.5 * (std::clamp(height, -reach_, reach_) / reach_);
    }
    if (!(range_.Lo < range_.Hi)) return 0.5;
    if (!(height > range_.Lo)) return 0;
    if (!(height < range_.Hi)) return 1;
    return (scale_ * height - scale_ * range_.Lo) / span_;
}
