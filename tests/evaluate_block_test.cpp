// The block evaluator against the point evaluator: random formulas over the
// whole language and random programs, at points from every scale, must give
// the same value bit for bit, the same text or the same fault at every point.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/extended_math.h"
#include "base/float_fault.h"
#include "base/reference_only.h"
#include "formula/evaluate_block.h"
#include "formula/exp_lanes.h"
#include "formula/formula.h"
#include "formula/functions.h"
#include "random_cases.h"

namespace {

struct TPointValue {
    double Z;
    uint8_t Text;
    uint8_t Fault;
};

// What EvaluatePostfix gives, in the block evaluator's terms.
TPointValue PointValue(TDraw3D plot, const TPostfix& program, double x, double y)
{
    plot.X = x;
    plot.Y = y;
    std::string err;
    TPointValue v{0, 0, 0};
    try {
        v.Z = EvaluatePostfix(plot, program, err);
    } catch (const FloatFault& f) {
        return {0, 0, static_cast<uint8_t>(1 + static_cast<int>(f.Kind()))};
    }
    if (!err.empty()) {
        v.Z = 0;
        v.Text = 1;
        for (size_t i = 0; i < std::size(EvaluatorTexts); ++i)
            if (err == EvaluatorTexts[i]) v.Text = static_cast<uint8_t>(i + 1);
    }
    return v;
}

class TRandomFormula {
public:
    explicit TRandomFormula(uint64_t seed) : random_(seed) {}

    std::string Formula(int depth = 0)
    {
        const int k = Pick(100);
        if (depth > 4 || k < 25) return Leaf();
        if (k < 60) {
            static const char ops[] = "+-*/^";
            const char op = ops[Pick(5)];
            std::string b = Formula(depth + 1);
            if (op == '^' && Pick(2)) b = Pick(3) ? std::to_string(Pick(9)) : "-" + std::to_string(Pick(5));
            return "(" + Formula(depth + 1) + ")" + op + "(" + b + ")";
        }
        if (k < 68) return "-" + Formula(depth + 1);
        static const char* const functions[] = {"sin",  "cos", "tan", "arctan", "arcsin", "arccos",
                                                "exp",  "ln",  "sqrt", "sqr",   "abs",    "fa"};
        return std::string(functions[Pick(12)]) + "(" + Formula(depth + 1) + ")";
    }

    // Tokens drawn at random, ends and all: programs no compiler makes.
    TPostfix Program()
    {
        static const unsigned char kinds[] = {'$', 'X', 'Y', 'Z', '+', '-', '*', '/', '^', '%', TokNeg, TokSin,
                                              TokSqr, TokSqrt, TokLn, TokFa, 0, 'Q',
                                              // the byte after the last function's: no function
                                              static_cast<unsigned char>(FirstFunctionToken + FunctionCount)};
        TPostfix p{};
        const int length = 1 + Pick(12);
        for (int i = 0; i < PostfixSlots; ++i)
            p.Slot[i] = i < length ? TToken{kinds[Pick(sizeof kinds)], Number()} : TToken{'%', 0};
        return p;
    }

    double Point()
    {
        switch (Pick(10)) {
        case 0: return Pick(2) ? 0.0 : -0.0;
        case 1: return static_cast<double>(Pick(21) - 10); // integers, for fa and the ends of arcsin
        case 2: return std::ldexp(Uniform(), Pick(2100) - 1075) * (Pick(2) ? 1 : -1); // any scale
        case 3: return static_cast<double>(Pick(1 << 20)) / static_cast<double>(1 << Pick(30)); // short significands
        case 4: return Uniform() * 1e6;
        default: return Uniform() * 8 - 4;
        }
    }

    int Pick(int n) { return static_cast<int>(random_() % static_cast<uint64_t>(n)); }

private:
    double Uniform() { return std::uniform_real_distribution<double>(0, 1)(random_); }
    double Number() { return Pick(3) ? static_cast<double>(Pick(10)) : Point(); }

    std::string Leaf()
    {
        switch (Pick(8)) {
        case 0: return std::to_string(Pick(400));
        case 1: return "0." + std::to_string(Pick(100000));
        case 2: return "pi";
        case 3: return "z";
        case 4: case 5: return "x";
        default: return "y";
        }
    }

