#include "plot/shade.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
// factor 1.01 on every bound. |x|1 is the sum of the absolute components.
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
// dlen = 1.01 (sum dn_i + 3.53u len).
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
// Channel v = P base + Disp, base <= 255: base dP, the product's rounding (u,
// ShadeCell's e) and the sum's (u, ShadeCell's e then u stored):
// dv = 1.01 (255 (dP + 1.001u |P|) + 2.001u (255 |P| + |Disp|)) for all three.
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

double Norm1(const TVector3& v) { return Abs(v.X) + Abs(v.Y) + Abs(v.Z); }

// 2^(j/64) and, for the centres c_j = 1 + (j + 1/2)/128 of the mantissa's
// slices, 1/c_j and log2 c_j: each the C library's extended value (within a
// few units of 2^-64) rounded to double, so within 1.01u relative.
struct TPowerTables {
    double Exp2[64], Centre[128], InverseCentre[128], Log2Centre[128];
    TPowerTables()
    {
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
    constexpr double c1 = 1.4426950408889634, c2 = -0.7213475204444817, c3 = 0.48089834696298783,
                     c4 = -0.36067376022224085, c5 = 0.28853900817779266;
    const double p = r * (c1 + r * (c2 + r * (c3 + r * (c4 + r * c5))));
    return k + (Tables.Log2Centre[j] + p);
}

// 2^y for |y| < 900, within 4u relative while the result is normal.
// N = y 64 rounded to an integer, f = y - N/64 exactly (y 64 and y 64 - N are
// exact; a subnormal f loses less than 2^-1074), |f| <= 1/128;
// 2^y = 2^(N >> 6) 2^((N & 63)/64) 2^f. 2^f = e^z, z = f ln 2, |z| < 2^-7.5,
// by its series cut after z^5: the rest is below 2^-54 = u/2; coefficients
// and Horner's roundings below 4u|e^z - 1| < u/32, the final sum u (1 + 2^-7).
// The table's value (1.01u) and the product (u) make 3.6u; the power of two
// is exact.
double Exp2(double y)
{
    // Adding and taking away 1.5 2^52 rounds y 64 (below 2^16) to an integer.
    const double n = (y * 64 + 0x1.8p52) - 0x1.8p52;
    const double f = (y * 64 - n) * (1.0 / 64);
    constexpr double b1 = 0.6931471805599453, b2 = 0.2402265069591007, b3 = 0.05550410866482158,
                     b4 = 0.009618129107628477, b5 = 0.0013333558146428443;
    const double e = 1 + f * (b1 + f * (b2 + f * (b3 + f * (b4 + f * b5))));
    const int64_t i = static_cast<int64_t>(n);
    const double scale = std::bit_cast<double>(static_cast<uint64_t>((i >> 6) + 1023) << 52);
    return Tables.Exp2[i & 63] * e * scale;
}

} // namespace

TShadeFilter::TShadeFilter(const TDraw3D& plot, const TShade& shade)
    : eye_(plot.Eye), light_(plot.LightDir), lightNorm_(Norm1(plot.LightDir)),
      gloss_(static_cast<double>(shade.GlossPower)), intensity_(static_cast<double>(shade.Intensity)),
      disp_(shade.Disp)
{
#if defined(__x86_64__)
    Vectors = __builtin_cpu_supports("avx2");
#else
    Vectors = false;
#endif
    try {
        lightLength_ = VecLength(plot, plot.LightDir);
    } catch (const FloatFault&) {
        return;
    }
    inverseLightLength_ = 1 / lightLength_;
    for (const auto& [side, colour] : {std::pair{frontBase_, FrontColor}, std::pair{backBase_, BackColor}}) {
        side[0] = colour.R;
        side[1] = colour.G;
        side[2] = colour.B;
    }
    unlitFaults_ = !(shade.Disp > -2147483649.0 && shade.Disp < 2147483648.0);
    if (!unlitFaults_) unlit_ = LowByte(shade.Disp);
    usable_ = lightLength_ >= 1E-24 && lightLength_ < 0x1p100 && lightNorm_ < 0x1p100 && Abs(disp_) < 0x1p1000
              && Abs(gloss_) < 0x1p100 && Abs(intensity_) < 0x1p400
              && (Abs(intensity_) > 0x1p-900 || shade.Intensity == 0);
}

