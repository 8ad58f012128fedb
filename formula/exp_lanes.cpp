#include "formula/exp_lanes.h"

#include <algorithm>

#if defined(__x86_64__)
#include <cstdint>

#include "base/float_state.h"
#include "base/lanes.h"
#include "base/reference_only.h"

// What the unit does for e^x (ExtExp) and how the doubles follow it.
//
// 1. t = x L rounded to 64 bits, L being log2 e as the unit loads it (fldl2e,
//    read off the unit itself below). L = Lh + Ll, Lh the nearest double
//    and Ll the 11 bits left, so x L = p1 + e1 + p2 + e2 exactly with
//    p1 = x Lh and p2 = x Ll rounded, e1 the error of p1 (a fused
//    multiply-add gives it) and e2 that of p2, below 2^-106 |x| and never
//    needed. Away from powers of two, p1 is a multiple of g = ulp(p1)
//    / 2^11, the spacing of 64-bit values near it, and the tail e1 + p2 + e2
//    is below 1.2 ulp(p1); so t = p1 + round((e1 + p2 + e2) / g) g. The
//    two-sum sh + sl of e1 + p2 is exact, and (sl + e2) / g is below 2^-41:
//    when sh / g lies more than 2^-30 from a half, the rounding is that of
//    sh / g. (|p1| is kept 4 ulp from a power of two, so t stays in the
//    binade of p1.)
// 2. i = round(t), f = t - i, both exact in the unit. With |t| < 1024,
//    t - p1 is below 2^-41; when p1 lies more than 2^-40 from a half, i is
//    the integer nearest p1, and f = (p1 - i) + (t - p1) exactly.
// 3. The unit gives Y = 1 + f2xm1(f) rounded to 64 bits, then Y 2^i, then
//    rounds to a double. f2xm1 is within one unit in the last place of
//    2^f - 1 (Intel's manual; 0.65 unit measured here on AMD over 200 000
//    arguments); allowing four such units of |2^f - 1| < 1/2 (4 2^-65) and
//    half a unit of Y < 2 (2^-64), |Y - 2^f| < 1.5 2^-63.
// 4. 2^f in double-double: f = j/32 + r with |r| <= 1/64, 2^(j/32) from a
//    table correct to 2^-105, e^(r ln 2) - 1 = z + z^2/2 + ... + z^8/8! with
//    z = r ln 2 formed with a fused multiply-add and renormalised to
//    zh + zl with |zl| <= ulp(zh)/2 (|z| < 0.011, the rest of the series
//    below 2^-77); the terms from z^2 on in doubles from zh, with zh zl for
//    the cross term of z^2 (the others below 2^-74), whose roundings stay
//    below 4u z^2/2 < 2^-65. All told V = Vh + Vl is within
//    2^-64 of 2^f, so |Y - V| < 2^-62.
// 5. Y 2^i rounds to the double nearest V, Vh 2^i, when Vh is not a power
//    of two (below one, the spacing halves) and |Vl| + 2^-62 stays short of
//    half a unit of Vh. For 2^-20 <= |x| <= 700, 2^i lies well within the
//    double range, so nothing overflows or comes out denormal.

