#include "geometry/projection_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>

#include "geometry/parallel.h"
#include "geometry/viewpoint.h"

#include "base/lanes.h"
#include "base/reference_only.h"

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
//       <= |Proj|1 (|t| |a|1 (1.0005 rho + 4.002u) + 6.004u (|t| |a|1 + |E|1)) = |Proj|1 k.
// M: a product and a sum, rounded (u) against the chain's unstored extended
//    value (e): dM = |Scale| dU + (u + e)(|Scale U| + |M|).
// Results that underflow lose up to 2^-1074 each instead of a relative u;
// |d| > 2^-900 and |t| > 2^-900 keep that out of T, and floor_
// (2^-1000 (|ScaleX| + 1), the row's alike) covers it in Q, U and M.
//
// Faults: the chain divides by d (nonzero when rho is small), stores t, q, u,
// v (no overflow while |t| + |t| |a|1 + |E|1 stays below 2^990, which bounds
// them all) and converts the rounded column and row (in range while
// |M| < 2^30). NaN and infinity in the double path fail every comparison,
// and the point goes to the chain.
//
// With the eye at infinity the chain is U = XU Px + YU Py + ZU Pz, rounded
// to extended three times and stored, and M as above; the double path rounds
// each of the three terms of the sum within (1 + u)^3. So
//    dU <= (3u + 3e) sum |Proj_i P_i| + u |U| <= (4u + 3e) |Proj|1 |P|1,
// since |U| <= sum |Proj_i P_i| <= |Proj|1 max |P_i| <= |Proj|1 |P|1: the same
// bound as above with k = 4.001u |P|1 (|P|1 taking the place of |a|1, and
// the terms of T and Q gone), and M's terms, underflow and 1.01 unchanged.
// The chain stores U (no overflow while |P|1 < 2^990 and the rows' 1-norms
// stay at most 3, each entry a product of sines and cosines) and converts M as above.

namespace {

constexpr double u = 0x1p-53;

// The column and the row side by side; the compiler keeps a pair in one
// vector register, each operation rounding as it does on one double.
using TBits = uint64_t __attribute__((vector_size(16)));

TPair Abs(TPair x) { return reinterpret_cast<TPair>(reinterpret_cast<TBits>(x) & 0x7FFFFFFFFFFFFFFFull); }

} // namespace

TProjectionFilter::TProjectionFilter(const TDraw3D& plot)
    : parallel_(IsParallel(plot)), e_(plot.Eye), n_(plot.ViewDir), xuv_{plot.ProjXU, plot.ProjXV}, yuv_{plot.ProjYU, plot.ProjYV},
      zuv_{plot.ProjZU, plot.ProjZV}, scale_{plot.ScaleX, -plot.ScaleY}, offset_{plot.OffsetX, plot.OffsetY}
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
    const double columnScale = std::fabs(plot.ScaleX) * (std::fabs(plot.ProjXU) + std::fabs(plot.ProjYU) + std::fabs(plot.ProjZU));
    const double rowScale = std::fabs(plot.ScaleY) * (std::fabs(plot.ProjXV) + std::fabs(plot.ProjYV) + std::fabs(plot.ProjZV));
    lineScale_ = TPair{columnScale, rowScale};
    floor_ = TPair{0x1p-1000 * (std::fabs(plot.ScaleX) + 1), 0x1p-1000 * (std::fabs(plot.ScaleY) + 1)};
    if (parallel_) {
        usable_ = !ReferenceOnly && columnScale < 0x1p1000 && rowScale < 0x1p1000;
        return;
    }
    // With the eye on the picture plane every point projects to the origin.
    usable_ = !ReferenceOnly && eyeNorm_ < 0x1p980 && s_ != 0 && inverseOffset_ < 0x1p900;
}

