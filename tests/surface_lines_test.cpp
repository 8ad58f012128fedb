// Level and mesh lines over the surface: where the levels fall, that the
// lines lie where the surface has their height, that what hides a cell hides
// its lines, that mesh lines run along the grid, that several surfaces keep
// their own lines, the same picture on any number of threads, and the
// options' texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/options.h"
#include "export/picture_file.h"
#include "overlay/axes_box.h"
#include "plot/contour_levels.h"
#include "rendered.h"
#include "slurp.h"

namespace {

using F = TField;

constexpr TColor Red{255, 0, 0};

TDocument Doc(const char* formula, int32_t segments, const char* alfa, const char* beta)
{
    TDocument doc;
    doc.Width = doc.Height = 300;
    doc.Fields = Texts({{F::EditRov, formula},
                        {F::EditSegmX, std::to_string(segments).c_str()},
                        {F::EditSegmY, std::to_string(segments).c_str()},
                        {F::EditAlfa, alfa},
                        {F::EditBeta, beta}});
    return doc;
}

bool Is(const TImage& image, int32_t x, int32_t y, TColor c)
{
    const uint8_t* px = image.ScanLine(y) + 3 * static_cast<size_t>(x);
    return px[2] == c.R && px[1] == c.G && px[0] == c.B;
}

struct TLinePixel {
    int32_t X, Y;
    double GroundX, GroundY; // the middle of the cell the record names there
};

// The pixels in colour c, with where on the ground the cell under each lies.
std::vector<TLinePixel> PixelsIn(const TRendered& r, TColor c)
{
    // The walk's cells span the record's ground (a last column or row may lie past the bounds).
    const double x1 = r.Record.XMin, dx = (r.Record.XMax - r.Record.XMin) / static_cast<double>(r.Record.Columns);
    const double y1 = r.Record.YMin, dy = (r.Record.YMax - r.Record.YMin) / static_cast<double>(r.Record.Rows);
    std::vector<TLinePixel> found;
    const TImage& image = r.Plot.Image;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            if (!Is(image, x, y, c)) continue;
            const uint64_t tag = r.Record.CellOfPixel[static_cast<size_t>(y) * image.Width + x];
            EXPECT_NE(tag, 0u) << "a line over the background at " << x << "," << y;
            if (tag == 0) continue;
            const double row = static_cast<double>((tag - 1) / r.Record.Columns);
            const double column = static_cast<double>((tag - 1) % r.Record.Columns);
            found.push_back({x, y, x1 + (column + 0.5) * dx, y1 + (row + 0.5) * dy});
        }
    return found;
}

