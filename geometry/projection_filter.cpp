#include "geometry/projection_filter.h"

#include <cmath>
#include <exception>

#include "geometry/viewpoint.h"

// The error bound.
//
// Both computations approximate the same real numbers, formed without
// rounding from the same doubles (the point P, Eye E, ViewDir N, the offset s,
// the matrix and the window coefficients):
//   a = P - E,  D = a . N,  T = s / D,  Q = a T + E,  U = XU Qx + YU Qy + ZU Qz,
//   M = ScaleX U + OffsetX  (the column; the row is OffsetY - ScaleY V alike).
// Every rounding to double changes a result x by at most u|x|, u = 2^-53,
// every rounding to extended by at most e|x|, e = 2^-64; each bound below is
// the sum of the double path's error and the extended chain's, both against
// these real numbers, so it bounds the distance between the two results.
// Absolute values of the double results stand for those of the real ones;
// the difference is a relative 2^-19 at most (see rho), and so are the terms
// of second order left out, all covered by the factor 1.01 on the result.
//
// D: three subtractions, three products, two sums give each term of the
//    double sum a factor within (1 + u)^4, so |d - D| <= 4u S with
//    S = sum |a_i N_i|; the chain's is 4e S. rho = 4.01u S / |d| bounds the
//    relative error of d; the filter answers only for rho <= 2^-20, which
//    also keeps D, and so the chain's divisor, away from zero.
// T: the division adds u (the chain's adds e, then u when t is stored):
//    |t - T| <= |t| (rho + u), the chain's |t| (rho/2048 + e + u).
// Q: a_i t rounds a_i (u), the product (u), the sum with E_i (u times |q_i|);
//    the chain rounds three times to extended and stores (u times |q_i|):
//    dQ_i = |a_i t| (rho (1 + 1/2048) + 4u + 3e) + (2u + e) |q_i|,
//    within |a_i t| (1.0005 rho + 4.002u) + 2.001u |q_i|.
// U: two products and two sums round each term within (1 + u)^3, the chain's
//    within (1 + e)^3 and then the stored result by u:
//    dU = sum |Proj_i| dQ_i + (3u + 3e) sum |Proj_i q_i| + u |U|, with 3.002u
//    for 3u + 3e.
// M: a product and a sum, rounded (u) against the chain's unstored extended
//    value (e): dM = |Scale| dU + (u + e)(|Scale U| + |M|).
// Results that underflow lose up to 2^-1074 each instead of a relative u;
// |d| > 2^-900 keeps that out of T, and floorX_ (2^-1000 (|ScaleX| + 1))
// covers it in Q, U and M.
//
// Faults: the chain divides by d (nonzero when rho is small), stores t, q, u,
// v (no overflow while all of them stay below 2^1000) and converts the
// rounded column and row (in range while |M| < 2^30). NaN and infinity in the
// double path fail every comparison, and the point goes to the chain.

namespace {

constexpr double u = 0x1p-53;

// |m - the nearest half-integer| > bound, and m well inside the int32 range:
// then the extended value rounds to the same integer as m.
bool Decided(double m, double bound)
{
    if (!(std::fabs(m) < 0x1p30)) return false;
    const double above = m - std::floor(m); // exact for |m| < 2^52
    return std::fabs(above - 0.5) > bound;
}

} // namespace

TProjectionFilter::TProjectionFilter(const TDraw3D& plot)
    : e_(plot.Eye), n_(plot.ViewDir), xu_(plot.ProjXU), yu_(plot.ProjYU), zu_(plot.ProjZU), xv_(plot.ProjXV),
      yv_(plot.ProjYV), zv_(plot.ProjZV), scaleX_(plot.ScaleX), offsetX_(plot.OffsetX), scaleY_(plot.ScaleY),
      offsetY_(plot.OffsetY)
{
    try {
        s_ = PlaneOffset(plot);
    } catch (const std::exception&) {
        return; // the chain faults for every point, in its own order
    }
    floorX_ = 0x1p-1000 * (std::fabs(scaleX_) + 1);
    floorY_ = 0x1p-1000 * (std::fabs(scaleY_) + 1);
    usable_ = true;
}

bool TProjectionFilter::Pixel(double x, double y, double z, TPixelPoint& out) const
{
    if (!usable_) return false;
    const double ax = x - e_.X, ay = y - e_.Y, az = z - e_.Z;
    const double nx = ax * n_.X, ny = ay * n_.Y, nz = az * n_.Z;
    const double d = (nx + ny) + nz;
    const double rho = 4.01 * u * ((std::fabs(nx) + std::fabs(ny)) + std::fabs(nz)) / std::fabs(d);
    if (!(std::fabs(d) > 0x1p-900 && rho <= 0x1p-20)) return false;
    const double t = s_ / d;
    const double tx = ax * t, ty = ay * t, tz = az * t;
    const double qx = tx + e_.X, qy = ty + e_.Y, qz = tz + e_.Z;
    const double uu = (xu_ * qx + yu_ * qy) + zu_ * qz;
    const double vv = (xv_ * qx + yv_ * qy) + zv_ * qz;
    const double relative = 1.0005 * rho + 4.002 * u;
    const double dqx = std::fabs(tx) * relative + 2.001 * u * std::fabs(qx);
    const double dqy = std::fabs(ty) * relative + 2.001 * u * std::fabs(qy);
    const double dqz = std::fabs(tz) * relative + 2.001 * u * std::fabs(qz);
    const double du = (std::fabs(xu_) * dqx + std::fabs(yu_) * dqy + std::fabs(zu_) * dqz)
                      + 3.002 * u * (std::fabs(xu_ * qx) + std::fabs(yu_ * qy) + std::fabs(zu_ * qz))
                      + u * std::fabs(uu);
    const double dv = (std::fabs(xv_) * dqx + std::fabs(yv_) * dqy + std::fabs(zv_) * dqz)
                      + 3.002 * u * (std::fabs(xv_ * qx) + std::fabs(yv_ * qy) + std::fabs(zv_ * qz))
                      + u * std::fabs(vv);
    // Nothing of the chain overflows (NaN fails the comparison too).
    const double largest = std::fabs(t) + std::fabs(tx) + std::fabs(ty) + std::fabs(tz) + std::fabs(qx)
                           + std::fabs(qy) + std::fabs(qz) + std::fabs(uu) + std::fabs(vv);
    if (!(largest < 0x1p1000)) return false;
    const double su = scaleX_ * uu, mx = su + offsetX_;
    const double sv = scaleY_ * vv, my = offsetY_ - sv;
    const double boundX = 1.01 * (std::fabs(scaleX_) * du + 1.001 * u * (std::fabs(su) + std::fabs(mx)) + floorX_);
    const double boundY = 1.01 * (std::fabs(scaleY_) * dv + 1.001 * u * (std::fabs(sv) + std::fabs(my)) + floorY_);
    if (!Decided(mx, boundX) || !Decided(my, boundY)) return false;
    out = {static_cast<int32_t>(std::nearbyint(mx)), static_cast<int32_t>(std::nearbyint(my))};
    return true;
}
