#include "plot/height_cut.h"

#include <algorithm>

#include "base/float_fault.h"
#include "geometry/parallel.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"

namespace {

// A corner of a polygon being cut: a point and the cell corner it is, or -1.
struct TCutPoint {
    TVector3 P;
    int Corner;
};

// Where the edge p q crosses z = level, from its lower end, in extended
// precision: the heights' difference cannot overflow there.
TVector3 Crossing(const TVector3& p, const TVector3& q, double level)
{
    const TVector3& lo = p.Z < q.Z ? p : q;
    const TVector3& hi = p.Z < q.Z ? q : p;
    const long double t = (static_cast<long double>(level) - lo.Z) / (static_cast<long double>(hi.Z) - lo.Z);
    return {static_cast<double>(lo.X + t * (static_cast<long double>(hi.X) - lo.X)),
            static_cast<double>(lo.Y + t * (static_cast<long double>(hi.Y) - lo.Y)), level};
}

// The part of polygon in[0 .. n) on the kept side of z = level (above it, or
// below it): one more corner at most.
size_t Clip(const TCutPoint* in, size_t n, TCutPoint* out, double level, bool above)
{
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
        const TCutPoint &p = in[i], &q = in[(i + 1) % n];
        const bool pIn = above ? p.P.Z >= level : p.P.Z <= level;
        const bool qIn = above ? q.P.Z >= level : q.P.Z <= level;
        if (pIn) out[m++] = p;
        if (pIn != qIn) out[m++] = {Crossing(p.P, q.P, level), -1};
    }
    return m;
}

// Whether every corner of polygon p[0 .. n) lies on z = level.
bool AllAt(const TCutPoint* p, size_t n, double level)
{
    return std::all_of(p, p + n, [&](const TCutPoint& c) { return c.P.Z == level; });
}

// The pixel of a point, by the chain that places the pass's corners.
bool PixelOf(const TDraw3D& plot, const TVector3& p, TPixelPoint& pixel)
{
    try {
        TVector3 onPlane;
        ProjectToPlane(plot, p, onPlane);
        TPlanePoint uv;
        PlaneToUV(plot, onPlane, uv);
        pixel = {MapX(plot, uv.U), MapY(plot, uv.V)};
        return true;
    } catch (const FloatFault&) {
        return false;
    }
}

} // namespace

TCellCut CutOf(const double (&z)[4], const THeightRange& range)
{
    const double lo = std::min({z[0], z[1], z[2], z[3]}), hi = std::max({z[0], z[1], z[2], z[3]});
    if (lo >= range.Lo && hi <= range.Hi) return TCellCut::Inside;
    if (hi < range.Lo || lo > range.Hi) return TCellCut::Outside;
    return TCellCut::Cut;
}

bool CutFacets(const TDraw3D& plot, const std::optional<THeightRange>& range, const TCellFacets& facets,
               const TPixelPoint (&pixel)[4], TCutPieces& pieces)
{
    pieces.Facets = facets.Count;
    pieces.Broken = facets.Broken;
    for (int t = 0; t < facets.Count; ++t) {
        TCutPoint a[5], b[5];
        for (int i = 0; i < 3; ++i) {
            a[i] = {facets.Corner[t][i].P, facets.Corner[t][i].Corner};
            pieces.Whole[t][i] = a[i].P;
        }
        size_t n = 3;
        if (range) {
            // A triangle lying in a plane is kept whole; a piece that shrank
            // onto a plane (a corner or an edge touching it) has no area to draw.
            const bool flatAtFrom = AllAt(a, 3, range->Lo), flatAtTo = AllAt(a, 3, range->Hi);
            n = Clip(a, 3, b, range->Lo, true);
            n = Clip(b, n, a, range->Hi, false);
            if (n < 3 || (AllAt(a, n, range->Lo) && !flatAtFrom) || (AllAt(a, n, range->Hi) && !flatAtTo)) n = 0;
        }
        pieces.Count[t] = n;
        for (size_t i = 0; i < n; ++i) {
            pieces.Space[t][i] = a[i].P;
            if (a[i].Corner >= 0)
                pieces.Pixel[t][i] = pixel[a[i].Corner];
            else if (!PixelOf(plot, a[i].P, pieces.Pixel[t][i]))
                return false;
        }
    }
    return true;
}
