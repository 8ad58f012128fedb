#pragma once
// Heights drawn at K times their value (TDrawOptions::ZScale): the corners
// of every cell, and every point found along a cell's edge, stand at K z in
// space, so the projection, the light and the order of surfaces see the
// surface K z; what reads the heights as numbers (the tooltip, the axes'
// numbers, the colour scale, a height range, level lines) reads z itself.
//
//   TZScale scale{.Auto = true};
//   const double k = ScaleFor(scale, settings, heightsDrawn); // 0.75 * 8 / 200 for x^2+y^2 over +-4
//   ScaleHeights(z, ends, count, k);                          // after each evaluation of a block
#include <cstddef>
#include <optional>

#include "formula/evaluate_block.h"
#include "plot/palette.h"

struct TZScale {
    // The factor: positive and finite; 1 draws the heights as they are.
    double K = 1;
    // K chosen so that the heights drawn span AutoShare of the domain's
    // longer side.
    bool Auto = false;
    bool On() const { return Auto || K != 1; }
    friend bool operator==(const TZScale&, const TZScale&) = default;
};

// The share of the domain's longer side that the heights drawn span with Auto.
inline constexpr double AutoShare = 0.75;

// The factor for a pass over a domain whose longer side is `side`: K, or
// with Auto the one that makes `heights` span AutoShare of it (1 when they
// have no span, or the quotient is not a positive finite number).
double ScaleFor(const TZScale& scale, double side, const std::optional<THeightRange>& heights);

// The heights z[0 .. count) of the points whose evaluation ended well, times
// k; one whose product is no finite number ends as an overflow would.
void ScaleHeights(double* z, TPointEnd* ends, size_t count, double k);

// A range of heights as drawn (k > 0 keeps Lo below Hi).
inline THeightRange Scaled(THeightRange range, double k) { return {range.Lo * k, range.Hi * k}; }
