#include "plot/contour_levels.h"

#include <cmath>
#include <cstdlib>

namespace {

// Multiples of `mantissa` x 10^exponent strictly inside the range: the first
// and last multiplier, and their number.
struct TMultiples {
    double First = 0, Last = -1;
    double Count() const { return Last - First + 1; }
};

TMultiples MultiplesIn(THeightRange range, double step)
{
    return {std::floor(range.Lo / step) + 1, std::ceil(range.Hi / step) - 1};
}

// k x mantissa x 10^exponent, divided rather than multiplied by a negative
// power so that 3 x 0.1 is written 0.3.
double Multiple(double k, int mantissa, int exponent)
{
    return exponent < 0 ? k * mantissa / std::pow(10.0, -exponent) : k * mantissa * std::pow(10.0, exponent);
}

} // namespace

std::vector<double> RoundLevels(int32_t count, THeightRange range)
{
    if (count < 1 || !std::isfinite(range.Lo) || !std::isfinite(range.Hi) || !(range.Lo < range.Hi)) return {};
    const double raw = (range.Hi - range.Lo) / count;
    if (!(raw > 0) || !std::isfinite(raw)) return {};
    const int around = static_cast<int>(std::floor(std::log10(raw)));
    // The round step whose number of levels comes nearest count, the larger on a tie.
    int bestMantissa = 1, bestExponent = around;
    double bestMiss = INFINITY;
    for (int exponent = around - 1; exponent <= around + 1; ++exponent)
        for (int mantissa : {1, 2, 5}) {
            const double step = Multiple(1, mantissa, exponent);
            if (!(step > 0) || !std::isfinite(step)) continue;
            const double miss = std::fabs(MultiplesIn(range, step).Count() - count);
            if (miss <= bestMiss) bestMiss = miss, bestMantissa = mantissa, bestExponent = exponent;
        }
    const TMultiples k = MultiplesIn(range, Multiple(1, bestMantissa, bestExponent));
    std::vector<double> levels;
    for (double i = k.First; i <= k.Last; ++i) levels.push_back(Multiple(i, bestMantissa, bestExponent));
    return levels;
}

std::vector<double> ContourLevels(const TContours& contours, const std::optional<THeightRange>& drawn)
{
    if (!contours.Levels.empty()) return contours.Levels;
    if (contours.Count > 0 && drawn) return RoundLevels(contours.Count, *drawn);
    return {};
}
