/*
 * Pins down how the texts of the input fields become the numbers a drawing uses, and how some
 * numbers become text again. The tests go from a single number, through rounding and formatting,
 * to whole sets of fields and the values derived from them, the top edge and the grid steps. Two
 * kinds of failure are kept apart: a malformed text is reported through the return value, while a
 * value out of range throws a FloatFault, whose kind is often checked too. Results are compared
 * exactly, without a tolerance, and each test builds its own input.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "base/float_fault.h"
#include "plot/settings.h"

namespace {

TEST(ReadNumber, WellFormedTexts)
{
    // Texts without a digit, such as "", "." and "-", read as 0. 1e999 is beyond a double but
    // within the 80-bit extended format, so the result has to be a long double.
    struct {
        const char* text;
        long double value;
    } cases[] = {
        {"7", 7}, {" 7", 7}, {"7 ", 7}, {"  -2  ", -2}, {"1e3", 1000}, {"1E+3", 1000}, {"2.5e-1", 0.25L},
        {".5", 0.5L}, {"5.", 5}, {"+4", 4}, {"", 0}, {"   ", 0}, {".", 0}, {"-", 0}, {"+", 0},
        {"1.5 ", 1.5L}, {"-2 ", -2}, {"1e999", 1e999L},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a call that returns true without storing a result
        // is caught, even where 0 is expected.
        long double v = -12345;
        ASSERT_TRUE(ReadNumber(c.text, v)) << "'" << c.text << "'";
        EXPECT_EQ(v, c.value) << "'" << c.text << "'";
    }
}

TEST(ReadNumber, MalformedTexts)
{
    // "nan", "inf" and "0x10" are refused although the C library's strtold takes them. An exponent
    // needs digits before and after it: "e5" and ".e1" fail, while "." alone reads as 0.
    for (const char* text : {"1,5", "12abc", "abc", "1e", "1e+", "1.2.3", "--1", "1 2", "nan", "inf", "0x10", "e5",
                             ".e1", "1\xC3\xA9"}) {
        long double v = 0;
        EXPECT_FALSE(ReadNumber(text, v)) << "'" << text << "'";
    }
    EXPECT_EQ(MalformedNumberText("1,5"), "Chybné číslo: '1,5'");
}

TEST(ReadNumber, BeyondTheExtendedRangeOverflows)
{
    // Too large throws, but too small is no error: it reads as 0.
    long double v;
    EXPECT_THROW(ReadNumber("1e99999", v), FloatFault);
    EXPECT_TRUE(ReadNumber("1e-99999", v));
    EXPECT_EQ(v, 0);
}

TEST(Round40, KeepsFortySignificantBits)
{
    // Near 0.1 the 40 bits are 2^-43 apart, about 1.1e-13, so the nearest value misses 0.1 by
    // 2.3e-14. At 1 the spacing is 2^-39, which makes 1 + 2^-40 an exact tie.
    EXPECT_EQ(Round40(0.1L), 0.10000000000002274);
    EXPECT_EQ(Round40(-0.1L), -0.10000000000002274);
    EXPECT_EQ(Round40(1 + 0x1p-40L), 1 + 0x1p-39);                    // a tie goes away from zero
    EXPECT_EQ(Round40(1 + 0x1p-41L), 1.0);
    // The ends of the range: 2^-128 is the smaller value kept and 2^-129 becomes 0, while 2^126 is
    // kept and 2^127 throws.
    EXPECT_EQ(Round40(0x1p-129L), 0.0);
    EXPECT_EQ(Round40(0x1p-128L), 0x1p-128);
    EXPECT_THROW(Round40(0x1p127L), FloatFault);
    EXPECT_EQ(Round40(0x1p126L), 0x1p126);
}

TEST(FormatFixed2, TwoDecimalsHalfAwayFromZero)
{
    // 0.125 is exact in binary, so it is a true tie and shows the rounding away from zero. A
    // negative value that rounds to zero loses its sign, and 1e20 is past what a 64-bit integer
    // holds.
    struct {
        double value;
        const char* text;
    } cases[] = {
        {2.5, "2.50"}, {-0.75, "-0.75"}, {12.345, "12.35"} /* 12.345 is stored a hair above */, {0.125, "0.13"},
        {-0.125, "-0.13"}, {2, "2.00"}, {0, "0.00"}, {-0.001, "0.00"}, {9.995, "9.99"} /* a hair below */,
        {99.999, "100.00"}, {1e20, "100000000000000000000.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed2(c.value), c.text) << c.value;
}

