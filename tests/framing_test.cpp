// Fit, zoom and pan: the window fields they write, and the pictures those
// fields draw. A fitted surface lies wholly inside the picture with a margin
// and fills most of it; a picture that shows nothing, or a sliver, of its
// surface is told apart from one that shows a small surface in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "framing/fit.h"
#include "framing/outside.h"
#include "framing/surface_box.h"
#include "framing/zoom.h"
#include "geometry/viewpoint.h"
#include "overlay/axes.h"
#include "overlay/color_scale.h"
#include "scene/scene.h"
#include "rendered.h"
#include "test_support.h"

namespace {

struct TDrawn {
    TPassOutcome Outcome;
    TDraw3D Plot;
    TPassRecord Record;
};

TDrawn Draw(const TFieldTexts& texts, int32_t w, int32_t h, bool axes)
{
    TDrawn d{{}, NewPlot(w, h), {}};
    TPassPlatform platform;
    platform.Threads = 1;
    platform.Record = &d.Record;
    d.Outcome = PlochaWithAxes(d.Plot, texts, platform, axes);
    return d;
}

// The rectangle of the pixels that differ from the background.
struct TInk {
    int32_t Left = INT32_MAX, Top = INT32_MAX, Right = -1, Bottom = -1;
};
TInk InkOf(const TImage& image)
{
    TInk ink;
    for (int32_t r = 0; r < image.Height; ++r)
        for (int32_t c = 0; c < image.Width; ++c)
            if (!IsBackground(image.ScanLine(r) + 3 * c)) {
                ink.Left = std::min(ink.Left, c);
                ink.Right = std::max(ink.Right, c);
                ink.Top = std::min(ink.Top, r);
                ink.Bottom = std::max(ink.Bottom, r);
            }
    return ink;
}

TDocument DocOf(const TFieldTexts& texts, int32_t w = 500, int32_t h = 500, bool axes = false)
{
    TDocument doc;
    doc.Fields = texts;
    doc.Width = w;
    doc.Height = h;
    doc.Options.Axes = axes;
    return doc;
}

struct TFitCase {
    const char* Name;
    const char* Formula;
    const char* Bound; // the domain is -Bound ... Bound both ways
    const char* Alfa;
    const char* Beta;
    const char* D;
    bool Axes;
    int32_t W, H;
    bool Fills; // the surface is large enough to fill the picture but for the margin
};

class FitTest : public testing::TestWithParam<TFitCase> {};

TEST_P(FitTest, EverythingDrawnLiesInsideWithAMargin)
{
    const TFitCase& c = GetParam();
    const std::string low = std::string("-") + c.Bound;
    TFieldTexts texts = Texts({{TField::EditRov, c.Formula}, {TField::EditBoundX1, low.c_str()},
                               {TField::EditBoundX2, c.Bound}, {TField::EditBoundY1, low.c_str()},
                               {TField::EditBoundY2, c.Bound}, {TField::EditAlfa, c.Alfa},
                               {TField::EditBeta, c.Beta}, {TField::EditD, c.D}});
    TDocument doc = DocOf(texts, c.W, c.H, c.Axes);
    const TResult<TFraming> fit = FitWindow(doc);
    ASSERT_TRUE(fit);
    ApplyFraming(doc, *fit);
    texts = doc.Fields;
    const TDrawn d = Draw(texts, c.W, c.H, c.Axes);
    ASSERT_EQ(d.Outcome.End, TPassEnd::Drawn) << d.Outcome.Err;
    EXPECT_FALSE(SurfaceOutside(d.Plot, d.Record));
    // Every cell and (with axes) every line and number keeps off the edges.
    const TInk ink = InkOf(d.Plot.Image);
    const int32_t margin = std::min(c.W, c.H) / 50;
    EXPECT_GE(ink.Left, margin);
    EXPECT_GE(ink.Top, margin);
    EXPECT_LT(ink.Right, c.W - margin);
    EXPECT_LT(ink.Bottom, c.H - margin);
    if (c.Fills) {
        const double share = c.Axes ? 0.6 : 0.8; // the axes' numbers take their room
        EXPECT_TRUE(ink.Right - ink.Left > share * c.W || ink.Bottom - ink.Top > share * c.H)
            << ink.Left << " " << ink.Top << " " << ink.Right << " " << ink.Bottom;
    }
    // Fitting again changes nothing worth a pixel: the same window.
    const TResult<TFraming> again = FitWindow(doc);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->D);
    EXPECT_NEAR(std::stod(again->X1), std::stod(fit->X1), 0.01 * std::fabs(std::stod(fit->X2) - std::stod(fit->X1)));
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, FitTest,
    testing::Values(
        TFitCase{"far_above", "100+x", "2", "20", "30", "7", false, 500, 500, true},
        TFitCase{"bowl_eye_inside", "x^2+y^2", "10", "20", "30", "7", false, 500, 500, true},
        TFitCase{"bowl_axes", "x^2+y^2", "10", "20", "30", "7", true, 500, 500, true},
        TFitCase{"saddle", "x^2-y^2", "10", "60", "40", "7", false, 500, 500, true},
        TFitCase{"ripple_axes", "sin(x^2+y^2+0.1)/(x^2+y^2+0.1)", "10", "20", "30", "7", true, 500, 500, true},
        TFitCase{"huge", "1000000*x*y", "1000", "135", "35", "7", false, 500, 500, true},
        TFitCase{"huge_axes", "1000000*x*y", "1000", "225", "20", "7", true, 500, 500, true},
        TFitCase{"tiny", "0.001*x*y", "0.001", "315", "60", "7", false, 500, 500, false},
        TFitCase{"from_below_the_horizon", "-4*exp(-x^2-y^2)", "2", "300", "10", "7", false, 500, 500, true},
        TFitCase{"far_eye_kept", "-4*exp(-x^2-y^2)", "2", "45", "80", "500", false, 500, 500, true},
        TFitCase{"wide_picture", "sin(x)*cos(y)", "3", "135", "35", "12", false, 800, 300, true},
        TFitCase{"tall_picture_axes", "sin(x)*cos(y)", "3", "135", "35", "12", true, 300, 700, true},
        TFitCase{"small_icon", "sin(x)*cos(y)", "3", "135", "50", "12", false, 48, 48, true}),
    [](const testing::TestParamInfo<TFitCase>& param) { return std::string(param.param.Name); });

