#include "ui/turning.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "base/float_fault.h"
#include "base/float_state.h"
#include "plot/settings.h"

namespace {

constexpr int64_t FullTurn = 36000;
constexpr int64_t LowestBeta = 100;
constexpr int64_t HighestBeta = 8900;
// Far beyond any angle worth typing, and small enough that a drag of any
// length cannot overflow the count of hundredths.
constexpr long double AngleLimit = 1e12L;

std::optional<long double> Number(const std::string& text)
{
    long double v = 0;
    try {
        if (!ReadNumber(text, v)) return std::nullopt;
    } catch (const FloatFault&) {
        return std::nullopt; // beyond the extended range: not a start for a drag
    }
    return v;
}

int64_t Hundredths(long double degrees) { return std::llround(degrees * 100); }

int64_t Wrapped(int64_t alfa)
{
    alfa %= FullTurn;
    if (alfa <= 0) alfa += FullTurn;
    return alfa;
}

// Strips the zeros that end a fixed-point text, and the point if nothing is left after it.
std::string WithoutTrailingZeros(std::string text)
{
    if (text.find('.') == std::string::npos) return text;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

TAngles TurnedWithin(TAngles start, int dx, int dy, int64_t lowestBeta)
{
    // Pixels are ints and the start is bounded, so the hundredths fit.
    return {Wrapped(start.Alfa + HundredthsPerPixel * dx),
            std::clamp(start.Beta - HundredthsPerPixel * dy, lowestBeta, HighestBeta)};
}

} // namespace

std::optional<TAngles> TurnStart(const std::string& alfa, const std::string& beta)
{
    const TFloatState state;
    const std::optional<long double> a = Number(alfa), b = Number(beta);
    if (!a || !b) return std::nullopt;
    const long double withinTurn = std::fmod(*a, 360.0L);
    return TAngles{Wrapped(Hundredths(withinTurn)), Hundredths(std::clamp(*b, -AngleLimit, AngleLimit))};
}

TAngles Turned(TAngles start, int dx, int dy) { return TurnedWithin(start, dx, dy, LowestBeta); }

TAngles TurnedLight(TAngles start, int dx, int dy) { return TurnedWithin(start, dx, dy, -HighestBeta); }

std::string AngleText(int64_t hundredths)
{
    const uint64_t magnitude = hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", hundredths < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return WithoutTrailingZeros(text);
}

std::optional<std::string> DistanceAfter(const std::string& distance, int notches)
{
    const TFloatState state;
    const std::optional<long double> d = Number(distance);
    if (!d || notches == 0) return std::nullopt;
    const long double d2 = *d * std::pow(0.9L, static_cast<long double>(notches));
    if (!(std::fabs(d2) <= DBL_MAX)) return std::nullopt;
    // Two decimals, and more below 1 so that a close eye keeps three
    // significant digits and never reads as 0.
    const int decimals = d2 == 0 ? 2 : std::clamp(2 - static_cast<int>(std::floor(std::log10(std::fabs(d2)))), 2, 12);
    char text[400];
    std::snprintf(text, sizeof text, "%.*Lf", decimals, d2);
    std::string shown = WithoutTrailingZeros(text);
    if (shown == "-0") shown = "0";
    long double back = 0;
    if (shown == distance || !ReadNumber(shown, back) || (back == 0) != (*d == 0)) return std::nullopt;
    return shown;
}