bool TProjectionFilter::Mapped(double x, double y, double z, TPair& m, TPair& bound) const
{
    if (!usable_) return false;
    if (parallel_) {
        const double p1 = std::fabs(x) + std::fabs(y) + std::fabs(z);
        if (!(p1 < 0x1p990)) return false;
        const double k = 4.001 * u * p1;
        const TPair uv = (xuv_ * x + yuv_ * y) + zuv_ * z;
        const TPair su = scale_ * uv;
        m = su + offset_;
        bound = 1.01 * (lineScale_ * k + 1.001 * u * (Abs(su) + Abs(m)) + floor_);
        return true;
    }
    const double ax = x - e_.X, ay = y - e_.Y, az = z - e_.Z;
    const double d = (ax * n_.X + ay * n_.Y) + az * n_.Z;
    const double a1 = std::fabs(ax) + std::fabs(ay) + std::fabs(az);
    const double t = s_ / d;
    const double ta = std::fabs(t) * a1;
    const double rho = rho_ * ta * inverseOffset_; // 1/|d| = |t|/|s|, within u
    if (!(std::fabs(d) > 0x1p-900 && std::fabs(t) > 0x1p-900 && rho <= 0x1p-20 && std::fabs(t) + ta < 0x1p990))
        return false;
    const double qx = ax * t + e_.X, qy = ay * t + e_.Y, qz = az * t + e_.Z;
    const double k = ta * (1.0005 * rho + 4.002 * u) + 6.004 * u * (ta + eyeNorm_);
    const TPair uv = (xuv_ * qx + yuv_ * qy) + zuv_ * qz;
    const TPair su = scale_ * uv; // the row's scale is negated: OffsetY - ScaleY V
    m = su + offset_;
    bound = 1.01 * (lineScale_ * k + 1.001 * u * (Abs(su) + Abs(m)) + floor_);
    return true;
}

bool TProjectionFilter::Pixel(double x, double y, double z, TPixelPoint& out) const
{
    TPair m, bound;
    if (!Mapped(x, y, z, m, bound)) return false;
    // Adding and taking away 1.5 2^52 rounds to the nearest integer below
    // 2^51; m - rounded is then exact. The pixel is settled when m lies
    // farther than the bound from the nearest half, and well inside int32.
    const TPair rounded = (m + 0x1.8p52) - 0x1.8p52;
    const auto settled = (0.5 - Abs(m - rounded) > bound) & (Abs(m) < 0x1p30);
    if (!(settled[0] & settled[1])) return false;
    out.PX = static_cast<int32_t>(rounded[0]);
    out.PY = static_cast<int32_t>(rounded[1]);
    return true;
}

void TProjectionFilter::Pixels(const double* x, const double* y, const double* z, size_t count, TPixelPoint* out,
                               bool* settled) const
{
    size_t i = 0;
#if defined(__x86_64__)
    if (Vectors) {
        for (; i + 8 <= count; i += 8) LanePixels<2>(x + i, y + i, z + i, out + i, settled + i);
        for (; i + 4 <= count; i += 4) LanePixels<1>(x + i, y + i, z + i, out + i, settled + i);
        if (i < count) {
            // The last few in four lanes too, copies of the last point after them.
            double xs[4], ys[4], zs[4];
            TPixelPoint pixels[4];
            bool done[4];
            for (size_t lane = 0; lane < 4; ++lane) {
                const size_t from = std::min(i + lane, count - 1);
                xs[lane] = x[from], ys[lane] = y[from], zs[lane] = z[from];
            }
            LanePixels<1>(xs, ys, zs, pixels, done);
            for (size_t lane = 0; i + lane < count; ++lane) {
                out[i + lane] = pixels[lane];
                settled[i + lane] = done[lane];
            }
            return;
        }
    }
#endif
    for (; i < count; ++i) settled[i] = Pixel(x[i], y[i], z[i], out[i]);
}