TEST(ContourLevels, RoundHeightsNearTheCountAsked)
{
    struct Case {
        int32_t Count;
        THeightRange Range;
        std::vector<double> Levels;
    } cases[] = {
        {9, {-1, 1}, {-0.8, -0.6, -0.4, -0.2, 0, 0.2, 0.4, 0.6, 0.8}},
        {3, {0, 2}, {0.5, 1, 1.5}},
        {4, {-4, 0}, {-3, -2, -1}},          // 3 lies nearer 4 than 7 (0.5 apart) does
        {1, {0.3, 0.7}, {0.5}},
        {5, {1000, 1001}, {1000.2, 1000.4, 1000.6, 1000.8}},
        {10, {2, 2}, {}},                    // a level surface has none
        {10, {0, INFINITY}, {}},
        {0, {0, 1}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundLevels(c.Count, c.Range), c.Levels) << c.Count;
}

// A plane's level lines are straight, and each lies over the cells where the
// plane has its height, so they stand at even steps.
TEST(SurfaceLines, APlanesLevelLinesAreStraightAndWhereThePlaneHasTheirHeight)
{
    for (double level : {-1.0, 0.0, 1.0}) {
        TDocument doc = Doc("x", 40, "30", "60");
        doc.Options.Contours.Levels = {level};
        doc.Options.ContourColor = Red;
        const TRendered r = Rendered(doc);
        ASSERT_EQ(r.Outcome.End, TPassEnd::Drawn);
        const std::vector<TLinePixel> line = PixelsIn(r, Red);
        ASSERT_GT(line.size(), 50u) << level;
        // Every pixel within a pixel of the line through the two ends farthest apart.
        const TLinePixel *a = &line.front(), *b = &line.back();
        for (const TLinePixel& p : line)
            for (const TLinePixel& q : line)
                if (std::hypot(p.X - q.X, p.Y - q.Y) > std::hypot(a->X - b->X, a->Y - b->Y)) a = &p, b = &q;
        const double length = std::hypot(b->X - a->X, b->Y - a->Y);
        for (const TLinePixel& p : line) {
            const double off = std::fabs((b->X - a->X) * (a->Y - p.Y) - (a->X - p.X) * (b->Y - a->Y)) / length;
            EXPECT_LE(off, 1.0) << level << " at " << p.X << "," << p.Y;
            EXPECT_LE(std::fabs(p.GroundX - level), 0.1) << level << " at " << p.X << "," << p.Y;
        }
    }
}

// On z = x^2 + y^2 a level's line is the circle of radius sqrt(level) about
// the axis, seen from above as a circle within a pixel.
TEST(SurfaceLines, AParaboloidsLevelLinesAreCircles)
{
    TDocument doc = Doc("x^2+y^2", 100, "45", "89");
    doc.Options.Contours.Levels = {0.5, 1, 2};
    doc.Options.ContourColor = Red;
    const TRendered r = Rendered(doc);
    ASSERT_EQ(r.Outcome.End, TPassEnd::Drawn);
    const std::vector<TLinePixel> line = PixelsIn(r, Red);
    for (double level : {0.5, 1.0, 2.0}) {
        // The circle in the picture: the points of the level at every 1/64 of a turn.
        std::vector<TPicturePoint> circle;
        for (int k = 0; k < 64; ++k) {
            const double t = 2 * M_PI * k / 64, radius = std::sqrt(level);
            circle.push_back(*PictureOf(r.Plot, {radius * std::cos(t), radius * std::sin(t), level}));
        }
        double cx = 0, cy = 0;
        for (const TPicturePoint& p : circle) cx += p.X / 64, cy += p.Y / 64;
        double radius = 0;
        for (const TPicturePoint& p : circle) radius += std::hypot(p.X - cx, p.Y - cy) / 64;
        // The corners are rounded to pixels as the cells' fill rounds them,
        // and the line's ends once more: within a pixel and a half, within
        // half a pixel on the whole.
        int on = 0;
        double sum = 0;
        for (const TLinePixel& p : line) {
            const double ground = std::hypot(p.GroundX, p.GroundY);
            if (std::fabs(ground - std::sqrt(level)) > 0.15) continue; // another level's
            ++on;
            const double off = std::fabs(std::hypot(p.X + 0.5 - cx, p.Y + 0.5 - cy) - radius);
            sum += off;
            EXPECT_LE(off, 1.5) << level << " at " << p.X << "," << p.Y;
        }
        EXPECT_GT(on, 6 * radius) << level; // the whole way round
        EXPECT_LE(sum / on, 0.5) << level;
    }
}

// The back of a ring round a hill's foot lies behind the hill: no pixel of
// the line shows over the hill's own cells.
TEST(SurfaceLines, LinesBehindAHillAreHidden)
{
    TDocument doc = Doc("2*exp(-x^2-y^2)", 80, "30", "10");
    const double level = 0.5, radius = std::sqrt(std::log(4.0)); // 2 exp(-r^2) = 0.5
    doc.Options.Contours.Levels = {level};
    doc.Options.ContourColor = Red;
    const TRendered r = Rendered(doc);
    ASSERT_EQ(r.Outcome.End, TPassEnd::Drawn);
    const std::vector<TLinePixel> line = PixelsIn(r, Red);
    ASSERT_GT(line.size(), 100u);
    for (const TLinePixel& p : line)
        EXPECT_LE(std::fabs(std::hypot(p.GroundX, p.GroundY) - radius), 0.2) << p.X << "," << p.Y;
    // The ring's far side is hidden: drawn, every line pixel lies in front of the hill.
    int farSide = 0;
    for (const TLinePixel& p : line) farSide += p.GroundX * std::cos(M_PI / 6) + p.GroundY * std::sin(M_PI / 6) < -0.5;
    EXPECT_EQ(farSide, 0);
}

// Mesh lines run along every K-th grid line: each of their pixels lies
// within a pixel of one of those lines as the projection places it.
TEST(SurfaceLines, MeshLinesFallOnTheCellsEdges)
{
    struct Case {
        int32_t Segments, K;
    } cases[] = {{8, 1}, {20, 4}, {30, 7}};
    for (const Case& c : cases) {
        TDocument doc = Doc("0", c.Segments, "30", "50");
        doc.Options.Mesh = c.K;
        doc.Options.Unlit = true; // one colour on the whole plane, so one colour of its mesh
        const TRendered r = Rendered(doc);
        ASSERT_EQ(r.Outcome.End, TPassEnd::Drawn);
        const TColor mesh = Darker(FrontColor, MeshDarkening);
        // The walk draws a last column and row past the bound 2 (-2 + 4/n k reaches it exactly).
        const double step = 4.0 / c.Segments, end = 2 + step;
        std::vector<std::pair<TPicturePoint, TPicturePoint>> gridLines;
        for (int32_t k = 0; k <= c.Segments + 1; k += c.K) {
            const double at = -2 + k * step;
            gridLines.push_back({*PictureOf(r.Plot, {at, -2, 0}), *PictureOf(r.Plot, {at, end, 0})});
            gridLines.push_back({*PictureOf(r.Plot, {-2, at, 0}), *PictureOf(r.Plot, {end, at, 0})});
        }
        int count = 0;
        for (int32_t y = 0; y < r.Plot.Image.Height; ++y)
            for (int32_t x = 0; x < r.Plot.Image.Width; ++x) {
                if (!Is(r.Plot.Image, x, y, mesh)) continue;
                ++count;
                double nearest = INFINITY;
                for (const auto& [a, b] : gridLines) {
                    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
                    nearest = std::min(nearest, std::fabs((b.X - a.X) * (a.Y - y - 0.5) - (a.X - x - 0.5) * (b.Y - a.Y))
                                                    / length);
                }
                // Each end rounded to its pixel, and the walk between them half a pixel.
                EXPECT_LE(nearest, 1.25) << c.K << " at " << x << "," << y;
            }
        EXPECT_GT(count, 100 * static_cast<int>(gridLines.size())) << c.K; // about a picture's width each
    }
}

// Where two surfaces cross, each pixel shows the lines of the surface that
// wins it, exactly as that surface draws them alone.
TEST(SurfaceLines, EachSurfaceKeepsItsOwnLines)
{
    TDocument both = Doc("2*exp(-x^2-y^2)", 60, "225", "30");
    Text(both.Fields, F::EditAlfaLight) = "250";
    Text(both.Fields, F::EditBetaLight) = "40";
    both.Options.Contours.Levels = {0.2, 0.5, 0.9, 1.4};
    both.Options.Mesh = 5;
    both.Surfaces.push_back({"0.8-x/4", SurfaceColor(1), true});
    TDocument first = both;
    first.Surfaces.clear();
    TFieldTexts second = both.Fields;
    Text(second, F::EditRov) = "0.8-x/4";
    TRendered r;
    std::vector<uint8_t> surfaceOf;
    r.Plot = NewPlot(both.Width, both.Height);
    TPassPlatform platform;
    platform.Record = &r.Record;
    ASSERT_EQ(RenderDocument(r.Plot, both, platform, &surfaceOf).End, TPassEnd::Drawn);
    const TRendered a = Rendered(first);
    // The second alone, in its colour, with the same lines.
    TDraw3D b = NewPlot(both.Width, both.Height);
    TSurfacePaint paint = PaintOf(SurfaceColor(1));
    paint.Lines.Levels = both.Options.Contours.Levels;
    paint.Lines.Mesh = 5;
    ASSERT_EQ(Plocha(b, second, {}, both.Options, paint).End, TPassEnd::Drawn);
    int64_t differ = 0, lines[2] = {0, 0};
    for (int32_t y = 0; y < r.Plot.Image.Height; ++y)
        for (int32_t x = 0; x < r.Plot.Image.Width; ++x) {
            const size_t at = static_cast<size_t>(y) * r.Plot.Image.Width + x;
            if (r.Record.CellOfPixel[at] == 0) continue;
            const TImage& alone = surfaceOf[at] == 0 ? a.Plot.Image : b.Image;
            differ += std::memcmp(r.Plot.Image.ScanLine(y) + 3 * x, alone.ScanLine(y) + 3 * x, 3) != 0;
            lines[surfaceOf[at]] += Is(r.Plot.Image, x, y, LevelLineColor);
        }
    // Only where the two planes meet may the nearest facet at a pixel's centre
    // differ from the one a pass alone drew last.
    EXPECT_LT(differ, 300);
    EXPECT_GT(lines[0], 200);
    EXPECT_GT(lines[1], 50);
}

TEST(SurfaceLines, OneTwoAndThreeThreadsDrawTheSamePicture)
{
    TDocument doc = Doc("sin(2*x)*cos(2*y)", 220, "30", "35");
    doc.Options.Contours.Count = 12;
    doc.Options.Mesh = 10;
    doc.Options.ContoursFloor = true;
    doc.Options.ZRange = THeightRange{-0.7, 0.8};
    std::vector<TDraw3D> plots;
    for (unsigned threads : {1u, 2u, 3u}) {
        plots.push_back(NewPlot(doc.Width, doc.Height));
        TPassPlatform platform;
        platform.Threads = threads;
        ASSERT_EQ(RenderDocument(plots.back(), doc, platform).End, TPassEnd::Drawn);
    }
    EXPECT_EQ(plots[0].Image.Bits, plots[1].Image.Bits);
    EXPECT_EQ(plots[0].Image.Bits, plots[2].Image.Bits);
    TDocument plain = doc;
    plain.Options.Contours = {};
    plain.Options.Mesh = 0;
    plain.Options.ContoursFloor = false;
    TDraw3D without = NewPlot(doc.Width, doc.Height);
    ASSERT_EQ(RenderDocument(without, plain, {}).End, TPassEnd::Drawn);
    EXPECT_GT(DifferentPixels(without.Image, plots[0].Image), 1000);
}

// Level lines on the floor show only where no cell was drawn, within the
// floor of the box around the surface, with smooth edges too.
TEST(SurfaceLines, FloorLinesLieUnderTheSurface)
{
    for (int32_t smooth : {1, 3}) {
        TDocument doc = Doc("x^2-y^2", 40, "30", "25");
        doc.Options.Contours.Count = 8;
        doc.Options.Palette = FindPalette("viridis");
        doc.Options.Smooth = smooth;
        const TRendered plain = Rendered(doc);
        doc.Options.ContoursFloor = true;
        const TRendered floor = Rendered(doc);
        ASSERT_EQ(floor.Outcome.End, TPassEnd::Drawn);
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (double x : {floor.Record.XMin, floor.Record.XMax})
            for (double y : {floor.Record.YMin, floor.Record.YMax}) {
                const std::optional<TPicturePoint> p = PictureOf(floor.Plot, {x, y, floor.Record.ZMin});
                ASSERT_TRUE(p);
                left = std::min(left, p->X), right = std::max(right, p->X);
                top = std::min(top, p->Y), bottom = std::max(bottom, p->Y);
            }
        const TImage& a = plain.Plot.Image;
        const TImage& b = floor.Plot.Image;
        int64_t changed = 0, covered = 0, outside = 0;
        for (int32_t y = 0; y < a.Height; ++y)
            for (int32_t x = 0; x < a.Width; ++x) {
                if (std::memcmp(a.ScanLine(y) + 3 * x, b.ScanLine(y) + 3 * x, 3) == 0) continue;
                ++changed;
                // With smooth edges a pixel of the outline shows a share of the line.
                covered += smooth == 1 && floor.Record.CellOfPixel[static_cast<size_t>(y) * a.Width + x] != 0;
                outside += x < left - 2 || x > right + 2 || y < top - 2 || y > bottom + 2;
            }
        EXPECT_GT(changed, 300) << smooth;
        EXPECT_EQ(covered, 0) << smooth;
        EXPECT_EQ(outside, 0) << smooth;
    }
}

// An SVG file strokes each cell's pieces of the lines right after the cell.
TEST(SurfaceLines, AnSvgFileDrawsTheLines)
{
    TDocument doc = Doc("2*exp(-x^2-y^2)", 40, "30", "35");
    doc.Options.Contours.Count = 6;
    doc.Options.ContourColor = Red;
    doc.Options.Mesh = 8;
    const std::string path = testing::TempDir() + "surface_lines.svg";
    const TResult<TPassOutcome> drawn = WriteVectorPicture(TPictureFormat::Svg, doc, "", path);
    ASSERT_EQ(drawn.Reason(), "");
    ASSERT_EQ(drawn->End, TPassEnd::Drawn);
    const std::string svg = Slurp(path);
    size_t red = 0, mesh = 0;
    for (size_t at = 0; (at = svg.find("stroke=\"#ff0000\"", at)) != std::string::npos; ++at) ++red;
    for (size_t at = 0; (at = svg.find("stroke-linecap=\"round\"", at)) != std::string::npos; ++at) ++mesh;
    EXPECT_GT(red, 100u);
    EXPECT_GT(mesh, red + 100);
}

TEST(SurfaceLines, OptionsReadAndWriteTheirTexts)
{
    struct Case {
        const char* Name;
        const char* Text;
        const char* Written; // null: refused
    } cases[] = {
        {"contours", "12", "12"},
        {"contours", "0.5,-1,0.5", "-1,0.5"},
        {"contours", "3,", "3,"},
        {"contours", "3.0", "3,"},
        {"contours", "-0,", "0,"},
        {"contours", "", ""},
        {"contours", "0", nullptr},
        {"contours", "1001", nullptr},
        {"contours", "1,,2", nullptr},
        {"contours", "1,nan", nullptr},
        {"contour-color", "#102030", "#102030"},
        {"contour-color", "", ""},
        {"contour-color", "red", nullptr},
        {"mesh", "5", "5"},
        {"mesh", "0", "0"},
        {"mesh", "-1", nullptr},
        {"line-width", "3", "3"},
        {"line-width", "0", nullptr},
        {"line-width", "17", nullptr},
    };
    for (const Case& c : cases) {
        TDocument doc;
        const TOption* o = FindOption(c.Name);
        ASSERT_NE(o, nullptr) << c.Name;
        const std::string err = o->Read(doc, *o, c.Text);
        if (!c.Written) {
            EXPECT_NE(err, "") << c.Name << " " << c.Text;
            continue;
        }
        EXPECT_EQ(err, "") << c.Name << " " << c.Text;
        EXPECT_EQ(o->Write(doc, *o), c.Written) << c.Name << " " << c.Text;
        TDocument again;
        EXPECT_EQ(o->Read(again, *o, o->Write(doc, *o)), "");
        EXPECT_TRUE(again.Options == doc.Options) << c.Name << " " << c.Text;
    }
}

} // namespace
