#include "plot/z_scale.h"

#include <cmath>

#include "base/float_fault.h"

double ScaleFor(const TZScale& scale, double side, const std::optional<THeightRange>& heights)
{
    if (!scale.Auto) return scale.K;
    if (!heights) return 1;
    // Both quotients in doubles: the span may overflow (heights of opposite
    // sign near the largest double), which leaves K at 1.
    const double span = heights->Hi - heights->Lo;
    const double k = AutoShare * side / span;
    return std::isfinite(k) && k > 0 ? k : 1;
}

void ScaleHeights(double* z, TPointEnd* ends, size_t count, double k)
{
    for (size_t i = 0; i < count; ++i) {
        if (ends[i].Text | ends[i].Fault) continue;
        const double scaled = z[i] * k;
        if (std::isfinite(scaled))
            z[i] = scaled;
        else
            ends[i].Fault = static_cast<uint8_t>(1 + static_cast<int>(FaultKind::Overflow));
    }
}
