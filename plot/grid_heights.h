#pragma once
// The range of heights a pass over the same fields would draw, found before
// it, for colour by height: its palette needs the range before the first
// cell is coloured.
//
//   std::optional<THeightRange> range = GridHeights(texts, threads);
//   if (range) paint.ByHeight.emplace(*FindPalette("viridis"), *range);
//
// It evaluates the formula once at every corner of the grid, as the pass
// does (the same points, bit for bit, so the same values), on all threads,
// but projects, shades and fills nothing: the cost of colour by height over
// the heights drawn is that of evaluating the formula a second time. The
// range is that of the corners' z, the heights the axes box spans.
#include <optional>
#include <span>

#include "formula/formula.h"
#include "plot/data_grid.h"
#include "plot/palette.h"
#include "plot/settings.h"

// The lowest and highest z of the grid's corners (a zero of either sign as
// +0, so that the answer is the same for any number of threads); nothing when
// the pass would end early: settings it cannot read, a formula that does not
// compile, a walk it cannot plan, or a corner whose evaluation fails. With
// holes (TDrawOptions::Holes), those of the corners of the cells whose four
// corners have values, the cells the pass draws; nothing when there is none.
// parameters: the values of the picture's parameters (plot/parameters.h);
// data: the heights from it instead of the formula (TDrawOptions::Data).
std::optional<THeightRange> GridHeights(const TFieldTexts& texts, unsigned threads, bool holes = false,
                                        std::span<const TParameter> parameters = {},
                                        const TDataGrid* data = nullptr);
