/*
 * Checks lines, triangles, cells and facets pixel by pixel on small pictures. Helpers turn a
 * picture into a set of column and row pairs, which the tests compare with lists written by hand
 * or with a second way of drawing the same shape: an outline fill, one fill of the whole picture,
 * two triangles for a cell, or a window of a larger picture. The random tests use fixed seeds and
 * keep drawing over the same pictures, so both sides must get the same shapes in the same order,
 * as the last one painted wins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "base/float_fault.h"
#include "raster/cell_fill.h"
#include "raster/draw.h"

namespace {

// Lists red first, while the picture stores blue, green, red; Holds and Put do the reordering.
struct Colour {
    uint8_t red, green, blue;
};
// The blue of 230 differs from the 255 that SetupImage leaves in every byte, so a cleared pixel
// can be told from an untouched one.
constexpr Colour background{255, 255, 230};
// MarkerFill draws its outlines in this colour and then searches for it, so other pixels of this
// colour would mislead it.
constexpr Colour marker{254, 254, 254};
// Three different channel values, so a mix-up of their order shows.
constexpr Colour ink{200, 100, 50};

using Pixel = std::pair<int32_t, int32_t>; // column, row
using Pixels = std::set<Pixel>;

// The clear writes the pixels only; padding bytes at the end of a row keep the 255 from the setup.
TDraw3D Picture(int32_t width, int32_t height)
{
    TDraw3D plot{};
    SetupImage(plot, width, height);
    ClearImage(plot, background.red, background.green, background.blue);
    return plot;
}

// Does no bounds check: p has to lie inside the picture. A pixel takes three bytes, hence the
// factor on the column.
bool Holds(const TImage& image, Pixel p, Colour c)
{
    const uint8_t* pixel = image.ScanLine(p.second) + 3 * p.first;
    return pixel[0] == c.blue && pixel[1] == c.green && pixel[2] == c.red;
}

// As with Holds, the caller must make sure that p lies inside the picture.
void Put(TImage& image, Pixel p, Colour c)
{
    uint8_t* pixel = image.ScanLine(p.second) + 3 * p.first;
    pixel[0] = c.blue;
    pixel[1] = c.green;
    pixel[2] = c.red;
}

Pixels Painted(const TImage& image, Colour c)
{
    Pixels found;
    for (int32_t row = 0; row < image.Height; ++row)
        for (int32_t column = 0; column < image.Width; ++column)
            if (Holds(image, {column, row}, c))
                found.insert({column, row});
    return found;
}

// Every pixel that is not the background.
Pixels Changed(const TImage& image)
{
    // Something painted in exactly the background colour does not show up here. Tests that check
    // both this set and Painted prove that the right pixels changed and that none of them got
    // another colour.
    Pixels found;
    for (int32_t row = 0; row < image.Height; ++row)
        for (int32_t column = 0; column < image.Width; ++column)
            if (!Holds(image, {column, row}, background))
                found.insert({column, row});
    return found;
}

// Both first and last belong to the span, so {1, 0, 3} stands for four pixels of row 1.
struct RowSpan {
    int32_t row, first, last;
};

Pixels FromSpans(const std::vector<RowSpan>& spans)
{
    // A set drops repeated pixels and ignores their order, so overlapping spans do no harm and a
    // span whose last is below its first adds nothing.
    Pixels pixels;
    for (const RowSpan& s : spans)
        for (int32_t column = s.first; column <= s.last; ++column)
            pixels.insert({column, s.row});
    return pixels;
}

void Line(TDraw3D& plot, TPixelPoint a, TPixelPoint b, Colour c)
{
    DrawLine(plot, a, b, c.red, c.green, c.blue);
}

void Fill(TDraw3D& plot, TPixelPoint a, TPixelPoint b, TPixelPoint c, Colour colour)
{
    FillTriangle(plot, a, b, c, colour.red, colour.green, colour.blue);
}

TEST(Image, Setup)
{
    struct Case {
        int32_t width, height;
        int32_t shownWidth, shownHeight, bytesPerLine;
    };
    // A row takes three bytes a pixel, rounded up to a multiple of four: width 5 needs 15 bytes
    // and gets 16, while width 500 needs 1500 and stays there. A negative size counts as 0 on its
    // own side only, so 3 by -1 has no rows but still a row length of 12.
    const Case cases[] = {
        {500, 500, 500, 500, 1500}, {5, 2, 5, 2, 16}, {1, 1, 1, 1, 4},   {4, 3, 4, 3, 12},
        {0, 0, 0, 0, 0},            {0, 7, 0, 7, 0},  {-3, 4, 0, 4, 0}, {3, -1, 3, 0, 12},
    };
    for (const Case& c : cases) {
        TDraw3D plot{};
        SetupImage(plot, c.width, c.height);
        EXPECT_EQ(plot.Image.Width, c.shownWidth) << c.width << "x" << c.height;
        EXPECT_EQ(plot.Image.Height, c.shownHeight) << c.width << "x" << c.height;
        EXPECT_EQ(plot.Image.BytesPerLine, c.bytesPerLine) << c.width << "x" << c.height;
        ASSERT_EQ(plot.Image.Bits.size(), static_cast<size_t>(c.bytesPerLine) * c.shownHeight);
        // Padding is included: every byte of the buffer starts at 255.
        for (uint8_t byte : plot.Image.Bits)
            ASSERT_EQ(byte, 255);
    }
}

TEST(Image, SetupDiscardsEarlierContents)
{
    // Picture has already written the background, so a setup that kept the buffer because the size
    // is unchanged would leave bytes of 230 behind.
    TDraw3D plot = Picture(7, 3);
    SetupImage(plot, 7, 3);
    for (uint8_t byte : plot.Image.Bits)
        ASSERT_EQ(byte, 255);
}

TEST(Image, ClearWritesBlueGreenRed)
{
    TDraw3D plot = Picture(500, 500);
    EXPECT_EQ(Painted(plot.Image, background).size(), 500u * 500u);
    EXPECT_EQ(plot.Image.ScanLine(0)[0], 230);
    EXPECT_EQ(plot.Image.ScanLine(0)[1], 255);
    EXPECT_EQ(plot.Image.ScanLine(0)[2], 255);
}

TEST(Image, ClearLeavesRowPaddingAlone)
{
    TDraw3D plot = Picture(5, 2);
    ClearImage(plot, 1, 2, 3);
    for (int32_t row = 0; row < 2; ++row) {
        // Five pixels fill bytes 0 to 14. Byte 14 is the red of the last pixel, cleared to 1, and
        // byte 15 is padding that must still hold 255.
        EXPECT_EQ(plot.Image.ScanLine(row)[14], 1);
        EXPECT_EQ(plot.Image.ScanLine(row)[15], 255);
    }
}

TEST(Image, ClearOfAnEmptyImageDoesNothing)
{
    for (auto [width, height] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}, std::pair{-2, -2}}) {
        TDraw3D plot{};
        SetupImage(plot, width, height);
        ClearImage(plot, 1, 2, 3);
        for (uint8_t byte : plot.Image.Bits)
            EXPECT_EQ(byte, 255);
    }
    // A plot that was never set up has no buffer at all, and clearing must not create one.
    TDraw3D fresh{};
    ClearImage(fresh, 1, 2, 3);
    EXPECT_TRUE(fresh.Image.Bits.empty());
}

TEST(Line, Pixels)
{
    struct Case {
        TPixelPoint a, b;
        Pixels pixels;
    };
    // A line has one pixel for each step along its longer axis. Where it passes exactly between
    // two pixels it takes the row or column of its left end: from (0,0) to (2,1) the height at
    // column 1 is one half, and the pixel is (1,0). From (0,5) to (2,4) the height there is 4.5,
    // and the pixel is (1,5).
    const Case cases[] = {
        {{3, 3}, {3, 3}, {{3, 3}}},                                          // a single point
        {{3, 1}, {3, 3}, {{3, 1}, {3, 2}, {3, 3}}},                          // vertical
        {{1, 4}, {3, 4}, {{1, 4}, {2, 4}, {3, 4}}},                          // horizontal
        {{0, 0}, {2, 2}, {{0, 0}, {1, 1}, {2, 2}}},                          // diagonal, downward
        {{0, 2}, {2, 0}, {{0, 2}, {1, 1}, {2, 0}}},                          // diagonal, upward
        {{0, 0}, {2, 1}, {{0, 0}, {1, 0}, {2, 1}}},                          // tie keeps the row
        {{0, 0}, {1, 2}, {{0, 0}, {0, 1}, {1, 2}}},                          // steep, downward
        {{0, 0}, {3, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},                  // shallow, downward
        {{0, 5}, {2, 4}, {{0, 5}, {1, 5}, {2, 4}}},                          // shallow, upward
        {{0, 5}, {1, 3}, {{0, 5}, {0, 4}, {1, 3}}},                          // steep, upward
        {{0, 0}, {1, 4}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},          // steep with a later tie
        {{0, 4}, {1, 0}, {{0, 4}, {0, 3}, {0, 2}, {1, 1}, {1, 0}}},          // its mirror
        {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},          // shallow with a later tie
        {{0, 1}, {4, 0}, {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}},          // its mirror
        {{497, 499}, {499, 497}, {{497, 499}, {498, 498}, {499, 497}}},      // at the last row and column
    };
    for (const Case& c : cases) {
        // Drawn from either end the line must cover the same pixels, so the choice at a tie cannot
        // depend on which end comes first. Neighbouring shapes that share a side rely on this to
        // meet without gaps.
        for (bool swapped : {false, true}) {
            TDraw3D plot = Picture(500, 500);
            if (swapped)
                Line(plot, c.b, c.a, ink);
            else
                Line(plot, c.a, c.b, ink);
            EXPECT_EQ(Changed(plot.Image), c.pixels)
                << "(" << c.a.PX << "," << c.a.PY << ")-(" << c.b.PX << "," << c.b.PY << ")" << (swapped ? " swapped" : "");
            EXPECT_EQ(Painted(plot.Image, ink), c.pixels);
        }
    }
}

TEST(Line, EndOutsideDrawsNothing)
{
    // Valid columns and rows run from 0 to 499. A line with an end outside is dropped whole and
    // not cut: the first segment would have 500 pixels inside the picture, yet none may appear.
    const std::pair<TPixelPoint, TPixelPoint> segments[] = {
        {{0, 0}, {500, 0}},   {{0, 0}, {0, 500}},  {{-1, 0}, {5, 5}},   {{5, 5}, {5, -1}},
        {{500, 499}, {0, 0}}, {{10, 10}, {10, 500}}, {{-1, -1}, {-1, -1}}, {{499, 499}, {499, 500}},
    };
    for (const auto& [a, b] : segments) {
        for (bool swapped : {false, true}) {
            TDraw3D plot = Picture(500, 500);
            Line(plot, swapped ? b : a, swapped ? a : b, ink);
            EXPECT_TRUE(Changed(plot.Image).empty()) << a.PX << "," << a.PY << " " << b.PX << "," << b.PY;
        }
    }
}

TEST(Line, AcrossTheWholeImage)
{
    Pixels diagonal, row, column;
    for (int32_t i = 0; i < 500; ++i) {
        diagonal.insert({i, i});
        row.insert({i, 123});
        column.insert({77, i});
    }
    // The ends lie on the outermost pixels, which are still inside; the last segment runs upwards.
    const std::pair<std::pair<TPixelPoint, TPixelPoint>, Pixels> cases[] = {
        {{{0, 0}, {499, 499}}, diagonal},
        {{{0, 123}, {499, 123}}, row},
        {{{77, 499}, {77, 0}}, column},
    };
    for (const auto& [segment, pixels] : cases) {
        TDraw3D plot = Picture(500, 500);
        Line(plot, segment.first, segment.second, ink);
        EXPECT_EQ(Changed(plot.Image), pixels);
    }
}

TEST(Line, PixelsTouchAndEndOnB)
{
    // Every slope in a 9 x 9 neighbourhood: a connected chain from A to B with
    // exactly one pixel per step of the major axis.
    for (int32_t dx = -8; dx <= 8; ++dx) {
        for (int32_t dy = -8; dy <= 8; ++dy) {
            // From the centre (10,10) eight steps reach 2 to 18, so no line touches the edge of
            // the picture and gets dropped.
            TDraw3D plot = Picture(20, 20);
            const TPixelPoint a{10, 10}, b{10 + dx, 10 + dy};
            Line(plot, a, b, ink);
            const Pixels pixels = Changed(plot.Image);
            // For dx = 3 and dy = -8 the longer axis has 8 steps, which makes 9 pixels.
            EXPECT_EQ(pixels.size(), static_cast<size_t>(std::max(std::abs(dx), std::abs(dy)) + 1)) << dx << "," << dy;
            EXPECT_TRUE(pixels.count({a.PX, a.PY}) && pixels.count({b.PX, b.PY})) << dx << "," << dy;
            for (const Pixel& p : pixels) {
                // Counts the other pixels in the 3 by 3 square around p. With dx and dy both 0 the
                // line is a single pixel without neighbours, hence the exception below.
                int neighbours = 0;
                for (const Pixel& q : pixels)
                    neighbours += p != q && std::abs(p.first - q.first) <= 1 && std::abs(p.second - q.second) <= 1;
                EXPECT_TRUE(pixels.size() == 1 || neighbours >= 1) << dx << "," << dy;
            }
        }
    }
}

TEST(Triangle, Fills)
{
    struct Case {
        const char* name;
        TPixelPoint a, b, c;
        std::vector<RowSpan> spans;
    };
    // A row is filled from its leftmost to its rightmost outline pixel, both included, so shapes
    // without area still paint their outline. The collinear corners (0,0), (2,1), (4,2) give
    // columns 0 to 1, 2 to 3 and 4, just the pixels of the line through them.
    const Case cases[] = {
        {"corner triangle", {0, 0}, {4, 0}, {0, 4}, {{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}, {4, 0, 0}}},
        {"tilted triangle",
         {1, 1},
         {6, 3},
         {2, 6},
         {{1, 1, 2}, {2, 1, 4}, {3, 1, 6}, {4, 2, 5}, {5, 2, 4}, {6, 2, 2}}},
        {"three equal corners", {3, 3}, {3, 3}, {3, 3}, {{3, 3, 3}}},
        {"collinear corners", {0, 0}, {2, 1}, {4, 2}, {{0, 0, 1}, {1, 2, 3}, {2, 4, 4}}},
        {"right triangle", {0, 0}, {6, 0}, {6, 6}, {{0, 0, 6}, {1, 1, 6}, {2, 2, 6}, {3, 3, 6}, {4, 4, 6}, {5, 5, 6}, {6, 6, 6}}},
        {"flat triangle", {2, 4}, {9, 4}, {5, 4}, {{4, 2, 9}}},
    };
    for (const Case& c : cases) {
        // Any order of the corners gives the same pixels.
        const TPixelPoint orders[][3] = {{c.a, c.b, c.c}, {c.b, c.c, c.a}, {c.c, c.b, c.a}};
        for (const auto& order : orders) {
            TDraw3D plot = Picture(20, 20);
            Fill(plot, order[0], order[1], order[2], ink);
            EXPECT_EQ(Changed(plot.Image), FromSpans(c.spans)) << c.name;
            EXPECT_EQ(Painted(plot.Image, ink), FromSpans(c.spans)) << c.name;
        }
    }
}

TEST(Triangle, FifteenPixels)
{
    TDraw3D plot = Picture(500, 500);
    // The rows hold 5, 4, 3, 2 and 1 pixels, 15 together, because the slanted side is included.
    Fill(plot, {0, 0}, {4, 0}, {0, 4}, ink);
    EXPECT_EQ(Painted(plot.Image, ink).size(), 15u);
}

TEST(Triangle, ImageCorner)
{
    TDraw3D plot = Picture(500, 500);
    // The right angle sits on the last pixel of the picture, so row 0 holds column 499 alone and
    // row 499 is full.
    Fill(plot, {499, 499}, {0, 499}, {499, 0}, ink);
    std::vector<RowSpan> spans;
    for (int32_t row = 0; row < 500; ++row)
        spans.push_back({row, 499 - row, 499});
    EXPECT_EQ(Changed(plot.Image), FromSpans(spans));
}

TEST(Triangle, CornerOutsideDrawsNothing)
{
    // The first five triangles have one corner just one pixel beyond an edge and would cover about
    // half the picture. They must vanish whole; cutting to the picture is the work of
    // FillTriangleClipped.
    const TPixelPoint corners[][3] = {
        {{500, 499}, {0, 499}, {499, 0}}, {{499, 500}, {0, 499}, {499, 0}}, {{499, 499}, {-1, 499}, {499, 0}},
        {{499, 499}, {0, 499}, {499, -1}}, {{499, 499}, {0, 500}, {499, 0}}, {{-1, -1}, {-1, -1}, {-1, -1}},
    };
    for (const auto& c : corners) {
        TDraw3D plot = Picture(500, 500);
        Fill(plot, c[0], c[1], c[2], ink);
        EXPECT_TRUE(Changed(plot.Image).empty()) << c[0].PX << "," << c[0].PY;
    }
}

TEST(Triangle, MarkedPixelsOfOthersStayOutOfTheOutline)
{
    // Marker-coloured pixels already in the image, inside and outside the
    // box, neither widen a row nor get filled unless the span covers them.
    TDraw3D plot = Picture(20, 20);
    // Row 5 of the triangle spans columns 5 to 6. The pixel at column 1 lies in the box but left
    // of the span, and the one at column 7 lies outside the box; a fill that searched the picture
    // for marked pixels would start row 5 at column 1.
    Put(plot.Image, {1, 5}, marker);
    Put(plot.Image, {7, 5}, marker);
    Put(plot.Image, {0, 2}, marker);
    Fill(plot, {0, 0}, {6, 0}, {6, 6}, ink);
    EXPECT_EQ(Painted(plot.Image, ink), FromSpans({{0, 0, 6}, {1, 1, 6}, {2, 2, 6}, {3, 3, 6}, {4, 4, 6}, {5, 5, 6}, {6, 6, 6}}));
    EXPECT_EQ(Painted(plot.Image, marker), (Pixels{{1, 5}, {7, 5}, {0, 2}}));
}

TEST(Triangle, MarkerColouredFacetLeavesNoTrapForLaterOnes)
{
    TDraw3D plot = Picture(20, 20);
    // A facet may itself have the marker colour, and its pixels then stay in the picture under the
    // next facet's box.
    Fill(plot, {3, 3}, {5, 5}, {3, 6}, marker);
    const Pixels first = Painted(plot.Image, marker);
    EXPECT_EQ(first, FromSpans({{3, 3, 3}, {4, 3, 4}, {5, 3, 5}, {6, 3, 4}}));
    Fill(plot, {0, 0}, {6, 0}, {6, 6}, ink);
    const Pixels second = FromSpans({{0, 0, 6}, {1, 1, 6}, {2, 2, 6}, {3, 3, 6}, {4, 4, 6}, {5, 5, 6}, {6, 6, 6}});
    EXPECT_EQ(Painted(plot.Image, ink), second);
    // The second triangle covers the pixels whose column is at least their row, so of the first
    // only (3,3), (4,4) and (5,5) are painted over. The other five must keep their colour without
    // widening the rows they lie in.
    Pixels left;
    for (const Pixel& p : first)
        if (!second.count(p))
            left.insert(p);
    EXPECT_EQ(Painted(plot.Image, marker), left);
}

TEST(Triangle, CellHalvesShareTheirDiagonal)
{
    const Colour other{10, 20, 30};
    TDraw3D plot = Picture(20, 20);
    // The two halves of a 6 by 6 square both include the diagonal from (0,0) to (5,5). Together
    // they leave no gap, and the diagonal shows the colour of the half drawn later.
    Fill(plot, {0, 0}, {5, 0}, {5, 5}, ink);
    Fill(plot, {5, 5}, {0, 5}, {0, 0}, other);
    EXPECT_EQ(Changed(plot.Image), FromSpans({{0, 0, 5}, {1, 0, 5}, {2, 0, 5}, {3, 0, 5}, {4, 0, 5}, {5, 0, 5}}));
    for (int32_t i = 0; i <= 5; ++i)
        EXPECT_TRUE(Holds(plot.Image, {i, i}, other)) << i;
}

// The fill as first designed: draw the outline in the marker colour, then
// fill each row of the box from its first to its last marked pixel. On an
// image without marker-coloured pixels the span fill must match it exactly.
void MarkerFill(TDraw3D& plot, TPixelPoint a, TPixelPoint b, TPixelPoint c, Colour colour)
{
    // The box bounds the search for marked pixels, so marks elsewhere in the picture play no part.
    int32_t xmin = a.PX, xmax = a.PX, ymin = a.PY, ymax = a.PY;
    for (TPixelPoint p : {b, c}) {
        xmin = std::min(xmin, p.PX);
        xmax = std::max(xmax, p.PX);
        ymin = std::min(ymin, p.PY);
        ymax = std::max(ymax, p.PY);
    }
    // Refusing the whole triangle before a line is drawn keeps marks from being left behind, and
    // it makes sure that each of the three lines below has both ends inside.
    if (xmin < 0 || xmax >= plot.Image.Width || ymin < 0 || ymax >= plot.Image.Height)
        return;
    Line(plot, a, b, marker);
    Line(plot, b, c, marker);
    Line(plot, a, c, marker);
    for (int32_t y = ymin; y <= ymax; ++y) {
        int32_t left = xmin;
        while (left <= xmax && !Holds(plot.Image, {left, y}, marker))
            ++left;
        if (left > xmax)
            continue;
        int32_t right = xmax;
        // Needs no lower bound, because the search from the left has already found a marked pixel
        // in this row.
        while (!Holds(plot.Image, {right, y}, marker))
            --right;
        // The span includes its two end marks, so the whole outline is painted over and no marker
        // colour stays behind unless the fill has that colour itself.
        for (int32_t x = left; x <= right; ++x)
            Put(plot.Image, {x, y}, colour);
    }
}

TEST(Triangle, SpansMatchTheMarkerFill)
{
    std::mt19937 random(20050117);
    const int32_t width = 24, height = 20;
    // Corners may fall up to two pixels outside the picture, so some triangles must be refused by
    // both fills alike.
    std::uniform_int_distribution<int32_t> column(-2, width + 1), row(-2, height + 1), near(-6, 6), byte(0, 255);
    TDraw3D spans = Picture(width, height);
    TDraw3D markers = Picture(width, height);
    for (int i = 0; i < 20000; ++i) {
        TPixelPoint corners[3];
        corners[0] = {column(random), row(random)};
        // Every other triangle stays within six pixels of its first corner; the rest may stretch
        // over the whole picture.
        const bool small = i % 2 == 0;
        for (int k = 1; k < 3; ++k)
            corners[k] = small ? TPixelPoint{corners[0].PX + near(random), corners[0].PY + near(random)}
                               : TPixelPoint{column(random), row(random)};
        Colour colour{static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                      static_cast<uint8_t>(byte(random))};
        // A fill in the marker colour would leave pixels that MarkerFill later takes for an
        // outline, so this one colour is changed.
        if (colour.red == 254 && colour.green == 254 && colour.blue == 254)
            colour.red = 0;
        Fill(spans, corners[0], corners[1], corners[2], colour);
        MarkerFill(markers, corners[0], corners[1], corners[2], colour);
        // Comparing all bytes after each triangle makes the first difference stop the test and
        // name the triangle that caused it.
        ASSERT_EQ(spans.Image.Bits, markers.Image.Bits)
            << "triangle " << i << ": (" << corners[0].PX << "," << corners[0].PY << ") (" << corners[1].PX << ","
            << corners[1].PY << ") (" << corners[2].PX << "," << corners[2].PY << ")";
    }
}

TEST(Triangle, BandsTogetherFillWhatOneFillDoes)
{
    // Threads split the picture into bands of rows and each draws every
    // triangle into its own band: together they must leave every pixel and
    // tag as one fill of the whole picture does, tiny triangles included.
    std::mt19937 random(20261217);
    const int32_t width = 24, height = 20;
    std::uniform_int_distribution<int32_t> column(-1, width), row(-1, height), tiny(-1, 1), near(-6, 6),
        cut(0, height);
    TDraw3D whole = Picture(width, height), markers = Picture(width, height), banded = Picture(width, height);
    // One tag for each pixel, row after row without padding. Zero means that no triangle has
    // painted the pixel, which is why the tags given below start at 1.
    std::vector<uint64_t> wholeTags(width * height), bandedTags(width * height);
    for (int round = 0; round < 200; ++round) {
        int32_t cuts[2] = {cut(random), cut(random)};
        if (cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
        // A band holds its first row but not its last, so the three meet without overlap. The cuts
        // can be 0, the height or equal to each other, which also tries empty bands.
        const TRowBand bands[3] = {{0, cuts[0]}, {cuts[0], cuts[1]}, {cuts[1], height}};
        std::vector<std::array<TPixelPoint, 3>> triangles(50);
        for (size_t i = 0; i < triangles.size(); ++i) {
            auto& t = triangles[i];
            t[0] = {column(random), row(random)};
            // A third of the triangles stay within one pixel of their first corner, a third within
            // six, and the rest fall anywhere, some partly outside the picture.
            for (int k = 1; k < 3; ++k)
                t[k] = i % 3 == 0   ? TPixelPoint{t[0].PX + tiny(random), t[0].PY + tiny(random)}
                       : i % 3 == 1 ? TPixelPoint{t[0].PX + near(random), t[0].PY + near(random)}
                                    : TPixelPoint{column(random), row(random)};
        }
        for (size_t i = 0; i < triangles.size(); ++i) {
            const auto& t = triangles[i];
            // The colour tells the triangles of a round apart, and a blue of 7 keeps it from ever
            // being the marker colour.
            const Colour c{static_cast<uint8_t>(i), static_cast<uint8_t>(round), 7};
            FillTriangle(whole, t[0], t[1], t[2], c.red, c.green, c.blue, TPixelTag{wholeTags.data(), i + 1});
            MarkerFill(markers, t[0], t[1], t[2], c);
        }
        // Each band goes through all triangles in their original order, since the last one to
        // paint a pixel decides its colour and tag. The order of the bands themselves does not
        // matter, as they share no row.
        for (const TRowBand& band : bands)
            for (size_t i = 0; i < triangles.size(); ++i) {
                const auto& t = triangles[i];
                FillTriangle(banded, t[0], t[1], t[2], static_cast<uint8_t>(i), static_cast<uint8_t>(round), 7,
                             TPixelTag{bandedTags.data(), i + 1}, band);
            }
        // The whole fill is checked against the marker fill first, so the bands are then compared
        // with a picture already known to be right.
        ASSERT_EQ(whole.Image.Bits, markers.Image.Bits) << "round " << round;
        ASSERT_EQ(banded.Image.Bits, whole.Image.Bits) << "round " << round;
        ASSERT_EQ(bandedTags, wholeTags) << "round " << round;
    }
}

TEST(Triangle, ACellFillsWhatItsTwoTrianglesDo)
{
    // Cells within two by two pixels take a short path; bigger ones, and
    // those reaching outside the picture, are two triangles. Either way the
    // pixels and tags of every band are those of the two fills.
    std::mt19937 random(20261218);
    const int32_t width = 12, height = 10;
    std::uniform_int_distribution<int32_t> column(-1, width), row(-1, height), tiny(0, 1), near(-3, 3), cut(0, height);
    TDraw3D twice = Picture(width, height), banded = Picture(width, height);
    std::vector<uint64_t> twiceTags(width * height), bandedTags(width * height);
    for (int round = 0; round < 300; ++round) {
        const int32_t middle = cut(random);
        // With middle at 0 or at the height one of the two bands is empty.
        const TRowBand bands[2] = {{0, middle}, {middle, height}};
        std::vector<std::array<TPixelPoint, 4>> cells(40);
        for (size_t i = 0; i < cells.size(); ++i) {
            auto& c = cells[i];
            c[0] = {column(random), row(random)};
            // Cells with an even index stay within two by two pixels: the columns reach one to the
            // left when i is a multiple of 4 and one to the right otherwise, and the rows reach
            // one down. The odd ones spread up to three pixels each way.
            for (int k = 1; k < 4; ++k)
                c[k] = i % 2 == 0 ? TPixelPoint{c[0].PX + tiny(random) - (i % 4 == 0), c[0].PY + tiny(random)}
                                  : TPixelPoint{c[0].PX + near(random), c[0].PY + near(random)};
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            const auto& c = cells[i];
            const uint8_t red = static_cast<uint8_t>(i), green = static_cast<uint8_t>(round);
            const TPixelTag tag{twiceTags.data(), i + 1};
            // The two triangles share the side from c[0] to c[2] and have the same colour and tag,
            // so it does not matter which of them paints that side last.
            FillTriangle(twice, c[0], c[1], c[2], red, green, 9, tag);
            FillTriangle(twice, c[2], c[3], c[0], red, green, 9, tag);
        }
        for (const TRowBand& band : bands) {
            // A cell whose corners all lie in the picture and the band may
            // go the way of such cells; any cell may go the general way.
            const TCellFill fill(banded, band);
            for (size_t i = 0; i < cells.size(); ++i) {
                const auto& c = cells[i];
                // This is the condition for calling Inside: all four corners within the picture's
                // columns and the band's rows. The band lies within the picture, so the picture's
                // rows need no test of their own.
                const bool inside = std::all_of(c.begin(), c.end(), [&](TPixelPoint p) {
                    return p.PX >= 0 && p.PX < width && p.PY >= band.First && p.PY < band.Last;
                });
                const uint8_t red = static_cast<uint8_t>(i), green = static_cast<uint8_t>(round);
                const TPixelTag tag{bandedTags.data(), i + 1};
                // Every third cell takes the general way even when it lies inside, so that both
                // ways are tried on such cells.
                if (inside && i % 3 != 0)
                    fill.Inside(c[0], c[1], c[2], c[3], red, green, 9, tag);
                else
                    fill(c[0], c[1], c[2], c[3], red, green, 9, tag);
            }
        }
        ASSERT_EQ(banded.Image.Bits, twice.Image.Bits) << "round " << round;
        ASSERT_EQ(bandedTags, twiceTags) << "round " << round;
    }
}

// The default view of the control panel on a 500 x 500 picture.
TDraw3D DefaultView()
{
    TDraw3D plot = Picture(500, 500);
    // The window runs from -3.5 to 3 across and from -4 to 2.5 upwards. The point u = v = 0 is
    // therefore 3.5/6.5 of the way across and 2.5/6.5 of the way down, which on 500 pixels is
    // column 269 and row 192.
    SetWindow(plot, -3.5, 3, -4, 2.5);
    SetViewpoint(plot, plot.Eye, 20, 30, 7);
    return plot;
}

TEST(Facet, ThroughTheWholeChain)
{
    TDraw3D plot = DefaultView();
    // The corners are stored in the plot and also passed to DrawFacet from there, so the end of
    // the test can check that drawing leaves them unchanged.
    plot.P1 = {-1, -1, 0};
    plot.P2 = {1, -1, 0};
    plot.P3 = {0, 1, 0};
    DrawFacet(plot, plot.P1, plot.P2, plot.P3, ink.red, ink.green, ink.blue);

    // The origin lies inside the facet and on the picture plane, at u = v = 0.
    EXPECT_TRUE(Holds(plot.Image, {269, 192}, ink));
    EXPECT_TRUE(Holds(plot.Image, {10, 10}, background));
    EXPECT_TRUE(Holds(plot.Image, {490, 490}, background));
    // Each corner, carried through projection and mapping, is on the outline.
    for (TVertex vertex : {plot.P1, plot.P2, plot.P3}) {
        // Repeats the steps for a single corner: project onto the picture plane, turn into plane
        // coordinates, then map to a column and a row.
        TVector3 onPlane;
        CentralProject(plot, vertex, onPlane);
        TPlanePoint uv;
        PlaneToUV(plot, onPlane, uv);
        EXPECT_TRUE(Holds(plot.Image, {MapX(plot, uv.U), MapY(plot, uv.V)}, ink)) << vertex.X << "," << vertex.Y;
    }
    // Exact comparison is right here, as the corners should never be written to, let alone
    // computed again.
    const TVertex p1{-1, -1, 0}, p2{1, -1, 0}, p3{0, 1, 0};
    EXPECT_TRUE(plot.P1.X == p1.X && plot.P1.Y == p1.Y && plot.P1.Z == p1.Z);
    EXPECT_TRUE(plot.P2.X == p2.X && plot.P2.Y == p2.Y && plot.P2.Z == p2.Z);
    EXPECT_TRUE(plot.P3.X == p3.X && plot.P3.Y == p3.Y && plot.P3.Z == p3.Z);
}

TEST(Facet, ReachingOutsideThePictureDrawsNothing)
{
    TDraw3D plot = DefaultView();
    // Only the third corner lands outside the picture, yet the facet is dropped whole, as
    // FillTriangle does with any such triangle.
    DrawFacet(plot, {-1, -1, 0}, {1, -1, 0}, {0, 5, 0}, ink.red, ink.green, ink.blue);
    EXPECT_TRUE(Changed(plot.Image).empty());
}

TEST(Facet, FaultsPassThrough)
{
    TDraw3D plot = DefaultView();
    try {
        // The second corner is the eye itself, which has no projection: the division in it is by
        // zero.
        DrawFacet(plot, {0, 0, 0}, plot.Eye, {1, 0, 0}, ink.red, ink.green, ink.blue);
        // Reached only if nothing was thrown; without it a missing fault would pass unnoticed.
        FAIL() << "no fault";
    } catch (const FloatFault& fault) {
        EXPECT_EQ(fault.Kind(), FaultKind::DivisionByZero);
    }
    // Almost level with the eye: projected far beyond any 32-bit column.
    const TVertex nearlyLevel{plot.Eye.X + plot.ProjXU, plot.Eye.Y + plot.ProjYU, plot.Eye.Z - 1e-12};
    try {
        DrawFacet(plot, {0, 0, 0}, nearlyLevel, {1, 0, 0}, ink.red, ink.green, ink.blue);
        FAIL() << "no fault";
    } catch (const FloatFault& fault) {
        // Here the projection itself succeeds with a huge result, and the fault comes from a value
        // that no 32-bit pixel number can hold.
        EXPECT_EQ(fault.Kind(), FaultKind::InvalidOperation);
    }
    // Both faults must come before the first pixel is painted, even though the other corners are
    // ordinary ones.
    EXPECT_TRUE(Changed(plot.Image).empty());
}

} // namespace

TEST(ClippedTriangle, CutsTheWholeFillToThePicture)
{
    // A picture that is a window into a larger one: triangles reaching past
    // its edge, cut to it, leave in every band the pixels and tags the whole
    // fill leaves in the larger picture's window.
    std::mt19937 random(20261218);
    // The large picture is 84 by 70 pixels, with a margin of 30 columns and 25 rows on each side.
    // Pixel (x, y) of the small one is pixel (x + 30, y + 25) of the large one.
    const int32_t width = 24, height = 20, left = 30, top = 25;
    // Corners always lie inside the large picture, because FillTriangle would drop the triangle
    // otherwise and leave nothing to compare with.
    std::uniform_int_distribution<int32_t> column(0, width + 2 * left - 1), row(0, height + 2 * top - 1), cut(0, height);
    TDraw3D large = Picture(width + 2 * left, height + 2 * top), cutOut = Picture(width, height);
    std::vector<uint64_t> largeTags(large.Image.Width * large.Image.Height), tags(width * height);
    for (int round = 0; round < 200; ++round) {
        int32_t cuts[2] = {cut(random), cut(random)};
        if (cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
        for (uint64_t i = 1; i <= 20; ++i) {
            const TPixelPoint t[3] = {{column(random), row(random)}, {column(random), row(random)},
                                      {column(random), row(random)}};
            const uint8_t red = static_cast<uint8_t>(i), green = static_cast<uint8_t>(round);
            FillTriangle(large, t[0], t[1], t[2], red, green, 7, TPixelTag{largeTags.data(), i});
            // The corners are shifted by the margin and so may be negative or beyond the small
            // picture; each band is cut and filled on its own.
            for (const TRowBand band : {TRowBand{0, cuts[0]}, TRowBand{cuts[0], cuts[1]}, TRowBand{cuts[1], height}})
                FillTriangleClipped(cutOut, {t[0].PX - left, t[0].PY - top}, {t[1].PX - left, t[1].PY - top},
                                    {t[2].PX - left, t[2].PY - top}, red, green, 7, TPixelTag{tags.data(), i}, band);
        }
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // Compares by position in each picture, as the two have rows of different length;
                // the tags below are likewise indexed with the width of their own picture.
                const uint8_t* a = large.Image.ScanLine(y + top) + 3 * (x + left);
                const uint8_t* b = cutOut.Image.ScanLine(y) + 3 * x;
                ASSERT_TRUE(std::equal(a, a + 3, b)) << "round " << round << " pixel " << x << "," << y;
                ASSERT_EQ(tags[y * width + x], largeTags[(y + top) * large.Image.Width + x + left]);
            }
    }
}

TEST(ClippedTriangle, CornersFarOutside)
{
    // Corners a billion pixels away cost no more than near ones: the sides
    // are found row by row, and what lands in the picture is exact.
    constexpr int32_t far = 1'000'000'000;
    struct Case {
        TPixelPoint a, b, c;
        std::vector<RowSpan> spans; // in a 10 x 8 picture
    };
    // Two corners can be 2,000,000,000 apart, which still fits a 32-bit integer, while products of
    // such distances do not. In the first case the sides cross row 0 halfway down, near columns
    // -500,000,000 and 500,000,000, so all ten columns are covered.
    const Case cases[] = {
        {{-far, -far}, {far, -far}, {0, far}, {{0, 0, 9}, {1, 0, 9}, {2, 0, 9}, {3, 0, 9}, {4, 0, 9}, {5, 0, 9},
                                               {6, 0, 9}, {7, 0, 9}}},          // over the whole picture
        {{-far, 5}, {far, 5}, {0, far}, {{5, 0, 9}, {6, 0, 9}, {7, 0, 9}}},  // below a level side
        {{4, -far}, {4, far}, {far, 0}, {{0, 4, 9}, {1, 4, 9}, {2, 4, 9}, {3, 4, 9}, {4, 4, 9}, {5, 4, 9},
                                         {6, 4, 9}, {7, 4, 9}}},               // right of an upright side
        {{-far, -far}, {-5, -far}, {-far, far}, {}},                           // wholly beside it
        {{20, 3}, {-far, 3}, {20, 3}, {{3, 0, 9}}},                            // a row seen edge-on
    };
    for (const Case& c : cases) {
        TDraw3D plot = Picture(10, 8);
        // The empty last arguments mean no tags and no limit to a band, so all eight rows may be
        // painted.
        FillTriangleClipped(plot, c.a, c.b, c.c, ink.red, ink.green, ink.blue, {}, {});
        EXPECT_EQ(Changed(plot.Image), FromSpans(c.spans)) << c.a.PX << "," << c.a.PY;
        EXPECT_EQ(Painted(plot.Image, ink), FromSpans(c.spans));
    }
}
