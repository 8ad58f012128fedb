#include "overlay/axes_box.h"

#include <algorithm>
#include <cmath>

#include "base/float_fault.h"
#include "geometry/parallel.h"
#include "geometry/viewpoint.h"

namespace {

// A point nearer the plane of the eye than this share of the distance from
// the eye to the picture plane projects more than 10^9 times enlarged; edges
// are cut there, far outside any picture, so that nothing meets that plane.
constexpr long double MinNearness = 1e-9L;
constexpr long double Margin = 2; // pixels round the picture kept for line ends

double& Coordinate(TVector3& p, int axis) { return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z; }
double Coordinate(const TVector3& p, int axis) { return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z; }

// How far P lies along the view direction.
long double Level(const TDraw3D& plot, TVector3 P)
{
    const TVector3& N = plot.ViewDir;
    return (static_cast<long double>(N.X) * P.X + static_cast<long double>(N.Y) * P.Y)
           + static_cast<long double>(N.Z) * P.Z;
}

// 1/t of CentralProject: 1 on the picture plane, falling to 0 at the plane
// of the eye and below it behind the eye. With the eye on the picture plane
// (no distance) nothing can be seen; with the eye at infinity everything can.
long double NearnessOf(const TDraw3D& plot, TVector3 P)
{
    if (IsParallel(plot)) return 1;
    const long double eye = Level(plot, plot.Eye);
    return eye == 0 ? -1 : (eye - Level(plot, P)) / eye;
}

// Along an edge the nearness is affine in the edge's value v: A + B v.
struct TNearness {
    long double A, B;
};
TNearness NearnessAlong(const TDraw3D& plot, const TBoxEdge& edge)
{
    if (IsParallel(plot)) return {1, 0};
    const long double eye = Level(plot, plot.Eye);
    if (eye == 0) return {-1, 0};
    return {NearnessOf(plot, PointOn(edge, 0)), -Coordinate(plot.ViewDir, edge.Axis) / eye};
}

// Unrounded picture coordinates, which may lie far outside the double range
// of a drawing library before they are cut to the picture.
struct TFarPoint {
    long double X, Y;
};

std::optional<TFarPoint> FarPictureOf(const TDraw3D& plot, TVector3 P)
{
    TVector3 onPlane;
    TPlanePoint uv;
    try {
        ProjectToPlane(plot, P, onPlane);
        PlaneToUV(plot, onPlane, uv);
    } catch (const FloatFault&) {
        return std::nullopt; // beyond the range of a double on the picture plane
    }
    // MapX and MapY without their rounding, moved to the pixel's centre.
    return TFarPoint{static_cast<long double>(plot.ScaleX) * uv.U + plot.OffsetX + 0.5L,
                     plot.OffsetY - static_cast<long double>(plot.ScaleY) * uv.V + 0.5L};
}

// Liang and Barsky's cut of the segment a-b to the rectangle lo..hi.
bool ClipToRectangle(TFarPoint& a, TFarPoint& b, TFarPoint lo, TFarPoint hi)
{
    long double t0 = 0, t1 = 1;
    const long double dx = b.X - a.X, dy = b.Y - a.Y;
    const long double p[4] = {-dx, dx, -dy, dy};
    const long double q[4] = {a.X - lo.X, hi.X - a.X, a.Y - lo.Y, hi.Y - a.Y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false; // parallel to this side and outside it
            continue;
        }
        const long double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    const TFarPoint from = a;
    a = {from.X + t0 * dx, from.Y + t0 * dy};
    b = {from.X + t1 * dx, from.Y + t1 * dy};
    return true;
}

} // namespace

TVector3 PointOn(const TBoxEdge& edge, double v)
{
    TVector3 p = edge.From;
    Coordinate(p, edge.Axis) = v;
    return p;
}

std::optional<TPicturePoint> PictureOf(const TDraw3D& plot, TVector3 P)
{
    if (NearnessOf(plot, P) < MinNearness) return std::nullopt;
    const std::optional<TFarPoint> far = FarPictureOf(plot, P);
    // Kept well within the range of a double, where a caller may still add to it.
    if (!far || !(std::fabs(far->X) < 1e300L && std::fabs(far->Y) < 1e300L)) return std::nullopt;
    return TPicturePoint{static_cast<double>(far->X), static_cast<double>(far->Y)};
}