TEST(Fit, MovesTheEyeOutOnlyWhenTheBoxIsNotWellInFront)
{
    // The bowl over -10 ... 10 reaches 200 high: at 7 the eye is inside it.
    TFieldTexts bowl = Texts({{TField::EditRov, "x^2+y^2"}, {TField::EditBoundX1, "-10"}, {TField::EditBoundX2, "10"},
                              {TField::EditBoundY1, "-10"}, {TField::EditBoundY2, "10"}});
    const TResult<TFraming> fit = FitWindow(DocOf(bowl));
    ASSERT_TRUE(fit && fit->D);
    TDraw3D plot{};
    SetViewpoint(plot, plot.Eye, 20, 30, 1);
    const TAxesBox box{{-10, 10.0000000000001}, {-10, 10.0000000000001}, {0, 200}};
    EXPECT_GE(std::stod(*fit->D), NearestEyeDistance(box, plot.ViewDir) - 0.5);
    EXPECT_LT(std::stod(*fit->D), NearestEyeDistance(box, plot.ViewDir) * 1.1);
    // The default surface lies well in front of the default eye.
    const TResult<TFraming> plain = FitWindow(DocOf(Texts({})));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->D);
}

TEST(Fit, NothingToFitSaysWhy)
{
    struct TCase {
        TField Field;
        const char* Text;
        std::string Reason;
    };
    for (const TCase& c : std::initializer_list<TCase>{
             {TField::EditRov, "sin(x) * cos(y)", "Chybny vyraz"},
             {TField::EditRov, "ln(-1-x^2)", "no point of the grid has a value"},
             {TField::EditSegmX, "0", "Floating point division by zero"},
             {TField::EditAlfa, "abc", "Chybné číslo: 'abc'"},
             {TField::EditAlfa, "0", "Floating point division by zero"},
             {TField::EditRov, "exp(100)*x", "the surface reaches too far to be written into the window fields"}}) {
        const TResult<TFraming> fit = FitWindow(DocOf(Texts({{c.Field, c.Text}})));
        EXPECT_FALSE(fit) << c.Text;
        EXPECT_EQ(fit.Reason(), c.Reason) << c.Text;
    }
}