#if defined(__x86_64__)
// Pixel on 4 N points at once: every operation of Pixel, in the same order
// and on the same operands (the column's and the row's apart instead of side
// by side), so that each lane's numbers are Pixel's bit for bit. Where Pixel
// returns early, a lane only loses its claim to be settled.
namespace {

using namespace lanes;

// One coordinate of the pixel: the rounded value and whether it is settled.
template <int N>
struct TLine {
    V<N> Rounded, Settled;
};

template <int N>
SURFACE3D_LANES TLine<N> Line(V<N> qx, V<N> qy, V<N> qz, double xuv, double yuv, double zuv,
                                            double scale, double offset, double lineScale, double floor, V<N> k)
{
    const V<N> uv = (All<N>(xuv) * qx + All<N>(yuv) * qy) + All<N>(zuv) * qz;
    const V<N> su = All<N>(scale) * uv, m = su + All<N>(offset);
    const V<N> bound = All<N>(1.01) * (All<N>(lineScale) * k + All<N>(1.001 * u) * (Abs(su) + Abs(m)) + All<N>(floor));
    const V<N> rounded = (m + All<N>(0x1.8p52)) - All<N>(0x1.8p52);
    return {rounded, And(Greater(All<N>(0.5) - Abs(m - rounded), bound), Less(Abs(m), All<N>(0x1p30)))};
}

} // namespace

template <int N>
SURFACE3D_VECTOR_CODE void TProjectionFilter::LanePixels(const double* x, const double* y, const double* z, TPixelPoint* out,
                                   bool* settled) const
{
    constexpr int lanes = 4 * N;
    if (!usable_) {
        for (int lane = 0; lane < lanes; ++lane) settled[lane] = false;
        return;
    }
    if (parallel_) {
        const V<N> px = Load<N>(x), py = Load<N>(y), pz = Load<N>(z);
        const V<N> p1 = Abs(px) + Abs(py) + Abs(pz);
        const V<N> k = All<N>(4.001 * u) * p1;
        const TLine<N> column =
            Line(px, py, pz, xuv_[0], yuv_[0], zuv_[0], scale_[0], offset_[0], lineScale_[0], floor_[0], k);
        const TLine<N> row =
            Line(px, py, pz, xuv_[1], yuv_[1], zuv_[1], scale_[1], offset_[1], lineScale_[1], floor_[1], k);
        StoreBits<N>(Mask(And(Less(p1, All<N>(0x1p990)), And(column.Settled, row.Settled))), settled);
        StoreTruncatedPairs(column.Rounded, row.Rounded, out);
        return;
    }
    const V<N> ax = Load<N>(x) - All<N>(e_.X), ay = Load<N>(y) - All<N>(e_.Y), az = Load<N>(z) - All<N>(e_.Z);
    const V<N> d = (ax * All<N>(n_.X) + ay * All<N>(n_.Y)) + az * All<N>(n_.Z);
    const V<N> a1 = Abs(ax) + Abs(ay) + Abs(az);
    const V<N> t = All<N>(s_) / d;
    const V<N> ta = Abs(t) * a1;
    const V<N> rho = All<N>(rho_) * ta * All<N>(inverseOffset_);
    const V<N> usable = And(And(Greater(Abs(d), All<N>(0x1p-900)), Greater(Abs(t), All<N>(0x1p-900))),
                            And(LessEq(rho, All<N>(0x1p-20)), Less(Abs(t) + ta, All<N>(0x1p990))));
    const V<N> qx = ax * t + All<N>(e_.X), qy = ay * t + All<N>(e_.Y), qz = az * t + All<N>(e_.Z);
    const V<N> k = ta * (All<N>(1.0005) * rho + All<N>(4.002 * u)) + All<N>(6.004 * u) * (ta + All<N>(eyeNorm_));
    const TLine<N> column =
        Line(qx, qy, qz, xuv_[0], yuv_[0], zuv_[0], scale_[0], offset_[0], lineScale_[0], floor_[0], k);
    const TLine<N> row = Line(qx, qy, qz, xuv_[1], yuv_[1], zuv_[1], scale_[1], offset_[1], lineScale_[1], floor_[1], k);
    StoreBits<N>(Mask(And(usable, And(column.Settled, row.Settled))), settled);
    static_assert(sizeof(TPixelPoint) == 8 && offsetof(TPixelPoint, PY) == 4);
    StoreTruncatedPairs(column.Rounded, row.Rounded, out);
}
#endif
