#include "plot/shade.h"

#include <cmath>

#include "base/extended_math.h"
#include "geometry/vector.h"
#include "base/float_fault.h"
#include "plot/render_pass.h"

namespace {

// The low eight bits of the truncation, as a byte takes them (-1 gives 255).
uint8_t LowByte(double v) { return static_cast<uint8_t>(static_cast<uint32_t>(TruncInt(v)) & 0xFFu); }

uint8_t LitChannel(long double power, uint8_t base, double disp)
{
    double v = Store(power * base + disp);
    return v > 255 ? 255 : LowByte(v);
}

} // namespace

void ShadeCell(TDraw3D& plot, const TShade& shade)
{
    // P3 - P2 and P1 - P2 turn counter-clockwise seen from above, so for
    // positive steps the normal points to the upper side of the surface.
    TVector3 edgeA, edgeB, normal, toEye;
    VecDiff(plot, plot.P2, plot.P3, edgeA);
    VecDiff(plot, plot.P2, plot.P1, edgeB);
    Cross(plot, edgeA, edgeB, normal);
    VecDiff(plot, plot.P2, plot.Eye, toEye);
    // Both cosines need the normal's length; it is the same number twice.
    const double normalLength = VecLength(plot, normal);
    const bool front = CosAngle(plot, toEye, VecLength(plot, toEye), normal, normalLength) > 0;
    const TColor base = front ? FrontColor : BackColor;
    const double cosLight = CosAngle(plot, normal, normalLength, plot.LightDir, VecLength(plot, plot.LightDir));
    if (front ? cosLight > 0 : cosLight < 0) {
        // |cos|^(0.025 Gloss) * 0.02 Light, shared by the three channels.
        long double power =
            ExtExp(ExtLn(std::fabs(static_cast<long double>(cosLight))) * shade.GlossPower) * shade.Intensity;
        plot.ColorR = LitChannel(power, base.R, shade.Disp);
        plot.ColorG = LitChannel(power, base.G, shade.Disp);
        plot.ColorB = LitChannel(power, base.B, shade.Disp);
    } else {
        plot.ColorR = plot.ColorG = plot.ColorB = LowByte(shade.Disp);
    }
}

// The error bounds.
//
// u = 2^-53 bounds the relative error of a rounding to double, e = 2^-64 of
// one to extended; each bound is the double path's error plus ShadeCell's,
// so it bounds the distance between their results. Absolute values of double
// results stand for those of the exact ones; what that and the terms of
// second order leave out is below a relative 2^-18 wherever the filter
// answers (it requires the relative errors below 2^-20), covered by the
// factor 1.01 on every bound.
//
// Edges and normal: an edge rounds once (ShadeCell: to extended, then to
// double), a product twice, the difference of two products once more; so a
// normal component n_i is off by at most (4u + 3u + 4e) S_i < 8u S_i, with
// S_i the sum of the absolute products that form it (S_x = |a_y b_z| +
// |a_z b_y|). Products that underflow lose 2^-1074 at most each: 2^-1070 per
// component covers them. dn_i = 8u S_i + 2^-1070.
// Eye vector: one subtraction, ShadeCell's rounded to extended and stored:
// 2.001u |t_i|.
// Dot products: n . w for a fixed w (the light) is off by sum |w_i| dn_i
// plus the rounding of three products and two sums, 3u + 3e on each term,
// plus u for ShadeCell's stored result; with the eye vector t, also
// 2.001u sum |t_i n_i|. A sign is settled when the bound is below |dot|.
// Normal length: |dn| <= sum dn_i; ShadeCell's square root of an extended
// sum, stored, is within 1.01u of |n|, the double one within 2.52u:
// dlen = sum dn_i + 3.53u len.
// Cosine with the light, dot / len / |L|, both paths dividing by the same
// |L|: relative error r = ddot / |dot| + dlen / len + 3u + 2e.
// Power |c|^G I: the double path calls pow, which the C library documents
// within 1 unit in the last place (we allow 2: 4u) and multiplies by I (u),
// with G and I rounded to double from extended (u|G ln c| and u). ShadeCell
// computes e^(G ln c) with the unit's ln (fyl2x and the rounded ln 2), a
// product, and its exp (the rounded log2 e, a product, f2xm1, a sum), each
// within one unit in the last place of extended, which is 6e|G ln c| + 4e
// relative, then multiplies by I (e). The cosine's own error r enters as
// |G| r. So dP = |P| (|G| r + 1.003u |G ln c| + 6.003u), with
// |ln c| <= |c - 1| / min(c, 1).
// Channel v = P base + Disp: base dP, the product's rounding (u, ShadeCell's
// e) and the sum's (u, ShadeCell's e then u stored):
// dv = base dP + 1.001u base |P| + 2.001u |v|.
// Truncation is constant on [v - dv, v + dv] when it gives the same integer
// at both ends; the clamp is settled when v - dv >= 255 (a v of exactly 255
// truncates to 255 as well).
//
// Faults: ShadeCell stores edges, normal, eye vector, lengths and dot
// products (no overflow while all stay below 2^500 and their products below
// 2^1000), divides by lengths of at least 1E-25, stores the cosines (no
// underflow to zero while |dot| > 2^-800 and the lengths stay below 2^100),
// and stores and truncates the channels (no fault while |v| stays below
// 2^31 - 2, or v - dv >= 255 with |v| < 2^1000). Outside those ranges, and
// on NaN, the cell goes to ShadeCell.