bool TShadeFilter::Colour(const TVector3& p1, const TVector3& p2, const TVector3& p3, uint8_t rgb[3]) const
{
    if (!usable_) return false;
    const TVector3 a{p3.X - p2.X, p3.Y - p2.Y, p3.Z - p2.Z};
    const TVector3 b{p1.X - p2.X, p1.Y - p2.Y, p1.Z - p2.Z};
    const TVector3 t{eye_.X - p2.X, eye_.Y - p2.Y, eye_.Z - p2.Z};
    const TVector3 aa{Abs(a.X), Abs(a.Y), Abs(a.Z)}, ab{Abs(b.X), Abs(b.Y), Abs(b.Z)};
    const double t1 = Norm1(t);
    // |t| >= |t|1 / sqrt 3 > 1E-24 and |t| <= |t|1 < 2^100: the eye vector's
    // length is one ShadeCell divides by without fault.
    if (!(aa.X + aa.Y + aa.Z + ab.X + ab.Y + ab.Z < 0x1p500 && t1 > 1.8e-24 && t1 < 0x1p100)) return false;
    const TVector3 n{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    const double w = (aa.Y * ab.Z + aa.Z * ab.Y) + (aa.Z * ab.X + aa.X * ab.Z) + (aa.X * ab.Y + aa.Y * ab.X);
    const double length = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
    const double dLength = 8.1 * u * w + 3.6 * u * length + 0x1p-1068;
    if (length + dLength < 0.9999e-25) {
        // Too short for ShadeCell's cosines: both are 0, the back unlit.
        if (unlitFaults_) return false;
        rgb[0] = rgb[1] = rgb[2] = unlit_;
        return true;
    }
    // Long enough (above 1E-25), and short enough that no cosine underflows.
    if (!(length - dLength > 1.0001e-25 && length < 0x1p100)) return false;

    const double eyeDot = (t.X * n.X + t.Y * n.Y) + t.Z * n.Z;
    const double eyeBound = t1 * (14.2 * u * w + 0x1p-1068);
    if (!(Abs(eyeDot) > eyeBound && Abs(eyeDot) > 0x1p-800)) return false;
    const bool front = eyeDot > 0;

    const TVector3& L = light_;
    const double lightDot = (n.X * L.X + n.Y * L.Y) + n.Z * L.Z;
    const double lightBound = lightNorm_ * (12.2 * u * w + 0x1p-1068);
    if (!(Abs(lightDot) > lightBound && Abs(lightDot) > 0x1p-800)) return false;
    if (front != (lightDot > 0)) {
        if (unlitFaults_) return false;
        rgb[0] = rgb[1] = rgb[2] = unlit_;
        return true;
    }

    const double inverseDot = 1 / Abs(lightDot), inverseLength = 1 / length;
    const double c = Abs(lightDot) * inverseLength * inverseLightLength_;
    const double r = lightBound * inverseDot + dLength * inverseLength + 6.002 * u;
    if (!(r < 0x1p-20)) return false;
    if (!(c >= 0x1p-1000)) return false;
    const double y = gloss_ * Log2(c);
    if (!(Abs(y) < 900)) return false;
    const double power = Exp2(y) * intensity_;
    const double magnitude = Abs(power);
    const double powerBound =
        1.01 * magnitude * (Abs(gloss_) * (r + 0x1p-49 + 2.1 * u) + 2.1 * u * Abs(y) + 6.01 * u);
    if (!((magnitude > 0x1p-900 || intensity_ == 0) && magnitude < 0x1p900
          && powerBound <= 0x1p-20 * magnitude))
        return false;
    const double dv = 1.01 * (255 * (powerBound + 1.001 * u * magnitude) + 2.001 * u * (255 * magnitude + Abs(disp_)));
    const double* base = front ? frontBase_ : backBase_;
    // A channel's byte, or false when its truncation is not settled.
    const auto channel = [&](double baseChannel, uint8_t& out) {
        const double v = power * baseChannel + disp_;
        const double lo = v - dv, hi = v + dv;
        if (lo >= 255) {
            out = 255;
            return true;
        }
        if (!(lo > -2147483646.0 && hi < 256)) return false;
        const int32_t below = static_cast<int32_t>(lo), above = static_cast<int32_t>(hi);
        out = static_cast<uint8_t>(static_cast<uint32_t>(below) & 0xFFu);
        return below == above;
    };
    return channel(base[0], rgb[0]) && channel(base[1], rgb[1]) && channel(base[2], rgb[2]);
}

void TShadeFilter::Colours(TShadeCells& cells) const
{
    size_t i = 0;
#if defined(__x86_64__)
    if (Vectors)
        for (; i + 4 <= cells.Count; i += 4) FourColours(cells, i);
#endif
    for (; i < cells.Count; ++i)
        cells.Settled[i] = Colour({cells.X1[i], cells.Y1[i], cells.Z1[i]}, {cells.X2[i], cells.Y2[i], cells.Z2[i]},
                                  {cells.X3[i], cells.Y3[i], cells.Z3[i]}, cells.Rgb[i]);
}

#if defined(__x86_64__)
// Colour on four cells at once: every operation of Colour, in the same order
// and on the same operands, so that each lane's numbers are Colour's bit for
// bit (the core is built without contracting a product and a sum into one
// rounding). Where Colour returns early, a lane only loses its claim to be
// settled; whatever the other operations compute in such a lane is dropped.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace {

using V = __m256d;

V All(double v) { return _mm256_set1_pd(v); }
V Abs(V x) { return _mm256_andnot_pd(All(-0.0), x); }
// Ordered comparisons: false on NaN, as the scalar ones.
V Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
V LessEq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
V Greater(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
V GreaterEq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
V And(V a, V b) { return _mm256_and_pd(a, b); }
V Or(V a, V b) { return _mm256_or_pd(a, b); }
V Gather(const double* table, __m256i index) { return _mm256_i64gather_pd(table, index, 8); }
__m256i Bits(V x) { return _mm256_castpd_si256(x); }
__m256i AllBits(int64_t v) { return _mm256_set1_epi64x(v); }

// Log2 on four lanes. The exponent field becomes a double through the bits
// of 2^52 + field, which is exact.
V Log2(V c)
{
    const __m256i bits = Bits(c);
    const __m256i j = _mm256_and_si256(_mm256_srli_epi64(bits, 45), AllBits(127));
    const V field = _mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(bits, 52), Bits(All(0x1p52))));
    const V k = field - All(0x1p52) - All(1023);
    const V m = _mm256_castsi256_pd(
        _mm256_or_si256(_mm256_and_si256(bits, AllBits(0xFFFFFFFFFFFFF)), AllBits(0x3FF0000000000000)));
    const V r = (m - Gather(Tables.Centre, j)) * Gather(Tables.InverseCentre, j);
    constexpr double c1 = 1.4426950408889634, c2 = -0.7213475204444817, c3 = 0.48089834696298783,
                     c4 = -0.36067376022224085, c5 = 0.28853900817779266;
    const V p = r * (All(c1) + r * (All(c2) + r * (All(c3) + r * (All(c4) + r * All(c5)))));
    return k + (Gather(Tables.Log2Centre, j) + p);
}

