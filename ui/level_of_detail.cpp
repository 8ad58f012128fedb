/*
 * Shrinks a grid to fit a time budget. CoarseTexts reads the counts out of the field texts, has
 * CoarseSegments scale them and writes them back, using a time per cell such as TPassTimes
 * averages from finished passes.
 */
#include "ui/level_of_detail.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

TSegments CoarseSegments(TSegments full, double secondsPerCell, double seconds)
{
    if (full.X < 1 || full.Y < 1 || !(secondsPerCell > 0)) return full;
    const double cells = static_cast<double>(full.X) * full.Y;
    // The root is taken because the factor applies to both counts: 200 x 200 cells at 2e-6 s each
    // take 0.08 s, so for 1/30 s the factor is about 0.645 and the grid becomes 129 x 129.
    const double factor = std::sqrt(seconds / secondsPerCell / cells);
    if (!(factor < 1)) return full;
    const auto scaled = [factor](int32_t n) {
        return static_cast<int32_t>(std::clamp(std::floor(n * factor), 1.0, static_cast<double>(n)));
    };
    return {scaled(full.X), scaled(full.Y)};
}

TFieldTexts CoarseTexts(const TFieldTexts& texts, double secondsPerCell)
{
    // The counts as the pass itself reads them; a text the pass would reject
    // or fault on is left for the pass to report.
    TSettings s;
    try {
        const std::optional<TSettings> read = SettingsOf(texts);
        if (!read) return texts;
        s = *read;
    } catch (const std::exception&) {
        return texts;
    }
    const TSegments full{s.SegmX, s.SegmY};
    const TSegments coarse = CoarseSegments(full, secondsPerCell);
    if (coarse == full) return texts;
    TFieldTexts out = texts;
    Text(out, TField::EditSegmX) = std::to_string(coarse.X);
    Text(out, TField::EditSegmY) = std::to_string(coarse.Y);
    return out;
}

void TPassTimes::Add(int64_t cells, double seconds)
{
    if (held_ || cells <= 0 || !(seconds > 0)) return;
    const double perCell = seconds / static_cast<double>(cells);
    // The first measurement replaces the built-in guess; later ones are averaged in, so 2e-6
    // followed by 4e-6 gives 3e-6.
    secondsPerCell_ = measured_ ? (secondsPerCell_ + perCell) / 2 : perCell;
    measured_ = true;
}

void TPassTimes::Hold(double secondsPerCell)
{
    secondsPerCell_ = secondsPerCell;
    held_ = true;
}
