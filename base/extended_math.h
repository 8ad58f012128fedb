#pragma once
// The runtime's transcendental functions in extended precision, mostly the
// way the floating-point unit computes them: e^x as 2^(x log2 e), ln x as
// log2 x * ln 2. Sine and cosine are the true values to about one unit in the
// extended last place: the unit's own instructions are exact only up to pi/4,
// since beyond it they reduce with a pi of 66 bits, so a larger argument is
// first reduced exactly (extended_trig.cpp). An argument of magnitude 2^63 or
// more gives 0. Much faster than the C library's long double routines.
// Arguments must be finite; results may be infinite, for Store to report.

#if defined(__x86_64__) || defined(__i386__)

inline long double ExtExp(long double x)
{
    long double r;
    // 2^(x log2 e) = 2^i * 2^f with i = round(x log2 e), |f| <= 1/2.
    asm("fldl2e\n\t"
        "fmulp\n\t"
        "fld %%st(0)\n\t"
        "frndint\n\t"
        "fsubr %%st(0), %%st(1)\n\t"
        "fxch\n\t"
        "f2xm1\n\t"
        "fld1\n\t"
        "faddp\n\t"
        "fscale\n\t"
        "fstp %%st(1)"
        : "=t"(r)
        : "0"(x));
    return r;
}

inline long double ExtLn(long double x)
{
    long double r;
    asm("fldln2\n\t"
        "fxch\n\t"
        "fyl2x"
        : "=t"(r)
        : "0"(x));
    return r;
}

inline bool WithinTrigRange(long double x) { return x < 0x1p63L && x > -0x1p63L; }

// Below this magnitude the unit reduces nothing and its results are exact.
inline bool WithinUnitTrig(long double x) { return x < 0.78L && x > -0.78L; }

// x reduced exactly by pi/2: x = q pi/2 + r with |r| <= pi/4, r = Head + Tail.
struct TQuarterTurns {
    unsigned Quadrant; // q mod 4
    long double Head, Tail;
};
// For pi/4 <= |x| < 2^63.
TQuarterTurns ReduceByHalfPi(long double x);

inline long double UnitSin(long double x)
{
    long double r;
    asm("fsin" : "=t"(r) : "0"(x));
    return r;
}

inline long double UnitCos(long double x)
{
    long double r;
    asm("fcos" : "=t"(r) : "0"(x));
    return r;
}

// Sine and cosine of the reduced argument's two parts: the tail is below a unit
// in the head's last place, so a first-order term carries it, with cos r as
// 1 - r^2/2 and sin r as r (errors far below a unit of the result).
inline long double ReducedSin(const TQuarterTurns& q)
{
    return UnitSin(q.Head) + q.Tail * (1 - q.Head * q.Head / 2);
}

inline long double ReducedCos(const TQuarterTurns& q)
{
    return UnitCos(q.Head) - q.Tail * q.Head;
}

inline long double ExtSin(long double x)
{
    if (WithinUnitTrig(x)) return UnitSin(x);
    if (!WithinTrigRange(x)) return 0;
    const TQuarterTurns q = ReduceByHalfPi(x);
    const long double v = q.Quadrant & 1 ? ReducedCos(q) : ReducedSin(q);
    return q.Quadrant & 2 ? -v : v;
}

inline long double ExtCos(long double x)
{
    if (WithinUnitTrig(x)) return UnitCos(x);
    if (!WithinTrigRange(x)) return 0;
    const TQuarterTurns q = ReduceByHalfPi(x);
    const long double v = q.Quadrant & 1 ? -ReducedSin(q) : ReducedCos(q);
    return q.Quadrant & 2 ? -v : v;
}

inline long double ExtArctan(long double x)
{
    long double r;
    asm("fld1\n\t"
        "fpatan"
        : "=t"(r)
        : "0"(x));
    return r;
}

#else

#include <cmath>

inline long double ExtExp(long double x) { return std::exp(x); }
inline long double ExtLn(long double x) { return std::log(x); }
inline bool WithinTrigRange(long double x) { return x < 0x1p63L && x > -0x1p63L; }
inline long double ExtSin(long double x) { return WithinTrigRange(x) ? std::sin(x) : 0; }
inline long double ExtCos(long double x) { return WithinTrigRange(x) ? std::cos(x) : 0; }
inline long double ExtArctan(long double x) { return std::atan(x); }

#endif