namespace {

constexpr double u = 0x1p-53;

double Abs(double x) { return std::fabs(x); }

} // namespace

TShadeFilter::TShadeFilter(const TDraw3D& plot, const TShade& shade)
    : eye_(plot.Eye), light_(plot.LightDir), gloss_(static_cast<double>(shade.GlossPower)),
      intensity_(static_cast<double>(shade.Intensity)), disp_(shade.Disp)
{
    try {
        lightLength_ = VecLength(plot, plot.LightDir);
    } catch (const FloatFault&) {
        return;
    }
    unlitFaults_ = !(shade.Disp > -2147483649.0 && shade.Disp < 2147483648.0);
    if (!unlitFaults_) unlit_ = LowByte(shade.Disp);
    usable_ = lightLength_ >= 1E-24 && lightLength_ < 0x1p100 && Abs(disp_) < 0x1p1000
              && Abs(gloss_) < 0x1p100 && Abs(intensity_) < 0x1p400
              && (Abs(intensity_) > 0x1p-900 || shade.Intensity == 0);
}

bool TShadeFilter::Colour(const TVector3& p1, const TVector3& p2, const TVector3& p3, uint8_t rgb[3]) const
{
    if (!usable_) return false;
    const double ax = p3.X - p2.X, ay = p3.Y - p2.Y, az = p3.Z - p2.Z;
    const double bx = p1.X - p2.X, by = p1.Y - p2.Y, bz = p1.Z - p2.Z;
    const double tx = eye_.X - p2.X, ty = eye_.Y - p2.Y, tz = eye_.Z - p2.Z;
    if (!(Abs(ax) + Abs(ay) + Abs(az) + Abs(bx) + Abs(by) + Abs(bz) + Abs(tx) + Abs(ty) + Abs(tz) < 0x1p500))
        return false;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double dnx = 8 * u * (Abs(ay * bz) + Abs(az * by)) + 0x1p-1070;
    const double dny = 8 * u * (Abs(az * bx) + Abs(ax * bz)) + 0x1p-1070;
    const double dnz = 8 * u * (Abs(ax * by) + Abs(ay * bx)) + 0x1p-1070;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double dLength = 1.01 * (dnx + dny + dnz + 3.53 * u * length);
    if (length + dLength < 0.9999e-25) {
        // Too short for ShadeCell's cosines: both are 0, the back unlit.
        if (unlitFaults_) return false;
        rgb[0] = rgb[1] = rgb[2] = unlit_;
        return true;
    }
    // Long enough (above 1E-25), and short enough that no cosine underflows.
    if (!(length - dLength > 1.0001e-25 && length < 0x1p100)) return false;
    const double toEye2 = tx * tx + ty * ty + tz * tz;
    if (!(toEye2 > 1e-48 && toEye2 < 0x1p200)) return false;

    const double eyeDot = (tx * nx + ty * ny) + tz * nz;
    const double eyeBound =
        1.01 * ((Abs(tx) * dnx + Abs(ty) * dny + Abs(tz) * dnz)
                + 5.004 * u * (Abs(tx * nx) + Abs(ty * ny) + Abs(tz * nz)) + 1.001 * u * Abs(eyeDot));
    if (!(Abs(eyeDot) > eyeBound && Abs(eyeDot) > 0x1p-800)) return false;
    const bool front = eyeDot > 0;

    const TVector3& L = light_;
    const double lightDot = (nx * L.X + ny * L.Y) + nz * L.Z;
    const double lightBound =
        1.01 * ((Abs(L.X) * dnx + Abs(L.Y) * dny + Abs(L.Z) * dnz)
                + 3.002 * u * (Abs(nx * L.X) + Abs(ny * L.Y) + Abs(nz * L.Z)) + 1.001 * u * Abs(lightDot));
    if (!(Abs(lightDot) > lightBound && Abs(lightDot) > 0x1p-800)) return false;
    if (front != (lightDot > 0)) {
        if (unlitFaults_) return false;
        rgb[0] = rgb[1] = rgb[2] = unlit_;
        return true;
    }

    const double c = Abs(lightDot) / length / lightLength_;
    const double r = lightBound / Abs(lightDot) + dLength / length + 3.001 * u;
    if (!(r < 0x1p-20)) return false;
    const double lnBound = Abs(c - 1) / std::min(c, 1.0);
    const double power = std::pow(c, gloss_) * intensity_;
    const double powerBound = Abs(power) * 1.01 * (Abs(gloss_) * r + 1.003 * u * Abs(gloss_) * lnBound + 6.003 * u);
    if (!((Abs(power) > 0x1p-900 || intensity_ == 0) && Abs(power) < 0x1p900 && powerBound < 0x1p-20 * Abs(power)
          + 0x1p-1000))
        return false;
    const TColor base = front ? FrontColor : BackColor;
    const uint8_t bases[3] = {base.R, base.G, base.B};
    for (int i = 0; i < 3; ++i) {
        const double v = power * bases[i] + disp_;
        const double dv = 1.01 * (bases[i] * powerBound + 1.001 * u * bases[i] * Abs(power) + 2.001 * u * Abs(v));
        const double lo = v - dv, hi = v + dv;
        if (lo >= 255) {
            rgb[i] = 255;
            continue;
        }
        if (!(lo > -2147483646.0 && hi < 256)) return false;
        const int32_t below = static_cast<int32_t>(lo), above = static_cast<int32_t>(hi);
        if (below != above) return false;
        rgb[i] = static_cast<uint8_t>(static_cast<uint32_t>(below) & 0xFFu);
    }
    return true;
}