TEST(Fit, FramesEveryVisibleSurface)
{
    // The sphere from two halves: the lower half, a further surface, reaches
    // as far below as the panel's formula above.
    TDocument doc = DocOf(Texts({{TField::EditRov, "sqrt(4-x^2-y^2)"}, {TField::EditBoundX1, "-2"},
                         {TField::EditBoundX2, "2"}, {TField::EditBoundY1, "-2"}, {TField::EditBoundY2, "2"},
                         {TField::EditD, "20"}}));
    doc.Surfaces = {{"-sqrt(4-x^2-y^2)", SurfaceColor(1), true}};
    doc.Options.Holes = true;
    const TResult<TFraming> fit = FitWindow(doc);
    ASSERT_TRUE(fit);
    ApplyFraming(doc, *fit);
    TDraw3D plot = NewPlot();
    TPassPlatform platform;
    platform.Threads = 1;
    const TPassOutcome outcome = DrawScene(plot, doc.Fields, doc.Surfaces, doc.Options, platform);
    ASSERT_EQ(outcome.End, TPassEnd::Drawn) << outcome.Err;
    const TInk ink = InkOf(plot.Image);
    EXPECT_GE(ink.Top, 10);
    EXPECT_LT(ink.Bottom, 490);
    EXPECT_GT(ink.Bottom - ink.Top, 400);

    // A hidden surface is not drawn, so it frames nothing; one that does not
    // compile is reported by Start, as the panel's formula is.
    TDocument hidden = doc;
    hidden.Surfaces.push_back({"x+100", SurfaceColor(2), false});
    const TResult<TFraming> again = FitWindow(hidden);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->X1, FitWindow(doc)->X1);
    hidden.Surfaces.back() = {"sin(x) * cos(y)", SurfaceColor(2), true};
    EXPECT_FALSE(FitWindow(hidden));
}

// With colour by height the scale takes the right edge: the surface keeps off it.
TEST(Fit, LeavesTheColourScaleItsRoom)
{
    for (bool axes : {false, true}) {
        TDocument doc = DocOf(Texts({{TField::EditRov, "x*y/4"}, {TField::EditBeta, "20"}}), 500, 500, axes);
        doc.Options.Palette = FindPalette("viridis");
        const TResult<TFraming> fit = FitWindow(doc);
        ASSERT_TRUE(fit);
        ApplyFraming(doc, *fit);
        const TRendered r = Rendered(doc);
        ASSERT_EQ(r.Outcome.End, TPassEnd::Drawn);
        ASSERT_TRUE(r.ColourRange);
        const int32_t room = ColorScaleRoom(500, 500, THeightColours(*doc.Options.Palette, *r.ColourRange));
        ASSERT_GT(room, 30);
        TInk ink;
        for (int32_t row = 0; row < 500; ++row)
            for (int32_t c = 0; c < 500; ++c)
                if (r.Record.CellOfPixel[static_cast<size_t>(row) * 500 + c]) {
                    ink.Left = std::min(ink.Left, c), ink.Right = std::max(ink.Right, c);
                    ink.Top = std::min(ink.Top, row), ink.Bottom = std::max(ink.Bottom, row);
                }
        EXPECT_LT(ink.Right, 500 - room) << axes;
        // and still fills what is left, but for the margins
        EXPECT_TRUE(ink.Right - ink.Left > (axes ? 250 : 350) || ink.Bottom - ink.Top > (axes ? 300 : 400)) << axes;
    }
}

TEST(Fit, CornersThatFailAreLeftOut)
{
    // sqrt(1-x) has values on the left part of the domain only.
    const TResult<TFraming> fit = FitWindow(DocOf(Texts({{TField::EditRov, "sqrt(1-x)"}})));
    ASSERT_TRUE(fit);
}

TEST(RoundedText, ShortAndInTheDirectionAsked)
{
    EXPECT_EQ(RoundedText(-3.14159, -2, -1), "-3.15");
    EXPECT_EQ(RoundedText(-3.14159, -2, 1), "-3.14");
    EXPECT_EQ(RoundedText(2.5001, -3, 0), "2.5");
    EXPECT_EQ(RoundedText(1234.5, 1, 1), "1240");
    EXPECT_EQ(RoundedText(-0.0004, -3, 0), "0");
    EXPECT_EQ(RoundedText(0.3, -1, 0), "0.3");
}

