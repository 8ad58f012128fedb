// Colour by height through the document: the colour scale's bar and ticks,
// and a golden picture of each way of colouring.
#include <gtest/gtest.h>

#include "document/options.h"
#include "document/render.h"
#include "overlay/axes.h"
#include "raster/png_file.h"
#include "rendered.h"
#include "test_support.h"

namespace {

// A document of the default fields and the given options, read as the
// command line reads them.
TDocument DocumentOf(std::initializer_list<std::pair<const char*, const char*>> options)
{
    TDocument doc;
    Text(doc.Fields, TField::EditY2) = "2.50";
    for (const auto& [name, text] : options) {
        const TOption* o = FindOption(name);
        EXPECT_NE(o, nullptr) << name;
        EXPECT_EQ(o->Read(doc, *o, text), "") << name;
    }
    return doc;
}

TDraw3D Drawn(const TDocument& doc)
{
    TDraw3D plot = NewPlot(doc.Width, doc.Height);
    EXPECT_EQ(RenderDocument(plot, doc, {}).End, TPassEnd::Drawn);
    return plot;
}

TColor At(const TImage& image, int32_t column, int32_t row)
{
    const uint8_t* px = image.ScanLine(row) + 3 * column;
    return {px[2], px[1], px[0]};
}

// Over 0 .. 10 the ticks fall every 2; the bar spans the middle 300 rows of
// 500 (rows 100 to 399), the high end at its top: the value v at row
// 100 + (10 - v) * 30, each row in the palette's colour at its middle.
TEST(ColorScale, BarAndTicksStandWhereTheirHeightsAre)
{
    const TDocument doc = DocumentOf({{"formula", "20"}, {"palette", "viridis"}, {"color-range", "0,10"}});
    const TDraw3D plot = Drawn(doc);
    const THeightColours colours(*doc.Options.Palette, {0, 10});
    auto rowColour = [&](int32_t r) { return colours.At(10 - (r - 100 + 0.5) / 300 * 10).Front; };
    // The bar's columns: those of row 250 in that row's colour.
    int32_t left = -1, right = -1;
    for (int32_t c = 0; c < plot.Image.Width; ++c)
        if (At(plot.Image, c, 250) == rowColour(250)) {
            if (left < 0) left = c;
            right = c;
        }
    ASSERT_GT(left, 250);
    EXPECT_EQ(right - left + 1, 12);
    for (int32_t r : {100, 180, 399}) EXPECT_EQ(At(plot.Image, left + 5, r), rowColour(r)) << r;
    // Tick marks to the right of the bar: dark at the ticks' rows only.
    auto dark = [&](int32_t r) { return At(plot.Image, right + 3, r).R < 128; };
    for (int32_t r : {100, 160, 220, 280, 340, 399}) EXPECT_TRUE(dark(r)) << r;
    for (int32_t r : {130, 190, 250, 310, 370}) EXPECT_FALSE(dark(r)) << r;
    // Hidden, or without colour by height, no bar.
    for (const TDocument& other : {DocumentOf({{"formula", "20"}, {"palette", "viridis"}, {"hide-color-scale", "true"}}),
                                   DocumentOf({{"formula", "20"}, {"color-range", "0,10"}})})
        EXPECT_FALSE(At(Drawn(other).Image, left + 5, 250) == rowColour(250));
}

// With holes the palette spans the heights of the cells drawn, as without:
// the sphere from two halves, both coloured by height, runs from its lowest
// cell to its highest.
TEST(ColorScale, HolesKeepColourByHeight)
{
    TDocument doc = DocumentOf({{"formula", "sqrt(4-x^2-y^2)"}, {"bound-x1", "-2"}, {"bound-x2", "2"},
                                {"bound-y1", "-2"}, {"bound-y2", "2"}, {"holes", "true"}, {"palette", "viridis"},
                                {"surface", "-sqrt(4-x^2-y^2)"}, {"surface-palette", "true"}});
    const TRendered r = Rendered(doc);
    ASSERT_EQ(r.Outcome.End, TPassEnd::Drawn);
    ASSERT_TRUE(r.ColourRange);
    EXPECT_EQ(r.ColourRange->Lo, r.Record.ZMin);
    EXPECT_EQ(r.ColourRange->Hi, r.Record.ZMax);
    EXPECT_LT(r.ColourRange->Lo, -1.9);
    EXPECT_GT(r.ColourRange->Hi, 1.9);
}

TEST(ColorScale, GoldenPictures)
{
    if (!HasLabelFont()) GTEST_SKIP() << "DejaVu Sans is not installed: the golden picture's numbers are set in it";
    struct TCase {
        const char* File;
        TDocument Doc;
    };
    const TCase cases[] = {
        {"palette-viridis.png", DocumentOf({{"formula", "2*exp(-x^2-y^2)"}, {"palette", "viridis"},
                                            {"segments-x", "60"}, {"segments-y", "60"}})},
        {"palette-diverging-unlit-axes.png",
         DocumentOf({{"formula", "x*y/2"}, {"palette", "diverging"}, {"unlit", "true"}, {"axes", "true"},
                     {"segments-x", "40"}, {"segments-y", "40"}})},
        {"palette-grey-range.png", DocumentOf({{"formula", "sin(2*x)*cos(y)"}, {"palette", "grey"},
                                               {"color-range", "-0.5,2"}, {"size", "400x300"}})},
    };
    for (const TCase& c : cases) {
        const TDraw3D plot = Drawn(c.Doc);
        TImage golden;
        ASSERT_EQ(ReadPng(std::string(SURFACE3D_TEST_DATA "/") + c.File, golden), "") << c.File;
        EXPECT_EQ(DifferentPixels(plot.Image, golden), 0) << c.File;
    }
}

} // namespace
