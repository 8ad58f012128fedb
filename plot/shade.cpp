#include "plot/shade.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/float_state.h"
#include "base/lanes.h"
#include "base/reference_only.h"

#include "base/extended_math.h"
#include "geometry/parallel.h"
#include "geometry/vector.h"
#include "base/float_fault.h"

namespace {

// The low eight bits of the truncation, as a byte takes them (-1 gives 255).
uint8_t LowByte(double v) { return static_cast<uint8_t>(static_cast<uint32_t>(TruncInt(v)) & 0xFFu); }

// A channel of the grey at Disp in a tint: exact in integers, and the grey
// itself for a tint of 255.
uint8_t Tinted(uint8_t grey, uint8_t tint) { return static_cast<uint8_t>(grey * tint / 255); }

uint8_t LitChannel(long double power, uint8_t base, double disp)
{
    double v = Store(power * base + disp);
    return v > 255 ? 255 : LowByte(v);
}

} // namespace

void ShadeCell(TDraw3D& plot, const TShade& shade, const TSideColours& sides)
{
    // P3 - P2 and P1 - P2 turn counter-clockwise seen from above, so for
    // positive steps the normal points to the upper side of the surface.
    TVector3 edgeA, edgeB, normal, toEye;
    VecDiff(plot, plot.P2, plot.P3, edgeA);
    VecDiff(plot, plot.P2, plot.P1, edgeB);
    Cross(plot, edgeA, edgeB, normal);
    TowardEye(plot, plot.P2, toEye);
    // Both cosines need the normal's length; it is the same number twice.
    const double normalLength = VecLength(plot, normal);
    const bool front = CosAngle(plot, toEye, VecLength(plot, toEye), normal, normalLength) > 0;
    const TColor base = front ? sides.Front : sides.Back;
    if (shade.WithoutLight) {
        plot.ColorR = base.R;
        plot.ColorG = base.G;
        plot.ColorB = base.B;
        return;
    }
    const double cosLight = CosAngle(plot, normal, normalLength, plot.LightDir, VecLength(plot, plot.LightDir));
    if (front ? cosLight > 0 : cosLight < 0) {
        // |cos|^(0.025 Gloss) * 0.02 Light, shared by the three channels.
        long double power =
            ExtExp(ExtLn(std::fabs(static_cast<long double>(cosLight))) * shade.GlossPower) * shade.Intensity;
        plot.ColorR = LitChannel(power, base.R, shade.Disp);
        plot.ColorG = LitChannel(power, base.G, shade.Disp);
        plot.ColorB = LitChannel(power, base.B, shade.Disp);
    } else {
        const uint8_t grey = LowByte(shade.Disp);
        plot.ColorR = Tinted(grey, shade.ShadowTint.R);
        plot.ColorG = Tinted(grey, shade.ShadowTint.G);
        plot.ColorB = Tinted(grey, shade.ShadowTint.B);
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
// factor 1.01 on every bound. |x|1 is the sum of the absolute components.
//
// | step                | double path              | ShadeCell                        | constant                  |
// |---------------------|--------------------------|----------------------------------|---------------------------|
// | normal n_i          | 4u S_i (2 edges, product, difference) | 3u + 4e S_i (edges stored, the rest in extended, stored) | dn_i = 8u S_i + 2^-1070 |
// | eye vector t_i      | u                        | e + u                            | 2.001u |t_i|              |
// | eye dot t . n       | 3u per term, dn_i        | 3e per term, u stored            | EyeDotW = 14.2u, Underflow |
// | light dot n . L     | 3u per term, dn_i        | 3e per term, u stored            | LightDotW = 12.2u, Underflow |
// | normal length       | 2.52u, sum dn_i          | 1.01u                            | LengthW = 8.1u, LengthSelf = 3.6u |
// | cosine with light   | 4u (two reciprocals, two products) | 2e + u (two quotients, stored) | CosineRoundings = 6.002u, plus the dots' and length's |
// | log2 c              | 2^-49 + u (3 + |l|)      | -                                | LogAbsolute = 2^-49, LogRelative = 2.1u |
// | power |c|^G I       | Exp2 4u, G, I, y 3u      | 6e |G ln c| + 5e                 | PowerPerY = 2.1u, PowerRoundings = 6.01u |
// | channel P base + D  | 2u                       | 2e + u                           | ChannelProduct = 1.001u, ChannelSum = 2.001u |
//
// Edges and normal: an edge rounds once (ShadeCell: to extended, then to
// double), a product twice, the difference of two products once more; so a
// normal component n_i is off by at most (4u + 3u + 4e) S_i < 8u S_i, with
// S_i the sum of the absolute products that form it (S_x = |a_y b_z| +
// |a_z b_y|). Products that underflow lose 2^-1074 at most each: 2^-1070
// per component covers them. dn_i = 8u S_i + 2^-1070.
// Eye vector: one subtraction, ShadeCell's rounded to extended and stored:
// 2.001u |t_i|.
// Dot products: n . w is off by sum |w_i| dn_i, plus the rounding of three
// products and two sums, 3u + 3e on each term, plus u for ShadeCell's stored
// result, each at most |w|1 |n|1; with the eye vector t also 2.001u |t|1 |n|1:
// eye 1.01 (sum |t_i| dn_i + 6.005u |t|1 |n|1), light 1.01 (sum |L_i| dn_i +
// 4.003u |L|1 |n|1). A sign is settled when the bound is below |dot|.
// Normal length: ShadeCell's square root of an extended sum, stored, is
// within 1.01u of the length of its normal, the double one within 2.52u of
// the double normal's, and the two normals differ by sum dn_i at most:
// dlen = 1.01 (sum dn_i + 3.53u len). The squares of the double normal
// underflow when its components are small: one below 2^-1022 loses up to
// 2^-1075 instead of a relative u/2. While the sum of the squares is at
// least 2^-1022 that loss is below u/2 of the sum, as counted; below it,
// the double length is below 2^-511 (off by up to 2^-536, beyond dlen), and
// ShadeCell's is as short, both far below the 1E-25 that ShadeCell takes
// for a normal: the filter can only answer that the cell is too short, and
// so it is for both.
// One sum W = S_x + S_y + S_z bounds them all: |n|1 <= W, sum dn_i <= 8u W +
// 3 2^-1070 and sum |w_i| dn_i <= |w|1 sum dn_i. Hence eye bound <= |t|1
// (14.2u W + 2^-1068), light bound <= |L|1 (12.2u W + 2^-1068), dlen <= 8.1u W
// + 3.6u len + 2^-1068; the constants' spare (0.2% at least) covers the
// roundings of W and the 1-norms (6u at most).
// Cosine with the light, |dot| / len / |L|, both paths dividing by the same
// |L|, the double one multiplying by the rounded reciprocals of len and |L|
// (five roundings), ShadeCell dividing twice in extended and storing:
// relative error r = ddot / |dot| + dlen / len + 5u + 2e + u.
// Power |c|^G I: the double path forms 2^(g log2 c) itself (Log2 and Exp2
// below, their own bounds there) and multiplies by I (u), with G and I
// rounded to double from extended (u|G ln c| and u). With l = log2 c off by
// El = 2^-49 + u (3 + |l|) and y = g l rounded (u|y|), y is off by
// |g| El + u|y| and 2^y by ln 2 times that, relative; Exp2 adds 4u. As
// |G ln c| = ln 2 |y| (1 + 2u), that is within |g| (2^-49 + 2.1u) +
// 1.4u|y| + 4u. ShadeCell computes e^(G ln c) with the unit's ln (fyl2x and
// the rounded ln 2), a product, and its exp (the rounded log2 e, a product,
// f2xm1, a sum), each within one unit in the last place of extended, which
// is 6e|G ln c| + 4e relative, then multiplies by I (e). The cosine's own
// error r enters as |G| r. So, with |G ln c| <= 0.7|y|,
// dP = 1.01 |P| (|g| (r + 2^-49 + 2.1u) + 2.1u|y| + 6.01u).
// Channel v = P base + Disp, 0 <= base <= 255 (a byte of the side's
// colour): base dP, the product's rounding (u, ShadeCell's e) and the sum's
// (u, ShadeCell's e then u stored):
// dv = 1.01 (255 (dP + 1.001u |P|) + 2.001u (255 |P| + |Disp|)) for all three.
// The bound takes the largest base, so it holds for any colour of sides, the
// same for every cell or one per cell (colour by height).
// Truncation: ShadeCell's channel w is a double within dv of v. Rounding is
// monotone and leaves a double as it is, so lo = fl(v - dv) <= w <= fl(v +
// dv) = hi, whether or not dv reaches half a unit of v (below it, lo or hi
// may be v itself); truncation is monotone too, so when lo and hi truncate
// to the same integer, so does w. The clamp is settled when lo >= 255, as
// then w >= 255 (a w of exactly 255 truncates to 255 as well).
//
// Without the light, ShadeCell stops after the side: the side's decision and
// its bounds are the same, and the colour is the side's, with no bound.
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

// The bounds' constants, as the table above names them.
constexpr double Slack = 1.01;
constexpr double LengthW = 8.1 * u, LengthSelf = 3.6 * u;
constexpr double EyeDotW = 14.2 * u, LightDotW = 12.2 * u;
constexpr double Underflow = 0x1p-1068;
constexpr double CosineRoundings = 6.002 * u;
constexpr double LogAbsolute = 0x1p-49, LogRelative = 2.1 * u;
constexpr double PowerPerY = 2.1 * u, PowerRoundings = 6.01 * u;
constexpr double ChannelProduct = 1.001 * u, ChannelSum = 2.001 * u;
constexpr double LargestBase = 255;
// Where the second-order terms stay below what Slack covers.
constexpr double LargestRelative = 0x1p-20;
// The ranges in which nothing of ShadeCell faults (above).
constexpr double LargestEdges = 0x1p500;
constexpr double ShortestEye = 1.8e-24, LongestEye = 0x1p100; // |t|1, so that 1E-25 < |t| < 2^100
constexpr double ShortNormal = 0.9999e-25, LongNormal = 1.0001e-25, LongestNormal = 0x1p100;
constexpr double LeastDot = 0x1p-800;
constexpr double LeastCosine = 0x1p-1000;
constexpr double LargestY = 900; // Exp2's range
constexpr double LeastPower = 0x1p-900, LargestPower = 0x1p900;
constexpr double LeastChannel = -2147483646.0;

double Abs(double x) { return std::fabs(x); }

double Norm1(const TVector3& v) { return Abs(v.X) + Abs(v.Y) + Abs(v.Z); }

// 2^(j/64) and, for the centres c_j = 1 + (j + 1/2)/128 of the mantissa's
// slices, 1/c_j and log2 c_j: each the C library's extended value (within a
// few units of 2^-64) rounded to double, so within 1.01u relative.
struct TPowerTables {
    double Exp2[64], Centre[128], InverseCentre[128], Log2Centre[128];
    TPowerTables()
    {
        const TFloatState state;
        for (int j = 0; j < 64; ++j) Exp2[j] = static_cast<double>(std::exp2l(j / 64.0L));
        for (int j = 0; j < 128; ++j) {
            const long double centre = 1 + (j + 0.5L) / 128;
            Centre[j] = static_cast<double>(centre); // 8 bits: exact
            InverseCentre[j] = static_cast<double>(1 / centre);
            Log2Centre[j] = static_cast<double>(std::log2l(centre));
        }
    }
};
const TPowerTables Tables;

// The series of Log2 and Exp2, shared by the scalar and the lane code.
constexpr double LogSeries[5] = {1.4426950408889634, -0.7213475204444817, 0.48089834696298783,
                                 -0.36067376022224085, 0.28853900817779266};
constexpr double ExpSeries[5] = {0.6931471805599453, 0.2402265069591007, 0.05550410866482158,
                                 0.009618129107628477, 0.0013333558146428443};
constexpr double RoundingShift = 0x1.8p52; // adding and taking it away rounds to an integer below 2^51

// log2 c for a positive normal c, within 2^-49 + u (3 + |result|).
// c = 2^k m, m in [1, 2) in the slice of centre c_j, so |m - c_j| <= 2^-8 and
// m - c_j is exact (both on the grid of 2^-52). r = (m - c_j) / c_j, formed
// with the rounded reciprocal, is off by 2.001u|r|, |r| <= 2^-8. log2(1 + r)
// is r/ln 2 - r^2/(2 ln 2) + ... cut after r^5: the rest is below
// |r|^6 / (6 ln 2 (1 - |r|)) < 2^-49.9; its coefficients (u each), the error
// of r (times 1/ln 2) and Horner's roundings stay below 8u|r/ln 2| < u/16.
// Adding log2 c_j (1.01u, |log2 c_j| < 1) rounds once (u (1 + 2^-7)), adding
// the exact k once more (u|result|).
double Log2(double c)
{
    const uint64_t bits = std::bit_cast<uint64_t>(c);
    const int k = static_cast<int>(bits >> 52) - 1023;
    const unsigned j = static_cast<unsigned>(bits >> 45) & 127u;
    const double m = std::bit_cast<double>((bits & 0xFFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    const double r = (m - Tables.Centre[j]) * Tables.InverseCentre[j];
    const double* s = LogSeries;
    const double p = r * (s[0] + r * (s[1] + r * (s[2] + r * (s[3] + r * s[4]))));
    return k + (Tables.Log2Centre[j] + p);
}

// 2^y for |y| < LargestY, within 4u relative while the result is normal.
// N = y 64 rounded to an integer, f = y - N/64 exactly (y 64 and y 64 - N are
// exact; a subnormal f loses less than 2^-1074), |f| <= 1/128;
// 2^y = 2^(N >> 6) 2^((N & 63)/64) 2^f. 2^f = e^z, z = f ln 2, |z| < 2^-7.5,
// by its series cut after z^5: the rest is below 2^-54 = u/2; coefficients
// and Horner's roundings below 4u|e^z - 1| < u/32, the final sum u (1 + 2^-7).
// The table's value (1.01u) and the product (u) make 3.6u; the power of two
// is exact.
double Exp2(double y)
{
    const double n = (y * 64 + RoundingShift) - RoundingShift;
    const double f = (y * 64 - n) * (1.0 / 64);
    const double* s = ExpSeries;
    const double e = 1 + f * (s[0] + f * (s[1] + f * (s[2] + f * (s[3] + f * s[4]))));
    const int64_t i = static_cast<int64_t>(n);
    const double scale = std::bit_cast<double>(static_cast<uint64_t>((i >> 6) + 1023) << 52);
    return Tables.Exp2[i & 63] * e * scale;
}

} // namespace

TSideStep SideStep(const TVector3& eye, const TVector3& p1, const TVector3& p2, const TVector3& p3, bool atInfinity)
{
    const TVector3 a{p3.X - p2.X, p3.Y - p2.Y, p3.Z - p2.Z};
    const TVector3 b{p1.X - p2.X, p1.Y - p2.Y, p1.Z - p2.Z};
    const TVector3 t = atInfinity ? eye : TVector3{eye.X - p2.X, eye.Y - p2.Y, eye.Z - p2.Z};
    const TVector3 aa{Abs(a.X), Abs(a.Y), Abs(a.Z)}, ab{Abs(b.X), Abs(b.Y), Abs(b.Z)};
    TSideStep s;
    s.EyeNorm = Norm1(t);
    // |t| >= |t|1 / sqrt 3 > 1E-24 and |t| <= |t|1 < 2^100: the eye vector's
    // length is one ShadeCell divides by without fault.
    s.InRange = aa.X + aa.Y + aa.Z + ab.X + ab.Y + ab.Z < LargestEdges && s.EyeNorm > ShortestEye
                && s.EyeNorm < LongestEye;
    s.Normal = {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    const TVector3& n = s.Normal;
    s.W = (aa.Y * ab.Z + aa.Z * ab.Y) + (aa.Z * ab.X + aa.X * ab.Z) + (aa.X * ab.Y + aa.Y * ab.X);
    s.Length = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
    s.LengthBound = LengthW * s.W + LengthSelf * s.Length + Underflow;
    s.EyeDot = (t.X * n.X + t.Y * n.Y) + t.Z * n.Z;
    s.EyeBound = s.EyeNorm * (EyeDotW * s.W + Underflow);
    return s;
}

TLightStep LightStep(const TSideStep& side, const TLighting& lighting)
{
    const TVector3 &n = side.Normal, &L = lighting.Light;
    TLightStep s;
    s.Dot = (n.X * L.X + n.Y * L.Y) + n.Z * L.Z;
    s.DotBound = lighting.LightNorm * (LightDotW * side.W + Underflow);
    const double inverseDot = 1 / Abs(s.Dot), inverseLength = 1 / side.Length;
    s.Cosine = Abs(s.Dot) * inverseLength * lighting.InverseLightLength;
    s.CosineError = s.DotBound * inverseDot + side.LengthBound * inverseLength + CosineRoundings;
    return s;
}

TPowerStep PowerStep(const TLightStep& light, const TLighting& lighting)
{
    TPowerStep s;
    s.Y = lighting.Gloss * Log2(light.Cosine);
    if (!(Abs(s.Y) < LargestY)) { // beyond Exp2: unsettled
        s.Power = 0;
        s.PowerBound = INFINITY;
        return s;
    }
    s.Power = Exp2(s.Y) * lighting.Intensity;
    s.PowerBound = Slack * Abs(s.Power)
                   * (Abs(lighting.Gloss) * (light.CosineError + LogAbsolute + LogRelative) + PowerPerY * Abs(s.Y)
                      + PowerRoundings);
    return s;
}

double ChannelValue(const TPowerStep& power, double base, const TLighting& lighting)
{
    return power.Power * base + lighting.Disp;
}

double ChannelBound(const TPowerStep& power, const TLighting& lighting)
{
    const double magnitude = Abs(power.Power);
    return Slack
           * (LargestBase * (power.PowerBound + ChannelProduct * magnitude)
              + ChannelSum * (LargestBase * magnitude + Abs(lighting.Disp)));
}

TLighting LightingOf(const TDraw3D& plot, const TShade& shade)
{
    TLighting l;
    l.Light = plot.LightDir;
    l.LightNorm = Norm1(plot.LightDir);
    l.Gloss = static_cast<double>(shade.GlossPower);
    l.Intensity = static_cast<double>(shade.Intensity);
    l.Disp = shade.Disp;
    try {
        l.InverseLightLength = 1 / VecLength(plot, plot.LightDir);
    } catch (const FloatFault&) {
    }
    return l;
}

TShadeFilter::TShadeFilter(const TDraw3D& plot, const TShade& shade)
    : eye_(IsParallel(plot) ? plot.ViewDir : plot.Eye), parallel_(IsParallel(plot)), lighting_(LightingOf(plot, shade)), withoutLight_(shade.WithoutLight)
{
    double lightLength = 0;
    try {
        lightLength = VecLength(plot, plot.LightDir);
    } catch (const FloatFault&) {
        return;
    }
    unlitFaults_ = !(shade.Disp > -2147483649.0 && shade.Disp < 2147483648.0);
    if (!unlitFaults_) {
        const uint8_t grey = LowByte(shade.Disp);
        unlit_[0] = Tinted(grey, shade.ShadowTint.R);
        unlit_[1] = Tinted(grey, shade.ShadowTint.G);
        unlit_[2] = Tinted(grey, shade.ShadowTint.B);
    }
    const TLighting& l = lighting_;
    usable_ = !ReferenceOnly && lightLength >= 1E-24 && lightLength < 0x1p100 && l.LightNorm < 0x1p100 && Abs(l.Disp) < 0x1p1000
              && Abs(l.Gloss) < 0x1p100 && Abs(l.Intensity) < 0x1p400
              && (Abs(l.Intensity) > LeastPower || shade.Intensity == 0);
}

// The decisions, step by step; a step's bound beside it in SideStep,
// LightStep, PowerStep and ChannelBound.
bool TShadeFilter::Colour(const TVector3& p1, const TVector3& p2, const TVector3& p3, const TSideColours& sides,
                          uint8_t rgb[3]) const
{
    if (!usable_) return false;
    const auto unlit = [&] {
        rgb[0] = unlit_[0], rgb[1] = unlit_[1], rgb[2] = unlit_[2];
        return !unlitFaults_;
    };

    // The side: the normal, long enough for ShadeCell's cosines (or too
    // short for them: both are then 0, the back unlit), and the sign of its
    // cosine with the eye.
    const TSideStep side = SideStep(eye_, p1, p2, p3, parallel_);
    if (!side.InRange) return false;
    const auto own = [&](const TColor& c) {
        rgb[0] = c.R, rgb[1] = c.G, rgb[2] = c.B;
        return true;
    };
    if (side.Length + side.LengthBound < ShortNormal) return withoutLight_ ? own(sides.Back) : unlit();
    // Short enough that no cosine underflows.
    if (!(side.Length - side.LengthBound > LongNormal && side.Length < LongestNormal)) return false;
    if (!(Abs(side.EyeDot) > side.EyeBound && Abs(side.EyeDot) > LeastDot)) return false;
    const bool front = side.EyeDot > 0;
    if (withoutLight_) return own(front ? sides.Front : sides.Back);

    // The light: lit when it falls on the side the eye sees.
    const TLightStep light = LightStep(side, lighting_);
    if (!(Abs(light.Dot) > light.DotBound && Abs(light.Dot) > LeastDot)) return false;
    if (front != (light.Dot > 0)) return unlit();
    if (!(light.CosineError < LargestRelative && light.Cosine >= LeastCosine)) return false;

    // The power shared by the three channels.
    const TPowerStep power = PowerStep(light, lighting_);
    const double magnitude = Abs(power.Power);
    if (!((magnitude > LeastPower || lighting_.Intensity == 0) && magnitude < LargestPower
          && power.PowerBound <= LargestRelative * magnitude))
        return false;

    // Each channel's byte, or false when its truncation is not settled.
    const double dv = ChannelBound(power, lighting_);
    const auto channel = [&](uint8_t base, uint8_t& out) {
        const double v = ChannelValue(power, base, lighting_);
        const double lo = v - dv, hi = v + dv;
        if (lo >= LargestBase) {
            out = 255;
            return true;
        }
        if (!(lo > LeastChannel && hi < LargestBase + 1)) return false;
        const int32_t below = static_cast<int32_t>(lo), above = static_cast<int32_t>(hi);
        out = static_cast<uint8_t>(static_cast<uint32_t>(below) & 0xFFu);
        return below == above;
    };
    const TColor& base = front ? sides.Front : sides.Back;
    return channel(base.R, rgb[0]) && channel(base.G, rgb[1]) && channel(base.B, rgb[2]);
}

void TShadeCells::SetSides(size_t i, const TSideColours& sides)
{
    const TColor* colours[2] = {&sides.Front, &sides.Back};
    double(*const places[2])[Capacity] = {Front, Back};
    for (int side = 0; side < 2; ++side) {
        places[side][0][i] = colours[side]->R;
        places[side][1][i] = colours[side]->G;
        places[side][2][i] = colours[side]->B;
    }
}

void TShadeCells::SetAllSides(const TSideColours& sides)
{
    for (size_t i = 0; i < Capacity; ++i) SetSides(i, sides);
}

TSideColours TShadeCells::Sides(size_t i) const
{
    const auto byte = [](double channel) { return static_cast<uint8_t>(channel); };
    return {{byte(Front[0][i]), byte(Front[1][i]), byte(Front[2][i])},
            {byte(Back[0][i]), byte(Back[1][i]), byte(Back[2][i])}};
}

void TShadeFilter::Colours(TShadeCells& cells) const
{
    static_assert(TShadeCells::Capacity % 4 == 0);
    size_t i = 0;
#if defined(__x86_64__)
    if (Vectors) {
        for (; i + 8 <= cells.Count; i += 8) LaneColours<2>(cells, i);
        for (; i + 4 <= cells.Count; i += 4) LaneColours<1>(cells, i);
        if (i < cells.Count) {
            // The last few in four lanes too, the spare places after them
            // filled with the last cell (Count is at most Capacity, a
            // multiple of four, so the places are there).
            for (size_t j = cells.Count; j < i + 4; ++j) {
                const size_t last = cells.Count - 1;
                cells.X1[j] = cells.X1[last], cells.Y1[j] = cells.Y1[last], cells.Z1[j] = cells.Z1[last];
                cells.X2[j] = cells.X2[last], cells.Y2[j] = cells.Y2[last], cells.Z2[j] = cells.Z2[last];
                cells.X3[j] = cells.X3[last], cells.Y3[j] = cells.Y3[last], cells.Z3[j] = cells.Z3[last];
                cells.SetSides(j, cells.Sides(last));
            }
            LaneColours<1>(cells, i);
            return;
        }
    }
#endif
    for (; i < cells.Count; ++i) {
        uint8_t rgb[3] = {}; // 0 where the cell is not settled
        cells.Settled[i] = Colour({cells.X1[i], cells.Y1[i], cells.Z1[i]}, {cells.X2[i], cells.Y2[i], cells.Z2[i]},
                                  {cells.X3[i], cells.Y3[i], cells.Z3[i]}, cells.Sides(i), rgb);
        cells.Rgb[i] = rgb[0] | rgb[1] << 8 | static_cast<uint32_t>(rgb[2]) << 16;
    }
}

#if defined(__x86_64__)
// Colour on 4 N cells at once: every operation of its steps, in the same order
// and on the same operands, so that each lane's numbers are Colour's bit for
// bit (the core is built without contracting a product and a sum into one
// rounding). Where Colour returns early, a lane only loses its claim to be
// settled; whatever the other operations compute in such a lane is dropped.
// The chain from the corners to a byte is long (a square root, divisions,
// table lookups, two polynomials) and waits on each step, so N groups of
// four lanes go through every operation side by side, each group's work
// filling the others' waits.
namespace {

using namespace lanes;

// Log2 lane by lane. The exponent field becomes a double through the bits
// of 2^52 + field, which is exact.
template <int N> SURFACE3D_LANES V<N> Log2(V<N> c)
{
    const I<N> bits = Bits(c);
    const I<N> j = ShiftRight<45>(bits) & AllBits<N>(127);
    const V<N> field = FromBits(ShiftRight<52>(bits) | Bits(All<N>(0x1p52)));
    const V<N> k = field - All<N>(0x1p52) - All<N>(1023);
    const V<N> m = FromBits((bits & AllBits<N>(0xFFFFFFFFFFFFF)) | AllBits<N>(0x3FF0000000000000));
    const V<N> r = (m - Gather(Tables.Centre, j)) * Gather(Tables.InverseCentre, j);
    const double* s = LogSeries;
    const V<N> p =
        r * (All<N>(s[0]) + r * (All<N>(s[1]) + r * (All<N>(s[2]) + r * (All<N>(s[3]) + r * All<N>(s[4])))));
    return k + (Gather(Tables.Log2Centre, j) + p);
}

// Exp2 lane by lane. The integer N is read off the bits of y 64 + 1.5 2^52,
// whose last place is 1 (N - 1.5 2^52 as a 64-bit difference); Exp2's
// (N >> 6) + 1023 is (N + 1023 64) >> 6 without a sign, for |y| < 900.
template <int N> SURFACE3D_LANES V<N> Exp2(V<N> y)
{
    const V<N> shifted = y * All<N>(64) + All<N>(RoundingShift);
    const V<N> n = shifted - All<N>(RoundingShift);
    const V<N> f = (y * All<N>(64) - n) * All<N>(1.0 / 64);
    const double* s = ExpSeries;
    const V<N> e = All<N>(1)
                   + f * (All<N>(s[0]) + f * (All<N>(s[1]) + f * (All<N>(s[2]) + f * (All<N>(s[3]) + f * All<N>(s[4])))));
    const I<N> i = Bits(shifted) - Bits(All<N>(RoundingShift));
    const I<N> scale = ShiftLeft<52>(ShiftRight<6>(i + AllBits<N>(1023 * 64)));
    return Gather(Tables.Exp2, i & AllBits<N>(63)) * e * FromBits(scale);
}

} // namespace

// SideStep, LightStep, PowerStep and the channels on 4 N cells.
template <int N>
SURFACE3D_VECTOR_CODE void TShadeFilter::LaneColours(TShadeCells& cells, size_t first) const
{
    constexpr int lanes = 4 * N;
    if (!usable_) {
        for (int lane = 0; lane < lanes; ++lane) cells.Settled[first + lane] = false;
        return;
    }
    using W = V<N>;
    const TLighting& l = lighting_;
    // The side.
    const W p1x = Load<N>(cells.X1 + first), p1y = Load<N>(cells.Y1 + first), p1z = Load<N>(cells.Z1 + first);
    const W p2x = Load<N>(cells.X2 + first), p2y = Load<N>(cells.Y2 + first), p2z = Load<N>(cells.Z2 + first);
    const W p3x = Load<N>(cells.X3 + first), p3y = Load<N>(cells.Y3 + first), p3z = Load<N>(cells.Z3 + first);
    const W ax = p3x - p2x, ay = p3y - p2y, az = p3z - p2z;
    const W bx = p1x - p2x, by = p1y - p2y, bz = p1z - p2z;
    const W tx = parallel_ ? All<N>(eye_.X) : All<N>(eye_.X) - p2x;
    const W ty = parallel_ ? All<N>(eye_.Y) : All<N>(eye_.Y) - p2y;
    const W tz = parallel_ ? All<N>(eye_.Z) : All<N>(eye_.Z) - p2z;
    const W aax = Abs(ax), aay = Abs(ay), aaz = Abs(az), abx = Abs(bx), aby = Abs(by), abz = Abs(bz);
    const W t1 = Abs(tx) + Abs(ty) + Abs(tz);
    const W inRange = And(And(Less(aax + aay + aaz + abx + aby + abz, All<N>(LargestEdges)),
                              Greater(t1, All<N>(ShortestEye))),
                          Less(t1, All<N>(LongestEye)));
    const W nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const W w = (aay * abz + aaz * aby) + (aaz * abx + aax * abz) + (aax * aby + aay * abx);
    const W length = Sqrt(nx * nx + ny * ny + nz * nz);
    const W dLength = All<N>(LengthW) * w + All<N>(LengthSelf) * length + All<N>(Underflow);
    const W tooShort = Less(length + dLength, All<N>(ShortNormal));
    const W longEnough = And(Greater(length - dLength, All<N>(LongNormal)), Less(length, All<N>(LongestNormal)));

    const W eyeDot = (tx * nx + ty * ny) + tz * nz;
    const W eyeBound = t1 * (All<N>(EyeDotW) * w + All<N>(Underflow));
    const W eyeSettled = And(Greater(Abs(eyeDot), eyeBound), Greater(Abs(eyeDot), All<N>(LeastDot)));
    const W front = Greater(eyeDot, All<N>(0));
    if (withoutLight_) {
        // The side's own colour; a normal too short for the cosines shows the back.
        const W shown = AndNot(tooShort, front);
        I32<N> rgb = All32<N>(0);
        for (int ch = 0; ch < 3; ++ch) {
            const I32<N> byte = Truncated(
                Choose(shown, Load<N>(cells.Front[ch] + first), Load<N>(cells.Back[ch] + first)));
            rgb = rgb | (ch == 0 ? byte : ch == 1 ? ShiftLeft32<8>(byte) : ShiftLeft32<16>(byte));
        }
        Store32(rgb, cells.Rgb + first);
        StoreBits<N>(Mask(inRange) & (Mask(tooShort) | Mask(And(longEnough, eyeSettled))), cells.Settled + first);
        return;
    }

    // The light.
    const W lightDot = (nx * All<N>(l.Light.X) + ny * All<N>(l.Light.Y)) + nz * All<N>(l.Light.Z);
    const W lightBound = All<N>(l.LightNorm) * (All<N>(LightDotW) * w + All<N>(Underflow));
    const W lightSettled = And(Greater(Abs(lightDot), lightBound), Greater(Abs(lightDot), All<N>(LeastDot)));
    const W unlitSide = Xor(front, Greater(lightDot, All<N>(0)));
    const W sided = And(And(longEnough, eyeSettled), lightSettled);

    const W inverseDot = All<N>(1) / Abs(lightDot), inverseLength = All<N>(1) / length;
    const W c = Abs(lightDot) * inverseLength * All<N>(l.InverseLightLength);
    const W r = lightBound * inverseDot + dLength * inverseLength + All<N>(CosineRoundings);

    // The power.
    const W y = All<N>(l.Gloss) * Log2(c);
    const W power = Exp2(y) * All<N>(l.Intensity);
    const W magnitude = Abs(power);
    const W powerBound = All<N>(Slack) * magnitude
                         * (All<N>(Abs(l.Gloss)) * (r + All<N>(LogAbsolute) + All<N>(LogRelative))
                            + All<N>(PowerPerY) * Abs(y) + All<N>(PowerRoundings));
    W lit = And(And(Less(r, All<N>(LargestRelative)), GreaterEq(c, All<N>(LeastCosine))),
                Less(Abs(y), All<N>(LargestY)));
    const W intense = l.Intensity == 0 ? FromBits(AllBits<N>(-1)) : Greater(magnitude, All<N>(LeastPower));
    lit = And(lit, And(intense, Less(magnitude, All<N>(LargestPower))));
    lit = And(lit, LessEq(powerBound, All<N>(LargestRelative) * magnitude));

    // The channels.
    const W dv = All<N>(Slack)
                 * (All<N>(LargestBase) * (powerBound + All<N>(ChannelProduct) * magnitude)
                    + All<N>(ChannelSum) * (All<N>(LargestBase) * magnitude + All<N>(Abs(l.Disp))));
    // Each channel's byte, 255 where the value reaches it, the unlit grey on
    // the unlit side and on a cell too short to have one; packed red, green, blue.
    const I32<N> unlitLanes = Narrow(Or(tooShort, unlitSide));
    I32<N> rgb = All32<N>(0);
    for (int ch = 0; ch < 3; ++ch) {
        const W base = Choose(front, Load<N>(cells.Front[ch] + first), Load<N>(cells.Back[ch] + first));
        const W v = power * base + All<N>(l.Disp);
        const W lo = v - dv, hi = v + dv;
        const W full = GreaterEq(lo, All<N>(LargestBase));
        lit = And(lit, Or(full, And(And(Greater(lo, All<N>(LeastChannel)), Less(hi, All<N>(LargestBase + 1))),
                                    SameTruncation(lo, hi))));
        I32<N> byte = Choose32(Narrow(full), All32<N>(255), Truncated(lo) & All32<N>(0xFF));
        byte = Choose32(unlitLanes, All32<N>(unlit_[ch]), byte);
        rgb = rgb | (ch == 0 ? byte : ch == 1 ? ShiftLeft32<8>(byte) : ShiftLeft32<16>(byte));
    }
    Store32(rgb, cells.Rgb + first);
    const unsigned unlit = Mask(Or(tooShort, unlitSide));
    const unsigned settled = Mask(inRange) & (Mask(tooShort) | Mask(sided))
                             & ((unlitFaults_ ? 0u : unlit) | (~unlit & Mask(lit)));
    StoreBits<N>(settled, cells.Settled + first);
}
#endif
