// The double filters of the pass against the extended-precision code they
// stand in for: on the boundaries they must step aside, and wherever they
// answer, the answer must be the extended code's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "base/float_fault.h"
#include "base/reference_only.h"
#include "formula/exact_ops.h"
#include "formula/exp_lanes.h"
#include "geometry/projection_filter.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "plot/shade.h"
#include "raster/draw.h"
#include "random_cases.h"

namespace {

TDraw3D View(double alfa, double beta, double dist, double x1, double x2, double y1, double y2)
{
    TDraw3D plot{};
    SetupImage(plot, 500, 500);
    SetWindow(plot, x1, x2, y1, y2);
    SetViewpoint(plot, plot.Eye, alfa, beta, dist);
    return plot;
}

// The extended chain's pixel, or false where it faults.
bool ChainPixel(const TDraw3D& plot, TVector3 p, TPixelPoint& out)
{
    try {
        TVector3 onPlane;
        CentralProject(plot, p, onPlane);
        TPlanePoint uv;
        PlaneToUV(plot, onPlane, uv);
        out = {MapX(plot, uv.U), MapY(plot, uv.V)};
        return true;
    } catch (const FloatFault&) {
        return false;
    }
}

// The chain's (u, v) of a point.
TPlanePoint PlanePoint(const TDraw3D& plot, TVector3 p)
{
    TVector3 onPlane;
    CentralProject(plot, p, onPlane);
    TPlanePoint uv;
    PlaneToUV(plot, onPlane, uv);
    return uv;
}

// Pixel and Pixels, on twelve copies of the point (a group of eight and one
// of four), agree; Pixel's answer.
bool BothPixels(const TProjectionFilter& filter, TVector3 p, TPixelPoint& out)
{
    constexpr int copies = 12;
    double xs[copies], ys[copies], zs[copies];
    std::fill(xs, xs + copies, p.X);
    std::fill(ys, ys + copies, p.Y);
    std::fill(zs, zs + copies, p.Z);
    TPixelPoint many[copies];
    bool settled[copies];
    filter.Pixels(xs, ys, zs, copies, many, settled);
    const bool one = filter.Pixel(p.X, p.Y, p.Z, out);
    for (int i = 0; i < copies; ++i) {
        EXPECT_EQ(settled[i], one);
        if (one && settled[i]) {
            EXPECT_TRUE(many[i].PX == out.PX && many[i].PY == out.PY);
        }
    }
    return one;
}

TEST(ProjectionFilter, HalfwayPixelsGoToTheExtendedChain)
{
    TDraw3D plot = View(20, 30, 7, -3.5, 3, -4, 2.5);
    // The origin lies on the picture plane at u = v = 0, so the offsets alone
    // place it: a half is a tie, one unit in the last place either side is
    // closer to the boundary than any bound can tell apart.
    for (double offset : {250.5, std::nextafter(250.5, 0.0), std::nextafter(250.5, 300.0), 0.5, -7.5}) {
        plot.OffsetX = offset;
        plot.OffsetY = 100.25;
        TPixelPoint p;
        EXPECT_FALSE(TProjectionFilter(plot).Pixel(0, 0, 0, p)) << offset;
        plot.OffsetX = 100.25;
        plot.OffsetY = offset;
        EXPECT_FALSE(TProjectionFilter(plot).Pixel(0, 0, 0, p)) << offset;
    }
    // Points anywhere, with the offset chosen so that the column (then the
    // row) lands within a few units in the last place of a half.
    plot = View(20, 30, 7, -3.5, 3, -4, 2.5);
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> coordinate(-2, 2);
    for (int i = 0; i < 1000; ++i) {
        const TVector3 point{coordinate(random), coordinate(random), coordinate(random)};
        const TPlanePoint uv = PlanePoint(plot, point);
        TDraw3D halfway = plot;
        halfway.OffsetX = Store(200.5L - static_cast<long double>(plot.ScaleX) * uv.U);
        TPixelPoint p;
        EXPECT_FALSE(BothPixels(TProjectionFilter(halfway), point, p)) << i;
        halfway = plot;
        halfway.OffsetY = Store(300.5L + static_cast<long double>(plot.ScaleY) * uv.V);
        EXPECT_FALSE(BothPixels(TProjectionFilter(halfway), point, p)) << i;
    }
}

TEST(ProjectionFilter, PointsTheChainCannotProjectGoToIt)
{
    TDraw3D plot = View(20, 30, 7, -3.5, 3, -4, 2.5);
    const TVector3& E = plot.Eye;
    const TVector3 level{E.X + plot.ProjXU, E.Y + plot.ProjYU, E.Z}; // level with the eye: d = 0
    const TVector3 nearlyLevel{level.X, level.Y, std::nextafter(level.Z, 0.0)};
    TPixelPoint p;
    for (TVector3 v : {level, nearlyLevel}) EXPECT_FALSE(BothPixels(TProjectionFilter(plot), v, p));
    // Columns beyond the int32 range fault in MapX.
    plot.ScaleX = 1e12;
    EXPECT_FALSE(BothPixels(TProjectionFilter(plot), {1, 1, 1}, p));
    // The eye so far out that the plane's offset overflows: every point faults.
    TDraw3D far = View(20, 30, 1e308, -3.5, 3, -4, 2.5);
    EXPECT_FALSE(BothPixels(TProjectionFilter(far), {0, 0, 0}, p));
}

// Random views and points: a new view every thousand points, at any angle
// but the right ones (a division by zero in the set-up), the eye from near
// to far, windows from a few pixels per unit to more than int32 holds.
class TRandomProjection {
public:
    // The next point; true when it comes with a new view.
    bool Next(TVector3& p)
    {
        const bool moved = count_++ % 1000 == 0;
        if (moved) {
            double alfa = angle_(random_), beta = angle_(random_);
            if (std::fmod(alfa, 90) == 0) alfa += 1;
            if (std::fmod(beta, 90) == 0) beta += 1;
            const double width = std::exp2(narrow_(random_)), height = std::exp2(narrow_(random_));
            const double x1 = spread_(random_), y1 = spread_(random_);
            Plot = View(alfa, beta, 0.5 + 30 * unit_(random_), x1, x1 + width, y1, y1 + height);
        }
        p = {spread_(random_), spread_(random_), spread_(random_)};
        return moved;
    }