TEST(SurfaceOutside, NothingOrASliverOfASurfaceThatExists)
{
    struct TCase {
        const char* Formula;
        const char* X1;
        bool Outside;
    };
    for (const TCase& c : {TCase{"100+x", "-3.5", true},              // far above the window
                           TCase{"-4*exp(-x^2-y^2)", "-3.5", false},  // the default
                           TCase{"-4*exp(-x^2-y^2)", "5.2", true},    // only its left rim in view
                           TCase{"0.01*x*y", "-3.5", false}}) {       // small, yet wholly in view
        TFieldTexts texts = Texts({{TField::EditRov, c.Formula}, {TField::EditX1, c.X1}});
        if (std::string(c.X1) != "-3.5") {
            Text(texts, TField::EditX2) = "12";
            Text(texts, TField::EditY2) = TopEdge(texts, 500, 500)->Text;
        }
        const TDrawn d = Draw(texts, 500, 500, false);
        ASSERT_EQ(d.Outcome.End, TPassEnd::Drawn);
        EXPECT_EQ(SurfaceOutside(d.Plot, d.Record), c.Outside) << c.Formula << " " << c.X1;
    }
}

TEST(Zoom, ThePointUnderTheCursorStays)
{
    struct TCase {
        double Px, Py, Factor;
    };
    for (const TCase& c : {TCase{250, 250, ZoomPerNotch}, TCase{100, 400, ZoomPerNotch},
                           TCase{0, 0, 1 / ZoomPerNotch}, TCase{499, 10, ZoomPerNotch * ZoomPerNotch}}) {
        TDocument doc = DocOf(Texts({}));
        const TFieldTexts& texts = doc.Fields;
        const double u = -3.5 + c.Px * 6.5 / 500, v = 2.5 - c.Py * 6.5 / 500;
        ASSERT_TRUE(Zoomed(doc, c.Px, c.Py, c.Factor));
        const double x1 = std::stod(Text(texts, TField::EditX1)), x2 = std::stod(Text(texts, TField::EditX2));
        const double y1 = std::stod(Text(texts, TField::EditY1)), y2 = std::stod(Text(texts, TField::EditY2));
        EXPECT_NEAR(x2 - x1, 6.5 * c.Factor, 1e-3);
        EXPECT_NEAR(x1 + c.Px * (x2 - x1) / 500, u, 1e-3); // within a fifth of a pixel
        EXPECT_NEAR(y2 - c.Py * (y2 - y1) / 500, v, 6e-3); // EditY2 holds two decimals
    }
}

TEST(Zoom, InAndOutAgainComesBack)
{
    TDocument doc = DocOf(Texts({}));
    const TFieldTexts& texts = doc.Fields;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Zoomed(doc, 120, 300, ZoomPerNotch));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Zoomed(doc, 120, 300, 1 / ZoomPerNotch));
    EXPECT_NEAR(std::stod(Text(texts, TField::EditX1)), -3.5, 1e-3);
    EXPECT_NEAR(std::stod(Text(texts, TField::EditX2)), 3, 1e-3);
    EXPECT_NEAR(std::stod(Text(texts, TField::EditY1)), -4, 2e-2);
}

TEST(Pan, ThePictureFollowsTheMouse)
{
    TDocument doc = DocOf(Texts({}));
    const TFieldTexts& texts = doc.Fields;
    ASSERT_TRUE(Panned(doc, 50, -100)); // 50 px right, 100 px up
    EXPECT_EQ(Text(texts, TField::EditX1), "-4.15");
    EXPECT_EQ(Text(texts, TField::EditX2), "2.35");
    EXPECT_EQ(Text(texts, TField::EditY1), "-5.3");
    EXPECT_EQ(Text(texts, TField::EditY2), "1.20");
    TDocument bad = DocOf(Texts({{TField::EditX1, "abc"}}));
    EXPECT_FALSE(Panned(bad, 50, 0));
    EXPECT_FALSE(Zoomed(bad, 50, 0, ZoomPerNotch));
    EXPECT_EQ(Text(bad.Fields, TField::EditX1), "abc");
}

TEST(SurfaceBox, EyeDistances)
{
    const TAxesBox box{{-1, 1}, {-1, 1}, {0, 2}};
    const TVector3 up{0, 0, 1};
    EXPECT_DOUBLE_EQ(ClearEyeDistance(box, up, 0), 2);
    EXPECT_DOUBLE_EQ(NearestEyeDistance(box, up), 2 + 0.5 * std::sqrt(12.0));
    EXPECT_LT(WheelStopDistance(box, up), NearestEyeDistance(box, up));
}

} // namespace
