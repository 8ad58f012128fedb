// The picture with the eye at infinity: perspective is today's picture; a
// square plane keeps its opposite sides parallel; crossing surfaces are
// decided pixel by pixel by the distance along the view direction; the same
// on 1, 2 and 3 threads; the double filter answers as the extended chain.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/parallel.h"
#include "geometry/projection_filter.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "rendered.h"

namespace {

using F = TField;

TDocument Plane(const char* formula, bool parallel, const char* dist = "7")
{
    TDocument doc;
    doc.Width = doc.Height = 300;
    doc.Fields = Texts({{F::EditRov, formula}, {F::EditBoundX1, "-2"}, {F::EditBoundX2, "2"}, {F::EditBoundY1, "-2"},
                        {F::EditBoundY2, "2"}, {F::EditX1, "-4"}, {F::EditX2, "4"}, {F::EditY1, "-4"},
                        {F::EditY2, "4"}, {F::EditAlfa, "30"}, {F::EditBeta, "40"}, {F::EditD, dist}});
    doc.Options.Parallel = parallel;
    return doc;
}

TImage Drawn(const TDocument& doc, unsigned threads = 0)
{
    TDraw3D plot = NewPlot(doc.Width, doc.Height);
    TPassPlatform platform;
    platform.Threads = threads;
    EXPECT_EQ(RenderDocument(plot, doc, platform).End, TPassEnd::Drawn);
    return plot.Image;
}

struct TSpot {
    double X, Y;
};

// The corners of the drawn outline: its leftmost, topmost, rightmost and
// bottommost pixels (the mean of each extreme's run).
struct TOutline {
    TSpot Left, Top, Right, Bottom;
};

TOutline OutlineOf(const TImage& image)
{
    int32_t minX = image.Width, maxX = -1, minY = image.Height, maxY = -1;
    auto drawn = [&](int32_t x, int32_t y) { return !IsBackground(image.ScanLine(y) + 3 * x); };
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            if (drawn(x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    auto meanAlong = [&](bool column, int32_t at) {
        double sum = 0, n = 0;
        for (int32_t k = 0; k < (column ? image.Height : image.Width); ++k)
            if (column ? drawn(at, k) : drawn(k, at)) sum += k, ++n;
        return sum / n;
    };
    return {{double(minX), meanAlong(true, minX)}, {meanAlong(false, minY), double(minY)},
            {double(maxX), meanAlong(true, maxX)}, {meanAlong(false, maxY), double(maxY)}};
}

// How far the two opposite sides a -> b and d -> c differ as vectors, in pixels.
double SidesApart(TSpot a, TSpot b, TSpot d, TSpot c)
{
    return std::hypot((b.X - a.X) - (c.X - d.X), (b.Y - a.Y) - (c.Y - d.Y));
}

} // namespace

TEST(Projection, PerspectiveIsTodaysPicture)
{
    for (const char* formula : {"-4*exp(-x^2-y^2)", "x^2-y^2"}) {
        TDocument plain = Plane(formula, false), named = plain;
        EXPECT_EQ(Drawn(plain).Bits, Drawn(named).Bits) << formula;
        named.Options.Parallel = true;
        EXPECT_NE(Drawn(plain).Bits, Drawn(named).Bits) << formula;
    }
}

TEST(Projection, AParallelPictureKeepsASquaresOppositeSidesParallel)
{
    const struct {
        const char* name;
        bool parallel;
        const char* dist;
        bool sidesParallel;
    } cases[] = {
        {"parallel", true, "7", true},
        {"parallel, the eye's distance plays no part", true, "3.5", true},
        {"perspective from near", false, "3.5", false},
    };
    for (const auto& c : cases) {
        const TOutline o = OutlineOf(Drawn(Plane("0", c.parallel, c.dist)));
        const double apart = std::max(SidesApart(o.Left, o.Top, o.Bottom, o.Right),
                                      SidesApart(o.Top, o.Right, o.Left, o.Bottom));
        EXPECT_EQ(apart <= 1.5, c.sidesParallel) << c.name << ": " << apart;
    }
    // Seen from afar the perspective picture nears the parallel one.
    const TImage parallel = Drawn(Plane("0", true)), far = Drawn(Plane("0", false, "100000"));
    EXPECT_LT(DifferentPixels(parallel, far), 300 * 4);
}

TEST(Projection, CrossingSurfacesAreDecidedPixelByPixel)
{
    // z = x rises out of the plane z = 0 along x = 0: the eye above sees it
    // where x > 0 and the plane where x < 0.
    TDocument both = Plane("0", true), plane = both, slope = Plane("x", true);
    both.Surfaces.push_back({"x", SurfaceColor(1), true});
    slope.Fields = both.Fields;
    Text(slope.Fields, F::EditRov) = "x";
    slope.Options.Parallel = true;
    const TRendered drawn = Rendered(both);
    ASSERT_EQ(drawn.Outcome.End, TPassEnd::Drawn);
    const TImage alone = Drawn(plane);
    TDraw3D plot = drawn.Plot;
    ASSERT_TRUE(IsParallel(plot));
    auto pixelOf = [&](TVector3 p) {
        TVector3 onPlane;
        TPlanePoint uv;
        ProjectToPlane(plot, p, onPlane);
        PlaneToUV(plot, onPlane, uv);
        return TPixelPoint{MapX(plot, uv.U), MapY(plot, uv.V)};
    };
    const auto rgb = [](const TImage& image, TPixelPoint p) {
        const uint8_t* px = image.ScanLine(p.PY) + 3 * p.PX;
        return std::array<uint8_t, 3>{px[0], px[1], px[2]};
    };
    int planeSeen = 0, slopeSeen = 0;
    for (double y = -1.5; y <= 1.5; y += 0.25)
        for (double x : {-1.5, -1.0, -0.5, 0.5, 1.0, 1.5}) {
            const TPixelPoint p = pixelOf({x, y, x < 0 ? 0 : x});
            // Where the slope is in front its own colour shows, not the plane's.
            const bool sameAsPlane = rgb(drawn.Plot.Image, p) == rgb(alone, p);
            (x < 0 ? planeSeen : slopeSeen) += x < 0 ? sameAsPlane : !sameAsPlane;
        }
    EXPECT_EQ(planeSeen, 13 * 3);
    EXPECT_EQ(slopeSeen, 13 * 3);
}

TEST(Projection, OneTwoAndThreeThreadsDrawTheSamePicture)
{
    TDocument hill = Plane("2*exp(-x^2-y^2)", true);
    TDocument two = hill;
    two.Surfaces.push_back({"1-x/2", SurfaceColor(1), true});
    TDocument cut = Plane("x^2-y^2", true);
    cut.Options.ZRange = THeightRange{-1, 2};
    cut.Options.ClipBorder = true;
    for (TDocument doc : {hill, two, cut}) {
        Text(doc.Fields, F::EditSegmX) = Text(doc.Fields, F::EditSegmY) = "300";
        const TImage one = Drawn(doc, 1);
        EXPECT_EQ(Drawn(doc, 2).Bits, one.Bits) << Text(doc.Fields, F::EditRov);
        EXPECT_EQ(Drawn(doc, 3).Bits, one.Bits) << Text(doc.Fields, F::EditRov);
    }
}

TEST(Projection, TheFilterAnswersAsTheExtendedChain)
{
    std::mt19937_64 random(37);
    std::uniform_real_distribution<double> angle(-360, 360), coordinate(-50, 50), window(1, 40);
    int64_t answered = 0, total = 0;
    for (int view = 0; view < 200; ++view) {
        TDraw3D plot = NewPlot(500, 500);
        const double w = window(random);
        SetWindow(plot, -w, w * 0.7, -w * 0.9, w);
        SetViewpoint(plot, plot.Eye, angle(random) + 0.5, angle(random) / 4 + 0.5, 7);
        SetParallel(plot, true);
        const TProjectionFilter filter(plot);
        for (int i = 0; i < 500; ++i) {
            const TVector3 p{coordinate(random), coordinate(random), coordinate(random)};
            TPlanePoint uv;
            PlaneToUV(plot, p, uv);
            const TPixelPoint chain{MapX(plot, uv.U), MapY(plot, uv.V)};
            TPixelPoint fast{};
            ++total;
            if (!filter.Pixel(p.X, p.Y, p.Z, fast)) continue;
            ++answered;
            ASSERT_EQ(fast.PX, chain.PX) << view << " " << i;
            ASSERT_EQ(fast.PY, chain.PY) << view << " " << i;
        }
    }
    EXPECT_GT(answered, total * 99 / 100);

    // A point whose column lies on the boundary between two pixels, and
    // points beyond any double's range, are left to the chain.
    TDraw3D plot = NewPlot(500, 500);
    SetWindow(plot, -250, 250, -250, 250);
    SetViewpoint(plot, plot.Eye, 30, 40, 7);
    SetParallel(plot, true);
    const TProjectionFilter filter(plot);
    TPixelPoint p{};
    EXPECT_FALSE(filter.Pixel(1e300, 0, 0, p));
    EXPECT_FALSE(filter.Pixel(NAN, 0, 0, p));
    EXPECT_FALSE(filter.Pixel(0, 0, INFINITY, p));
    // Along U's own direction to U = 1/2 within a rounding or two: column
    // 250.5, halfway between two pixels.
    const double n = plot.ProjXU * plot.ProjXU + plot.ProjYU * plot.ProjYU;
    EXPECT_FALSE(filter.Pixel(0.5 / n * plot.ProjXU, 0.5 / n * plot.ProjYU, 0, p));
    EXPECT_TRUE(filter.Pixel(0.3 / n * plot.ProjXU, 0.3 / n * plot.ProjYU, 0, p));
}