namespace {

struct TConstants {
    double Lh, Ll;
    double TableHi[33], TableLo[33]; // 2^(j/32), j = -16 .. 16
};

// 2^(j/32) as the sum of two doubles, from a 300-bit computation.
constexpr double Table[33][2] = {
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55}, {0x1.71f75e8ec5f74p-1, -0x1.16e4786887a99p-56},
    {0x1.7a11473eb0187p-1, -0x1.41577ee04992fp-56}, {0x1.82589994cce13p-1, -0x1.d4c1dd41532d8p-55},
    {0x1.8ace5422aa0dbp-1, 0x1.6e9f156864b27p-55},  {0x1.93737b0cdc5e5p-1, -0x1.75fc781b57ebcp-58},
    {0x1.9c49182a3f090p-1, 0x1.c7c46b071f2bep-57},  {0x1.a5503b23e255dp-1, -0x1.d2f6edb8d41e1p-55},
    {0x1.ae89f995ad3adp-1, 0x1.7a1cd345dcc81p-55},  {0x1.b7f76f2fb5e47p-1, -0x1.5584f7e54ac3bp-57},
    {0x1.c199bdd85529cp-1, 0x1.11065895048ddp-56},  {0x1.cb720dcef9069p-1, 0x1.503cbd1e949dbp-57},
    {0x1.d5818dcfba487p-1, 0x1.2ed02d75b3707p-56},  {0x1.dfc97337b9b5fp-1, -0x1.1a5cd4f184b5cp-55},
    {0x1.ea4afa2a490dap-1, -0x1.e9c23179c2893p-55}, {0x1.f50765b6e4540p-1, 0x1.9d3e12dd8a18bp-55},
    {0x1.0000000000000p+0, 0},                      {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},  {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55}, {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},  {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},  {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},  {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},  {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},  {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
};
constexpr double Ln2Hi = 0x1.62e42fefa39efp-1, Ln2Lo = 0x1.abc9e3b39803fp-56;

TConstants MakeConstants()
{
    const TFloatState state;
    TConstants c{};
    long double l;
    asm("fldl2e" : "=t"(l));
    c.Lh = static_cast<double>(l);
    c.Ll = static_cast<double>(l - c.Lh); // 11 bits at most: exact
    for (int j = 0; j < 33; ++j) {
        c.TableHi[j] = Table[j][0];
        c.TableLo[j] = Table[j][1];
    }
    return c;
}

const TConstants Constants = MakeConstants();

} // namespace

