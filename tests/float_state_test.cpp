// The program computes in its own floating-point state whatever state the
// caller left: with FTZ, DAZ, rounding toward zero and a 53-bit x87
// significand set first, every value, text and picture is the one of the
// normal state, and the caller gets its state back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/float_fault.h"
#include "base/float_state.h"
#include "formula/evaluate_block.h"
#include "formula/formula.h"
#include "hostile_float_state.h"
#include "overlay/axes.h"
#include "plot/render_pass.h"
#include "test_support.h"
#include "slurp.h"

namespace {

// Runs f in the hostile state, then gives back the state there was before.
template <class F>
auto InHostileState(F&& f)
{
    const TFloatState normal; // restores the suite's own state at the end
    SetHostileFloatState();
    auto result = f();
    EXPECT_TRUE(HostileFloatStateHeld()) << "the caller's state was not given back";
    return result;
}

struct TValue {
    double Z = 0;
    std::string Err;
    bool operator==(const TValue&) const = default;
};

TValue PointValue(const std::string& formula, double x, double y)
{
    TDraw3D plot{};
    TValue v;
    const TPostfix program = CompilePostfix(plot, formula, v.Err);
    if (!v.Err.empty()) return v;
    plot.X = x;
    plot.Y = y;
    try {
        v.Z = EvaluatePostfix(plot, program, v.Err);
    } catch (const FloatFault& f) {
        v.Err = f.what();
    }
    return v;
}

TValue BlockValue(const std::string& formula, double x, double y)
{
    TDraw3D plot{};
    TValue v;
    const TPostfix program = CompilePostfix(plot, formula, v.Err);
    if (!v.Err.empty()) return v;
    const TBlockProgram block(plot, program);
    TBlockStack stack(block);
    // One block of the same point, so that the vector paths run too.
    double xs[BlockPoints], ys[BlockPoints], z[BlockPoints];
    TPointEnd ends[BlockPoints];
    std::fill_n(xs, BlockPoints, x);
    std::fill_n(ys, BlockPoints, y);
    EvaluateBlock(block, stack, xs, ys, BlockPoints, z, ends);
    v.Z = z[BlockPoints - 1];
    v.Err = std::to_string(ends[BlockPoints - 1].Text) + "/" + std::to_string(ends[BlockPoints - 1].Fault);
    return v;
}

std::string Bits(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

TEST(FloatState, SubnormalSumInBothEvaluators)
{
    // With DAZ both operands read as 0; the sum is 4 2^-1074.
    const double x = 0x3p-1074, y = 0x1p-1074;
    for (const auto& value : {PointValue, BlockValue}) {
        const TValue v = InHostileState([&] { return value("x+y", x, y); });
        EXPECT_EQ(Bits(v.Z), Bits(0x4p-1074));
    }
}

TEST(FloatState, ValuesAsInTheNormalState)
{
    const struct {
        const char* formula;
        double x, y;
    } cases[] = {
        {"x/3", 1, 0},                            // rounds up to nearest, down toward zero
        {"x+y", 1, 0x1.8p-53},                    // the same, on a sum
        {"x*y", 0x1p-600, 0x1.0000000000001p-470}, // a subnormal product
        {"exp(x)", -708.5, 0},                    // a subnormal e^x
        {"exp(x)", 0.7, 0},
        {"-4*exp(-x^2-y^2)", 0.3, -1.1},
        {"sin(x)*cos(y)+sqrt(abs(x*y))", 1e15, 3},
        {"ln(x)+arctan(y)", 3, 7},
        {"x^3-3*x*y^2", 1.1, 2.3},
        {"0.1*x+1e-310", 3, 0}, // numbers of the formula's text
        {"fa(x)/7", 20, 0},
    };
    for (const auto& c : cases)
        for (const auto& value : {PointValue, BlockValue}) {
            const TValue normal = value(c.formula, c.x, c.y);
            const TValue hostile = InHostileState([&] { return value(c.formula, c.x, c.y); });
            EXPECT_EQ(Bits(hostile.Z), Bits(normal.Z)) << c.formula;
            EXPECT_EQ(hostile.Err, normal.Err) << c.formula;
        }
}

TEST(FloatState, FieldsReadAsInTheNormalState)
{
    const std::string texts[] = {"0.1", "2.675", "1e-320", "-3.3333333333333333333", "123456789.123456789"};
    for (const std::string& text : texts) {
        long double normal = 0, hostile = 0;
        ASSERT_TRUE(ReadNumber(text, normal));
        ASSERT_TRUE(InHostileState([&] { return ReadNumber(text, hostile); }));
        // The 64-bit significand and the sign and exponent; the rest of the 16 bytes is padding.
        EXPECT_EQ(std::memcmp(&hostile, &normal, 10), 0) << text;
    }
    // The window's top edge: its text rounds the exact binary value.
    TFieldTexts fields = DefaultFieldTexts();
    Text(fields, TField::EditX2) = "3.3333";
    const std::optional<TTopEdge> normal = TopEdge(fields, 497, 311);
    std::optional<TTopEdge> hostile;
    ASSERT_TRUE(normal);
    ASSERT_TRUE(InHostileState([&] { return (hostile = TopEdge(fields, 497, 311)).has_value(); }));
    EXPECT_EQ(hostile->Text, normal->Text);
    EXPECT_EQ(Bits(hostile->Y2), Bits(normal->Y2));
}

TEST(FloatState, PicturesAsInTheNormalState)
{
    const struct {
        TFieldTexts texts;
        bool axes;
    } cases[] = {
        {Texts({}), false},
        {Texts({}), true},
        // 40000 cells: the pass's worker threads draw too.
        {Texts({{TField::EditRov, "sin(x)*cos(y)"}, {TField::EditSegmX, "200"}, {TField::EditSegmY, "200"},
                {TField::EditGloss, "73"}, {TField::EditDisp, "31.7"}}),
         true},
        {Texts({{TField::EditRov, "exp(-700-x^2)*1e300"}, {TField::EditBoundX1, "-1e-3"}}), false},
    };
    for (const auto& c : cases) {
        TPassPlatform platform;
        platform.Threads = 2;
        TDraw3D normal = NewPlot(), hostile = NewPlot();
        const TPassOutcome a = PlochaWithAxes(normal, c.texts, platform, c.axes);
        const TPassOutcome b = InHostileState([&] { return PlochaWithAxes(hostile, c.texts, platform, c.axes); });
        EXPECT_EQ(a.End, b.End);
        EXPECT_EQ(a.Err, b.Err);
        EXPECT_EQ(DifferentPixels(normal.Image, hostile.Image), 0) << Text(c.texts, TField::EditRov);
    }
}

// The renderer with a library loaded before it that sets the hostile state:
// its tables made at start-up, its picture and its printed value are the
// normal ones.
// A PDF file tells when it was made; that aside, two files of one picture
// are the same bytes.
std::string WithoutDate(std::string file)
{
    const size_t date = file.find("/CreationDate (");
    if (date != std::string::npos) file.erase(date, file.find(')', date) + 1 - date);
    return file;
}

TEST(FloatState, RendererUnderAPreloadedLibrary)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("surface3d-float-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A sanitizer's runtime must come first among the libraries; it then
    // comes second, which is harmless here.
    const std::string preload = "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" SURFACE3D_HOSTILE_LIBRARY " ";
    const auto run = [&](const std::string& env, const std::string& args, const std::string& name) {
        const std::string cmd = env + SURFACE3D_RENDER " " + args + " > " + (dir / name).string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        return Slurp(dir / name);
    };
    const std::string draw = "-f 'sin(x)*cos(y)+sqrt(abs(x*y))' --segments-x 220 --segments-y 220 --shine 70 --axes -o ";
    run("", draw + (dir / "normal.png").string(), "normal.txt");
    run(preload, draw + (dir / "hostile.png").string(), "hostile.txt");
    EXPECT_TRUE(Slurp(dir / "hostile.png") == Slurp(dir / "normal.png"));
    const std::string shapes = "-f 'sin(x)*cos(y)+sqrt(abs(x*y))' --segments-x 60 --segments-y 60 --shine 70 --axes -o ";
    for (const std::string extension : {".svg", ".pdf"}) {
        run("", shapes + (dir / ("normal" + extension)).string(), "normal.txt");
        run(preload, shapes + (dir / ("hostile" + extension)).string(), "hostile.txt");
        const std::string normal = WithoutDate(Slurp(dir / ("normal" + extension)));
        const std::string hostile = WithoutDate(Slurp(dir / ("hostile" + extension)));
        EXPECT_FALSE(normal.empty());
        EXPECT_TRUE(hostile == normal) << extension;
    }
    const std::string eval = "-f 'x+y+exp(-708.5)' --eval 3e-323 1e-323";
    EXPECT_EQ(run(preload, eval, "hostile-eval.txt"), run("", eval, "normal-eval.txt"));
    fs::remove_all(dir);
}

} // namespace