    std::mt19937_64 random_;
};

// Evaluates the points in blocks, calling again after a block that stopped early.
// x op y (op one of + - *) in extended precision, rounded to a double: the
// operation itself, not the evaluator's way to it.
TPointValue RawValue(char op, double x, double y)
{
    const long double a = x;
    try {
        return {Store(op == '+' ? a + y : op == '-' ? a - y : a * y), 0, 0};
    } catch (const FloatFault& f) {
        return {0, 0, static_cast<uint8_t>(1 + static_cast<int>(f.Kind()))};
    }
}

// With raw set (+, - or *), the program is x raw y, and each point is also
// compared with RawValue.
void ExpectSameAsPoints(const TDraw3D& plot, const TPostfix& program, const std::vector<double>& xs,
                        const std::vector<double>& ys, bool vectors, const std::string& label, size_t& compared,
                        char raw = 0)
{
    TBlockProgram block(plot, program);
    block.Vectors = block.Vectors && vectors;
    TBlockStack stack(block);
    double z[BlockPoints];
    TPointEnd ends[BlockPoints];
    for (size_t start = 0; start < xs.size();) {
        const size_t count = std::min(BlockPoints, xs.size() - start);
        const size_t done = EvaluateBlock(block, stack, &xs[start], &ys[start], count, z, ends);
        ASSERT_GE(done, 1u);
        for (size_t i = 0; i < done; ++i) {
            const TPointValue expected = PointValue(plot, program, xs[start + i], ys[start + i]);
            ASSERT_EQ(ends[i].Text, expected.Text) << label << " at " << xs[start + i] << ", " << ys[start + i];
            ASSERT_EQ(ends[i].Fault, expected.Fault) << label << " at " << xs[start + i] << ", " << ys[start + i];
            ASSERT_EQ(std::bit_cast<uint64_t>(z[i]), std::bit_cast<uint64_t>(expected.Z))
                << label << " at " << xs[start + i] << ", " << ys[start + i] << ": " << z[i] << " for " << expected.Z;
            if (raw) {
                const TPointValue exact = RawValue(raw, xs[start + i], ys[start + i]);
                ASSERT_EQ(ends[i].Fault, exact.Fault) << label << " at " << xs[start + i] << ", " << ys[start + i];
                ASSERT_EQ(std::bit_cast<uint64_t>(z[i]), std::bit_cast<uint64_t>(exact.Z))
                    << label << " at " << xs[start + i] << ", " << ys[start + i] << ": " << z[i] << " for "
                    << exact.Z << " of the raw extended operation";
            }
            ++compared;
        }
        start += done;
    }
}

TEST(EvaluateBlock, SameAsPointByPointOnRandomFormulas)
{
    TRandomFormula random(20261217);
    size_t compared = 0;
    for (int f = 0; f < 1500; ++f) {
        TDraw3D plot{};
        plot.Z = random.Point();
        std::string err;
        const bool raw = random.Pick(5) == 0;
        const std::string formula = raw ? "random program" : random.Formula();
        TPostfix program{};
        if (raw) {
            program = random.Program();
        } else {
            try {
                program = CompilePostfix(plot, formula, err);
            } catch (const FloatFault&) {
                continue;
            }
            if (!err.empty()) continue;
        }
        // Points of one scale in a block, as a pass has them, and of all scales.
        std::vector<double> xs, ys;
        const size_t points = 1 + static_cast<size_t>(random.Pick(3 * BlockPoints));
        const double x0 = random.Point(), y0 = random.Point();
        for (size_t i = 0; i < points; ++i) {
            const bool near = random.Pick(2);
            xs.push_back(near ? x0 + static_cast<double>(i) * 0x1p-7 : random.Point());
            ys.push_back(near ? y0 : random.Point());
        }
        for (bool vectors : {true, false}) {
            ExpectSameAsPoints(plot, program, xs, ys, vectors, formula, compared);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(compared, 100000u);
}

// Products and sums whose exact results lie next to a halfway point between
// two doubles, and the ends of the range, where the vectors must not be kept;
// the single operations also against the raw extended operation.
TEST(EvaluateBlock, SameAsPointByPointNextToHalfwayAndRangeEnds)
{
    const char* const formulas[] = {"x*y", "x+y", "x-y", "x^3-3*x*y^2", "sqr(x)+y", "x^2*y", "x^(-2)", "x*y*y*x"};
    const double xs0[] = {1.1602314310148358, 1.9995487376472718, 1.6934101734059572, 0x1p-970, 0x1.8p-968,
                          0x1p511,            0x1.fffffffffffffp1023, 0x1p-1074, 1, 3};
    // Added to 1 and its neighbours, the last five leave rests of half a unit
    // less 2^-12, 2^-11, 2^-10 and 2^-9 units, and exactly half a unit.
    const double ys0[] = {2.585691026639356, 0.0006157678456979453, 0.00032249008942775154, 0x1p-52, 0x1p500,
                          0x1p513,           -0x1.fffffffffffffp1023, 0x1p-1074, 0x1p-53 + 0x1p-105, 0.1,
                          0x1p-53 - 0x1p-64, 0x1p-53 - 0x1p-63, 0x1p-53 - 0x1p-62, 0x1p-53 - 0x1p-61, 0x1p-53};
    std::vector<double> xs, ys;
    for (double x : xs0)
        for (double y : ys0)
            for (int ulps = -2; ulps <= 2; ++ulps) {
                xs.push_back(std::bit_cast<double>(std::bit_cast<uint64_t>(x) + ulps));
                ys.push_back(y);
                xs.push_back(y);
                ys.push_back(std::bit_cast<double>(std::bit_cast<uint64_t>(x) - ulps));
            }
    size_t compared = 0;
    for (const char* formula : formulas) {
        TDraw3D plot{};
        std::string err;
        const TPostfix program = CompilePostfix(plot, formula, err);
        ASSERT_EQ(err, "");
        const char raw = std::string_view(formula).size() == 3 ? formula[1] : 0; // x*y, x+y, x-y
        for (bool vectors : {true, false})
            ExpectSameAsPoints(plot, program, xs, ys, vectors, formula, compared, raw);
    }
}

// Sums and products built to land within a few 2^-12 units of a halfway
// point between two doubles, on either side and on it, at random scales:
// there the vectors must leave the lane to the point evaluator, and both
// give the raw extended operation's double. The count of
// points follows SURFACE3D_RANDOM_CASES for long offline runs.
TEST(EvaluateBlock, SameAsPointByPointNextToHalfwayAtRandom)
{
    std::mt19937_64 random(20261217);
    std::uniform_int_distribution<int64_t> significand(int64_t{1} << 25, (int64_t{1} << 26) - 1),
        offset(-(int64_t{1} << 15), int64_t{1} << 15), near(-64, 64), far(0, 1 << 20);
    std::uniform_int_distribution<int> scale(-60, 60), sign(0, 1);
    auto signed_ = [&](double v) { return sign(random) ? -v : v; };
    const int64_t cases = RandomCases(1000000);
    size_t compared = 0;
    for (const char* formula : {"x*y", "x+y", "x-y"}) {
        TDraw3D plot{};
        std::string err;
        const TPostfix program = CompilePostfix(plot, formula, err);
        ASSERT_EQ(err, "");
        const bool product = formula[1] == '*';
        for (int64_t done = 0; done < cases / 3; done += 4096) {
            std::vector<double> xs, ys;
            for (int i = 0; i < 4096; ++i) {
                const int e1 = scale(random), e2 = scale(random);
                if (product) {
                    // (1 + a 2^-52)(1 + b 2^-52) leaves a b 2^-104 below the last place: with a b
                    // near 2^51, next to half a unit (to within 2^-26.5 units per step of b).
                    const int64_t a = significand(random), b = (int64_t{1} << 51) / a + offset(random);
                    xs.push_back(signed_(std::ldexp(1 + std::ldexp(static_cast<double>(a), -52), e1)));
                    ys.push_back(signed_(std::ldexp(1 + std::ldexp(static_cast<double>(b), -52), e2)));
                } else {
                    // x in [1, 2) 2^e1 and y a whole number of x's units plus a half and 2^-13 units times a step.
                    const double x = std::ldexp(1 + std::ldexp(static_cast<double>(far(random)), -20), e1);
                    const double unit = std::ldexp(1.0, e1 - 52);
                    const double steps = static_cast<double>(i % 2 ? far(random) : 0);
                    xs.push_back(signed_(x));
                    ys.push_back(signed_(unit * (steps + 0.5 + std::ldexp(static_cast<double>(near(random)), -13))));
                }
            }
            ExpectSameAsPoints(plot, program, xs, ys, true, formula, compared, formula[1]);
            if (HasFatalFailure()) return;
        }
    }
    std::printf("next to halfway: %zu points\n", compared);
}

// An integer power that gives up costs millions of products: the block stops
// at the first point that gave up, and a further call finishes the rest.
TEST(EvaluateBlock, GivenUpPowerEndsTheCall)
{
    TDraw3D plot{};
    std::string err;
    const TPostfix program = CompilePostfix(plot, "(1+x/1000000000)^(-2000000000)", err);
    ASSERT_EQ(err, "");
    const TBlockProgram block(plot, program);
    TBlockStack stack(block);
    // 0^-2000000000 divides by zero at once; 1.000000001 and 1.000000002 never settle.
    const double xs[3] = {-1e9, 1, 2}, ys[3] = {0, 0, 0};
    double z[BlockPoints];
    TPointEnd ends[BlockPoints];
    ASSERT_EQ(EvaluateBlock(block, stack, xs, ys, 3, z, ends), 2u);
    EXPECT_EQ(ends[0].Fault, 1 + static_cast<int>(FaultKind::DivisionByZero));
    EXPECT_STREQ(EvaluatorTexts[ends[1].Text - 1], ErrPowerTooLong);
    ASSERT_EQ(EvaluateBlock(block, stack, xs + 2, ys + 2, 1, z, ends), 1u);
    EXPECT_STREQ(EvaluatorTexts[ends[0].Text - 1], ErrPowerTooLong);
}

// e^x in doubles, against the unit's: wherever an argument is settled its
// value must be the unit's double bit for bit. Arguments next to every
// boundary of the computation (t = x log2 e next to a half, next to a power
// of two, the ends of the range) and random ones; the count of random cases
// follows SURFACE3D_RANDOM_CASES for long offline runs.
TEST(EvaluateBlock, SettledExpsAnswerAsTheUnit)
{
    if (ReferenceOnly) GTEST_SKIP() << "a reference-only build: the filters decline everything";
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) GTEST_SKIP() << "no AVX2 and FMA";
    const long double log2e = 1.4426950408889634073599246810018921L;
    std::vector<double> xs = {0x1p-20, -0x1p-20, std::nextafter(0x1p-20, 0.0), 700, -700, std::nextafter(700.0, 800.0),
                              0, -0.0, 0x1p-1074, INFINITY, -INFINITY, NAN, 1e308, -1e308, 1, -1};
    for (int k = -1400; k <= 1400; ++k) {
        // t next to k / 2 (a half when k is odd, an integer when it is even) and next to 2^(k / 128).
        for (const long double t : {k / 2.0L, std::exp2(k / 128.0L)}) {
            const double x = static_cast<double>(t / log2e);
            for (int ulps = -3; ulps <= 3; ++ulps) xs.push_back(std::bit_cast<double>(std::bit_cast<uint64_t>(x) + ulps));
        }
    }
    const int64_t randomCases = RandomCases(1000000);
    std::mt19937_64 random(1217);
    std::uniform_real_distribution<double> wide(-760, 760), scale(-22, 10);
    int64_t settled = 0, checked = 0;
    // In batches of every length up to 37, to reach the groups of eight,
    // of four and the rest.
    auto check = [&](const double* x, size_t count) {
        double fast[37];
        bool settledAt[37];
        SettledExps(x, count, fast, settledAt);
        for (size_t lane = 0; lane < count; ++lane) {
            ++checked;
            if (!settledAt[lane]) continue;
            ++settled;
            const long double unit = ExtExp(x[lane]);
            ASSERT_TRUE(std::fabs(unit) <= 0x1p1023L && std::fabs(unit) >= 0x1p-1022L) << x[lane];
            ASSERT_EQ(std::bit_cast<uint64_t>(fast[lane]), std::bit_cast<uint64_t>(static_cast<double>(unit)))
                << std::hexfloat << x[lane];
        }
    };
    for (size_t i = 0, count = 1; i < xs.size(); i += count, count = count % 37 + 1) {
        check(&xs[i], std::min(count, xs.size() - i));
        if (HasFatalFailure()) return;
    }
    for (const double x : {0x1p-21, 700.5, -701.0, 1e308}) {
        const double eight[8] = {x, x, x, x, x, x, x, x};
        double fast[8];
        bool settledAt[8];
        SettledExps(eight, 8, fast, settledAt);
        for (bool s : settledAt) EXPECT_FALSE(s) << x;
    }
    const int64_t before = settled;
    for (int64_t i = 0; i < randomCases; i += 37) {
        double x[37];
        for (double& v : x) v = i % 8 ? wide(random) : std::copysign(std::exp2(scale(random)), wide(random));
        check(x, 37);
        if (HasFatalFailure()) return;
    }
    std::printf("e^x in doubles: %lld arguments, %lld settled (%lld of the random ones)\n",
                static_cast<long long>(checked), static_cast<long long>(settled),
                static_cast<long long>(settled - before));
    EXPECT_GT(settled - before, randomCases * 8 / 10);
}

} // namespace
