// Colour by height: the palettes' lookups, the range laid over them, the
// range found before the pass, and the pass against the cell-by-cell loop.
#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include "plot/grid_heights.h"
#include "plot/palette.h"
#include "plot/render_pass.h"
#include "reference_pass.h"
#include "test_support.h"

namespace {

using F = TField;

// Callers must pass the name of an existing palette, since the pointer is dereferenced right after
// the check. The result refers to the object FindPalette found, not to a copy.
const TPalette& Named(const char* name)
{
    const TPalette* p = FindPalette(name);
    EXPECT_NE(p, nullptr) << name;
    return *p;
}

TEST(Palettes, ColoursAtTheEndsAndBetween)
{
    struct TCase {
        const char* Palette;
        double Place;
        TColor Colour;
    };
    // Halfway through grey the channel is 255 * 0.5 = 127.5 and comes out as 128.
    const TCase cases[] = {
        {"viridis", 0, {68, 1, 84}},     {"viridis", 1, {253, 231, 37}},   {"viridis", 0.5, {33, 144, 140}},
        {"viridis", 0.25, {59, 82, 139}}, {"cividis", 0, {0, 34, 78}},     {"cividis", 1, {254, 232, 56}},
        {"cividis", 0.5, {124, 123, 120}}, {"diverging", 0, {5, 48, 97}},  {"diverging", 0.5, {247, 247, 247}},
        {"diverging", 1, {103, 0, 31}},  {"grey", 0, {0, 0, 0}},            {"grey", 1, {255, 255, 255}},
        {"grey", 0.5, {128, 128, 128}},
        // places beyond the ends take the ends
        {"viridis", -3, {68, 1, 84}},    {"viridis", 1e300, {253, 231, 37}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PaletteColour(Named(c.Palette), c.Place), c.Colour) << c.Palette << " at " << c.Place;
    // An unknown name gives a null pointer, and names are matched with their case.
    EXPECT_EQ(FindPalette("sides"), nullptr);
    EXPECT_EQ(FindPalette("Viridis"), nullptr);
}

TEST(Palettes, TheRangesEndsTakeThePalettesEnds)
{
    struct TCase {
        const char* Palette;
        THeightRange Range;
        double Height;
        double Place;
    };
    // An ordinary palette places a height at (height - Lo) / (Hi - Lo), so 0.5 in -2 .. 3 is 2.5 /
    // 5 = 0.5. A range without width gives the middle. The diverging palette uses the larger
    // distance from zero, m, and 0.5 + height / (2m): in -1 .. 3, m is 3 and -1.5 lands at 0.25;
    // in 2 .. 4, m is 4 and 2 lands at 0.75.
    const TCase cases[] = {
        {"viridis", {-2, 3}, -2, 0},    {"viridis", {-2, 3}, 3, 1},     {"viridis", {-2, 3}, 0.5, 0.5},
        {"viridis", {-2, 3}, -7, 0},    {"viridis", {-2, 3}, 1e308, 1}, {"viridis", {1, 1}, 1, 0.5},
        // a span beyond the largest double
        {"grey", {-DBL_MAX, DBL_MAX}, 0, 0.5}, {"grey", {-DBL_MAX, DBL_MAX}, DBL_MAX, 1},
        {"grey", {-DBL_MAX, DBL_MAX}, -DBL_MAX / 2, 0.25},
        // diverging: zero in the middle, the end farther from zero at the palette's end
        {"diverging", {-1, 3}, 3, 1},   {"diverging", {-1, 3}, 0, 0.5}, {"diverging", {-1, 3}, -3, 0},
        {"diverging", {-1, 3}, -1.5, 0.25}, {"diverging", {2, 4}, 2, 0.75}, {"diverging", {0, 0}, 5, 0.5},
    };
    for (const TCase& c : cases) {
        const THeightColours colours(Named(c.Palette), c.Range);
        SCOPED_TRACE(std::string(c.Palette) + " " + std::to_string(c.Range.Lo) + " .. " + std::to_string(c.Range.Hi)
                     + " at " + std::to_string(c.Height));
        EXPECT_EQ(colours.Place(c.Height), c.Place);
        const TSideColours sides = colours.At(c.Height);
        // Colours come in a fixed number of levels, so the expected one is taken at the level's
        // own place, which may lie slightly off the exact place.
        const int level = THeightColours::Level(c.Place);
        EXPECT_EQ(sides.Front, PaletteColour(Named(c.Palette), level / (THeightColours::Levels - 1.0)));
        // Rounding to levels must not shift the ends: places 0 and 1 have to give the palette's
        // first and last colour exactly.
        if (c.Place == 0 || c.Place == 1) {
            EXPECT_EQ(sides.Front, PaletteColour(Named(c.Palette), c.Place));
        }
        EXPECT_EQ(sides.Back, DarkerBack(sides.Front));
    }
}

// Many heights at once give what each gives alone: at the ends, beyond,
// between, over a range too wide to subtract, one without width, and
// diverging.
TEST(Palettes, ManyHeightsAtOnceAreEachAlone)
{
    // The values next to -1 and 1 are the neighbouring doubles just outside that range, where
    // clamping has to begin. Both zero and the extremes of double are included.
    const double heights[] = {-1e308, -2, -1.0000000000000002, -1, -0.999, -0.5, 0, 1e-300, 0.3333333333333333,
                              0.5, 0.999, 1, 1.0000000000000002, 2, 1e308, -DBL_MAX, DBL_MAX};
    const THeightRange ranges[] = {{-1, 1}, {0, 1}, {-DBL_MAX, DBL_MAX}, {0.5, 0.5}, {-1e-300, 1e-300}};
    for (const char* name : {"viridis", "diverging", "grey"})
        for (const THeightRange& range : ranges) {
            const THeightColours colours(Named(name), range);
            TSideColours each[std::size(heights)];
            // The caller supplies the output array, with one element for each height.
            colours.AtEach(heights, std::size(heights), each);
            for (size_t i = 0; i < std::size(heights); ++i)
                EXPECT_TRUE(each[i].Front == colours.At(heights[i]).Front && each[i].Back == colours.At(heights[i]).Back) << name << " " << range.Lo << " " << heights[i];
        }
}

TEST(Palettes, CellHeightIsTheMeanWithoutOverflow)
{
    EXPECT_EQ(CellHeight(1, 2, 3, 6), 3);
    // Adding four times DBL_MAX before dividing would give infinity. In the next line the first
    // two heights would already reach minus infinity if summed, yet the mean has to be 0.
    EXPECT_EQ(CellHeight(DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX), DBL_MAX);
    EXPECT_EQ(CellHeight(-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX), 0);
}

// Heights found before the pass are those the pass records, on any number of threads.
TEST(GridHeights, AreTheHeightsThePassDraws)
{
    const TFieldTexts cases[] = {
        Texts({}),
        Texts({{F::EditSegmX, "10"}, {F::EditSegmY, "20"}}), // extra column and row
        Texts({{F::EditSegmX, "1"}, {F::EditSegmY, "1"}}),
        Texts({{F::EditRov, "sin(3*x)*cos(2*y)"}, {F::EditSegmX, "370"}, {F::EditSegmY, "230"},
               {F::EditAlfa, "235"}}),
        Texts({{F::EditBoundY1, "1.980"}, {F::EditBoundY2, "6.48"}, {F::EditSegmX, "80"}}), // y drifts
        Texts({{F::EditRov, "x*0"}}),                                                          // -0 and 0
    };
    for (const TFieldTexts& texts : cases) {
        SCOPED_TRACE(Text(texts, F::EditRov) + " " + Text(texts, F::EditSegmX));
        TDraw3D plot = NewPlot();
        TPassRecord record;
        TPassPlatform platform;
        // The pass reports its lowest and highest height through this pointer, so the record has
        // to outlive the call to Plocha.
        platform.Record = &record;
        // Only a pass that drew to its end has a record covering the whole grid; anything else
        // stops the test before the comparison.
        ASSERT_EQ(Plocha(plot, texts, platform).End, TPassEnd::Drawn);
        // How the grid is shared out among threads must not change the range.
        for (unsigned threads : {1u, 2u, 3u}) {
            const std::optional<THeightRange> range = GridHeights(texts, threads);
            ASSERT_TRUE(range);
            EXPECT_EQ(range->Lo, record.ZMin) << threads;
            EXPECT_EQ(range->Hi, record.ZMax) << threads;
            // EXPECT_EQ takes -0 and 0 as equal, so the sign needs its own check. For x*0 a
            // negative x yields -0, which must not show up as the lower end.
            EXPECT_FALSE(std::signbit(range->Lo) && range->Lo == 0);
        }
    }
    // With holes, the heights of the cells drawn: a corner with a value whose
    // every cell is a hole does not count (the rim of the half sphere).
    const TFieldTexts holed[] = {
        Texts({{F::EditRov, "sqrt(4-x^2-y^2)"}, {F::EditBoundX1, "-2"}, {F::EditBoundX2, "2"},
               {F::EditBoundY1, "-2"}, {F::EditBoundY2, "2"}, {F::EditSegmX, "37"}, {F::EditSegmY, "23"}}),
        Texts({{F::EditRov, "sqrt(4-x^2-y^2)"}, {F::EditBoundX1, "-2"}, {F::EditBoundX2, "2"}, // (2, 0) alone
               {F::EditBoundY1, "-2"}, {F::EditBoundY2, "2"}, {F::EditSegmX, "4"}, {F::EditSegmY, "4"}}),
        Texts({{F::EditRov, "ln(x*y)"}, {F::EditBoundY1, "1.980"}, {F::EditBoundY2, "6.48"}}), // y drifts
        Texts({{F::EditRov, "1/x"}, {F::EditSegmX, "10"}}),
    };
    for (const TFieldTexts& texts : holed) {
        SCOPED_TRACE(Text(texts, F::EditRov));
        TDraw3D plot = NewPlot();
        TPassRecord record;
        TPassPlatform platform;
        platform.Record = &record;
        TDrawOptions options;
        // Holes have to be allowed on both sides, here for the pass and through the third argument
        // of GridHeights, or the two would treat cells without a value differently.
        options.Holes = true;
        ASSERT_EQ(Plocha(plot, texts, platform, options).End, TPassEnd::Drawn);
        for (unsigned threads : {1u, 2u, 3u}) {
            const std::optional<THeightRange> range = GridHeights(texts, threads, true);
            ASSERT_TRUE(range);
            EXPECT_EQ(range->Lo, record.ZMin) << threads;
            EXPECT_EQ(range->Hi, record.ZMax) << threads;
        }
    }
    // The argument of ln is at most -1 for every x, so allowing holes does not help: no height is
    // left to form a range.
    EXPECT_FALSE(GridHeights(Texts({{F::EditRov, "ln(-1-x^2)"}}), 2, true)); // no cell drawn
    // A pass that would end early has no range.
    for (const TFieldTexts& texts : {Texts({{F::EditRov, "1/x"}}), Texts({{F::EditRov, "sin("}}),
                                     Texts({{F::EditSegmX, "0"}}), Texts({{F::EditSegmX, "abc"}})})
        EXPECT_FALSE(GridHeights(texts, 2)) << Text(texts, F::EditRov) << " " << Text(texts, F::EditSegmX);
}

TEST(RenderPass, ColourByHeightDrawsWhatTheCellByCellLoopDraws)
{
    const TFieldTexts cases[] = {
        Texts({}),
        Texts({{F::EditRov, "sin(3*x)*cos(2*y)"}, {F::EditSegmX, "37"}, {F::EditSegmY, "23"}, {F::EditAlfa, "55"},
               {F::EditBeta, "65"}}),
        Texts({{F::EditRov, "x*y"}, {F::EditDisp, "254"}, {F::EditLight, "-10"}}), // marker-coloured cells
        Texts({{F::EditRov, "sqrt(1-x^2-y^2)"}, {F::EditSegmX, "30"}}),             // stops half-way
        Texts({{F::EditD, "2.5"}, {F::EditSegmX, "13"}}),                           // cells leave the picture
        Texts({{F::EditSegmX, "700"}, {F::EditSegmY, "300"}}),                      // many blocks of rows
        Texts({{F::EditBoundY1, "1.980"}, {F::EditBoundY2, "6.48"}, {F::EditSegmX, "80"}}), // y drifts
    };
    struct TColouring {
        const char* Palette;
        THeightRange Range;
        bool WithoutLight;
    };
    // The ranges are chosen apart from the surfaces' own heights. Narrow ones such as 0.5 .. 0.6
    // push cells beyond both ends, while -1e300 .. 1e300 puts any ordinary height at 0.5, one
    // colour per side before lighting.
    const TColouring colourings[] = {
        {"viridis", {-1, 1}, false}, {"diverging", {-0.3, 0.2}, true}, {"grey", {0.5, 0.6}, false},
        {"cividis", {-1e300, 1e300}, true},
    };
    for (const TFieldTexts& texts : cases)
        for (const TColouring& c : colourings) {
            TSurfacePaint paint;
            paint.ByHeight.emplace(Named(c.Palette), c.Range);
            TDrawOptions options;
            options.Unlit = c.WithoutLight;
            TDraw3D expected = NewPlot();
            // The reference does not depend on the thread count, so it is drawn once per colouring
            // and reused in the loop below.
            const std::string err = ReferencePass(expected, texts, false, options, paint);
            for (unsigned threads : {1u, 2u, 3u}) {
                SCOPED_TRACE(Text(texts, F::EditRov) + " " + Text(texts, F::EditSegmX) + " " + c.Palette
                             + (c.WithoutLight ? " unlit" : "") + " threads " + std::to_string(threads));
                // Each run starts from a new plot, otherwise pixels left by the previous thread
                // count could hide cells that this one failed to draw.
                TDraw3D actual = NewPlot();
                TPassPlatform platform;
                platform.Threads = threads;
                const TPassOutcome out = Plocha(actual, texts, platform, options, paint);
                // A surface that stops half-way must stop with the same error, and the picture up
                // to that point must match as well.
                EXPECT_EQ(out.Err, err);
                EXPECT_EQ(DifferentPixels(actual.Image, expected.Image), 0);
            }
        }
}

// Without the light every cell shows its side's own colour: a flat surface
// seen from above is one colour, from below the darker one.
TEST(RenderPass, UnlitCellsShowTheirSidesColours)
{
    TSurfacePaint paint;
    paint.ByHeight.emplace(Named("viridis"), THeightRange{0, 2});
    TDrawOptions options;
    options.Unlit = true;
    // Height 1 in 0 .. 2 is the middle of the palette. Asking THeightColours instead of the
    // palette takes in the rounding to levels that the drawn cells go through.
    const TColor front = THeightColours(Named("viridis"), {0, 2}).At(1).Front;
    for (const auto& [beta, colour] : {std::pair{"30", front}, std::pair{"-30", DarkerBack(front)}}) {
        TDraw3D plot = NewPlot();
        ASSERT_EQ(Plocha(plot, Texts({{F::EditRov, "1"}, {F::EditBeta, beta}}), {}, options, paint).End, TPassEnd::Drawn);
        int64_t covered = 0, other = 0;
        for (int32_t r = 0; r < plot.Image.Height; ++r)
            for (int32_t c = 0; c < plot.Image.Width; ++c) {
                // A pixel takes three bytes, stored blue, green, red, which is why the indices run
                // backwards when the TColor is built.
                const uint8_t* px = plot.Image.ScanLine(r) + 3 * c;
                if (IsBackground(px)) continue;
                ++covered;
                other += !(TColor{px[2], px[1], px[0]} == colour);
            }
        // Without this floor an empty picture would pass, since the count of wrong colours would
        // be 0 there too.
        EXPECT_GT(covered, 10000) << beta;
        EXPECT_EQ(other, 0) << beta;
    }
}

} // namespace