// Exp2 on four lanes. The integer N is read off the bits of y 64 + 1.5 2^52,
// whose last place is 1 (N - 1.5 2^52 as a 64-bit difference); Exp2's
// (N >> 6) + 1023 is (N + 1023 64) >> 6 without a sign, for |y| < 900.
V Exp2(V y)
{
    const V shifted = y * All(64) + All(0x1.8p52);
    const V n = shifted - All(0x1.8p52);
    const V f = (y * All(64) - n) * All(1.0 / 64);
    constexpr double b1 = 0.6931471805599453, b2 = 0.2402265069591007, b3 = 0.05550410866482158,
                     b4 = 0.009618129107628477, b5 = 0.0013333558146428443;
    const V e = All(1) + f * (All(b1) + f * (All(b2) + f * (All(b3) + f * (All(b4) + f * All(b5)))));
    const __m256i i = _mm256_sub_epi64(Bits(shifted), Bits(All(0x1.8p52)));
    const __m256i scale = _mm256_slli_epi64(_mm256_srli_epi64(_mm256_add_epi64(i, AllBits(1023 * 64)), 6), 52);
    return Gather(Tables.Exp2, _mm256_and_si256(i, AllBits(63))) * e * _mm256_castsi256_pd(scale);
}

} // namespace

void TShadeFilter::FourColours(TShadeCells& cells, size_t first) const
{
    if (!usable_) {
        for (size_t i = first; i < first + 4; ++i) cells.Settled[i] = false;
        return;
    }
    const auto load = [&](const double* array) { return _mm256_loadu_pd(array + first); };
    const V p1x = load(cells.X1), p1y = load(cells.Y1), p1z = load(cells.Z1);
    const V p2x = load(cells.X2), p2y = load(cells.Y2), p2z = load(cells.Z2);
    const V p3x = load(cells.X3), p3y = load(cells.Y3), p3z = load(cells.Z3);
    const V ax = p3x - p2x, ay = p3y - p2y, az = p3z - p2z;
    const V bx = p1x - p2x, by = p1y - p2y, bz = p1z - p2z;
    const V tx = All(eye_.X) - p2x, ty = All(eye_.Y) - p2y, tz = All(eye_.Z) - p2z;
    const V aax = Abs(ax), aay = Abs(ay), aaz = Abs(az), abx = Abs(bx), aby = Abs(by), abz = Abs(bz);
    const V t1 = Abs(tx) + Abs(ty) + Abs(tz);
    const V inRange = And(And(Less(aax + aay + aaz + abx + aby + abz, All(0x1p500)), Greater(t1, All(1.8e-24))),
                          Less(t1, All(0x1p100)));
    const V nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const V w = (aay * abz + aaz * aby) + (aaz * abx + aax * abz) + (aax * aby + aay * abx);
    const V length = _mm256_sqrt_pd(nx * nx + ny * ny + nz * nz);
    const V dLength = All(8.1 * u) * w + All(3.6 * u) * length + All(0x1p-1068);
    const V tooShort = Less(length + dLength, All(0.9999e-25));
    const V longEnough = And(Greater(length - dLength, All(1.0001e-25)), Less(length, All(0x1p100)));

    const V eyeDot = (tx * nx + ty * ny) + tz * nz;
    const V eyeBound = t1 * (All(14.2 * u) * w + All(0x1p-1068));
    const V eyeSettled = And(Greater(Abs(eyeDot), eyeBound), Greater(Abs(eyeDot), All(0x1p-800)));
    const V front = Greater(eyeDot, _mm256_setzero_pd());

    const V lightDot = (nx * All(light_.X) + ny * All(light_.Y)) + nz * All(light_.Z);
    const V lightBound = All(lightNorm_) * (All(12.2 * u) * w + All(0x1p-1068));
    const V lightSettled = And(Greater(Abs(lightDot), lightBound), Greater(Abs(lightDot), All(0x1p-800)));
    const V unlitSide = _mm256_xor_pd(front, Greater(lightDot, _mm256_setzero_pd()));
    const V sided = And(And(longEnough, eyeSettled), lightSettled);

    const V inverseDot = All(1) / Abs(lightDot), inverseLength = All(1) / length;
    const V c = Abs(lightDot) * inverseLength * All(inverseLightLength_);
    const V r = lightBound * inverseDot + dLength * inverseLength + All(6.002 * u);
    const V y = All(gloss_) * Log2(c);
    const V power = Exp2(y) * All(intensity_);
    const V magnitude = Abs(power);
    const V powerBound = All(1.01) * magnitude
                         * (All(Abs(gloss_)) * (r + All(0x1p-49) + All(2.1 * u)) + All(2.1 * u) * Abs(y) + All(6.01 * u));
    const V noIntensity = intensity_ == 0 ? _mm256_castsi256_pd(AllBits(-1)) : _mm256_setzero_pd();
    V lit = And(And(Less(r, All(0x1p-20)), GreaterEq(c, All(0x1p-1000))), Less(Abs(y), All(900)));
    lit = And(lit, And(Or(Greater(magnitude, All(0x1p-900)), noIntensity), Less(magnitude, All(0x1p900))));
    lit = And(lit, LessEq(powerBound, All(0x1p-20) * magnitude));
    const V dv = All(1.01)
                 * (All(255) * (powerBound + All(1.001 * u) * magnitude)
                    + All(2.001 * u) * (All(255) * magnitude + All(Abs(disp_))));
    int32_t bytes[3][4];
    int saturated[3];
    for (int ch = 0; ch < 3; ++ch) {
        const V base = _mm256_blendv_pd(All(backBase_[ch]), All(frontBase_[ch]), front);
        const V v = power * base + All(disp_);
        const V lo = v - dv, hi = v + dv;
        const V full = GreaterEq(lo, All(255));
        const __m128i below = _mm256_cvttpd_epi32(lo), above = _mm256_cvttpd_epi32(hi);
        const V same = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(below, above)));
        lit = And(lit, Or(full, And(And(Greater(lo, All(-2147483646.0)), Less(hi, All(256))), same)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes[ch]), below);
        saturated[ch] = _mm256_movemask_pd(full);
    }
    const int ranged = _mm256_movemask_pd(inRange), shortMask = _mm256_movemask_pd(tooShort);
    const int sidedMask = _mm256_movemask_pd(sided), unlitMask = _mm256_movemask_pd(unlitSide);
    const int litMask = _mm256_movemask_pd(lit);
    for (int lane = 0; lane < 4; ++lane) {
        const int bit = 1 << lane;
        bool& settled = cells.Settled[first + lane];
        uint8_t* rgb = cells.Rgb[first + lane];
        const bool unlit = (shortMask & bit) || (unlitMask & bit);
        settled = (ranged & bit) && ((shortMask & bit) || (sidedMask & bit)) && (unlit ? !unlitFaults_ : (litMask & bit));
        for (int ch = 0; ch < 3; ++ch)
            rgb[ch] = unlit ? unlit_
                            : saturated[ch] & bit ? 255 : static_cast<uint8_t>(static_cast<uint32_t>(bytes[ch][lane]) & 0xFFu);
    }
}
#pragma GCC pop_options
#endif
