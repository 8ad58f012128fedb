/*
 * Reads colours from palette stops and lays a palette over a height range as a table of front and
 * back colours. The constructor fixes the scaling and fills the table; AtEach then turns heights
 * into steps of it and copies the colours found there.
 */
#include "plot/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The match is exact, case included. The pointer leads into the static table, so the caller must
// not free it.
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
    // Place 0.6 among five stops gives x = 2.4: stops 2 and 3, f = 0.4. At place 1 the limit keeps
    // stops[i + 1] inside the table, and f = 1 picks the last stop.
    const size_t i = std::min(static_cast<size_t>(static_cast<int>(x)), stops.size() - 2);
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
    // From -1.5e308 to 1.5e308 the difference overflows, while the halved ends give a span of
    // 1.5e308. Heights and Lo must then take the same scale_ before the division by span_.
    if (std::isinf(span_)) { // both ends beyond half the largest double: work in halves
        scale_ = 0.5;
        span_ = 0.5 * range.Hi - 0.5 * range.Lo;
    }
    reach_ = std::max(std::fabs(range.Lo), std::fabs(range.Hi));
    for (int level = 0; level < Levels; ++level) {
        const TColor front = PaletteColour(palette, static_cast<double>(level) / (Levels - 1));
        levels_[static_cast<size_t>(level)] = {front, DarkerBack(front)};
    }
}

void THeightColours::AtEach(const double* heights, size_t n, TSideColours* sides) const
{
    // The loop below divides by span_ and knows only sequential palettes, so diverging ones and
    // ranges without width go through At.
    if (palette_->Diverging || !(range_.Lo < range_.Hi)) {
        for (size_t i = 0; i < n; ++i) sides[i] = At(heights[i]);
        return;
    }
    // Place without branches: the quotient of every height, then the ends
    // where the height lies at or beyond them.
    constexpr size_t Batch = 64;
    int level[Batch];
    for (size_t first = 0; first < n; first += Batch) {
        const size_t count = std::min(Batch, n - first);
        const double* h = heights + first;
        for (size_t i = 0; i < count; ++i) {
            const double inside = (scale_ * h[i] - scale_ * range_.Lo) / span_;
            // The comparisons must agree with those in Place, or a cell's colour would depend on
            // which method was used; a NaN height takes place 0 in both. In a range -2 .. 2,
            // height 1 has place 0.75 and step 767.
            const double place = h[i] > range_.Lo ? (h[i] < range_.Hi ? inside : 1.0) : 0.0;
            level[i] = static_cast<int>(place * (Levels - 1) + 0.5);
        }
        for (size_t i = 0; i < count; ++i) sides[first + i] = levels_[static_cast<size_t>(level[i])];
    }
}
