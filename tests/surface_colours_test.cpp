// The colours of several surfaces: each further surface's default colour,
// lit by the default light, stands apart from the background and from every
// surface before it; each side in shadow keeps its surface's hue; a palette
// colours the panel's formula and those further surfaces that ask for it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "test_support.h"

namespace {

using F = TField;

struct TMean {
    double R = 0, G = 0, B = 0;
    int64_t Count = 0;
};

double Distance(const TMean& a, const TMean& b) { return std::hypot(a.R - b.R, a.G - b.G, a.B - b.B); }
TMean Of(TColor c) { return {double(c.R), double(c.G), double(c.B), 1}; }

// The mean colour of the pixels surface `number` won (0 the panel's formula).
TMean MeanOf(const TDraw3D& plot, const TSceneRecord& record, int number)
{
    TMean m;
    for (int32_t r = 0; r < plot.Image.Height; ++r)
        for (int32_t c = 0; c < plot.Image.Width; ++c) {
            const size_t p = static_cast<size_t>(r) * static_cast<size_t>(plot.Image.Width) + static_cast<size_t>(c);
            if (record.Cells.CellOfPixel[p] == 0 || record.SurfaceOfPixel[p] != number) continue;
            const uint8_t* px = plot.Image.ScanLine(r) + 3 * c; // blue, green, red
            m.R += px[2], m.G += px[1], m.B += px[0];
            ++m.Count;
        }
    if (m.Count) m.R /= double(m.Count), m.G /= double(m.Count), m.B /= double(m.Count);
    return m;
}

struct TDrawn {
    TDraw3D Plot;
    TSceneRecord Record;
};

TDrawn Draw(const TFieldTexts& texts, const std::vector<TSceneSurface>& further, const TDrawOptions& options = {},
            unsigned threads = 0)
{
    TDrawn d{NewPlot(240, 240), {}};
    TPassPlatform platform;
    platform.Threads = threads;
    EXPECT_EQ(DrawScene(d.Plot, texts, further, options, platform, &d.Record).End, TPassEnd::Drawn);
    return d;
}

// The default light's direction, as a pass sets it up.
TVector3 DefaultLight()
{
    TDraw3D plot = NewPlot(8, 8);
    EXPECT_EQ(Plocha(plot, Texts({}), {}).End, TPassEnd::Drawn);
    return plot.LightDir;
}

// Each default colour on a plane the default light falls on squarely, in
// front of the panel's formula pushed out of sight below it: the mean lit
// front against the background and against each colour before it.
TEST(SurfaceColours, EachDefaultColourLitStandsApartFromTheBackgroundAndThoseBefore)
{
    const TVector3 light = DefaultLight();
    ASSERT_GT(light.Z, 0);
    char plane[128];
    std::snprintf(plane, sizeof plane, "-(%.17g)*x-(%.17g)*y", light.X / light.Z, light.Y / light.Z);
    const TFieldTexts texts = Texts({{F::EditRov, "-100"}});
    std::vector<TMean> lit;
    for (int k = 0; k < MaxSurfaces; ++k) {
        const TFieldTexts own = k == 0 ? Texts({{F::EditRov, plane}}) : texts;
        const TDrawn d = Draw(own, k == 0 ? std::vector<TSceneSurface>{} : std::vector<TSceneSurface>{{plane, SurfaceColor(k), true}});
        lit.push_back(MeanOf(d.Plot, d.Record, k == 0 ? 0 : 1));
        ASSERT_GT(lit.back().Count, 1000) << k;
        if (k == 0) continue;
        EXPECT_GE(Distance(lit[k], Of(BackgroundColor)), MinColourDistance) << k;
        for (int j = 0; j < k; ++j) EXPECT_GE(Distance(lit[k], lit[j]), MinColourDistance) << k << " against " << j;
    }
}

// A hill and its tangent plane at (0.5, 0.5), seen from above: the plane
// (once 11 from the background) stands apart from it and from the hill.
TEST(SurfaceColours, AHillsTangentPlaneStandsApart)
{
    const TFieldTexts texts = Texts({{F::EditRov, "2*exp(-x^2-y^2)"}, {F::EditAlfa, "45"}});
    const TDrawn d = Draw(texts, {{"1.2131*(2-x-y)", SurfaceColor(1), true}});
    const TMean hill = MeanOf(d.Plot, d.Record, 0), plane = MeanOf(d.Plot, d.Record, 1);
    ASSERT_GT(plane.Count, 1000);
    EXPECT_GE(Distance(plane, Of(BackgroundColor)), MinColourDistance);
    EXPECT_GE(Distance(plane, hill), MinColourDistance);
}

// Where the light does not fall, a surface in a colour of its own is the
// grey at Disp in its hue; the panel's formula stays grey. Exact, as no
// light enters; seen from below with the light above, every pixel.
TEST(SurfaceColours, ASideInShadowKeepsItsSurfacesHue)
{
    const struct {
        TColor Front;
        const char* Disp;
        TColor Shadow;
    } cases[] = {
        {SurfaceColor(1), "50", {50, 19, 15}},    // coral: its hue 255, 99, 77
        {{0, 0, 0}, "50", {50, 50, 50}},          // black has no hue: grey
        {{128, 128, 128}, "50", {50, 50, 50}},    // nor has grey
        {{0, 200, 100}, "255", {0, 255, 127}},    // green at full Disp: its hue
        {{0, 200, 100}, "0", {0, 0, 0}},
    };
    for (const auto& c : cases)
        for (unsigned threads : {1u, 2u, 3u}) {
            const TFieldTexts texts = Texts({{F::EditRov, "-100"}, {F::EditBeta, "-30"}, {F::EditDisp, c.Disp}});
            const TDrawn d = Draw(texts, {{"x/4", c.Front, true}}, {}, threads);
            int64_t pixels = 0;
            for (int32_t r = 0; r < d.Plot.Image.Height; ++r)
                for (int32_t col = 0; col < d.Plot.Image.Width; ++col) {
                    const size_t p = static_cast<size_t>(r) * 240 + static_cast<size_t>(col);
                    if (d.Record.Cells.CellOfPixel[p] == 0 || d.Record.SurfaceOfPixel[p] != 1) continue;
                    const uint8_t* px = d.Plot.Image.ScanLine(r) + 3 * col;
                    ASSERT_EQ((TColor{px[2], px[1], px[0]}), c.Shadow) << c.Disp << " at " << col << ", " << r;
                    ++pixels;
                }
            EXPECT_GT(pixels, 1000);
        }
    // The panel's formula in shadow: grey at Disp, as it always was.
    const TDrawn alone = Draw(Texts({{F::EditRov, "x/4"}, {F::EditBeta, "-30"}}), {});
    const TMean grey = MeanOf(alone.Plot, alone.Record, 0);
    EXPECT_EQ(Distance(grey, Of({50, 50, 50})), 0);
}

// Lit from below and seen from below, the back side of a level surface in
// its own colour is a darker tone of that colour: each channel below the
// front's, lit from above and seen from above at the same angles.
TEST(SurfaceColours, TheBackSideIsADarkerToneOfTheFront)
{
    const std::vector<TSceneSurface> coral = {{"0.5", SurfaceColor(1), true}};
    const TDrawn front = Draw(Texts({{F::EditRov, "-100"}, {F::EditDisp, "0"}}), coral);
    const TDrawn back = Draw(Texts({{F::EditRov, "100"}, {F::EditBeta, "-30"}, {F::EditBetaLight, "-30"},
                                    {F::EditDisp, "0"}}),
                             coral);
    const TMean f = MeanOf(front.Plot, front.Record, 1), b = MeanOf(back.Plot, back.Record, 1);
    ASSERT_GT(b.Count, 1000);
    EXPECT_LT(b.R, f.R);
    EXPECT_LT(b.G, f.G);
    EXPECT_LT(b.B, f.B);
    // The same hue: red the strongest, blue the weakest, as on the front.
    EXPECT_GT(b.R, b.G);
    EXPECT_GT(b.G, b.B);
}

// With a palette the panel's formula is coloured by height, a further
// surface in its own colour unless it asks for the palette; the palette's
// range spans the surfaces it colours.
TEST(SurfaceColours, APaletteColoursTheSurfacesThatTakeIt)
{
    const TFieldTexts texts = Texts({{F::EditRov, "x/4"}});
    TDrawOptions viridis;
    viridis.Palette = FindPalette("viridis");
    const struct {
        bool ByHeight;
        THeightRange Range;
    } cases[] = {{false, {-0.5, 0.5}}, {true, {-0.5, 2.5}}};
    for (const auto& c : cases) {
        const std::vector<TSceneSurface> further = {{"2+y/4", SurfaceColor(1), true, c.ByHeight}};
        const TDrawn d = Draw(texts, further, viridis);
        ASSERT_TRUE(d.Record.ColourRange);
        EXPECT_NEAR(d.Record.ColourRange->Lo, c.Range.Lo, 0.05) << c.ByHeight;
        EXPECT_NEAR(d.Record.ColourRange->Hi, c.Range.Hi, 0.05) << c.ByHeight;
        EXPECT_EQ(PaletteRange(texts, further, viridis, 0), d.Record.ColourRange);
        // Its own colour: the pixels it wins are those it draws without a palette.
        const TDrawn plain = Draw(texts, further);
        int64_t same = 0, its = 0;
        for (size_t p = 0; p < d.Record.SurfaceOfPixel.size(); ++p) {
            if (d.Record.Cells.CellOfPixel[p] == 0 || d.Record.SurfaceOfPixel[p] != 1) continue;
            const size_t r = p / 240, col = p % 240;
            ++its;
            same += std::memcmp(d.Plot.Image.ScanLine(int32_t(r)) + 3 * col,
                                plain.Plot.Image.ScanLine(int32_t(r)) + 3 * col, 3) == 0;
        }
        ASSERT_GT(its, 1000);
        EXPECT_EQ(same == its, !c.ByHeight);
    }
}

} // namespace
