#include "geometry/projection_filter.h"

#include <algorithm>
#include <cmath>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif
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
// Sums of absolute values are bounded through the 1-norms |a|1 = sum |a_i|,
// |E|1 and |Proj|1 of each row of the matrix, and the largest |N_i|.
//
// D: three subtractions, three products, two sums give each term of the
//    double sum a factor within (1 + u)^4, so |d - D| <= 4u sum |a_i N_i|
//    <= 4u |a|1 max|N_i|; the chain's is 4e times the same. rho = 4.02u
//    |a|1 max|N_i| |t| / |s| (|t| / |s| is 1 / |d| within u) bounds the
//    relative error of d; the filter answers only for rho <= 2^-20, which
//    also keeps D, and so the chain's divisor, away from zero.
// T: the division adds u (the chain's adds e, then u when t is stored):
//    |t - T| <= |t| (rho + u), the chain's |t| (rho/2048 + e + u).
// Q: a_i t rounds a_i (u), the product (u), the sum with E_i (u times |q_i|);
//    the chain rounds three times to extended and stores (u times |q_i|):
//    dQ_i = |a_i t| (rho (1 + 1/2048) + 4u + 3e) + (2u + e) |q_i|,
//    within |a_i t| (1.0005 rho + 4.002u) + 2.001u (|a_i t| + |E_i|).
// U: two products and two sums round each term within (1 + u)^3, the chain's
//    within (1 + e)^3 and then the stored result by u:
//    dU = sum |Proj_i| dQ_i + (3u + 3e) sum |Proj_i q_i| + u |U|
//       <= |Proj|1 (|t| |a|1 (1.0005 rho + 4.002u) + 6.004u (|t| |a|1 + |E|1)) = |Proj|1 K.
// M: a product and a sum, rounded (u) against the chain's unstored extended
//    value (e): dM = |Scale| dU + (u + e)(|Scale U| + |M|).
// Results that underflow lose up to 2^-1074 each instead of a relative u;
// |d| > 2^-900 and |t| > 2^-900 keep that out of T, and floorX_
// (2^-1000 (|ScaleX| + 1)) covers it in Q, U and M.
//
// Faults: the chain divides by d (nonzero when rho is small), stores t, q, u,
// v (no overflow while |t| + |t| |a|1 + |E|1 stays below 2^990, which bounds
// them all) and converts the rounded column and row (in range while
// |M| < 2^30). NaN and infinity in the double path fail every comparison,
// and the point goes to the chain.

namespace {

constexpr double u = 0x1p-53;

// |m - the nearest half-integer| > bound, and m well inside the int32 range:
// then the extended value rounds to the same integer as m, which is `out`.
bool Decided(double m, double bound, int32_t& out)
{
    if (!(std::fabs(m) < 0x1p30)) return false;
#if defined(__x86_64__)
    out = _mm_cvtsd_si32(_mm_set_sd(m)); // nearest, as the unit rounds by default
#else
    out = static_cast<int32_t>(std::nearbyint(m));
#endif
    return 0.5 - std::fabs(m - out) > bound; // m - out is exact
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
    const double nMax = std::max({std::fabs(n_.X), std::fabs(n_.Y), std::fabs(n_.Z)});
    rho_ = 4.02 * u * nMax;
    inverseOffset_ = 1 / std::fabs(s_);
    eyeNorm_ = std::fabs(e_.X) + std::fabs(e_.Y) + std::fabs(e_.Z);
    columnScale_ = std::fabs(scaleX_) * (std::fabs(xu_) + std::fabs(yu_) + std::fabs(zu_));
    rowScale_ = std::fabs(scaleY_) * (std::fabs(xv_) + std::fabs(yv_) + std::fabs(zv_));
    floorX_ = 0x1p-1000 * (std::fabs(scaleX_) + 1);
    floorY_ = 0x1p-1000 * (std::fabs(scaleY_) + 1);
    // With the eye on the picture plane every point projects to the origin.
    usable_ = eyeNorm_ < 0x1p980 && s_ != 0 && inverseOffset_ < 0x1p900;
}

bool TProjectionFilter::Pixel(double x, double y, double z, TPixelPoint& out) const
{
    if (!usable_) return false;
    const double ax = x - e_.X, ay = y - e_.Y, az = z - e_.Z;
    const double d = (ax * n_.X + ay * n_.Y) + az * n_.Z;
    const double a1 = std::fabs(ax) + std::fabs(ay) + std::fabs(az);
    const double t = s_ / d;
    const double ta = std::fabs(t) * a1;
    const double rho = rho_ * ta * inverseOffset_; // 1/|d| = |t|/|s|, within u
    if (!(std::fabs(d) > 0x1p-900 && std::fabs(t) > 0x1p-900 && rho <= 0x1p-20 && std::fabs(t) + ta < 0x1p990))
        return false;
    const double qx = ax * t + e_.X, qy = ay * t + e_.Y, qz = az * t + e_.Z;
    const double uu = (xu_ * qx + yu_ * qy) + zu_ * qz;
    const double vv = (xv_ * qx + yv_ * qy) + zv_ * qz;
    const double k = ta * (1.0005 * rho + 4.002 * u) + 6.004 * u * (ta + eyeNorm_);
    const double su = scaleX_ * uu, mx = su + offsetX_;
    const double sv = scaleY_ * vv, my = offsetY_ - sv;
    const double boundX = 1.01 * (columnScale_ * k + 1.001 * u * (std::fabs(su) + std::fabs(mx)) + floorX_);
    const double boundY = 1.01 * (rowScale_ * k + 1.001 * u * (std::fabs(sv) + std::fabs(my)) + floorY_);
    return Decided(mx, boundX, out.PX) && Decided(my, boundY, out.PY);
}
