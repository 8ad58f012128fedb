/*
 * Turns long double values into int32_t by rounding or truncation, throwing FloatFault when the
 * result does not fit, and words each fault kind.
 */
#include "plot/float_fault.h"

#include <cmath>

const char* FloatFault::what() const noexcept
{
    switch (kind_) {
    case FaultKind::DivisionByZero: return "Floating point division by zero";
    case FaultKind::Overflow: return "Floating point overflow";
    case FaultKind::InvalidOperation: break;
    }
    return "Invalid floating point operation";
}

static bool FitsInt32(long double v)
{
    return v >= -2147483648.0L && v <= 2147483647.0L; // false for NaN
}

int32_t RoundInt(long double v)
{
    long double r = std::nearbyintl(v); // default rounding mode: half to even
    // Checked after rounding: 2147483647.4 passes, while the tie 2147483647.5 goes to the even
    // 2147483648 and throws.
    if (!FitsInt32(r))
        throw FloatFault(FaultKind::InvalidOperation);
    return static_cast<int32_t>(r);
}

int32_t TruncInt(long double v)
{
    long double t = std::truncl(v);
    // The fraction is dropped first, so 2147483647.9 still fits; infinities and NaN throw.
    if (!FitsInt32(t))
        throw FloatFault(FaultKind::InvalidOperation);
    return static_cast<int32_t>(t);
}
