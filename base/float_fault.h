#pragma once
// The three floating-point faults that end a handler, with the runtime's texts.
// Arithmetic that can leave the double range is checked where it happens and
// throws FloatFault; NaN and infinity never travel on.
#include <cstdint>
#include <exception>

enum class FaultKind { DivisionByZero, Overflow, InvalidOperation };

class FloatFault : public std::exception {
public:
    explicit FloatFault(FaultKind kind) : kind_(kind) {}
    FaultKind Kind() const { return kind_; }
    // "Floating point division by zero", "Floating point overflow",
    // "Invalid floating point operation" (no full stop).
    const char* what() const noexcept override;

private:
    FaultKind kind_;
};

// Rounds an extended result to the double it is stored as. A value that no
// double holds is an overflow; NaN (an invalid operation upstream) is invalid.
inline double Store(long double v)
{
    double d = static_cast<double>(v);
    if (d - d != 0) // inf or NaN, without relying on -ffast-math-sensitive isinf
        throw FloatFault(d != d ? FaultKind::InvalidOperation : FaultKind::Overflow);
    return d;
}

// a / b as the floating-point unit sees it: x/0 divides by zero, 0/0 is invalid.
inline long double Quotient(long double a, long double b)
{
    if (b == 0)
        throw FloatFault(a == 0 || a != a ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
    return a / b;
}

// The integer of an extended value that is already whole, by the current
// rounding mode (never changed: nearest), so the conversion does not have to
// switch the floating-point unit to truncation and back.
inline int32_t WholeToInt(long double whole)
{
#if defined(__x86_64__) || defined(__i386__)
    int32_t i;
    asm("fistpl %0" : "=m"(i) : "t"(whole) : "st");
    return i;
#else
    return static_cast<int32_t>(whole);
#endif
}

// Round to nearest, ties to even, into a signed 32-bit integer; a value
// outside int32 (or NaN) cannot be converted and is an invalid operation.
inline int32_t RoundInt(long double v)
{
    long double r = __builtin_rintl(v);
    if (!(r >= -2147483648.0L && r <= 2147483647.0L)) throw FloatFault(FaultKind::InvalidOperation);
    return WholeToInt(r);
}

// Truncation toward zero into a signed 32-bit integer, same range rule. A
// double converts without the floating-point unit at all.
inline int32_t TruncInt(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0)) throw FloatFault(FaultKind::InvalidOperation);
    return static_cast<int32_t>(v);
}
inline int32_t TruncInt(long double v)
{
    if (!(v > -2147483649.0L && v < 2147483648.0L)) throw FloatFault(FaultKind::InvalidOperation);
    long double r = __builtin_rintl(v);
    if (v >= 0 ? r > v : r < v) r += v >= 0 ? -1 : 1;
    return WholeToInt(r);
}
