#pragma once
// e^x for four doubles at a time, as the evaluator's exponential gives it
// (the floating-point unit's 2^(x log2 e) in extended precision, rounded to a
// double), computed in doubles where that settles the double beyond doubt:
//
//   double e[4];
//   const unsigned settled = FourExps(x, e); // needs AVX2 and FMA
//   // lane i is settled when bit i is set; the others need the extended path
//
// Lanes that could overflow, come out denormal, or lie too close to a
// rounding boundary of any step are left unsettled.
unsigned FourExps(const double* x, double* out);
