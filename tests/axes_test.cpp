// The axes over the picture: the ticks chosen, the golden picture, edges that
// the surface hides, extreme boxes, and passes that draw no axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "overlay/axes.h"
#include "overlay/ticks.h"
#include "raster/png_file.h"
#include "test_support.h"

namespace {

using F = TField;

std::vector<std::string> TickTexts(double lo, double hi)
{
    std::vector<std::string> texts;
    for (const TTick& t : RoundTicks(lo, hi)) texts.push_back(t.Text);
    return texts;
}

TEST(RoundTicks, StepsOfOneTwoOrFiveTimesAPowerOfTen)
{
    const struct {
        double lo, hi;
        std::vector<std::string> ticks;
    } cases[] = {
        {-2, 2, {"−2", "−1", "0", "1", "2"}},
        {2, -2, {"−2", "−1", "0", "1", "2"}}, // bounds in reverse
        {-4, -0.0013, {"−4", "−3", "−2", "−1"}},
        {0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {0.001, 0.0012, {"0.00100", "0.00105", "0.00110", "0.00115", "0.00120"}}, // ends a hair off a tick
        {-0.5, 37, {"0", "10", "20", "30"}},
        {-1e300, 1e300, {"−1e300", "−5e299", "0", "5e299", "1e300"}},
        {0, 1e-300, {"0", "2e-301", "4e-301", "6e-301", "8e-301", "1e-300"}},
        {-1.7e308, 1.7e308, {"−1.5e308", "−1e308", "−5e307", "0", "5e307", "1e308", "1.5e308"}},
        {3, 3, {"3"}},                          // a flat surface
        {0, 0, {"0"}},
        {1 - 2.2e-16, 1 + 2.2e-16, {"1"}},      // rounding noise, no span worth dividing
        {123456.7, 123456.8, {"123456.70", "123456.72", "123456.74", "123456.76", "123456.78", "123456.80"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
        EXPECT_EQ(TickTexts(c.lo, c.hi), c.ticks);
    }
}

TEST(RoundTicks, AtMostSevenValuesInTheRange)
{
    for (double lo : {-3.0, -1e-7, 0.1, 7e12})
        for (double share : {1e-5, 0.3, 1.0, 2.5, 99.0, 1e20}) {
            const double hi = lo + share * (lo == 0 ? 1 : std::fabs(lo)), slack = 1e-6 * (hi - lo);
            const std::vector<TTick> ticks = RoundTicks(lo, hi);
            EXPECT_GE(ticks.size(), 3u) << lo << " " << hi;
            EXPECT_LE(ticks.size(), 7u) << lo << " " << hi;
            for (const TTick& t : ticks) EXPECT_TRUE(t.Value >= lo - slack && t.Value <= hi + slack) << t.Text;
        }
}

TDraw3D Drawn(const TFieldTexts& texts, bool axes, TPassOutcome* outcome = nullptr, TPassRecord* record = nullptr)
{
    TDraw3D plot = NewPlot();
    TPassPlatform platform;
    platform.Record = record;
    const TPassOutcome o = PlochaWithAxes(plot, texts, platform, axes);
    if (outcome) *outcome = o;
    return plot;
}

TEST(Axes, GoldenPictureForTheDefaults)
{
    if (!HasLabelFont()) GTEST_SKIP() << "DejaVu Sans is not installed: the golden picture's numbers are set in it";
    TPassOutcome outcome;
    const TDraw3D plot = Drawn(Texts({}), true, &outcome);
    ASSERT_EQ(outcome.End, TPassEnd::Drawn);
    TImage golden;
    ASSERT_EQ(ReadPng(SURFACE3D_TEST_DATA "/axes-default.png", golden), "");
    EXPECT_EQ(DifferentPixels(plot.Image, golden), 0);
}

TEST(Axes, OffDrawsThePictureOfThePass)
{
    for (const TFieldTexts& texts : {Texts({}), Texts({{F::EditRov, "sin(x)*cos(y)"}, {F::EditAlfa, "200"}})}) {
        TDraw3D plain = NewPlot();
        ASSERT_EQ(Plocha(plain, texts, {}).End, TPassEnd::Drawn);
        EXPECT_EQ(DifferentPixels(Drawn(texts, false).Image, plain.Image), 0);
        EXPECT_GT(DifferentPixels(Drawn(texts, true).Image, plain.Image), 1000);
    }
}

TEST(Axes, PassesThatEndEarlyDrawNone)
{
    // The formula fails in the first row, after some cells are drawn.
    const TFieldTexts texts = Texts({{F::EditRov, "1/x"}});
    TPassOutcome with, without;
    const TDraw3D a = Drawn(texts, true, &with), b = Drawn(texts, false, &without);
    EXPECT_EQ(with.End, TPassEnd::Error);
    EXPECT_EQ(with.Err, without.Err);
    EXPECT_EQ(DifferentPixels(a.Image, b.Image), 0);

    int repaints = 0;
    TPassPlatform cancelled;
    cancelled.Progress = [](int64_t, int64_t) { return false; };
    cancelled.Repaint = [&] { ++repaints; };
    TDraw3D c = NewPlot(), d = NewPlot();
    EXPECT_EQ(PlochaWithAxes(c, Texts({}), cancelled, true).End, TPassEnd::Cancelled);
    ASSERT_EQ(Plocha(d, Texts({}), cancelled).End, TPassEnd::Cancelled);
    EXPECT_EQ(DifferentPixels(c.Image, d.Image), 0);
    EXPECT_EQ(repaints, 0);
}

TEST(Axes, RepaintComesAfterTheAxes)
{
    TDraw3D plot = NewPlot();
    TPassPlatform platform;
    TImage shown;
    platform.Repaint = [&] { shown = plot.Image; };
    ASSERT_EQ(PlochaWithAxes(plot, Texts({}), platform, true).End, TPassEnd::Drawn);
    EXPECT_EQ(DifferentPixels(shown, plot.Image), 0);
}

// Pixels that a segment's centre line passes through, sampled finely.
std::vector<TPixelPoint> PixelsAlong(const TPictureSegment& s)
{
    std::vector<TPixelPoint> pixels;
    const double length = std::hypot(s.B.X - s.A.X, s.B.Y - s.A.Y);
    for (double t = 0; t <= length; t += 0.25) {
        const TPixelPoint p{static_cast<int32_t>(std::floor(s.A.X + (s.B.X - s.A.X) * t / length)),
                            static_cast<int32_t>(std::floor(s.A.Y + (s.B.Y - s.A.Y) * t / length))};
        if (pixels.empty() || pixels.back().PX != p.PX || pixels.back().PY != p.PY) pixels.push_back(p);
    }
    return pixels;
}

double DistanceTo(const TPictureSegment& s, double x, double y)
{
    const double dx = s.B.X - s.A.X, dy = s.B.Y - s.A.Y, square = dx * dx + dy * dy;
    const double t = square > 0 ? std::clamp(((x - s.A.X) * dx + (y - s.A.Y) * dy) / square, 0.0, 1.0) : 0;
    return std::hypot(s.A.X + t * dx - x, s.A.Y + t * dy - y);
}

TEST(Axes, TheHillHidesPartOfTheFarEdge)
{
    // The far vertical edge stands behind the top of the hill, which hides
    // its lower part; its upper part rises above the hill.
    const TFieldTexts texts = Texts({{F::EditRov, "2*exp(-x^2-y^2)"}, {F::EditAlfa, "40"}, {F::EditBeta, "25"}});
    TPassRecord record;
    const TDraw3D with = Drawn(texts, true, nullptr, &record), without = Drawn(texts, false);
    const TBoxEdges edges = BoxEdges(with, AxesBoxOf(record));
    const TBoxEdge& far = edges.All[8]; // vertical, at the low x and the low y
    ASSERT_EQ(far.Axis, 2);
    ASSERT_EQ(far.From.X, -2);
    ASSERT_EQ(far.From.Y, -2);
    ASSERT_FALSE(far.Near);
    std::vector<TPictureSegment> near;
    for (const TBoxEdge& e : edges.All)
        if (const std::optional<TPictureSegment> seen = VisiblePart(with, e); seen && e.Near) near.push_back(*seen);
    const std::optional<TPictureSegment> seen = VisiblePart(with, far);
    ASSERT_TRUE(seen);
    int hidden = 0, shown = 0;
    for (const TPixelPoint p : PixelsAlong(*seen)) {
        if (p.PX < 0 || p.PX >= 500 || p.PY < 0 || p.PY >= 500) continue;
        // Where an edge in front crosses it, that edge shows.
        if (std::any_of(near.begin(), near.end(),
                        [&](const TPictureSegment& n) { return DistanceTo(n, p.PX + 0.5, p.PY + 0.5) < 2; }))
            continue;
        const uint8_t* a = with.Image.ScanLine(p.PY) + 3 * p.PX;
        const uint8_t* b = without.Image.ScanLine(p.PY) + 3 * p.PX;
        if (record.CellOfPixel[static_cast<size_t>(p.PY) * 500 + p.PX] != 0) {
            ++hidden;
            EXPECT_TRUE(std::equal(a, a + 3, b)) << p.PX << ", " << p.PY; // the surface's colour
        } else {
            shown += !std::equal(a, a + 3, b);
        }
    }
    EXPECT_GT(hidden, 30);
    EXPECT_GT(shown, 10);
}

TEST(Axes, ExtremeBoxesStayInThePicture)
{
    const TFieldTexts cases[] = {
        Texts({{F::EditRov, "10^300*x"}}),                                 // heights of 10^300
        Texts({{F::EditRov, "x/10^300"}}),                                 // heights of 10^-300
        Texts({{F::EditRov, "3"}}),                                        // flat
        Texts({{F::EditRov, "0.5"}, {F::EditBeta, "10"}}),                 // flat, seen from low
        Texts({{F::EditBoundX1, "2"}, {F::EditBoundX2, "-2"}}),            // bounds in reverse
        Texts({{F::EditBoundX1, "-20"}, {F::EditBoundX2, "20"}, {F::EditBoundY1, "-20"}}), // the eye in the box
        Texts({{F::EditD, "1.5"}}),                                        // corners behind the eye
        Texts({{F::EditX1, "-0.001"}, {F::EditX2, "0.001"}, {F::EditY1, "-0.001"}, {F::EditY2, "0.001"}}),
        Texts({{F::EditX1, "-1e30"}, {F::EditX2, "1e30"}, {F::EditY1, "-1e30"}, {F::EditY2, "1e30"}}),
    };
    for (const TFieldTexts& texts : cases) {
        SCOPED_TRACE(Text(texts, F::EditRov) + " " + Text(texts, F::EditBoundX1) + " " + Text(texts, F::EditD) + " "
                     + Text(texts, F::EditX1));
        TPassRecord record;
        TPassOutcome outcome;
        const TDraw3D plot = Drawn(texts, true, &outcome, &record);
        ASSERT_EQ(outcome.End, TPassEnd::Drawn);
        const TAxesBox box = AxesBoxOf(record);
        const TBoxEdges edges = BoxEdges(plot, box);
        for (const TBoxEdge& edge : edges.All) {
            const std::optional<TPictureSegment> seen = VisiblePart(plot, edge);
            if (!seen) continue;
            for (const TPicturePoint p : {seen->A, seen->B}) {
                EXPECT_TRUE(p.X >= -2 && p.X <= 502) << p.X;
                EXPECT_TRUE(p.Y >= -2 && p.Y <= 502) << p.Y;
            }
        }
    }
}

TEST(Axes, EdgesTurnedToTheEyeAreNear)
{
    // The defaults look down from x > 2 and y > 2 (just): the top face and
    // the faces at the high x and y are turned to the eye.
    TPassRecord record;
    const TDraw3D plot = Drawn(Texts({}), true, nullptr, &record);
    const TBoxEdges edges = BoxEdges(plot, AxesBoxOf(record));
    int near = 0;
    for (const TBoxEdge& e : edges.All) near += e.Near;
    EXPECT_EQ(near, 9); // all but the three that meet in the far bottom corner
    for (int k : {0, 4, 8}) EXPECT_FALSE(edges.All[k].Near) << k;
    EXPECT_EQ(edges.TickX, 2);  // along x at the high y, at the bottom
    EXPECT_EQ(edges.TickY, 6);  // along y at the high x, at the bottom
    EXPECT_EQ(edges.TickZ, 10); // vertical at the high x and the low y: farthest left
}

} // namespace
