// How close the fast paths' bounds come to the errors they bound. Each bound
// claims that the double path's result lies within it of the extended path's;
// a seeded search (seeds made next to the decisions and at the scales where
// one term of a bound dominates, then hill-climbing: one input nudged at a
// time by a random relative amount, kept when the ratio grows) measures the
// worst ratio of the real distance to the bound. Above 1 a bound is wrong;
// near 1 a change that adds a rounding breaks it. The worst ratios are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

#include "base/extended_math.h"
#include "base/float_fault.h"
#include "base/reference_only.h"
#include "formula/exact_ops.h"
#include "formula/exp_lanes.h"
#include "geometry/projection_filter.h"
#include "geometry/vector.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "plot/shade.h"

namespace {

using TRandom = std::mt19937_64;

double Uniform(TRandom& random, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
int Pick(TRandom& random, int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

// The worst ratio from `seeds` seeds of make(random), each climbed for
// `steps` steps. ratio gives a negative number where the bound makes no claim.
template <size_t Size, class Make, class Ratio>
double WorstRatio(TRandom& random, int seeds, int steps, Make&& make, Ratio&& ratio)
{
    double worst = 0;
    for (int s = 0; s < seeds; ++s) {
        std::array<double, Size> state = make(random);
        double best = ratio(state);
        for (int k = 0; k < steps; ++k) {
            std::array<double, Size> next = state;
            const size_t i = static_cast<size_t>(Pick(random, static_cast<int>(Size)));
            const double nudge = std::ldexp(Uniform(random, -1, 1), -Pick(random, 53));
            next[i] = next[i] == 0 ? nudge : next[i] * (1 + nudge);
            const double r = ratio(next);
            if (r >= best) {
                state = next;
                best = r;
            }
        }
        worst = std::max(worst, best);
    }
    return worst;
}

// A number of random magnitude 10^lo .. 10^hi and either sign.
double AnyScale(TRandom& random, double lo, double hi)
{
    return (Pick(random, 2) ? -1 : 1) * std::pow(10.0, Uniform(random, lo, hi));
}

// ---- The projection: the column and the row before rounding.
// State: Alfa, Beta, D, X1, X2, Y1, Y2, and the point.
using TViewState = std::array<double, 10>;

TViewState ViewSeed(TRandom& random)
{
    // Windows of every size, some far from the origin, where the offset's
    // rounding takes nearly all of the bound; points near and far.
    const double centre = Pick(random, 2) ? AnyScale(random, -2, 2) : AnyScale(random, 3, 9);
    const double width = std::pow(10.0, Uniform(random, -3, 3));
    const double scale = std::pow(10.0, Uniform(random, -2, 3));
    return {Uniform(random, -360, 360), Uniform(random, -89, 89), std::pow(10.0, Uniform(random, -1, 3)),
            centre - width, centre + width, centre - width, centre + width,
            scale * Uniform(random, -1, 1), scale * Uniform(random, -1, 1), scale * Uniform(random, -1, 1)};
}

double ProjectionRatio(const TViewState& s)
{
    try {
        // The window's scale reads the picture's size only: no pixels are
        // needed, and filling 750 kB for each of the search's steps would
        // take most of its time.
        TDraw3D plot{};
        plot.Image.Width = 500;
        plot.Image.Height = 500;
        SetWindow(plot, s[3], s[4], s[5], s[6]);
        SetViewpoint(plot, plot.Eye, s[0], s[1], s[2]);
        const TProjectionFilter filter(plot);
        TPair m, bound;
        if (!filter.Mapped(s[7], s[8], s[9], m, bound)) return -1;
        TVector3 onPlane;
        CentralProject(plot, {s[7], s[8], s[9]}, onPlane);
        TPlanePoint uv;
        PlaneToUV(plot, onPlane, uv);
        // The chain's unrounded column and row (MapX, MapY).
        const long double chain[2] = {static_cast<long double>(plot.ScaleX) * uv.U + plot.OffsetX,
                                      plot.OffsetY - static_cast<long double>(plot.ScaleY) * uv.V};
        double worst = -1;
        for (int i = 0; i < 2; ++i)
            if (std::fabs(m[i]) < 0x1p30) // where the filter answers
                worst = std::max(worst, static_cast<double>(std::fabs(m[i] - chain[i]) / bound[i]));
        return worst;
    } catch (const FloatFault&) {
        return -1;
    }
}

TEST(Margins, Projection)
{
    if (ReferenceOnly) GTEST_SKIP() << "a reference-only build: the filters decline everything";
    TRandom random(20261222);
    const double worst = WorstRatio<10>(random, 60, 2500, ViewSeed, ProjectionRatio);
    std::printf("worst ratio of error to bound: projection %.4f\n", worst);
    EXPECT_LE(worst, 1);
    EXPECT_GT(worst, 0.5); // the search found the bound's tight corner at all
}

// ---- The shading: every step's value against ShadeCell's.
// State: Eye, LightDir, Light, Shine, Disp, P1, P2, P3, the base channel.
using TShadeState = std::array<double, 19>;
enum TShadeBound { LengthBound, EyeBound, LightBound, CosineBound, PowerBound, ChannelBound_, ShadeBounds };
const char* const ShadeBoundNames[ShadeBounds] = {"normal length", "eye dot", "light dot", "cosine", "power",
                                                  "channel"};

TShadeState ShadeSeed(TRandom& random)
{
    TShadeState s{};
    for (int i = 0; i < 6; ++i) s[i] = Uniform(random, -10, 10);
    s[6] = Pick(random, 3) ? Uniform(random, 0, 200) : std::pow(10.0, Uniform(random, -6, 0));
    s[7] = Uniform(random, -200, 200);
    // A dispersion next to a power of two, where a channel's last place is widest.
    s[8] = Pick(random, 2) ? std::ldexp(1 + std::ldexp(Uniform(random, -1, 1), -Pick(random, 40)), Pick(random, 8))
                           : Uniform(random, -300, 300);
    const double step = std::pow(2.0, Uniform(random, -40, 2));
    const TVector3 p2{Uniform(random, -3, 3), Uniform(random, -3, 3), Uniform(random, -3, 3)};
    TVector3 p1{p2.X, p2.Y + step, p2.Z + step * Uniform(random, -20, 20)};
    TVector3 p3{p2.X + step, p2.Y, p2.Z + step * Uniform(random, -20, 20)};
    const TVector3 eye{s[0], s[1], s[2]}, light{s[3], s[4], s[5]};
    if (Pick(random, 3) == 0) {
        // Next to the eye's decision: P3 nearly in the plane of P1, P2 and the eye.
        const double t = Uniform(random, -1, 1) * step, tiny = step * std::ldexp(Uniform(random, -1, 1), -Pick(random, 50));
        p3 = {p2.X + t * (eye.X - p2.X) + (p1.X - p2.X) + tiny, p2.Y + t * (eye.Y - p2.Y) + (p1.Y - p2.Y),
              p2.Z + t * (eye.Z - p2.Z) + (p1.Z - p2.Z)};
    } else if (Pick(random, 2) == 0) {
        // Next to the light's decision: the cell nearly along the light.
        const double tiny = std::ldexp(Uniform(random, -1, 1), -Pick(random, 50));
        p3 = {p2.X + step * light.X + tiny * step, p2.Y + step * light.Y, p2.Z + step * light.Z};
    }
    s[9] = p1.X, s[10] = p1.Y, s[11] = p1.Z;
    s[12] = p2.X, s[13] = p2.Y, s[14] = p2.Z;
    s[15] = p3.X, s[16] = p3.Y, s[17] = p3.Z;
    s[18] = Pick(random, 2) ? 255 : Uniform(random, 0, 255);
    return s;
}

// The ratio of one bound, where the filter relies on it: its checks up to
// that step passed (those of TShadeFilter::Colour, restated as the domain
// of each claim).
double ShadeRatio(const TShadeState& s, TShadeBound which)
{
    TDraw3D plot{};
    plot.Eye = {s[0], s[1], s[2]};
    plot.LightDir = {s[3], s[4], s[5]};
    const TShade shade = ShadeOf(s[6], s[7], s[8]);
    const TVector3 p1{s[9], s[10], s[11]}, p2{s[12], s[13], s[14]}, p3{s[15], s[16], s[17]};
    const double base = std::clamp(std::round(s[18]), 0.0, 255.0);
    const TLighting lighting = LightingOf(plot, shade);
    const double lightLength = 1 / lighting.InverseLightLength;
    if (!(lightLength >= 1E-24 && lightLength < 0x1p100 && lighting.LightNorm < 0x1p100
          && std::fabs(lighting.Disp) < 0x1p1000 && std::fabs(lighting.Gloss) < 0x1p100
          && std::fabs(lighting.Intensity) < 0x1p400 && (std::fabs(lighting.Intensity) > 0x1p-900 || s[6] == 0)))
        return -1;
    try {
        // ShadeCell's numbers, by its own steps.
        TVector3 edgeA, edgeB, normal, toEye;
        VecDiff(plot, p2, p3, edgeA);
        VecDiff(plot, p2, p1, edgeB);
        Cross(plot, edgeA, edgeB, normal);
        VecDiff(plot, p2, plot.Eye, toEye);
        const double length = VecLength(plot, normal);

        const TSideStep side = SideStep(plot.Eye, p1, p2, p3);
        if (!side.InRange || !(side.Length < 0x1p100)) return -1;
        if (which == LengthBound) return std::fabs(side.Length - length) / side.LengthBound;
        if (!(side.Length - side.LengthBound > 1.0001e-25)) return -1;
        if (which == EyeBound) return std::fabs(side.EyeDot - Dot(plot, toEye, normal)) / side.EyeBound;
        if (!(std::fabs(side.EyeDot) > side.EyeBound && std::fabs(side.EyeDot) > 0x1p-800)) return -1;
        const TLightStep light = LightStep(side, lighting);
        if (which == LightBound) return std::fabs(light.Dot - Dot(plot, normal, plot.LightDir)) / light.DotBound;
        if (!(std::fabs(light.Dot) > light.DotBound && std::fabs(light.Dot) > 0x1p-800)) return -1;
        if ((side.EyeDot > 0) != (light.Dot > 0)) return -1; // unlit
        if (!(light.CosineError < 0x1p-20 && light.Cosine >= 0x1p-1000)) return -1;
        const double cosLight = CosAngle(plot, normal, length, plot.LightDir, VecLength(plot, plot.LightDir));
        if (which == CosineBound)
            return std::fabs(light.Cosine - std::fabs(cosLight)) / (light.Cosine * light.CosineError);
        const TPowerStep power = PowerStep(light, lighting);
        const double magnitude = std::fabs(power.Power);
        if (!((magnitude > 0x1p-900 || lighting.Intensity == 0) && magnitude < 0x1p900
              && power.PowerBound <= 0x1p-20 * magnitude))
            return -1;
        const long double exact =
            ExtExp(ExtLn(std::fabs(static_cast<long double>(cosLight))) * shade.GlossPower) * shade.Intensity;
        if (which == PowerBound)
            return power.PowerBound == 0 ? -1 : static_cast<double>(std::fabs(power.Power - exact) / power.PowerBound);
        const double v = ChannelValue(power, base, lighting);
        if (!(std::fabs(v) < 0x1p31)) return -1;
        return std::fabs(v - Store(exact * static_cast<uint8_t>(base) + shade.Disp)) / ChannelBound(power, lighting);
    } catch (const FloatFault&) {
        return -1;
    }
}

TEST(Margins, Shading)
{
    TRandom random(20261223);
    std::printf("worst ratio of error to bound:");
    for (int b = 0; b < ShadeBounds; ++b) {
        const auto which = static_cast<TShadeBound>(b);
        const double worst = WorstRatio<19>(random, 60, 1500, ShadeSeed,
                                            [&](const TShadeState& s) { return ShadeRatio(s, which); });
        std::printf(" %s %.4f%s", ShadeBoundNames[b], worst, b + 1 < ShadeBounds ? "," : "\n");
        EXPECT_LE(worst, 1) << ShadeBoundNames[b];
        EXPECT_GT(worst, 0.05) << ShadeBoundNames[b]; // the search reached where the bound applies
    }
}

// ---- e^x: V, the doubles' approximation of the unit's 1 + f2xm1(f), is
// held within 2^-62 of it where the double settles.
double ExpRatio(const std::array<double, 1>& s)
{
    const double x = s[0];
    double xs[4] = {x, x, x, x}, high[4], low[4], power[4];
    bool settled[4];
    ExpApproximations(xs, high, low, power, settled);
    if (!settled[0]) return -1;
    // The unit's Y 2^i, exact in extended for |x| <= 700, scaled back to Y.
    const long double y = std::ldexp(ExtExp(x), -static_cast<int>(power[0]));
    return static_cast<double>(std::fabs((y - high[0]) - low[0]) / 0x1p-62L);
}

TEST(Margins, Exp)
{
    if (ReferenceOnly) GTEST_SKIP() << "a reference-only build: the filters decline everything";
    if (!HasVectorCode()) GTEST_SKIP() << "the processor has no AVX2";
    TRandom random(20261225);
    // Arguments of every scale the fast path takes, 2^-20 to 700.
    const auto seed = [](TRandom& r) {
        return std::array<double, 1>{(Pick(r, 2) ? -1 : 1) * std::exp2(Uniform(r, -20, std::log2(700.0)))};
    };
    const double worst = WorstRatio<1>(random, 300, 1500, seed, ExpRatio);
    std::printf("worst ratio of error to bound: e^x %.4f\n", worst);
    EXPECT_LE(worst, 1);
    EXPECT_GT(worst, 0.05);
}

// ---- The evaluator's keep test: a kept double sum or product must be the
// extended result rounded, which holds while the exact result lies farther
// than 2^-12 units (half of extended precision's spacing) from a halfway
// point between doubles, or on one. The ratio: 2^-12 units over that distance.
double KeepRatio(double exactRest, double v)
{
    // The spacing on the rest's side; below a power of two it halves.
    const double up = std::nextafter(v, exactRest > 0 ? INFINITY : -INFINITY);
    const double unit = std::fabs(up - v);
    const double fromHalf = std::fabs(std::fabs(exactRest) - unit / 2); // exact: both on rest's grid
    if (exactRest == 0 || fromHalf == 0) return 0;                      // exactly a double or a halfway point
    return unit * 0x1p-12 / fromHalf;
}

// State: the two operands.
using TOperands = std::array<double, 2>;

TOperands HalfwaySeed(TRandom& random, bool product)
{
    const int e1 = Pick(random, 121) - 60, e2 = Pick(random, 121) - 60;
    if (product) {
        // (1 + a 2^-52)(1 + b 2^-52) with a b near 2^51: a rest next to half a unit.
        const auto a = static_cast<int64_t>(Uniform(random, 0x1p25, 0x1p26));
        const int64_t b = (int64_t{1} << 51) / a + Pick(random, 64) - 32;
        return {std::ldexp(1 + std::ldexp(static_cast<double>(a), -52), e1),
                std::ldexp(1 + std::ldexp(static_cast<double>(b), -52), e2)};
    }
    const double x = std::ldexp(1 + Uniform(random, 0, 1), e1);
    const double unit = std::ldexp(1.0, e1 - 52);
    return {x, unit * (Pick(random, 1000) + 0.5 + std::ldexp(Uniform(random, -64, 64), -13))};
}

TEST(Margins, KeepTest)
{
    if (ReferenceOnly) GTEST_SKIP() << "a reference-only build: the filters decline everything";
    TRandom random(20261224);
    // The double is kept where exact::Sum and exact::Product give it
    // without their extended operation; that is where they equal it and
    // the keep test alone can tell, so the search asks the keep test.
    const auto sum = [](const TOperands& s) {
        const double a = s[0], b = s[1], v = a + b;
        if (!exact::SumKept(a, b, v)) return -1.0;
        const double bv = v - a;
        return KeepRatio((a - (v - bv)) + (b - bv), v);
    };
    const auto product = [](const TOperands& s) {
        const double a = s[0], b = s[1], v = a * b;
        if (!exact::ProductKept(a, b, v) || !(std::fabs(v) >= 0x1p-968)) return -1.0;
        return KeepRatio(std::fma(a, b, -v), v);
    };
    const double sums = WorstRatio<2>(random, 200, 2000, [](TRandom& r) { return HalfwaySeed(r, false); }, sum);
    const double products = WorstRatio<2>(random, 200, 2000, [](TRandom& r) { return HalfwaySeed(r, true); }, product);
    // The product's test is exact integer arithmetic on the window itself, so
    // its ratio comes as near 1 as the search gets, without reaching it.
    std::printf("worst ratio of error to bound: kept sum %.6f, kept product %.6f\n", sums, products);
    EXPECT_LT(sums, 1);
    EXPECT_LT(products, 1);
}

} // namespace