namespace {

using namespace lanes;

// Knuth's two-sum: s + e == a + b exactly.
template <int N>
SURFACE3D_LANES void TwoSum(V<N> a, V<N> b, V<N>& s, V<N>& e)
{
    s = a + b;
    const V<N> bv = s - a;
    e = (a - (s - bv)) + (b - bv);
}

// The spacing of doubles at |a| (a normal, its unit not below 2^-1022).
template <int N>
SURFACE3D_LANES V<N> Unit(V<N> a)
{
    return FromBits((Bits(a) & AllBits<N>(0x7FF0000000000000)) - AllBits<N>(int64_t{52} << 52));
}

// Steps 1 to 5 on 4 N lanes.
template <int N>
struct TExpSteps {
    V<N> Settled;   // all ones where the double is settled
    V<N> High, Low; // V = High + Low, the double-double of 2^f
    V<N> Power;     // i, the power of two V is scaled by
};

template <int N>
SURFACE3D_LANES TExpSteps<N> ExpSteps(V<N> x)
{
    const TConstants& k = Constants;
    V<N> ok = And(LessEq(All<N>(0x1p-20), Abs(x)), LessEq(Abs(x), All<N>(700)));

    // 1. t = p1 + tl, the unit's 64-bit product.
    const V<N> p1 = x * All<N>(k.Lh), e1 = ProductError(x, All<N>(k.Lh), p1);
    const V<N> p2 = x * All<N>(k.Ll);
    V<N> sh, sl;
    TwoSum(e1, p2, sh, sl);
    const I<N> fraction = Bits(p1) & AllBits<N>(0xFFFFFFFFFFFFF);
    ok = And(ok, InRange(fraction, 4, 0xFFFFFFFFFFFFF - 4));
    const V<N> g = Unit(p1) * All<N>(0x1p-11);
    const V<N> q = sh * (All<N>(1) / g); // 1 / g is a power of two: exact
    const V<N> m = Nearest(q);
    ok = And(ok, Less(Abs(q - m), All<N>(0.5 - 0x1p-30)));
    const V<N> tl = m * g;

    // 2. i = round(t), f = fh + tl.
    const V<N> i = Nearest(p1);
    const V<N> fh = p1 - i;
    ok = And(ok, Less(Abs(fh), All<N>(0.5 - 0x1p-40)));

    // 4. 2^f = 2^(j/32) e^z, z = (f - j/32) ln 2, renormalised: tl may
    // reach 2^-42, far above the last place of the product, and the series
    // needs zl below it.
    const V<N> j = Nearest(fh * All<N>(32));
    const V<N> rh = fh - j * All<N>(1.0 / 32);
    const V<N> z0 = rh * All<N>(Ln2Hi);
    V<N> zh, zl;
    TwoSum(z0, ProductError(rh, All<N>(Ln2Hi), z0) + (rh * All<N>(Ln2Lo) + tl * All<N>(Ln2Hi)), zh, zl);
    const V<N> series =
        zh * zh
        * (All<N>(1.0 / 2)
           + zh * (All<N>(1.0 / 6)
                   + zh * (All<N>(1.0 / 24)
                           + zh * (All<N>(1.0 / 120) + zh * (All<N>(1.0 / 720) + zh * (All<N>(1.0 / 5040) + zh * All<N>(1.0 / 40320)))))));
    V<N> eh, el;
    TwoSum(zh, zl + zh * zl + series, eh, el);
    // A lane already unsettled may hold anything: its slot is clamped.
    const I<N> slot = RoundedInt(j, -16, 16) + AllBits<N>(16);
    const V<N> th = Gather(k.TableHi, slot), tlo = Gather(k.TableLo, slot);
    const V<N> ph = th * eh;
    const V<N> small = ProductError(th, eh, ph) + tlo + th * el + tlo * eh;
    V<N> vh, vl;
    TwoSum(th, ph, vh, vl);
    vl = vl + small;
    const V<N> vHigh = vh + vl; // the double nearest V
    const V<N> vLow = vl - (vHigh - vh);

    // 5. Settled unless V lies within 2^-62 of a half-way point, or Vh = 1.
    ok = And(ok, Less(Abs(vLow) + All<N>(0x1p-62), Unit(vHigh) * All<N>(0.5)));
    ok = AndNot(Equal(vHigh, All<N>(1)), ok);
    if (ReferenceOnly) ok = All<N>(0);
    return {ok, vHigh, vLow, i};
}

// The settled lanes of 4 N arguments are written to out.
template <int N>
SURFACE3D_LANES void Exps(const double* in, double* out, bool* settled)
{
    const TExpSteps<N> e = ExpSteps(Load<N>(in));
    const V<N> scale = FromBits(ShiftLeft<52>(RoundedInt(e.Power, -1022, 1023) + AllBits<N>(1023)));
    StoreWhere(e.Settled, e.High * scale, out);
    StoreBits<N>(Mask(e.Settled), settled);
}

} // namespace

SURFACE3D_VECTOR_CODE void SettledExps(const double* x, size_t count, double* out, bool* settled)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8) Exps<2>(x + i, out + i, settled + i);
    for (; i + 4 <= count; i += 4) Exps<1>(x + i, out + i, settled + i);
    if (i == count) return;
    double in[4] = {1, 1, 1, 1}, e[4];
    bool done[4];
    std::copy(x + i, x + count, in);
    Exps<1>(in, e, done);
    for (size_t lane = 0; i + lane < count; ++lane) {
        settled[i + lane] = done[lane];
        if (done[lane]) out[i + lane] = e[lane];
    }
}

SURFACE3D_VECTOR_CODE void ExpApproximations(const double* x, double* high, double* low, double* power, bool* settled)
{
    const TExpSteps<1> e = ExpSteps(Load<1>(x));
    _mm256_storeu_pd(high, e.High.G[0]);
    _mm256_storeu_pd(low, e.Low.G[0]);
    _mm256_storeu_pd(power, e.Power.G[0]);
    StoreBits<1>(Mask(e.Settled), settled);
}

#else

void SettledExps(const double*, size_t count, double*, bool* settled) { std::fill(settled, settled + count, false); }

void ExpApproximations(const double*, double*, double*, double*, bool* settled) { std::fill(settled, settled + 4, false); }

#endif