    TDraw3D Plot{};

private:
    std::mt19937_64 random_{20261217};
    std::uniform_real_distribution<double> angle_{-400, 400}, unit_{0, 1}, spread_{-6, 6}, narrow_{-22, 6};
    int64_t count_ = 0;
};

TEST(ProjectionFilter, AgreesWithTheChainOnRandomPoints)
{
    if (ReferenceOnly) GTEST_SKIP() << "a reference-only build: the filters decline everything";
    const int64_t cases = RandomCases(1000000);
    int64_t answered = 0, faults = 0, deferred = 0;
    TRandomProjection points;
    for (int64_t i = 0; i < cases; ++i) {
        TVector3 p;
        points.Next(p);
        const TDraw3D& plot = points.Plot;
        TPixelPoint fast, exact;
        const bool chain = ChainPixel(plot, p, exact);
        if (!TProjectionFilter(plot).Pixel(p.X, p.Y, p.Z, fast)) {
            faults += !chain;
            // Pixels in any picture one could show are decided fast.
            deferred += chain && std::abs(exact.PX) < (1 << 20) && std::abs(exact.PY) < (1 << 20);
            continue;
        }
        ++answered;
        ASSERT_TRUE(chain) << i;
        ASSERT_EQ(fast.PX, exact.PX) << i;
        ASSERT_EQ(fast.PY, exact.PY) << i;
    }
    std::printf("projection: %lld points, %lld answered by the filter, %lld faulting in the chain, %lld within "
                "2^20 pixels deferred to it\n",
                static_cast<long long>(cases), static_cast<long long>(answered), static_cast<long long>(faults),
                static_cast<long long>(deferred));
    EXPECT_LT(deferred, cases / 10000 + 10);
}

// Points in vector lanes must answer exactly as one at a time, lane by lane:
// random points, points with infinite, NaN and huge coordinates and points
// level with the eye beside good ones, batches of every length.
TEST(ProjectionFilter, LanesAnswerAsOneAtATime)
{
    if (ReferenceOnly) GTEST_SKIP() << "a reference-only build: the filters decline everything";
    TRandomProjection points;
    TVector3 first;
    points.Next(first);
    TProjectionFilter filter(points.Plot);
    if (!filter.Vectors) GTEST_SKIP() << "the processor has no AVX2";
    const int64_t cases = RandomCases(1000000);
    constexpr size_t most = 37;
    double xs[most], ys[most], zs[most];
    TPixelPoint pixels[most];
    bool settled[most];
    int64_t answered = 0;
    for (int64_t done = 0; done < cases;) {
        const size_t count = 1 + static_cast<size_t>(done % most);
        for (size_t i = 0; i < count; ++i, ++done) {
            TVector3 p;
            if (points.Next(p)) filter = TProjectionFilter(points.Plot);
            const TVector3& E = points.Plot.Eye;
            switch (done % 101) {
            case 0: p.X = INFINITY; break;
            case 1: p.Y = NAN; break;
            case 2: p.Z = 1e300; break;
            case 3: p = {E.X + points.Plot.ProjXU, E.Y + points.Plot.ProjYU, E.Z}; break; // level with the eye
            }
            xs[i] = p.X, ys[i] = p.Y, zs[i] = p.Z;
        }
        filter.Pixels(xs, ys, zs, count, pixels, settled);
        for (size_t i = 0; i < count; ++i) {
            TPixelPoint one;
            const bool alone = filter.Pixel(xs[i], ys[i], zs[i], one);
            ASSERT_EQ(settled[i], alone) << done << " " << i;
            answered += alone;
            if (alone) {
                ASSERT_EQ(pixels[i].PX, one.PX) << done << " " << i;
                ASSERT_EQ(pixels[i].PY, one.PY) << done << " " << i;
            }
        }
    }
    EXPECT_GT(answered, cases / 2);
}

// ShadeCell's colour of the cell P1, P2, P3, or false where it faults.
bool ExactColour(TDraw3D plot, const TShade& shade, TVector3 p1, TVector3 p2, TVector3 p3, const TSideColours& sides,
                 uint8_t rgb[3])
{
    plot.P1 = p1;
    plot.P2 = p2;
    plot.P3 = p3;
    try {
        ShadeCell(plot, shade, sides);
    } catch (const FloatFault&) {
        return false;
    }
    rgb[0] = plot.ColorR;
    rgb[1] = plot.ColorG;
    rgb[2] = plot.ColorB;
    return true;
}

TDraw3D Lighting(TVector3 eye, TVector3 light)
{
    TDraw3D plot{};
    plot.Eye = eye;
    plot.LightDir = light;
    return plot;
}

TEST(ShadeFilter, CellsOnABoundaryGoToShadeCell)
{
    const TVector3 eye{5.696584, 2.073387, 3.5}, light{0.433013, 0.75, 0.5};
    const TVector3 o{0, 0, 0}, ex{1, 0, 0};
    const double tiny = 1e-25;
    struct {
        const char* what;
        TVector3 eye, light, p1, p2, p3;
        double light_, gloss, disp;
    } cases[] = {
        // The cell's plane holds the eye: the cosine with the eye is 0.
        {"edge-on", eye, light, eye, o, ex, 60, 60, 50},
        {"edge-on, from the other side", eye, light, ex, o, eye, 60, 60, 50},
        // The light runs along the cell: the cosine with the light is 0.
        {"light along the cell", eye, {1, 0, 0}, {0, 1, 0}, o, ex, 60, 60, 50},
        {"light along the cell, below", {0, 0, -10}, {0, 1, 0}, {0, 1, 0}, o, ex, 60, 60, 50},
        // A normal of length 1E-25 and its neighbours.
        {"normal at the threshold", eye, light, {0, 1, 0}, o, {tiny, 0, 0}, 60, 60, 50},
        {"normal just below", eye, light, {0, 1, 0}, o, {std::nextafter(tiny, 0.0), 0, 0}, 60, 60, 50},
        {"normal just above", eye, light, {0, 1, 0}, o, {std::nextafter(tiny, 1.0), 0, 0}, 60, 60, 50},
        // Channels that come out whole: with Shine 0 the power is the
        // intensity, 0.02 * 50 = 1 up to extended rounding, so the lit
        // channels are the side's colour plus Disp.
        {"lit channels whole", {0, 0, 10}, {0, 0, 1}, {0, 1, 0}, o, ex, 50, 0, 50},
        {"lit channels whole, back", {0, 0, -10}, {0, 0, -1}, {0, 1, 0}, o, ex, 50, 0, 3},
        // No light at all: every lit channel is Disp, a whole number.
        {"lit channels at Disp", {0, 0, 10}, {0, 0, 1}, {0, 1, 0}, o, ex, 0, 60, 100},
        {"lit channel at 255", {0, 0, 10}, {0, 0, 1}, {0, 1, 0}, o, ex, 0, 60, 255},
    };
    for (const auto& c : cases) {
        const TDraw3D plot = Lighting(c.eye, c.light);
        const TShade shade = ShadeOf(c.light_, c.gloss, c.disp);
        uint8_t fast[3], exact[3];
        const TShadeFilter filter(plot, shade);
        EXPECT_FALSE(filter.Colour(c.p1, c.p2, c.p3, SideColours, fast)) << c.what;
        EXPECT_TRUE(ExactColour(plot, shade, c.p1, c.p2, c.p3, SideColours, exact)) << c.what;
        // In vector lanes, every lane of a group of eight.
        TShadeCells cells;
        cells.SetAllSides(SideColours);
        cells.Count = 8;
        for (size_t i = 0; i < 8; ++i) {
            cells.X1[i] = c.p1.X, cells.Y1[i] = c.p1.Y, cells.Z1[i] = c.p1.Z;
            cells.X2[i] = c.p2.X, cells.Y2[i] = c.p2.Y, cells.Z2[i] = c.p2.Z;
            cells.X3[i] = c.p3.X, cells.Y3[i] = c.p3.Y, cells.Z3[i] = c.p3.Z;
        }
        filter.Colours(cells);
        for (size_t i = 0; i < 8; ++i) EXPECT_FALSE(cells.Settled[i]) << c.what << ", lane " << i;
    }
}

// Random lighting and cells: new lighting every thousand cells, with eye
// and light anywhere, Light, Shine and Disp over the panel's range and
// beyond, cells from coarse to far finer than any grid, surfaces from flat to
// steep, and side colours of any bytes, 0 and 255 among them.
class TRandomShading {
public:
    // The next cell; true when it comes with new lighting.
    bool Next(TVector3& p1, TVector3& p2, TVector3& p3)
    {
        const bool relit = count_++ % 1000 == 0;
        if (relit) {
            Plot = Lighting({10 * coordinate_(random_), 10 * coordinate_(random_), 10 * coordinate_(random_)},
                            {sign_(random_), sign_(random_), sign_(random_)});
            Shade = ShadeOf(200 * unit_(random_), 200 * sign_(random_), 300 * sign_(random_));
            step_ = std::exp2(scale_(random_));
            height_ = std::exp2(scale_(random_) + 4);
        }
        const double x = coordinate_(random_), y = coordinate_(random_);
        const double dx = step_ * (0.1 + unit_(random_)), dy = step_ * (0.1 + unit_(random_));
        p1 = {x, y, height_ * sign_(random_)};
        p2 = {x + dx, y, height_ * sign_(random_)};
        p3 = {x + dx, y + dy, height_ * sign_(random_)};
        const auto byte = [&] {
            const int b = byte_(random_);
            return static_cast<uint8_t>(b < 0 ? 0 : b > 255 ? 255 : b);
        };
        Sides = {{byte(), byte(), byte()}, {byte(), byte(), byte()}};
        return relit;
    }

