#pragma once
// The evaluator's operations on doubles, shared by the point and block
// evaluators: every operation works in extended precision on double operands
// and its result is rounded to a double; a value that leaves the double range
// is a FloatFault at the operation that made it. Only formula/ and the walk's
// steps (plot/walk.cpp) include this.
#include <bit>
#include <cmath>
#include <cstdint>

#include "base/extended_math.h"
#include "base/float_fault.h"
#include "base/reference_only.h"
#include "formula/formula.h"

namespace exact {

// 10^-15 in extended precision. The double 1e-15 lies just above it, so that
// value itself still passes every domain check.
constexpr long double Eps = 1.0e-15L;
// For a double x, both x < Eps and x <= Eps mean x < EpsAsDouble, since no
// double lies between the two.
constexpr double EpsAsDouble = static_cast<double>(Eps);
static_assert(EpsAsDouble > Eps && std::bit_cast<double>(std::bit_cast<uint64_t>(EpsAsDouble) - 1) < Eps);

constexpr double Pi = std::bit_cast<double>(uint64_t{0x400921FB54442D18});
constexpr double HalfPi = std::bit_cast<double>(uint64_t{0x3FF921FB54442D18});
constexpr long double HalfPiExtended = 1.5707963267948966192313216916397514L;

// Extended precision rounded to double, mostly without extended precision.
// Moving a value between the double registers and the extended unit costs
// far more than the operation itself, so +, -, * and / are done on doubles
// whenever that provably gives the same double. The hardware's double result
// rounds the exact result once. Rounding first to extended precision (a
// significand 11 bits longer) and then to double differs from that only when
// the first rounding lands exactly halfway between two doubles: when the
// exact result lies within 2^-12 units in the last place of a halfway point
// without being on it. Such results, and results near the ends of the
// double range, go the extended way; everything else keeps the double.

constexpr uint64_t ExponentField = 0x7FF0000000000000;
constexpr uint64_t FractionField = 0x000FFFFFFFFFFFFF;
constexpr uint64_t HiddenBit = uint64_t{1} << 52;
constexpr uint64_t HalfWord = uint64_t{1} << 63;
// 2^-12 units in the last place, once the bits below the last place are
// shifted to the top of a 64-bit word.
constexpr uint64_t TieWindow = uint64_t{1} << 52;

__extension__ typedef unsigned __int128 Wide; // one multiplication gives both halves

inline uint64_t Bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

inline uint64_t Exponent(double v)
{
    return (Bits(v) & ExponentField) >> 52;
}

// Neither 0, denormal, infinite nor NaN.
inline bool IsNormal(uint64_t exponent)
{
    return exponent - 1 < 2046;
}

// The 53-bit integer significand of a normal double.
inline uint64_t Significand(double v)
{
    return (Bits(v) & FractionField) | HiddenBit;
}

// A power of two has its lower neighbour closer than its upper one, which
// the reasoning on halfway points does not cover.
inline bool IsPowerOfTwo(double v)
{
    return (Bits(v) & FractionField) == 0;
}

// The bits below the last place, as a fraction of a unit in the top of a
// word (HalfWord is half a unit): safe unless near half a unit without being it.
inline bool FarFromTie(uint64_t below)
{
    const uint64_t fromHalf = below - HalfWord;
    return fromHalf == 0 || fromHalf + TieWindow > 2 * TieWindow;
}

[[gnu::cold, gnu::noinline]] inline double ExtendedSum(double a, double b)
{
    return Store(static_cast<long double>(a) + b);
}

[[gnu::cold, gnu::noinline]] inline double ExtendedProduct(double a, double b)
{
    return Store(static_cast<long double>(a) * b);
}

[[gnu::cold, gnu::noinline]] inline double ExtendedQuotient(double a, double b)
{
    return Store(Quotient(a, b));
}

// Two doubles whose exponents differ by at most 10 add up to at most 64
// significant bits, which extended precision holds exactly. Otherwise the
// exact rest of the double sum (Knuth's two-sum) is compared with half a unit.
// Whether s, the double sum a + b, is the extended sum rounded.
inline bool SumKept(double a, double b, double s)
{
    if (ReferenceOnly) return false;
    const uint64_t ea = Exponent(a);
    const uint64_t eb = Exponent(b);
    const uint64_t es = Exponent(s);
    if (es == 0x7FF) // beyond the range however it is rounded, or an infinite operand
        return false;
    if (ea - eb + 10 <= 20)
        return true;
    const double bv = s - a;
    const double rest = std::fabs((a - (s - bv)) + (b - bv));
    if (rest == 0) // every sum of denormal size is exact
        return true;
    if (es > 52 && !IsPowerOfTwo(s)) {
        const double unit = std::bit_cast<double>((es - 52) << 52);
        return rest < unit * (0.5 - 0x1p-11) || rest == unit * 0.5;
    }
    return false;
}

inline double Sum(double a, double b)
{
    const double s = a + b;
    return SumKept(a, b, s) ? s : ExtendedSum(a, b);
}

// The 106-bit product of the significands lies in [2^104, 2^106); its low
// 64 bits hold every bit below p's last place, of which there are 53 when
// the product reached 2^105, else 52.
// Whether p, the double product a b, is the extended product rounded.
inline bool ProductKept(double a, double b, double p)
{
    if (ReferenceOnly) return false;
    // The three tests without a branch each: & on purpose, as int.
    if (static_cast<int>(IsNormal(Exponent(a))) & static_cast<int>(IsNormal(Exponent(b)))
        & static_cast<int>(IsNormal(Exponent(p)))) {
        const Wide full = static_cast<Wide>(Significand(a)) * Significand(b);
        const uint64_t low = static_cast<uint64_t>(full);
        const uint64_t carry = static_cast<uint64_t>(full >> 105);
        // A power of two is safe only as an exact product: then at most 42 bits are set.
        if (IsPowerOfTwo(p) ? low == 0 : FarFromTie(low << (12 - carry)))
            return true;
    }
    return p == 0 && (a == 0 || b == 0);
}

inline double Product(double a, double b)
{
    const double p = a * b;
    return ProductKept(a, b, p) ? p : ExtendedProduct(a, b);
}

// The remainder R of the significands, a·2^k - q·b, is at most half of b's
// significand; the exact quotient lies R/b units in the last place from q.
// R is small, so the wrapping 64-bit arithmetic gives it exactly.
inline double Divide(double a, double b)
{
    if (ReferenceOnly) return ExtendedQuotient(a, b);
    const double q = a / b;
    const uint64_t ea = Exponent(a);
    const uint64_t eb = Exponent(b);
    const uint64_t eq = Exponent(q);
    if (IsNormal(ea) && IsNormal(eb) && IsNormal(eq) && !IsPowerOfTwo(q)) {
        const uint64_t mb = Significand(b);
        const uint64_t shift = ea + 1023 + 52 - eq - eb; // 52 or 53
        const int64_t remainder = static_cast<int64_t>((Significand(a) << shift) - Significand(q) * mb);
        const uint64_t twice = 2 * static_cast<uint64_t>(remainder < 0 ? -remainder : remainder);
        // Unsafe: short of half a unit by at most 2^-12 units, i.e. 0 < mb - 2|R| <= mb·2^-11.
        if (twice == mb || ((mb - twice) << 11) > mb)
            return q;
    }
    if (q == 0 && a == 0)
        return q;
    return ExtendedQuotient(a, b); // also the division by 0, which Quotient reports
}

// The integer test of "^" and "FA": round half to even into int32, with the
// same range rule as RoundInt but inline, since the power runs at every
// corner. Adding and taking away 1.5·2^52 leaves the nearest integer, ties to
// even, for any |v| < 2^51; anything larger is far outside int32 anyway.
inline int32_t RoundToInt32(double v)
{
    if (!(std::fabs(v) < 0x1p51))
        throw FloatFault(FaultKind::InvalidOperation);
    const double r = (v + 0x1.8p52) - 0x1.8p52;
    if (r < -2147483648.0 || r > 2147483647.0)
        throw FloatFault(FaultKind::InvalidOperation);
    return static_cast<int32_t>(r);
}

inline long double Extended(double v)
{
    return v;
}

// arcsin x for |x| < 1, through the arctangent as the hardware offers it.
inline long double ArcsinInside(double x)
{
    const long double e = x;
    return ExtArctan(e / std::sqrt(1 - e * e));
}

// From 2^63 on a trigonometric argument is not reduced and the runtime answers 0.
inline long double Sine(double x) { return ExtSin(x); }
inline long double Cosine(double x) { return ExtCos(x); }

// Rounding is symmetric, so the products of x and of |x| differ only in sign,
// and the sign is set by the parity of n. On |x| every product is at least 0
// and depends only on the one before, so once a product rounds back to itself
// every later one is the same: 0^n, 1^n and a run into a denormal or 0 end there.
// Gives up, returning false, when `limit` products have not settled.
inline bool RepeatedProduct(double x, int32_t n, uint32_t limit, double& r)
{
    const uint32_t count = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    const double a = std::fabs(x);
    r = count == 0 ? 1 : a; // the first product, 1·a, is exact
    for (uint32_t i = 1; i < count; ++i) {
        if (i == limit)
            return false;
        const double next = Product(r, a);
        if (next == r)
            break;
        r = next;
    }
    if (std::signbit(x) && (count & 1u))
        r = -r;
    if (n < 0)
        r = Divide(1, r);
    return true;
}

// A base within a hair of 1 neither overflows nor dies away, so its products
// never settle, and a huge exponent would cost every one of them at every
// corner. Any base farther than 1/5000 from 1 settles within this many.
constexpr uint32_t MaxProducts = uint32_t{1} << 22;

// A^B: an integer exponent multiplies out; any other needs a base above ε.
// The error text, or null.
inline const char* Power(double& a, double b)
{
    const int32_t n = RoundToInt32(b);
    if (n == b)
        return RepeatedProduct(a, n, MaxProducts, a) ? nullptr : ErrPowerTooLong;
    if (a < EpsAsDouble)
        return ErrPowerBase;
    a = Store(ExtExp(b * ExtLn(Extended(a))));
    return nullptr;
}

// The one-operand operations of the language, each on the value x in
// place: the error text, or null. formula/functions.h gives each its name
// and token.
namespace op {

inline const char* Neg(double& x)
{
    x = -x;
    return nullptr;
}

inline const char* Sin(double& x)
{
    x = Store(Sine(x));
    return nullptr;
}

inline const char* Cos(double& x)
{
    x = Store(Cosine(x));
    return nullptr;
}

inline const char* Exp(double& x)
{
    x = Store(ExtExp(Extended(x)));
    return nullptr;
}

inline const char* Ln(double& x)
{
    if (x < EpsAsDouble) return ErrLogArgument;
    x = Store(ExtLn(Extended(x)));
    return nullptr;
}

inline const char* Arctan(double& x)
{
    x = Store(ExtArctan(Extended(x)));
    return nullptr;
}

inline const char* Tan(double& x)
{
    // The check sees the cosine before it is rounded to a double.
    const long double c = Cosine(x);
    if (std::fabs(c) <= Eps) return ErrTangent;
    x = Store(Sine(x) / c);
    return nullptr;
}

inline const char* Sqr(double& x)
{
    x = Product(x, x);
    return nullptr;
}

inline const char* Sqrt(double& x)
{
    if (x < 0) return ErrSqrtArgument;
    x = Store(std::sqrt(Extended(x)));
    return nullptr;
}

inline const char* Abs(double& x)
{
    x = std::fabs(x);
    return nullptr;
}

inline const char* Arcsin(double& x)
{
    if (std::fabs(x) < 1)
        x = Store(ArcsinInside(x));
    else if (x == -1)
        x = -HalfPi;
    else if (x == 1)
        x = HalfPi;
    else
        return ErrArcsinArgument;
    return nullptr;
}

inline const char* Arccos(double& x)
{
    if (std::fabs(x) < 1)
        x = Store(HalfPiExtended - ArcsinInside(x));
    else if (x == -1)
        x = Pi;
    else if (x == 1)
        x = 0;
    else
        return ErrArccosArgument;
    return nullptr;
}

inline const char* Fa(double& x)
{
    if (x < 0) return ErrFactorialArgument;
    const int32_t n = RoundToInt32(x);
    if (n != x) return ErrFactorialArgument;
    x = Factorial(n);
    return nullptr;
}

} // namespace op

// The binary operations (+ - * / ^) on a and b, the result in a: the error
// text, or null.
inline const char* Binary(unsigned char kind, double& a, double b)
{
    switch (kind) {
    case '+': a = Sum(a, b); return nullptr;
    case '-': a = Sum(a, -b); return nullptr;
    case '*': a = Product(a, b); return nullptr;
    case '/':
        if (std::fabs(b) < EpsAsDouble)
            return ErrDivisionByZero;
        a = Divide(a, b);
        return nullptr;
    default: return Power(a, b); // '^'
    }
}

} // namespace exact