TEST(ReadSettings, ConvertsEveryField)
{
    TDraw3D plot{};
    TFieldTexts texts = DefaultFieldTexts();
    // Segment counts are cut towards zero: 50.9 gives 50 and -0.5 gives 0.
    Text(texts, TField::EditSegmX) = "50.9";
    Text(texts, TField::EditSegmY) = "-0.5";
    Text(texts, TField::EditBoundX1) = "0.1";
    Text(texts, TField::EditAlfa) = "0.1";
    Text(texts, TField::EditLight) = "-10";
    TSettings s;
    TField bad{};
    ASSERT_EQ(ReadSettings(plot, texts, s, bad), "");
    EXPECT_EQ(s.SegmX, 50);
    EXPECT_EQ(s.SegmY, 0);
    // The bound is rounded to 40 bits as by Round40, while the angle below keeps the full double
    // 0.1.
    EXPECT_EQ(s.BoundX1, 0.10000000000002274);
    EXPECT_EQ(s.Alfa, 0.1);
    // A negative light, -10 here, is raised to 0.
    EXPECT_EQ(s.Light, 0);
    EXPECT_EQ(s.Gloss, 60);
    EXPECT_EQ(s.Disp, 50);
    EXPECT_EQ(s.Formula, "-4*exp(-x^2-y^2)");
    EXPECT_EQ(plot.X1, -3.5);
    EXPECT_EQ(plot.Y2, 2.25);
    EXPECT_EQ(plot.CenterDist, 7);
    EXPECT_EQ(plot.AlfaLight, 60);
    EXPECT_EQ(plot.BetaLight, 30);
}

TEST(ReadSettings, MalformedFieldStopsWithItsName)
{
    TDraw3D plot{};
    TFieldTexts texts = DefaultFieldTexts();
    // Two fields are malformed, this one with a letter O for a zero. Only the first one read is
    // reported, and s is left partly filled.
    Text(texts, TField::EditBeta) = "3O";
    Text(texts, TField::EditDisp) = "x";
    TSettings s;
    TField bad{};
    EXPECT_EQ(ReadSettings(plot, texts, s, bad), "Chybné číslo: '3O'");
    EXPECT_EQ(bad, TField::EditBeta);
    EXPECT_EQ(s.Alfa, 20); // read before the bad field
}

TEST(ReadSettings, ValuesTooLargeToHold)
{
    // Each target type has its own limit: 1e309 fits a long double but not a double, and
    // 2147483648 is 2^31, one more than a 32-bit segment count can hold.
    struct {
        TField field;
        const char* text;
        FaultKind kind;
    } cases[] = {
        {TField::EditX1, "1.8e38", FaultKind::Overflow}, // 2^127 or more in a six-byte field
        {TField::EditAlfa, "1e309", FaultKind::Overflow},
        {TField::EditDisp, "-1e309", FaultKind::Overflow},
        {TField::EditSegmX, "2147483648", FaultKind::InvalidOperation},
        {TField::EditSegmY, "1e12", FaultKind::InvalidOperation},
    };
    for (const auto& c : cases) {
        TDraw3D plot{};
        TFieldTexts texts = DefaultFieldTexts();
        Text(texts, c.field) = c.text;
        TSettings s;
        TField bad{};
        try {
            ReadSettings(plot, texts, s, bad);
            ADD_FAILURE() << c.text << " did not fault";
        } catch (const FloatFault& f) {
            EXPECT_EQ(f.Kind(), c.kind) << c.text;
        }
    }
}

TEST(TopEdge, KeepsTheClientAreaProportions)
{
    // The height is the width in x scaled by h / w and added to the default bottom edge, -4. From
    // -3.5 the width is 6.5, so 600 by 300 gives 6.5 * 300 / 600 - 4 = -0.75.
    struct {
        const char* x1;
        int32_t w, h;
        const char* y2;
    } cases[] = {{"-3.5", 500, 500, "2.50"}, {"-3", 500, 500, "2.00"}, {"-3.5", 600, 300, "-0.75"}};
    for (const auto& c : cases) {
        TFieldTexts texts = DefaultFieldTexts();
        Text(texts, TField::EditX1) = c.x1;
        const std::optional<TTopEdge> edge = TopEdge(texts, c.w, c.h);
        ASSERT_TRUE(edge);
        EXPECT_EQ(edge->Text, c.y2);
        EXPECT_EQ(edge->X1, std::stod(c.x1));
    }
}

