#include "overlay/ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int MaxTicks = 7;
constexpr const char* Minus = "\u2212";

// The text of q * 10^k. Fixed point while that stays short, otherwise a
// mantissa with the exponent, trailing zeros dropped: "−0.5", "250", "1.2e-300".
std::string DecimalText(int64_t q, int k)
{
    if (q == 0) return "0";
    const std::string digits = std::to_string(q < 0 ? -static_cast<uint64_t>(q) : static_cast<uint64_t>(q));
    const int count = static_cast<int>(digits.size());
    const int exponent = k + count - 1; // of the leading digit
    std::string text = q < 0 ? Minus : "";
    if (k >= -6 && exponent < 6) {
        // Digits before the point (at least a zero), then -k after it.
        const int before = count + k;
        if (before <= 0) text += "0";
        for (int i = 0; i < std::max(before, 0); ++i) text += i < count ? digits[static_cast<size_t>(i)] : '0';
        if (k < 0) text += ".";
        for (int i = before; i < count; ++i) text += i < 0 ? '0' : digits[static_cast<size_t>(i)];
        return text;
    }
    size_t significant = digits.find_last_not_of('0') + 1;
    text += digits[0];
    if (significant > 1) text.append(".").append(digits, 1, significant - 1);
    return text.append("e").append(exponent < 0 ? "-" : "").append(std::to_string(std::abs(exponent)));
}

// Nine significant digits, for the one tick of a range too thin to divide.
std::string RoundedText(double v)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 9).ptr;
    std::string text;
    for (const char* c = buffer; c != end; ++c) {
        if (*c == '+') continue;
        text += *c == '-' ? std::string(Minus) : std::string(1, *c);
    }
    return text;
}

} // namespace

std::vector<TTick> RoundTicks(double lo, double hi)
{
    if (lo > hi) std::swap(lo, hi);
    // Extended precision holds the span of any two doubles and every step
    // from 10^-330 to 10^310 that the search below can try.
    const long double span = static_cast<long double>(hi) - lo;
    const long double size = std::max(std::fabs(static_cast<long double>(lo)), std::fabs(static_cast<long double>(hi)));
    // Ticks that differ only past the ninth digit tell a reader nothing (and
    // a flat surface has no span at all): one tick in the middle.
    if (span <= 1e-9L * size) {
        const double middle = static_cast<double>(lo + span / 2);
        return {{middle, RoundedText(middle)}};
    }
    const int top = static_cast<int>(std::floor(std::log10(span / MaxTicks)));
    for (int k = top; k <= top + 1; ++k) {
        for (const int m : {1, 2, 5}) {
            const long double step = m * std::pow(10.0L, k);
            // An end a rounding error off a multiple of the step keeps its tick.
            const long double first = std::ceil(lo / step - 1e-7L), last = std::floor(hi / step + 1e-7L);
            if (last - first + 1 > MaxTicks) continue;
            // The step is at least a 70th of the span, and the span at least
            // 10^-9 of the larger end, so the multiples stay below 10^11.
            std::vector<TTick> ticks;
            for (auto i = static_cast<int64_t>(first); i <= static_cast<int64_t>(last); ++i)
                ticks.push_back({static_cast<double>(i * step), DecimalText(i * m, k)});
            return ticks;
        }
    }
    return {}; // not reached: 10^(top+1) is more than a seventh of the span
}
