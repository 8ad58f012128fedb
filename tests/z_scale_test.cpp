// Heights drawn at K times their value: off is today's picture; a surface at
// K = 2 is, bit for bit, the picture of twice its formula, its axes' numbers
// those of the heights themselves; auto puts the heights drawn at three
// quarters of the domain's longer side; the same on 1, 2 and 3 threads; the
// hint for heights out of proportion.
#include <gtest/gtest.h>

#include <string>

#include "framing/proportion.h"
#include "overlay/axes.h"
#include "overlay/ticks.h"
#include "rendered.h"

namespace {

using F = TField;

TDocument Doc(const std::string& formula, const char* bound = "2")
{
    TDocument doc;
    doc.Width = doc.Height = 200;
    const std::string lo = std::string("-") + bound;
    doc.Fields = Texts({{F::EditRov, formula.c_str()}, {F::EditBoundX1, lo.c_str()}, {F::EditBoundX2, bound},
                        {F::EditBoundY1, lo.c_str()}, {F::EditBoundY2, bound}});
    return doc;
}

TRendered At(TDocument doc, TZScale scale, unsigned threads = 0)
{
    doc.Options.ZScale = scale;
    TRendered r{{}, NewPlot(doc.Width, doc.Height), {}, {}};
    TPassPlatform platform;
    platform.Record = &r.Record;
    platform.Threads = threads;
    r.Outcome = RenderDocument(r.Plot, doc, platform, nullptr, &r.ColourRange);
    EXPECT_EQ(r.Outcome.End, TPassEnd::Drawn) << r.Outcome.Err;
    return r;
}

} // namespace

TEST(ZScale, TwiceTheHeightsIsThePictureOfTwiceTheFormula)
{
    // Doubling is exact, so the heights drawn, the light, the colours by
    // height, the cut at a range and the level lines all come out as those
    // of the formula written twice as high, with the range and levels twice
    // as high too; the numbers read stay the heights.
    TDocument plain = Doc("-4*exp(-x^2-y^2)");
    TDocument palette = plain;
    palette.Options.Palette = FindPalette("viridis");
    palette.Options.HideColorScale = true; // its numbers are the heights: those of -4 .. 0, not -8 .. 0
    TDocument range = plain;
    range.Options.ZRange = THeightRange{-3, -0.5};
    TDocument contours = plain;
    contours.Options.Contours.Levels = {-3, -2, -1};
    TDocument holes = Doc("sqrt(3-x^2-y^2)");
    holes.Options.Holes = true;
    TDocument two = plain;
    two.Surfaces.push_back({"x/2", SurfaceColor(1), true});
    for (const TDocument& doc : {plain, palette, range, contours, holes, two}) {
        const std::string f = Text(doc.Fields, F::EditRov);
        TDocument twice = doc;
        Text(twice.Fields, F::EditRov) = "2*(" + f + ")";
        for (TSceneSurface& s : twice.Surfaces) s.Formula = "2*(" + s.Formula + ")";
        if (twice.Options.ZRange) twice.Options.ZRange = Scaled(*twice.Options.ZRange, 2);
        for (double& level : twice.Options.Contours.Levels) level *= 2;
        const TRendered scaled = At(doc, {2, false}), written = At(twice, {});
        EXPECT_EQ(scaled.Plot.Image.Bits, written.Plot.Image.Bits) << f;
        EXPECT_NE(scaled.Plot.Image.Bits, At(doc, {}).Plot.Image.Bits) << f;
        // The box as drawn; its numbers those of the heights themselves.
        const TAxesBox box = AxesBoxOf(scaled.Record), own = AxesBoxOf(At(doc, {}).Record);
        EXPECT_EQ(box.Z.Lo, 2 * own.Z.Lo) << f;
        EXPECT_EQ(box.Z.Hi, 2 * own.Z.Hi) << f;
        EXPECT_EQ(box.ZScale, 2) << f;
        if (doc.Options.Palette) {
            EXPECT_EQ(scaled.ColourRange, At(doc, {}).ColourRange) << f;
        }
    }
}

TEST(ZScale, OffIsTodaysPicture)
{
    for (const char* f : {"-4*exp(-x^2-y^2)", "x^2+y^2", "sin(x)*cos(y)"}) {
        TDraw3D plot = NewPlot(200, 200);
        ASSERT_EQ(Plocha(plot, Doc(f).Fields, {}).End, TPassEnd::Drawn);
        EXPECT_EQ(At(Doc(f), {}).Plot.Image.Bits, plot.Image.Bits) << f;
        EXPECT_EQ(At(Doc(f), {1, false}).Plot.Image.Bits, plot.Image.Bits) << f;
    }
}

TEST(ZScale, AutoSpansThreeQuartersOfTheLongerSide)
{
    const struct {
        const char* formula;
        const char* bound;
    } cases[] = {{"x^2+y^2", "10"}, {"x/1000", "2"}, {"-4*exp(-x^2-y^2)", "2"}, {"sin(x)*cos(y)", "3"}};
    for (const auto& c : cases) {
        const TPassRecord& r = At(Doc(c.formula, c.bound), {1, true}).Record;
        const double side = std::max(r.XMax - r.XMin, r.YMax - r.YMin);
        // The walk may draw a column past the bound: its side is the bounds'.
        EXPECT_NEAR((r.ZMax - r.ZMin) / (2 * std::stod(c.bound)), AutoShare, 1e-9) << c.formula;
        EXPECT_FALSE(OutOfProportion(r)) << c.formula << " " << side;
    }
    // A level surface has no span to scale: drawn as it is.
    EXPECT_EQ(At(Doc("1"), {1, true}).Plot.Image.Bits, At(Doc("1"), {}).Plot.Image.Bits);
}

TEST(ZScale, HintForHeightsOutOfProportion)
{
    const struct {
        const char* formula;
        const char* bound;
        bool hint;
    } cases[] = {
        {"x^2+y^2", "10", true},          // 200 high over 20: a needle
        {"x/1000", "2", true},            // 0.004 high over 4: a sheet
        {"-4*exp(-x^2-y^2)", "2", false}, // the default
        {"0", "2", false},                // level: nothing to scale
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutOfProportion(At(Doc(c.formula, c.bound), {}).Record), c.hint) << c.formula;
}

TEST(ZScale, OneTwoAndThreeThreadsDrawTheSamePicture)
{
    TDocument doc = Doc("x^2+y^2", "10");
    Text(doc.Fields, F::EditSegmX) = Text(doc.Fields, F::EditSegmY) = "300";
    doc.Options.Palette = FindPalette("viridis");
    const TImage one = At(doc, {1, true}, 1).Plot.Image;
    EXPECT_EQ(At(doc, {1, true}, 2).Plot.Image.Bits, one.Bits);
    EXPECT_EQ(At(doc, {1, true}, 3).Plot.Image.Bits, one.Bits);
}
