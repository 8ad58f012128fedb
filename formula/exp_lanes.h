#pragma once
// e^x for four doubles at a time, as the evaluator's exponential gives it
// (the floating-point unit's 2^(x log2 e) in extended precision, rounded to a
// double), computed in doubles where that settles the double beyond doubt:
//
//   SettledExps(x, count, out, settled); // needs AVX2 and FMA; out may be x
//   // out[i] is e^x[i] where settled[i]; elsewhere out is left as it was
//
// Arguments whose result could overflow or come out denormal, or that lie
// too close to a rounding boundary of any step, are left unsettled.
#include <cstddef>

#include "base/vector_code.h"

SURFACE3D_VECTOR_CODE void SettledExps(const double* x, size_t count, double* out, bool* settled);

// What SettledExps decides by, for four arguments: V = high + low, its
// approximation of the unit's 1 + f2xm1(f), which it holds within 2^-62;
// 2^power, which scales it; and whether the double high 2^power is settled.
SURFACE3D_VECTOR_CODE void ExpApproximations(const double* x, double* high, double* low, double* power, bool* settled);
