// The double filters of the pass against the extended-precision code they
// stand in for: on the boundaries they must step aside, and wherever they
// answer, the answer must be the extended code's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "base/float_fault.h"
#include "geometry/projection_filter.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "raster/draw.h"

namespace {

// The number of random cases: SURFACE3D_RANDOM_CASES overrides the suite's
// count for long offline runs.
int64_t RandomCases(int64_t inSuite)
{
    const char* text = std::getenv("SURFACE3D_RANDOM_CASES");
    return text ? std::strtoll(text, nullptr, 10) : inSuite;
}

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
        EXPECT_FALSE(TProjectionFilter(halfway).Pixel(point.X, point.Y, point.Z, p)) << i;
        halfway = plot;
        halfway.OffsetY = Store(300.5L + static_cast<long double>(plot.ScaleY) * uv.V);
        EXPECT_FALSE(TProjectionFilter(halfway).Pixel(point.X, point.Y, point.Z, p)) << i;
    }
}

TEST(ProjectionFilter, PointsTheChainCannotProjectGoToIt)
{
    TDraw3D plot = View(20, 30, 7, -3.5, 3, -4, 2.5);
    const TVector3& E = plot.Eye;
    const TVector3 level{E.X + plot.ProjXU, E.Y + plot.ProjYU, E.Z}; // level with the eye: d = 0
    const TVector3 nearlyLevel{level.X, level.Y, std::nextafter(level.Z, 0.0)};
    TPixelPoint p;
    for (TVector3 v : {level, nearlyLevel}) EXPECT_FALSE(TProjectionFilter(plot).Pixel(v.X, v.Y, v.Z, p));
    // Columns beyond the int32 range fault in MapX.
    plot.ScaleX = 1e12;
    EXPECT_FALSE(TProjectionFilter(plot).Pixel(1, 1, 1, p));
    // The eye so far out that the plane's offset overflows: every point faults.
    TDraw3D far = View(20, 30, 1e308, -3.5, 3, -4, 2.5);
    EXPECT_FALSE(TProjectionFilter(far).Pixel(0, 0, 0, p));
}

TEST(ProjectionFilter, AgreesWithTheChainOnRandomPoints)
{
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> angle(-400, 400), unit(0, 1), spread(-6, 6), narrow(-22, 6);
    const int64_t cases = RandomCases(1000000);
    int64_t answered = 0, faults = 0, deferred = 0;
    TDraw3D plot;
    for (int64_t i = 0; i < cases; ++i) {
        if (i % 1000 == 0) {
            // A new view every thousand points: any angle but the right ones
            // (a division by zero in the set-up), eye from near to far,
            // windows from a few pixels per unit to more than int32 holds.
            double alfa = angle(random), beta = angle(random);
            if (std::fmod(alfa, 90) == 0) alfa += 1;
            if (std::fmod(beta, 90) == 0) beta += 1;
            const double width = std::exp2(narrow(random)), height = std::exp2(narrow(random));
            const double x1 = spread(random), y1 = spread(random);
            plot = View(alfa, beta, 0.5 + 30 * unit(random), x1, x1 + width, y1, y1 + height);
        }
        const TVector3 p{spread(random), spread(random), spread(random)};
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

} // namespace
