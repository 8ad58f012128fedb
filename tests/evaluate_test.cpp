/*
 * Runs formulas through the compiler and the point evaluator and holds each run to one of three
 * outcomes: a double compared bit for bit, a text left in err, or a thrown FloatFault. Tables of
 * formulas with their points cover each outcome, and further tests run hand-made token programs,
 * reuse err from run to run and compare random arithmetic with long double operations. IntPower
 * and Factorial are also called directly, the former against a plain loop of rounded products. The
 * last test feeds random text to compiler and evaluator and checks only that every run ends in one
 * of the three outcomes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formula/formula.h"
#include "base/float_fault.h"

namespace {

// Given by their bits, so that the expected results do not depend on a library's pi. The two
// patterns differ only in the exponent field, which makes HalfPi exactly Pi / 2.
const double Pi = std::bit_cast<double>(uint64_t{0x400921FB54442D18});
const double HalfPi = std::bit_cast<double>(uint64_t{0x3FF921FB54442D18});
// The bit pattern 1 is 2^-1074, the smallest positive double. Half of it is a tie that rounds to
// zero, and its reciprocal lies beyond the double range.
const double MinDenormal = std::bit_cast<double>(uint64_t{1});
// The doubles on either side of the threshold 1e-15: the first passes, the second fails.
const double Eps = 1e-15;
const double BelowEps = std::nextafter(1e-15, 0.0);
// 1 + 2^-52, the first double outside the domain of arcsin and arccos, so a domain check with any
// tolerance at all would let it pass.
const double AboveOne = std::nextafter(1.0, 2.0);

// Comparing bits tells 0 from -0, which == calls equal. Rows such as -x at 0, whose value must be
// -0.0, depend on it.
uint64_t Bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

// InvalidOperation leaves the switch for the return at the end, so the function returns a text on
// every path. The switch has no default, which lets the compiler warn when an enumerator is added
// and not handled.
const char* FaultText(FaultKind kind)
{
    switch (kind) {
    case FaultKind::DivisionByZero: return "Floating point division by zero";
    case FaultKind::Overflow: return "Floating point overflow";
    case FaultKind::InvalidOperation: break;
    }
    return "Invalid floating point operation";
}

// A compile error fails the test but does not stop it, and the program is returned all the same.
// The error stays in the local err, so it never reaches the err that a caller hands to the
// evaluator.
TPostfix Compile(const std::string& formula)
{
    const TDraw3D plot{};
    std::string err;
    const TPostfix program = CompilePostfix(plot, formula, err);
    EXPECT_EQ(err, "") << formula;
    return program;
}

// Only X and Y are set; the other variables stay 0, which is why -x*y+z at 2, 3 is expected to
// give -6. Callers pass an empty err, because a compiler's text already in it would be kept
// instead of the evaluator's result.
double Evaluate(const std::string& formula, double x, double y, std::string& err)
{
    const TPostfix program = Compile(formula);
    TDraw3D plot{};
    plot.X = x;
    plot.Y = y;
    return EvaluatePostfix(plot, program, err);
}

// A formula, its point and the exact double it must give. Value is compared by bits, so the sign
// of a zero in a row matters.
struct TValueCase {
    std::string Formula;
    double X;
    double Y;
    double Value;
};

// Several rows fix rules of the language: 2^3^2 is (2^3)^2 = 64, 8/4/2 is 1, and -2^2 is -4
// because the minus applies after the power. Others mark limits: from 2^63 on, sine and cosine
// give 0; 0.5^2147483647 sinks to 0 without a fault; and 0.5^-1023 passes through the denormal
// 2^-1023 to reach 2^1023.
const TValueCase Values[] = {
    {"-4*exp(-x^2-y^2)", 1, 0, -1.4715177646857693},
    {"ln(0.000000000000001)", 0, 0, -34.538776394910684},
    {"ln(x)", Eps, 0, -34.538776394910684},
    {"1/0.000000000000001", 0, 0, 999999999999999.9},
    {"x/y", 1, Eps, 999999999999999.9},
    {"x/y", 1, -Eps, -999999999999999.9},
    {"x^y", Eps, 0.5, 3.162277660168379e-08},
    {"sqrt(0)", 0, 0, 0},
    {"sqrt(x)", 2.25, 0, 1.5},
    {"arcsin(1)", 0, 0, HalfPi},
    {"arcsin(-1)", 0, 0, -HalfPi},
    {"arccos(1)", 0, 0, 0},
    {"arccos(-1)", 0, 0, Pi},
    {"arccos(0)", 0, 0, HalfPi},
    {"arcsin(0.5)", 0, 0, 0.5235987755982989},
    {"arccos(0.5)", 0, 0, 1.0471975511965979},
    {"arctan(1)", 0, 0, 0.7853981633974483},
    {"tan(1)", 0, 0, 1.5574077246549023},
    // Sine over cosine divided in extended precision; dividing the two
    // rounded doubles would give the neighbouring double.
    {"tan(x)", 1.183617552110145, 0, 2.452418124446297},
    {"tan(x)", 0.5060077466387257, 0, 0.5541290080628396},
    {"tan(0)", 0, 0, 0},
    {"sin(0)", 0, 0, 0},
    {"cos(0)", 0, 0, 1},
    {"exp(0)", 0, 0, 1},
    {"ln(1)", 0, 0, 0},
    {"pi", 0, 0, Pi},
    {"sin(10000000000000000000)", 0, 0, 0},
    {"cos(10000000000000000000)", 0, 0, 0},
    {"sin(x)", 0x1p63, 0, 0},
    {"cos(x)", -0x1p63, 0, 0},
    {"0^0", 0, 0, 1},
    {"0^2", 0, 0, 0},
    {"(-2)^3", 0, 0, -8},
    {"2^(-2)", 0, 0, 0.25},
    {"2^0.5", 0, 0, 1.4142135623730951},
    {"x^y", 4, 2.5, 32}, // 2.5 rounds to the even 2: no integer, a real power
    {"x^y", 4, -0.5, 0.5},
    {"2^3^2", 0, 0, 64},
    {"8/4/2", 0, 0, 1},
    {"-2^2", 0, 0, -4},
    {"(-2)^2", 0, 0, 4},
    {"-x*y+z", 2, 3, -6},
    {"sin(x)^2", 0, 0, 0},
    {"x^y", 2, 10, 1024},
    {"x^y", 0.5, -1023, 0x1p1023},
    {"x^y", 0.5, 2147483647, 0},
    {"x^y", -0.5, 2147483647, -0.0},
    {"x^y", -1, 2147483647, -1},
    {"x^y", -1, -2147483648.0, 1},
    {"x^y", 0.9, 2000000000, 5 * MinDenormal}, // the product settles on a denormal
    {"x^y", 2, -2147483648.5, 0},          // rounds into int32 but is no integer: a real power
    {"-x", 0, 0, -0.0},
    {"abs(x)", -2.5, 0, 2.5},
    {"sqr(x)", -3, 0, 9},
    {"k+t+r+s+n+z", 0, 0, 0},
    {"k+t+r+s+n+z", -3.5, 1e300, 0},
    {"fa(0)", 0, 0, 1},
    {"fa(1)", 0, 0, 1},
    {"fa(5)", 0, 0, 120},
    {"fa(12)", 0, 0, 479001600},
    {"fa(13)", 0, 0, 6227020800},
    {"fa(22)", 0, 0, 1124000727777607680000.0},
    {"fa(170)", 0, 0, 7.257415615307999e306},
    {"fa(x)", -0.0, 0, 1},
    // Extended sums and products rounded once more to double: the exact results
    // lie just beyond a halfway point that the extended rounding lands on, so
    // the ties go to even where a plain double operation would round away.
    {"x+y", 1, 0x1p-53 + 0x1p-105, 1},
    {"x*y", 1.1602314310148358, 2.585691026639356, 3},
    // Exponents 11 and 12 apart: the exact sums need 65 and 66 bits.
    {"x+y", 1.9995487376472718, 0.0006157678456979453, 2.00016450549297},
    {"x+y", 1.6934101734059572, 0.00032249008942775154, 1.693732663495385},
};

// EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. The text is checked
// as well as the value, since a value counts only when err is empty.
TEST(EvaluatePostfix, ValueIsBitExact)
{
    for (const TValueCase& c : Values) {
        std::string err;
        const double v = Evaluate(c.Formula, c.X, c.Y, err);
        EXPECT_EQ(err, "") << c.Formula << " at " << c.X << ", " << c.Y;
        EXPECT_EQ(Bits(v), Bits(c.Value)) << c.Formula << " at " << c.X << ", " << c.Y << ": " << v;
    }
}

// The true sine, cosine and sine over cosine, rounded once to a double
// (computed at 500 bits; none lies near a halfway point). The unit's own
// reduction by a pi of 66 bits loses digits here, 355 and 103993 lie close to
// multiples of pi, and 2^53 - 1 to 2^63 - 2^10 have quarter turns of more
// than 64 bits.
struct TTrigCase {
    // The argument and the three expected results, each already rounded to a double, so a
    // comparison by bits is fair.
    double X, Sin, Cos, Tan;
};

// Hexadecimal literals state each double exactly; the trailing comments give the argument in
// decimal. 355 is close to 113 pi, an odd multiple, so its cosine is near -1 and its sine about
// -3e-5; 103993 is close to an even multiple and its cosine is near 1. Where an argument appears
// with both signs, sine and tangent change sign and the cosine does not.
const TTrigCase LargeArguments[] = {
    {0x1.999999999999ap-1, 0x1.6f494c2bffecdp-1, 0x1.64b6bde719865p-1, 0x1.079664793b60bp+0}, // 0.8
    {0x1.0000000000000p+1, 0x1.d18f6ead1b446p-1, -0x1.aa22657537205p-2, -0x1.17af62e0950f8p+1}, // 2.0
    {0x1.6300000000000p+8, -0x1.f9bd0307d1de3p-16, -0x1.fffffffc18e4cp-1, 0x1.f9bd030bacc16p-16}, // 355.0
    {0x1.9639000000000p+16, -0x1.40efdf1eb8de7p-16, 0x1.fffffffe6da77p-1, -0x1.40efdf1fb5124p-16}, // 103993.0
    {0x1.3880000000000p+13, -0x1.38f2fa75d9289p-2, -0x1.e780e88ec4409p-1, 0x1.48aca838ad5c5p-2}, // 10000.0
    {0x1.81cd6c8b43958p+13, -0x1.687d5890974a5p-1, 0x1.6b94c3bbe24b8p-1, -0x1.fba5836323a4ep-1}, // 12345.678
    {0x1.7d78402000000p+26, 0x1.4968538c85a05p-1, -0x1.87f66d2f67428p-1, -0x1.ae49a0f3235bcp-1}, // 100000000.5
    {0x1.2a05f20000000p+33, -0x1.f334c7896a4e3p-2, 0x1.bf098901c931ap-1, -0x1.1de000f443f50p-1}, // 10000000000.0
    {0x1.c6bf526340000p+49, 0x1.b76f88136cebap-1, -0x1.06c154609d33fp-1, -0x1.ac23600a95be4p+0}, // 1000000000000000.0
    {-0x1.c6bf526340000p+49, -0x1.b76f88136cebap-1, -0x1.06c154609d33fp-1, 0x1.ac23600a95be4p+0}, // -1000000000000000.0
    {0x1.fffffffffffffp+52, -0x1.c9176a7414f8fp-7, -0x1.fff33f44e67c2p-1, 0x1.c922cd58ff0e4p-7}, // 9007199254740991.0
    {0x1.1c37937e08000p+53, 0x1.8f334432ebba5p-1, -0x1.40991e398dbfcp-1, -0x1.3ec3afb0422dfp+0}, // 1e+16
    {0x1.25195019f8400p+58, -0x1.e31908f3da0e1p-1, 0x1.532db595e863bp-2, -0x1.6ca00ab6381cdp+1}, // 3.3e+17
    {0x1.bc16d674ec800p+59, -0x1.fc66798d05d2ep-1, 0x1.e4da072c0759ap-4, -0x1.0c6effbd60ad2p+3}, // 1e+18
    {-0x1.bc16d674ec800p+59, 0x1.fc66798d05d2ep-1, 0x1.e4da072c0759ap-4, 0x1.0c6effbd60ad2p+3}, // -1e+18
    {0x1.0000000000000p+62, -0x1.67e57355f0147p-1, -0x1.6c2b1f820c708p-1, 0x1.f9fe5be664fa7p-1}, // 4.611686018427388e+18
    {0x1.fffffffffffffp+62, 0x1.fa7299b17573dp-1, -0x1.2ccaf641d4262p-3, -0x1.af0792001f856p+2}, // 9.223372036854775e+18
};

TEST(EvaluatePostfix, TrigonometryOfLargeArgumentsIsTrueValueRounded)
{
    for (const TTrigCase& c : LargeArguments) {
        // The first element names the pair type and the braced ones after it are converted to it.
        // Each row thus runs three formulas at the same x; y is not used by them.
        for (const auto& [formula, expected] : {std::pair{"sin(x)", c.Sin}, {"cos(x)", c.Cos}, {"tan(x)", c.Tan}}) {
            std::string err;
            const double v = Evaluate(formula, c.X, 0, err);
            EXPECT_EQ(err, "") << formula << " at " << c.X;
            EXPECT_EQ(Bits(v), Bits(expected)) << formula << " at " << std::hexfloat << c.X << ": " << v;
        }
    }
}

// A formula, its point and the text the evaluator must leave in err. The returned number has no
// meaning here and is not compared.
struct TErrorCase {
    std::string Formula;
    double X;
    double Y;
    const char* Err;
};

// The limit of 1e-15 holds for divisors of either sign, for the argument of ln and for the base of
// a real power: BelowEps fails here where Eps gives a value in the Values table. Nothing
// multiplies implicitly, so 2x leaves two values on the stack and is an error at evaluation, not
// at compilation.
const TErrorCase Errors[] = {
    {"x/y", 1, 0, ErrDivisionByZero},
    {"x/y", 1, -0.0, ErrDivisionByZero},
    {"x/y", 1, BelowEps, ErrDivisionByZero},
    {"x/y", 1, -BelowEps, ErrDivisionByZero},
    {"ln(0)", 0, 0, ErrLogArgument},
    {"ln(-1)", 0, 0, ErrLogArgument},
    {"ln(x)", BelowEps, 0, ErrLogArgument},
    {"sqrt(-0.5)", 0, 0, ErrSqrtArgument},
    {"sqrt(x)", -1e-300, 0, ErrSqrtArgument},
    {"arcsin(1.000001)", 0, 0, ErrArcsinArgument},
    {"arcsin(x)", AboveOne, 0, ErrArcsinArgument},
    {"arcsin(x)", -1.5, 0, ErrArcsinArgument},
    {"arccos(-2)", 0, 0, ErrArccosArgument},
    {"arccos(x)", AboveOne, 0, ErrArccosArgument},
    {"tan(pi/2)", 0, 0, ErrTangent},
    {"tan(-pi/2)", 0, 0, ErrTangent},
    {"tan(10000000000000000000)", 0, 0, ErrTangent},
    {"(-8)^(1/3)", 0, 0, ErrPowerBase},
    {"0^0.5", 0, 0, ErrPowerBase},
    {"x^y", BelowEps, 0.5, ErrPowerBase},
    {"x^y", -2, 0.5, ErrPowerBase},
    {"0.9999999^2147483647", 0, 0, ErrPowerTooLong}, // the products never settle
    {"(1+x/1000000000)^(-2000000000)", 1, 0, ErrPowerTooLong},
    {"fa(2.5)", 0, 0, ErrFactorialArgument},
    {"fa(-1)", 0, 0, ErrFactorialArgument},
    {"fa(x)", -0.5, 0, ErrFactorialArgument},
    {"fa(x)", 12.5, 0, ErrFactorialArgument},
    {"fa(x)", -3e9, 0, ErrFactorialArgument}, // negative before it is ever rounded
    {"ln(0)+x/0", 0, 0, ErrLogArgument},       // the first failure ends it
    {"x/0+ln(0)", 0, 0, ErrDivisionByZero},
    // Two values left, or an operator short of its values.
    {"2x", 0, 0, ErrBadExpressionEval},
    {"x(y)", 0, 0, ErrBadExpressionEval},
    {"2pi", 0, 0, ErrBadExpressionEval},
    {"sin(x)cos(y)", 0, 0, ErrBadExpressionEval},
    {"x+", 0, 0, ErrBadExpressionEval},
    {"*x", 0, 0, ErrBadExpressionEval},
    {"x*", 0, 0, ErrBadExpressionEval},
    {"()", 0, 0, ErrBadExpressionEval},
    {"sin()", 0, 0, ErrBadExpressionEval},
    {"+", 0, 0, ErrBadExpressionEval},
    {"-", 0, 0, ErrBadExpressionEval},
    {"(x)+()", 0, 0, ErrBadExpressionEval},
};

// The result is dropped on purpose. A FloatFault is not caught here, so a fault where a text is
// due fails the test as an unexpected exception.
TEST(EvaluatePostfix, DomainFailureGivesText)
{
    for (const TErrorCase& c : Errors) {
        std::string err;
        Evaluate(c.Formula, c.X, c.Y, err);
        EXPECT_EQ(err, c.Err) << c.Formula << " at " << c.X << ", " << c.Y;
    }
}

// A formula, its point and the kind of fault that must be thrown in place of a value or a text.
struct TFaultCase {
    std::string Formula;
    double X;
    double Y;
    FaultKind Fault;
};

// For negative integer exponents the product comes first and the reciprocal second, which decides
// the fault: 2^-2147483648 overflows in the product, while 0.5^-2147483647 sinks to 0 and then
// divides by zero. An exponent that rounds outside int32 is an invalid operation, even for base 0.
// 1e300/1e-10 overflows because the divisor is above 1e-15 and the division is really carried out.
const TFaultCase Faults[] = {
    {"exp(1000)", 0, 0, FaultKind::Overflow},
    {"exp(x)", 710, 0, FaultKind::Overflow},
    {"10^400", 0, 0, FaultKind::Overflow},
    {"x*y", 1e300, 1e300, FaultKind::Overflow},
    {"x/y", 1e300, 1e-10, FaultKind::Overflow},
    {"x+y", DBL_MAX, DBL_MAX, FaultKind::Overflow},
    {"x-y", DBL_MAX, -DBL_MAX, FaultKind::Overflow},
    {"sqr(x)", 1e200, 0, FaultKind::Overflow},
    {"x^y", 1e300, 1.5, FaultKind::Overflow},
    {"x^y", 2, 2147483647, FaultKind::Overflow},
    {"x^y", 2, -2147483648.0, FaultKind::Overflow}, // the product overflows before its reciprocal
    {"x^(-1)", MinDenormal, 0, FaultKind::Overflow},
    {"fa(171)", 0, 0, FaultKind::Overflow},
    {"fa(x)", 2147483647, 0, FaultKind::Overflow},
    {"0^(-1)", 0, 0, FaultKind::DivisionByZero},
    {"x^(-1)", -0.0, 0, FaultKind::DivisionByZero},
    {"x^y", 0.5, -2147483647, FaultKind::DivisionByZero},
    {"x^y", 2, 3e9, FaultKind::InvalidOperation},
    {"x^y", 2, 2147483647.5, FaultKind::InvalidOperation}, // rounds to 2^31, even
    {"x^y", 2, -2147483649.0, FaultKind::InvalidOperation},
    {"x^y", 2, 1e300, FaultKind::InvalidOperation},
    {"x^y", 0, -1e300, FaultKind::InvalidOperation},
    {"fa(x)", 3e9, 0, FaultKind::InvalidOperation},
    {"fa(x)", 2147483647.5, 0, FaultKind::InvalidOperation},
};

TEST(EvaluatePostfix, ResultBeyondDoubleRangeIsFloatFault)
{
    for (const TFaultCase& c : Faults) {
        std::string err;
        try {
            const double v = Evaluate(c.Formula, c.X, c.Y, err);
            // Reached only when nothing was thrown. The message carries both the value and err, to
            // show whether a number or a text came in place of the fault.
            ADD_FAILURE() << c.Formula << " at " << c.X << ", " << c.Y << " gave " << v << " '" << err << "'";
        } catch (const FloatFault& f) {
            EXPECT_EQ(f.Kind(), c.Fault) << c.Formula << " at " << c.X << ", " << c.Y;
            EXPECT_STREQ(f.what(), FaultText(c.Fault)) << c.Formula;
        }
    }
}

// The evaluator must leave a compiler's text in err alone, so a caller can compile and evaluate in
// a row and look at err once at the end.
TEST(EvaluatePostfix, CompilerFailureOnEntryIsKept)
{
    const TPostfix program = Compile("x/y");
    const TDraw3D plot{}; // y = 0 would divide by zero if the program ran
    for (const char* text : {ErrBadNumber, ErrBadExpression}) {
        std::string err = text;
        EvaluatePostfix(plot, program, err);
        EXPECT_EQ(err, text);
    }
}

// The counterpart of the kept compiler text: a text from an earlier evaluation must not survive a
// good one. Callers can therefore use one err for many points, as the random input test does.
TEST(EvaluatePostfix, EarlierDomainFailureIsCleared)
{
    const TPostfix program = Compile("x/y");
    TDraw3D plot{};
    std::string err;
    EvaluatePostfix(plot, program, err);
    // ASSERT, because the rest proves something only if err really holds a text before the second
    // run.
    ASSERT_EQ(err, ErrDivisionByZero);
    plot.X = 3;
    plot.Y = 2;
    EXPECT_EQ(EvaluatePostfix(plot, program, err), 1.5);
    EXPECT_EQ(err, "");
}

// With every variable at 1 and weights that are distinct powers of two, the sum is 255, and a
// variable that is not read lowers it by its own weight: without n it would be 127.
TEST(EvaluatePostfix, VariablesAreReadFromPlotState)
{
    const TPostfix program = Compile("x+2*y+4*z+8*k+16*t+32*r+64*s+128*n");
    TDraw3D plot{};
    plot.X = plot.Y = plot.Z = plot.K = plot.T = plot.R = plot.S = plot.N = 1;
    std::string err;
    EXPECT_EQ(EvaluatePostfix(plot, program, err), 255);
    EXPECT_EQ(err, "");
}

// The programs are filled by hand, one token in every slot, so none of them has the '%' that ends
// a compiled program. The evaluator has to stop at the last slot by itself and report a text,
// whether its stack fills up or runs empty.
TEST(EvaluatePostfix, ProgramNotMadeByCompilerStaysInBounds)
{
    const TDraw3D plot{};
    struct TCase {
        TToken Fill;
        const char* Err;
    };
    const TCase cases[] = {
        {{'$', 1}, ErrBadExpressionEval},       // 256 values and no end marker
        {{'+', 0}, ErrBadExpressionEval},       // an operator with nothing below it
        {{'(', 0}, ErrBadExpressionEval},       // a kind no program holds
        {{'#', 0}, ErrBadExpressionEval},
        {{TokSqrt, 0}, ErrBadExpressionEval},
    };
    for (const TCase& c : cases) {
        TPostfix program;
        for (TToken& slot : program.Slot)
            slot = c.Fill;
        std::string err;
        EvaluatePostfix(plot, program, err);
        EXPECT_EQ(err, c.Err) << c.Fill.Kind;
    }
    // A hand-made program that is well formed must still run: the number 2.5, then the square,
    // then '%' in all remaining slots gives 6.25. This shows that the errors above come from the
    // contents of the programs.
    TPostfix single;
    for (TToken& slot : single.Slot)
        slot = {'%', 0};
    single.Slot[0] = {'$', 2.5};
    single.Slot[1] = {TokSqr, 0};
    std::string err;
    EXPECT_EQ(EvaluatePostfix(plot, single, err), 6.25);
    EXPECT_EQ(err, "");
}

// A double with a random significand of the given number of bits (the rest
// zero), a random exponent in [-range, range] and a random sign.
double RandomDouble(std::mt19937_64& rng, int bits, int range)
{
    // The top bit 2^52 is always set, so the result is never zero. The two shifts clear the lowest
    // 53 - bits bits: with bits = 1 only the leading bit remains, a power of two, and with 53 all
    // are kept. bits must lie in 1 to 53.
    const uint64_t significand = (uint64_t{1} << 52) | ((rng() & ((uint64_t{1} << 52) - 1)) >> (53 - bits) << (53 - bits));
    // With range 35 the remainder is 0 to 70, so the exponent runs from -35 to 35.
    const int exponent = static_cast<int>(rng() % static_cast<uint64_t>(2 * range + 1)) - range;
    // The significand is in [2^52, 2^53), so scaling by exponent - 52 puts the magnitude in
    // [2^exponent, 2^(exponent + 1)).
    const double v = std::ldexp(static_cast<double>(significand), exponent - 52);
    return rng() & 1 ? -v : v;
}

// Each operation must give what extended precision rounded to double gives,
// including the results that a plain double operation rounds the other way
// and those at the ends of the double range.
TEST(EvaluatePostfix, ArithmeticIsExtendedPrecisionRoundedToDouble)
{
    // Extended, rounded by Store, gives the expected result. Plain is not a reference: it only
    // serves to count the inputs where rounding once in double gives different bits.
    struct TOperation {
        const char* Formula;
        long double (*Extended)(long double, long double);
        double (*Plain)(double, double);
        int Range; // of the exponents of x and y
    };
    // Sums use exponents within 35 of zero, so that the operands usually overlap or nearly do;
    // much farther apart, the smaller would hardly matter. Products and quotients use 550, since
    // 2^550 * 2^550 = 2^1100 overflows and 2^-1100 underflows, which reaches both ends of the
    // range.
    const TOperation operations[] = {
        {"x+y", [](long double a, long double b) { return a + b; }, [](double a, double b) { return a + b; }, 35},
        {"x-y", [](long double a, long double b) { return a - b; }, [](double a, double b) { return a - b; }, 35},
        {"x*y", [](long double a, long double b) { return a * b; }, [](double a, double b) { return a * b; }, 550},
        {"x/y", [](long double a, long double b) { return a / b; }, [](double a, double b) { return a / b; }, 550},
    };
    std::mt19937_64 rng(1997);
    TDraw3D plot{};
    for (const TOperation& op : operations) {
        const TPostfix program = Compile(op.Formula);
        int doubleRoundings = 0;
        for (int i = 0; i < 300000; ++i) {
            // Cycles through three spreads of the exponents: nearly equal ones, a medium spread,
            // and the operation's own.
            const int range = i % 3 == 0 ? 1 : i % 3 == 1 ? 60 : op.Range;
            // References into plot, so every change to x and y below is what the evaluator reads.
            double& x = plot.X;
            double& y = plot.Y;
            x = RandomDouble(rng, 1 + static_cast<int>(rng() % 53), range);
            y = RandomDouble(rng, 1 + static_cast<int>(rng() % 53), range);
            // Taking away ilogb(x) first leaves an exponent of 1021, 1022 or 1023 whatever x was.
            // ilogb is well defined here because RandomDouble never returns zero.
            if (i % 7 == 0)
                x = std::ldexp(x, 1023 - std::ilogb(x) - static_cast<int>(rng() % 3)); // near the top
            // The exponent becomes -1030 to -1069, below the smallest normal one, -1022. At -1069
            // only six significant bits are left, so ldexp itself may round y; the expected value
            // is worked out afterwards from the rounded y.
            if (i % 11 == 0)
                y = std::ldexp(y, -1030 - static_cast<int>(rng() % 40) - std::ilogb(y)); // denormal
            // A divisor below 1e-15 would give a text instead of a quotient, so division gets 1.5
            // with the same sign. This must come after the denormal step, which would otherwise
            // bring such divisors back.
            if (op.Formula[1] == '/' && std::fabs(y) < Eps)
                y = std::copysign(1.5, y); // the text for a tiny divisor is tested elsewhere
            std::optional<FaultKind> wantFault;
            double want = 0;
            try {
                // Store throws when the result does not fit a double. The count on the next line
                // is then skipped, so it covers only results that are values.
                want = Store(op.Extended(x, y));
                doubleRoundings += Bits(op.Plain(x, y)) != Bits(want);
            } catch (const FloatFault& f) {
                wantFault = f.Kind();
            }
            std::string err;
            try {
                const double got = EvaluatePostfix(plot, program, err);
                ASSERT_FALSE(wantFault) << std::hexfloat << op.Formula << " at " << x << ", " << y;
                ASSERT_EQ(Bits(got), Bits(want)) << std::hexfloat << op.Formula << " at " << x << ", " << y;
            } catch (const FloatFault& f) {
                // Checked before the kinds are compared, because reading an empty optional is
                // undefined. Together with the ASSERT_FALSE above, it makes a fault on one side
                // and a value on the other fail in both directions.
                ASSERT_TRUE(wantFault) << std::hexfloat << op.Formula << " at " << x << ", " << y;
                ASSERT_EQ(f.Kind(), *wantFault) << std::hexfloat << op.Formula << " at " << x << ", " << y;
            }
        }
        // The data must hold cases where a plain double operation rounds differently.
        EXPECT_GT(doubleRoundings, 0) << op.Formula;
    }
}

// The plain power: every product rounded, no shortcut, so its time grows with |n|.
std::optional<FaultKind> PlainPower(double x, int32_t n, double& result)
{
    try {
        // Widened before the sign is changed, since -INT32_MIN does not fit in int32_t; the count
        // for it is 2147483648.
        const int64_t count = n < 0 ? -static_cast<int64_t>(n) : n;
        double r = 1;
        for (int64_t i = 0; i < count; ++i)
            r = Store(static_cast<long double>(r) * x);
        // The reciprocal is taken once, from the finished product, so intermediate overflow
        // counts: 2^-1075 overflows on the way although the true value is merely tiny.
        if (n < 0)
            r = Store(Quotient(1, r));
        // Written only on success. After a fault the caller's result keeps its old value and only
        // the returned kind counts.
        result = r;
        return std::nullopt;
    } catch (const FloatFault& f) {
        return f.Kind();
    }
}

TEST(IntPower, SameAsEveryProductRounded)
{
    // The bases next to 1 change the product by about one unit per step, so it keeps moving for a
    // very long time, while 0, 1 and -1 stand still at once. Pairs with both signs check that the
    // sign follows the parity of the exponent.
    const double bases[] = {0,    -0.0, 1,    -1,   2,      -2,      0.5,    -0.5,   0.9,
                            -0.9, 0.3,  1.1,  -1.1, 1e-5,   -1e-300, 1e-310, 3,      -7.25,
                            1 - 0x1p-53, 1 + 0x1p-52, -(1 - 0x1p-53), MinDenormal, -MinDenormal};
    std::vector<int32_t> exponents;
    for (int32_t n = -40; n <= 40; ++n)
        exponents.push_back(n);
    // These surround the ends of the range: 2^1023 fits and 2^1024 does not, 0.5^1074 is the
    // smallest denormal and 0.5^1075 rounds to 0. The exponents stop near 100000 because
    // PlainPower does every multiplication.
    for (int32_t n : {1000, 1023, 1024, 1074, 1075, 1076, 5001, 100000, -1000, -1075, -100001})
        exponents.push_back(n);
    for (double x : bases)
        for (int32_t n : exponents) {
            double want = 0;
            const std::optional<FaultKind> wantFault = PlainPower(x, n, want);
            try {
                const double got = IntPower(x, n);
                EXPECT_FALSE(wantFault) << x << "^" << n;
                EXPECT_EQ(Bits(got), Bits(want)) << x << "^" << n << ": " << got << " vs " << want;
            } catch (const FloatFault& f) {
                // ASSERT, so that the optional is not read on the next line when the plain loop
                // gave a value.
                ASSERT_TRUE(wantFault) << x << "^" << n;
                EXPECT_EQ(f.Kind(), *wantFault) << x << "^" << n;
            }
        }
}

// A direct call of IntPower, with no formula in between, and the exact double it must return.
struct TIntPowerCase {
    double X;
    int32_t N;
    double Value;
};

// 0.9 settles at five of the smallest denormals because the double 0.9 is slightly above nine
// tenths: 5 * 0.9 is just over 4.5 and rounds back to 5. With a negative base the size settles in
// the same way and only the sign alternates, so an odd exponent gives the negative value.
const TIntPowerCase IntPowers[] = {
    {2, 10, 1024},
    {2, -2, 0.25},
    {0, 0, 1},
    {0, 2, 0},
    {-2, 3, -8},
    {-2, -3, -0.125},
    {10, 22, 1e22},
    {1, INT32_MAX, 1},
    {1, INT32_MIN, 1},
    {-1, INT32_MAX, -1},
    {-1, INT32_MIN, 1},
    {0, INT32_MAX, 0},
    {-0.0, 3, -0.0},
    {-0.0, 2, 0},
    {0.5, 2000000000, 0},
    {-0.5, 2000000001, -0.0},
    {0.9, 2000000000, 5 * MinDenormal}, // 5 · 0.9 rounds back to 5 smallest denormals
    {-0.9, 2000000001, -5 * MinDenormal},
    {0.5, -1023, 0x1p1023},
};

// With exponents up to 2^31 in size, a loop over every product would be far too slow. The bases
// are ones whose product soon stops changing in size: 0.5 reaches zero after 1075 factors, and 1
// never moves.
TEST(IntPower, LargeExponentsEndEarly)
{
    for (const TIntPowerCase& c : IntPowers)
        EXPECT_EQ(Bits(IntPower(c.X, c.N)), Bits(c.Value)) << c.X << "^" << c.N;
}

TEST(IntPower, OutOfRangeIsFloatFault)
{
    // 0.5^-1074 and 0.5^-2000000000 part ways at the product: the first is still 2^-1074, whose
    // reciprocal overflows, while the second has become 0 and divides by zero. The factor 1e-310
    // is a denormal whose reciprocal, 1e310, is above the largest double, about 1.8e308.
    const struct {
        double X;
        int32_t N;
        FaultKind Fault;
    } cases[] = {
        {2, 2000000000, FaultKind::Overflow},
        {-2, INT32_MAX, FaultKind::Overflow},
        {10, 309, FaultKind::Overflow},
        {1e-310, -1, FaultKind::Overflow},
        {0.5, -1074, FaultKind::Overflow},
        {0, -1, FaultKind::DivisionByZero},
        {-0.0, -1, FaultKind::DivisionByZero},
        {0.5, -2000000000, FaultKind::DivisionByZero},
        {0, INT32_MIN, FaultKind::DivisionByZero},
    };
    for (const auto& c : cases) {
        try {
            const double v = IntPower(c.X, c.N);
            ADD_FAILURE() << c.X << "^" << c.N << " gave " << v;
        } catch (const FloatFault& f) {
            EXPECT_EQ(f.Kind(), c.Fault) << c.X << "^" << c.N;
        }
    }
}

// Every n below 2 gives 1, negative ones included; refusing negative arguments is left to fa in a
// formula, which gives a text. 22! is the last factorial a double holds exactly, as it needs 51
// significant bits and 23! needs 56.
TEST(Factorial, ExactProductsAndOverflow)
{
    const struct {
        int32_t N;
        double Value;
    } cases[] = {
        {INT32_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {5, 120}, {12, 479001600}, {13, 6227020800},
        {20, 2432902008176640000.0}, {22, 1124000727777607680000.0}, {170, 7.257415615307999e306},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bits(Factorial(c.N)), Bits(c.Value)) << c.N;
    // 170! is about 7.26e306, and the factor 171 takes it to about 1.24e309, beyond the double
    // range, so every larger n must overflow too.
    for (int32_t n : {171, 1000, INT32_MAX}) {
        try {
            const double v = Factorial(n);
            ADD_FAILURE() << n << "! gave " << v;
        } catch (const FloatFault& f) {
            EXPECT_EQ(f.Kind(), FaultKind::Overflow) << n;
        }
    }
}

// ErrBadExpression and ErrBadNumber are absent because they belong to the compiler. A text added
// to the evaluator has to be listed here as well, or the random input test will fail when it turns
// up.
bool IsEvaluatorText(const std::string& err)
{
    for (const char* text :
         {ErrBadExpressionEval, ErrDivisionByZero, ErrPowerBase, ErrLogArgument, ErrTangent, ErrSqrtArgument,
          ErrArcsinArgument, ErrArccosArgument, ErrFactorialArgument, ErrPowerTooLong})
        if (err == text)
            return true;
    return false;
}

// A formula built from the grammar, so that most of them compile.
std::string RandomFormula(std::mt19937& rng, int depth)
{
    // Some atoms sit on limits of the evaluator: 2147483647 and 2147483648 on either side of the
    // int32 bound for powers and factorials, and 0.000000000000001 on the threshold for divisors
    // and logarithms.
    static const char* const atoms[] = {"x", "y", "z", "k", "pi", "0", "1", "2", "3", "0.5", "1,5", "10", "1000",
                                        "2147483647", "2147483648", "0.000000000000001", "12.25"};
    // Each name brings its opening parenthesis, and the case that uses it adds the closing one.
    static const char* const functions[] = {"sin(", "cos(", "exp(", "ln(", "arctan(", "tan(", "sqr(", "sqrt(",
                                            "abs(", "arcsin(", "arccos(", "fa("};
    static const char* const operators[] = {"+", "-", "*", "/", "^"};
    // At depth 0 only an atom is possible, and every recursive call lowers the depth, so the
    // recursion ends. Above that, a binary operator has two chances in six and each other form
    // one.
    switch (depth <= 0 ? 0 : rng() % 6) {
    case 0: return atoms[rng() % std::size(atoms)];
    case 1:
    case 2:
        // The operands get no parentheses of their own, so precedence and associativity decide how
        // the text is read.
        return RandomFormula(rng, depth - 1) + operators[rng() % std::size(operators)] + RandomFormula(rng, depth - 1);
    case 3: return functions[rng() % std::size(functions)] + RandomFormula(rng, depth - 1) + ")";
    case 4: return "(-" + RandomFormula(rng, depth - 1) + ")";
    default: return "(" + RandomFormula(rng, depth - 1) + ")";
    }
}

// Random bytes, random runs of formula characters, random runs of whole
// pieces (names, numbers, parentheses) and formulas from the grammar with the
// odd character changed: every one must end in a value, a text or a
// FloatFault, never in a crash, a hang, NaN or infinity.
TEST(EvaluatePostfix, ArbitraryInputEndsInValueTextOrFault)
{
    const std::string alphabet = "()*+-./0123456789^abcefiklnopqrstxyzABCEFIKLNOPQRSTXYZ, ";
    // Parentheses are listed twice to make them more frequent. '%' and '$' are also token kinds
    // inside a program, and the byte \xC8 is outside ASCII; in a formula they are just further
    // characters to cope with.
    const std::vector<std::string> pieces = {
        "x", "y", "z", "k", "t", "r", "s", "n", "pi", "(", "(", ")", ")", "+", "-", "*", "/", "^", ",", ".",
        "0", "1", "2", "9", "0.5", "1.5", "1e5", "2147483647", "2147483648", "99999999999",
        "0.000000000000001", "sin(", "cos(", "exp(", "ln(", "arctan(", "tan(", "sqr(", "sqrt(", "abs(",
        "arcsin(", "arccos(", "fa(", "SIN", "b", " ", "\xC8", "%", "$", "#"};
    // Used as x, with y = -x: zero, a size below the 1e-15 threshold, one whose square overflows,
    // and two ordinary values.
    const double points[] = {0, 1e-300, 1e300, -2, 0.5};

    std::mt19937 rng(20050611);
    int rejected = 0, values = 0, texts = 0, faults = 0;
    for (int i = 0; i < 20000; ++i) {
        // Three formulas in fifty may be up to 10000 characters long, the others stay under 80.
        const size_t length = i % 50 < 3 ? rng() % 10001 : rng() % 80;
        std::string formula;
        switch (i % 4) {
        case 0:
            while (formula.size() < length)
                formula += static_cast<char>(rng() & 0xFF);
            break;
        case 1:
            while (formula.size() < length)
                formula += alphabet[rng() % alphabet.size()];
            break;
        case 2:
            while (formula.size() < length)
                formula += pieces[rng() % pieces.size()];
            break;
        default:
            // i % 100 == 3 implies i % 4 == 3, so the deeper formulas, up to depth 14, do come up
            // in this branch; the others go to depth 7.
            formula = RandomFormula(rng, 1 + static_cast<int>(rng() % (i % 100 == 3 ? 14 : 7)));
            // RandomFormula returns at least one atom, so the size used as divisor is never zero.
            if (rng() % 4 == 0) // one character changed
                formula[rng() % formula.size()] = alphabet[rng() % alphabet.size()];
        }
        // The last piece can overshoot the chosen length and a deep formula can be longer still.
        // The min means the text is only ever cut, never padded with null characters.
        formula.resize(std::min<size_t>(formula.size(), 10000));

        TDraw3D plot{};
        std::string err;
        try {
            const TPostfix program = CompilePostfix(plot, formula, err);
            if (!err.empty()) {
                // A rejected formula must carry one of the compiler's two texts; a text of the
                // evaluator at this stage is a failure.
                EXPECT_TRUE(err == ErrBadExpression || err == ErrBadNumber) << formula;
                ++rejected;
                continue;
            }
            EXPECT_EQ(program.Slot[PostfixSlots - 1].Kind, '%') << formula;
            for (double p : points) {
                plot.X = p;
                plot.Y = -p;
                try {
                    // err is reused from point to point and may still hold the text of the point
                    // before, which the evaluator has to clear.
                    const double z = EvaluatePostfix(plot, program, err);
                    if (err.empty()) {
                        EXPECT_TRUE(std::isfinite(z)) << formula;
                        ++values;
                    } else {
                        EXPECT_TRUE(IsEvaluatorText(err)) << formula << ": " << err;
                        ++texts;
                    }
                } catch (const FloatFault&) {
                    // Caught inside the loop, so a fault at one point does not keep the formula
                    // from being tried at the rest.
                    ++faults;
                }
            }
        } catch (const FloatFault&) {
            ++faults; // a number beyond the double range
        }
    }
    // The counts go into the test report without being checked, and show how the random inputs
    // were divided among the outcomes.
    RecordProperty("rejected", rejected);
    RecordProperty("values", values);
    RecordProperty("texts", texts);
    RecordProperty("faults", faults);
}

} // namespace
