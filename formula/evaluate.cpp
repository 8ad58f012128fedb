// The evaluator: a stack machine over the postfix program. Every operation
// works in extended precision on double operands and its result is rounded to
// a double as it goes on the stack; a value that leaves the double range is a
// FloatFault at the operation that made it.
#include "formula/formula.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "plot/float_fault.h"

namespace {

// 10^-15 in extended precision. The double 1e-15 lies just above it, so that
// value itself still passes every domain check.
constexpr long double Eps = 1.0e-15L;
constexpr double Pi = std::bit_cast<double>(uint64_t{0x400921FB54442D18});
constexpr double HalfPi = std::bit_cast<double>(uint64_t{0x3FF921FB54442D18});
constexpr long double HalfPiExtended = 1.5707963267948966192313216916397514L;
// From 2^63 on the hardware cannot reduce a trigonometric argument and the
// runtime answers 0.
constexpr double TrigReach = 0x1p63;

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

inline long double Sine(double x)
{
    return std::fabs(x) >= TrigReach ? 0.0L : std::sin(static_cast<long double>(x));
}

inline long double Cosine(double x)
{
    return std::fabs(x) >= TrigReach ? 0.0L : std::cos(static_cast<long double>(x));
}

// Rounding is symmetric, so the products of x and of |x| differ only in sign,
// and the sign is set by the parity of n. On |x| every product is at least 0
// and depends only on the one before, so once a product rounds back to itself
// every later one is the same: 0^n, 1^n and a run into a denormal or 0 end there.
inline double RepeatedProduct(double x, int32_t n)
{
    const uint32_t count = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    const double a = std::fabs(x);
    double r = 1;
    for (uint32_t i = 0; i < count; ++i) {
        const double next = Store(static_cast<long double>(r) * a);
        if (next == r)
            break;
        r = next;
    }
    if (std::signbit(x) && (count & 1u))
        r = -r;
    if (n < 0)
        r = Store(Quotient(1, r));
    return r;
}

double Fail(std::string& err, const char* text)
{
    err = text;
    return 0;
}

// The end marker: exactly one value must be left.
double Finish(const double* stack, int depth, std::string& err)
{
    if (depth == 0)
        return Fail(err, ErrBadExpressionEval);
    if (depth > 1)
        err = ErrBadExpressionEval;
    return stack[depth - 1];
}

} // namespace

double IntPower(double x, int32_t n)
{
    return RepeatedProduct(x, n);
}

double Factorial(int32_t n)
{
    if (n > 170)
        throw FloatFault(FaultKind::Overflow); // 171! is beyond the double range
    // Extended precision holds every product exactly up to 25!, so the
    // doubles are exact up to 22! and correctly rounded a good way beyond.
    long double f = 1;
    for (int32_t i = 2; i <= n; ++i)
        f *= i;
    return Store(f);
}

double EvaluatePostfix(const TDraw3D& plot, const TPostfix& Program, std::string& Err)
{
    if (!Err.empty()) {
        if (Err == ErrBadExpression || Err == ErrBadNumber)
            return 0; // the program failed to compile and holds nothing to run
        Err.clear();
    }
    double stack[PostfixSlots]; // one push per slot at most
    int depth = 0;
    for (const TToken& token : Program.Slot) {
        const unsigned char kind = token.Kind;
        switch (kind) {
        case '$': stack[depth++] = token.Value; continue;
        case 'X': stack[depth++] = plot.X; continue;
        case 'Y': stack[depth++] = plot.Y; continue;
        case 'Z': stack[depth++] = plot.Z; continue;
        case 'K': stack[depth++] = plot.K; continue;
        case 'T': stack[depth++] = plot.T; continue;
        case 'R': stack[depth++] = plot.R; continue;
        case 'S': stack[depth++] = plot.S; continue;
        case 'N': stack[depth++] = plot.N; continue;
        case '%': return Finish(stack, depth, Err);
        case '+': case '-': case '*': case '/': case '^': {
            if (depth < 2)
                return Fail(Err, ErrBadExpressionEval);
            const double b = stack[--depth];
            double& a = stack[depth - 1];
            const long double ea = a;
            switch (kind) {
            case '+': a = Store(ea + b); break;
            case '-': a = Store(ea - b); break;
            case '*': a = Store(ea * b); break;
            case '/':
                if (std::fabs(static_cast<long double>(b)) < Eps)
                    return Fail(Err, ErrDivisionByZero);
                a = Store(ea / b);
                break;
            default: {
                const int32_t n = RoundToInt32(b);
                if (n == b)
                    a = RepeatedProduct(a, n);
                else if (ea <= Eps)
                    return Fail(Err, ErrPowerBase);
                else
                    a = Store(std::exp(b * std::log(ea)));
            }
            }
            continue;
        }
        default: break;
        }

        // What is left takes the top value and replaces it.
        if (kind < TokNeg || kind > TokFa || depth < 1)
            return Fail(Err, ErrBadExpressionEval);
        double& x = stack[depth - 1];
        const long double ex = x;
        switch (kind) {
        case TokNeg: x = -x; break;
        case TokSin: x = Store(Sine(x)); break;
        case TokCos: x = Store(Cosine(x)); break;
        case TokExp: x = Store(std::exp(ex)); break;
        case TokLn:
            if (ex <= Eps)
                return Fail(Err, ErrLogArgument);
            x = Store(std::log(ex));
            break;
        case TokArctan: x = Store(std::atan(ex)); break;
        case TokTan: {
            // The check sees the cosine before it is rounded to a double.
            const long double c = Cosine(x);
            if (std::fabs(c) <= Eps)
                return Fail(Err, ErrTangent);
            x = Store(Sine(x) / c);
            break;
        }
        case TokSqr: x = Store(ex * ex); break;
        case TokSqrt:
            if (x < 0)
                return Fail(Err, ErrSqrtArgument);
            x = Store(std::sqrt(ex));
            break;
        case TokAbs: x = std::fabs(x); break;
        case TokArcsin:
            if (std::fabs(x) < 1)
                x = Store(std::atan(ex / std::sqrt(1 - ex * ex)));
            else if (x == -1)
                x = -HalfPi;
            else if (x == 1)
                x = HalfPi;
            else
                return Fail(Err, ErrArcsinArgument);
            break;
        case TokArccos:
            if (std::fabs(x) < 1)
                x = Store(HalfPiExtended - std::atan(ex / std::sqrt(1 - ex * ex)));
            else if (x == -1)
                x = Pi;
            else if (x == 1)
                x = 0;
            else
                return Fail(Err, ErrArccosArgument);
            break;
        default: { // TokFa
            if (x < 0)
                return Fail(Err, ErrFactorialArgument);
            const int32_t n = RoundToInt32(x);
            if (n != x)
                return Fail(Err, ErrFactorialArgument);
            x = Factorial(n);
        }
        }
    }
    return Finish(stack, depth, Err); // a program without an end marker ends with its last slot
}