std::optional<TPictureSegment> VisiblePart(const TDraw3D& plot, const TBoxEdge& edge)
{
    // Cut in space first: the part in front of the eye. The cut is solved for
    // the edge's own coordinate, never mixed from the two ends, which may be
    // 10^300 apart while the cut lies near the eye.
    double lo = Coordinate(edge.From, edge.Axis), hi = edge.To;
    const TNearness n = NearnessAlong(plot, edge);
    const long double atLo = n.A + n.B * lo, atHi = n.A + n.B * hi;
    if (atLo < MinNearness && atHi < MinNearness) return std::nullopt;
    if (atLo < MinNearness || atHi < MinNearness) {
        // A little beyond the bound, so that rounding keeps the end in front.
        const double cut = static_cast<double>(std::clamp((2 * MinNearness - n.A) / n.B, static_cast<long double>(lo),
                                                          static_cast<long double>(hi)));
        (atLo < MinNearness ? lo : hi) = cut;
    }
    std::optional<TFarPoint> a = FarPictureOf(plot, PointOn(edge, lo));
    std::optional<TFarPoint> b = FarPictureOf(plot, PointOn(edge, hi));
    if (!a || !b) return std::nullopt;
    // Then in the picture, where a drawing library's fixed-point coordinates
    // would wrap round far outside it.
    const TFarPoint low{-Margin, -Margin};
    const TFarPoint high{plot.Image.Width + Margin, plot.Image.Height + Margin};
    if (!ClipToRectangle(*a, *b, low, high)) return std::nullopt;
    return TPictureSegment{{static_cast<double>(a->X), static_cast<double>(a->Y)},
                           {static_cast<double>(b->X), static_cast<double>(b->Y)}};
}

TBoxEdges BoxEdges(const TDraw3D& plot, const TAxesBox& box)
{
    const TRange ranges[3] = {box.X, box.Y, box.Z};
    // A face turns to the eye when the eye lies beyond its plane, outside;
    // at infinity, when the view direction points out through it.
    bool facing[3][2];
    const bool atInfinity = IsParallel(plot);
    for (int a = 0; a < 3; ++a) {
        const double eye = Coordinate(EyeSide(plot), a);
        facing[a][0] = atInfinity ? eye < 0 : eye < ranges[a].Lo;
        facing[a][1] = atInfinity ? eye > 0 : eye > ranges[a].Hi;
    }
    auto side = [&](int a, int bit) { return bit ? ranges[a].Hi : ranges[a].Lo; };
    auto eyeSide = [&](int a) {
        if (atInfinity) return static_cast<int>(Coordinate(plot.ViewDir, a) > 0);
        return static_cast<int>(Coordinate(plot.Eye, a) > (static_cast<long double>(ranges[a].Lo) + ranges[a].Hi) / 2);
    };

    TBoxEdges edges{};
    // Edge 4 a + 2 b1 + b2 runs along axis a at the sides b1 and b2 of the
    // two other axes, in the order x, y, z.
    for (int a = 0; a < 3; ++a) {
        const int a1 = a == 0 ? 1 : 0, a2 = a == 2 ? 1 : 2;
        for (int b1 = 0; b1 < 2; ++b1)
            for (int b2 = 0; b2 < 2; ++b2) {
                TBoxEdge& edge = edges.All[4 * a + 2 * b1 + b2];
                edge.Axis = a;
                Coordinate(edge.From, a) = ranges[a].Lo;
                Coordinate(edge.From, a1) = side(a1, b1);
                Coordinate(edge.From, a2) = side(a2, b2);
                edge.To = ranges[a].Hi;
                // A face turned to the eye lies between it and all the box holds.
                edge.Near = facing[a1][b1] || facing[a2][b2];
                if (a1 != 2) Coordinate(edge.Outward, a1) = b1 ? 1 : -1;
                if (a2 != 2) Coordinate(edge.Outward, a2) = b2 ? 1 : -1;
            }
    }
    edges.TickX = 4 * 0 + 2 * eyeSide(1) + 0; // along x at the eye's y side, at the bottom
    edges.TickY = 4 * 1 + 2 * eyeSide(0) + 0; // along y at the eye's x side, at the bottom
    edges.TickZ = -1;
    double left = 0;
    for (int k = 8; k < 12; ++k) {
        const std::optional<TPicturePoint> foot = PictureOf(plot, edges.All[k].From);
        if (foot && (edges.TickZ < 0 || foot->X < left)) edges.TickZ = k, left = foot->X;
    }
    return edges;
}
