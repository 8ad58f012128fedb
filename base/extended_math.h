#pragma once
// The runtime's transcendental functions in extended precision, the way the
// floating-point unit computes them: e^x as 2^(x log2 e), ln x as
// log2 x * ln 2, sine and cosine with the unit's own argument reduction (an
// argument of magnitude 2^63 or more is beyond it and gives 0). Much faster
// than the C library's long double routines, which reduce exactly.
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

inline long double ExtSin(long double x)
{
    if (!WithinTrigRange(x)) return 0;
    long double r;
    asm("fsin" : "=t"(r) : "0"(x));
    return r;
}

inline long double ExtCos(long double x)
{
    if (!WithinTrigRange(x)) return 0;
    long double r;
    asm("fcos" : "=t"(r) : "0"(x));
    return r;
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