    TDraw3D Plot{};
    TShade Shade{};
    TSideColours Sides{};

private:
    std::mt19937_64 random_{20261218};
    std::uniform_real_distribution<double> unit_{0, 1}, coordinate_{-3, 3}, sign_{-1, 1}, scale_{-40, 4};
    std::uniform_int_distribution<int> byte_{-20, 275}; // 0 and 255 each one time in fourteen
    int64_t count_ = 0;
    double step_ = 1, height_ = 1;
};

TEST(ShadeFilter, AgreesWithShadeCellOnRandomCells)
{
    if (ReferenceOnly) GTEST_SKIP() << "a reference-only build: the filters decline everything";
    const int64_t cases = RandomCases(1000000);
    int64_t answered = 0, faults = 0, deferred = 0;
    TRandomShading cells;
    TShadeFilter filter(cells.Plot, cells.Shade);
    for (int64_t i = 0; i < cases; ++i) {
        TVector3 p1, p2, p3;
        if (cells.Next(p1, p2, p3)) filter = TShadeFilter(cells.Plot, cells.Shade);
        uint8_t fast[3], exact[3];
        const bool shaded = ExactColour(cells.Plot, cells.Shade, p1, p2, p3, cells.Sides, exact);
        if (!filter.Colour(p1, p2, p3, cells.Sides, fast)) {
            faults += !shaded;
            deferred += shaded;
            continue;
        }
        ++answered;
        ASSERT_TRUE(shaded) << i;
        ASSERT_TRUE(fast[0] == exact[0] && fast[1] == exact[1] && fast[2] == exact[2]) << i;
    }
    std::printf("shading: %lld cells, %lld answered by the filter, %lld faulting in ShadeCell, %lld deferred to it\n",
                static_cast<long long>(cases), static_cast<long long>(answered), static_cast<long long>(faults),
                static_cast<long long>(deferred));
    EXPECT_LT(deferred, cases / 1000 + 10);
}

// Cells in vector lanes must answer exactly as one at a time, lane by lane:
// random cells, cells on the boundaries, cells with infinite, NaN and huge
// coordinates beside good ones, and batches whose length is not a multiple
// of four.
TEST(ShadeFilter, LanesAnswerAsOneAtATime)
{
    if (ReferenceOnly) GTEST_SKIP() << "a reference-only build: the filters decline everything";
    const double inf = INFINITY, nan = NAN;
    const TVector3 odd[] = {{inf, 0, 0}, {nan, 1, 1}, {0, -inf, 2}, {1e300, 1e300, 0}, {0, 0, 1e-300}, {0, 0, 0}};
    TRandomShading random;
    TShadeFilter filter(random.Plot, random.Shade);
    if (!filter.Vectors) GTEST_SKIP() << "the processor has no AVX2";
    const int64_t cases = RandomCases(1000000);
    TShadeCells cells;
    int64_t settled = 0;
    for (int64_t done = 0; done < cases;) {
        cells.Count = 1 + static_cast<size_t>(done % TShadeCells::Capacity);
        for (size_t i = 0; i < cells.Count; ++i, ++done) {
            TVector3 p[3];
            if (random.Next(p[0], p[1], p[2])) filter = TShadeFilter(random.Plot, random.Shade);
            if (done % 97 == 0) p[done % 3] = odd[done % std::size(odd)];
            if (done % 89 == 0) p[2] = p[1]; // a cell of no area
            cells.X1[i] = p[0].X, cells.Y1[i] = p[0].Y, cells.Z1[i] = p[0].Z;
            cells.X2[i] = p[1].X, cells.Y2[i] = p[1].Y, cells.Z2[i] = p[1].Z;
            cells.X3[i] = p[2].X, cells.Y3[i] = p[2].Y, cells.Z3[i] = p[2].Z;
            cells.SetSides(i, random.Sides);
        }
        filter.Colours(cells);
        for (size_t i = 0; i < cells.Count; ++i) {
            uint8_t one[3];
            const bool alone = filter.Colour({cells.X1[i], cells.Y1[i], cells.Z1[i]},
                                             {cells.X2[i], cells.Y2[i], cells.Z2[i]},
                                             {cells.X3[i], cells.Y3[i], cells.Z3[i]}, cells.Sides(i), one);
            ASSERT_EQ(cells.Settled[i], alone) << done << " " << i;
            settled += alone;
            if (alone) {
                ASSERT_EQ(one[0] | one[1] << 8 | one[2] << 16, cells.Rgb[i])
                    << done << " " << i;
            }
        }
    }
    EXPECT_GT(settled, cases / 2);
}
// Each fast path answers for the plainest values, far from any decision;
// built with SURFACE3D_REFERENCE_ONLY, it leaves even those to the exact path.
TEST(ReferenceOnly, FiltersAnswerUnlessTheBuildIsReferenceOnly)
{
    const bool answers = !ReferenceOnly;
    TPixelPoint pixel;
    EXPECT_EQ(TProjectionFilter(View(20, 30, 7, -3.5, 3, -4, 2.5)).Pixel(0.3, 0.2, 0.1, pixel), answers);
    uint8_t rgb[3];
    const TShadeFilter shading(Lighting({5.7, 2.1, 3.5}, {0.43, 0.75, 0.5}), ShadeOf(50, 50, 50));
    EXPECT_EQ(shading.Colour({0, 1, 0.3}, {0, 0, 0}, {1, 0, 0.2}, SideColours, rgb), answers);
    EXPECT_EQ(exact::SumKept(1, 2, 3), answers);
    EXPECT_EQ(exact::ProductKept(3, 5, 15), answers);
    if (HasVectorCode()) {
        const double x[4] = {0.5, 1.5, 2, 3};
        double out[4];
        bool settled[4] = {};
        SettledExps(x, 4, out, settled);
        EXPECT_EQ(std::count(settled, settled + 4, true), answers ? 4 : 0);
    }
}

} // namespace