// Two decimals, unless they would read back as EditY1 (the window's height 0,
// a division by zero in the pass): then as many as keep the edges apart.
TEST(TopEdge, AsManyDecimalsAsAWideWindowNeeds)
{
    struct {
        const char* x1;
        const char* y1;
        int32_t w, h;
        const char* y2;
    } cases[] = {
        {"-3.5", "-4", 1300, 1, "-3.995"},    // 6.5 / 1300 = 0.005: two decimals give -4.00
        {"-3.5", "-4", 16384, 2, "-3.999"},   // 0.00079
        {"-3.5", "-4", 16384, 1, "-3.9996"},  // 0.00040: three give -4.000
        {"9.5", "-4", 16384, 1, "-4.0004"},   // x reversed: the top edge lies below
        {"-3.5", "-4", 1299, 1, "-3.99"},     // 0.0050038 rounds up: two decimals do
        // Two decimals that do not read back as EditY1 stay, even where they
        // miss the proportions (-4.0006, -3.9956): pictures drawn so far.
        {"-3.5", "-4.001", 16384, 1, "-4.00"},
        {"-3.5", "-3.996", 16384, 1, "-4.00"},
    };
    for (const auto& c : cases) {
        TFieldTexts texts = DefaultFieldTexts();
        Text(texts, TField::EditX1) = c.x1;
        Text(texts, TField::EditY1) = c.y1;
        const std::optional<TTopEdge> edge = TopEdge(texts, c.w, c.h);
        ASSERT_TRUE(edge);
        EXPECT_EQ(edge->Text, c.y2) << c.w << "x" << c.h << " from " << c.y1;
    }
}

TEST(TopEdge, MalformedOrDegenerateClientArea)
{
    // An empty client area throws, while a malformed field gives an empty optional, so a caller
    // has both to handle.
    TFieldTexts texts = DefaultFieldTexts();
    EXPECT_THROW(TopEdge(texts, 0, 500), FloatFault);
    Text(texts, TField::EditY1) = "-4;";
    EXPECT_FALSE(TopEdge(texts, 500, 500));
}

TEST(GridSteps, EachSpanOverItsSegments)
{
    struct {
        double x1, x2, y1, y2;
        int32_t segmX, segmY;
        double dx, dy;
    } cases[] = {
        {-2, 2, -2, 2, 50, 50, 0.08, 0.08},
        {-2, 2, 1, -1, 4, 8, 1, -0.25}, // reversed bounds step backwards
        {0, 1, 0, 3, 3, 7, 1.0 / 3, 3.0 / 7},
        {-1e308, 1e308, 0, 1, 4, 1, 5e307, 1}, // the span itself is beyond the double range
    };
    // The last case needs care: 1e308 - (-1e308) overflows a double, yet a quarter of it, 5e307,
    // fits. Subtracting in double before dividing would lose it.
    for (const auto& c : cases) {
        TSettings s;
        s.BoundX1 = c.x1, s.BoundX2 = c.x2, s.BoundY1 = c.y1, s.BoundY2 = c.y2;
        s.SegmX = c.segmX, s.SegmY = c.segmY;
        const TGridSteps steps = GridSteps(s);
        EXPECT_EQ(steps.DX, c.dx) << c.x1 << " " << c.x2;
        EXPECT_EQ(steps.DY, c.dy) << c.y1 << " " << c.y2;
    }
}

TEST(GridSteps, NoSegmentsOrAStepBeyondTheRangeFault)
{
    // With no segments, a span of 4 is a division by zero, but an empty span is 0 / 0, an invalid
    // operation. In the last case the step itself, 2e308, is too large.
    struct {
        double x1, x2;
        int32_t segmX;
        FaultKind kind;
    } cases[] = {
        {-2, 2, 0, FaultKind::DivisionByZero},
        {1, 1, 0, FaultKind::InvalidOperation},
        {-1e308, 1e308, 1, FaultKind::Overflow},
    };
    for (const auto& c : cases) {
        TSettings s;
        s.BoundX1 = c.x1, s.BoundX2 = c.x2, s.SegmX = c.segmX;
        // The y direction is harmless, with a step of 1, so the fault can only come from x.
        s.BoundY1 = -1, s.BoundY2 = 1, s.SegmY = 2;
        try {
            GridSteps(s);
            ADD_FAILURE() << "no fault for " << c.x1 << " " << c.x2 << " " << c.segmX;
        } catch (const FloatFault& f) {
            EXPECT_EQ(f.Kind(), c.kind) << c.x1 << " " << c.x2 << " " << c.segmX;
        }
    }
}

} // namespace
