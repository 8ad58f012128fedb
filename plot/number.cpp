#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "base/float_fault.h"
#include "base/float_state.h"
#include "base/printable.h"
#include "plot/settings.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal text to extended precision whatever the process locale says the
// decimal separator is.
long double DecimalToExtended(const std::string& text)
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtold_l(text.c_str(), nullptr, c_locale);
}

} // namespace

bool ReadNumber(const std::string& text, long double& value)
{
    const TFloatState state;
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string s = text.substr(b, e - b);

    // number := [sign] digits ["." digits] [("E"|"e") [sign] digit+]
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissa;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++mantissa;
    }
    if (mantissa > 0 && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    if (i != s.size()) return false;

    // "", ".", "+" and "-" hold no digit and read as 0.
    value = mantissa == 0 ? 0.0L : DecimalToExtended(s);
    if (std::isinf(value)) // beyond even the extended range
        throw FloatFault(FaultKind::Overflow);
    return true;
}

std::string MalformedNumberText(const std::string& text)
{
    return "Chybné číslo: '" + Printable(text) + "'";
}

double Round40(long double v)
{
    const TFloatState state;
    if (v == 0) return 0.0;
    int exponent = 0;
    long double m = std::frexp(std::fabs(v), &exponent); // |v| = m * 2^exponent, m in [0.5, 1)
    long double kept = std::floor(std::ldexp(m, 40) + 0.5L); // ties away from zero
    long double r = std::ldexp(kept, exponent - 40);
    if (r >= 0x1p127L) throw FloatFault(FaultKind::Overflow);
    if (r < 0x1p-128L) return 0.0;
    return static_cast<double>(v < 0 ? -r : r); // 40 bits always fit a double
}

std::string FormatFixed(double v, int decimals)
{
    const TFloatState state;
    // The exact decimal expansion of the double, then rounding by hand, so a
    // value that lies exactly halfway (0.125) goes away from zero.
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.60f", std::fabs(v));
    std::string digits(exact);
    const size_t point = digits.find('.');
    const auto places = static_cast<size_t>(decimals);
    std::string whole = digits.substr(0, point);
    std::string frac = digits.substr(point + 1, places);
    bool up = digits[point + 1 + places] >= '5';
    std::string n = whole + frac; // the value in units of the last place
    if (up) {
        int k = static_cast<int>(n.size()) - 1;
        while (k >= 0 && n[static_cast<size_t>(k)] == '9') n[static_cast<size_t>(k--)] = '0';
        if (k < 0) n.insert(n.begin(), '1');
        else ++n[static_cast<size_t>(k)];
    }
    bool zero = n.find_first_not_of('0') == std::string::npos;
    std::string out = (v < 0 && !zero) ? "-" : "";
    out += n.substr(0, n.size() - places) + "." + n.substr(n.size() - places);
    return out;
}

std::string FormatFixed2(double v) { return FormatFixed(v, 2); }
