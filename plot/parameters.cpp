/*
 * Checks typed parameters and turns their texts into doubles. ParameterValues hands each one to
 * ParameterFault together with those already accepted, and stops at the first fault. Both read
 * values through ValueOf, so a text that passes the check converts the same way afterwards.
 */
#include "plot/parameters.h"

#include "base/float_fault.h"
#include "base/float_state.h"
#include "base/printable.h"
#include "plot/settings.h"

namespace {

// The value as a number written in a formula reads it: extended precision,
// then stored as a double; nothing when the text is no number or the value
// lies beyond the double range.
bool ValueOf(const std::string& text, double& value)
{
    const TFloatState state;
    // ReadNumber throws for a text such as 1e5000; the catch makes that the same false as a
    // malformed text. A lone sign is no fault and reads as 0.
    try {
        long double v = 0;
        if (!ReadNumber(text, v)) return false;
        value = Store(v);
        return true;
    } catch (const FloatFault&) {
        return false;
    }
}

} // namespace

bool SameParameterName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, independent of the locale; other bytes must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The order of the tests decides which fault is reported: a repeated name in a full list is "given
// twice", not one too many.
std::string ParameterFault(const TParameterText& parameter, const std::vector<TParameterText>& before)
{
    const std::string label = "parameter '" + Printable(parameter.Name) + "': ";
    if (std::string fault = ParameterNameFault(parameter.Name); !fault.empty()) return label + fault;
    for (const TParameterText& earlier : before)
        if (SameParameterName(earlier.Name, parameter.Name)) return label + "given twice";
    if (before.size() >= MaxParameters) return label + "at most " + std::to_string(MaxParameters) + " parameters";
    double value = 0;
    if (!ValueOf(parameter.Value, value))
        return label + "the value '" + Printable(parameter.Value) + "' is no number within the double range";
    return "";
}

std::string ParameterValues(const std::vector<TParameterText>& texts, std::vector<TParameter>& values)
{
    values.clear();
    std::vector<TParameterText> before;
    for (const TParameterText& p : texts) {
        if (std::string fault = ParameterFault(p, before); !fault.empty()) {
            values.clear();
            return fault;
        }
        double value = 0;
        // The result can be ignored: ParameterFault has just read this same text successfully.
        ValueOf(p.Value, value);
        values.push_back({p.Name, value});
        // Added only after its own check, so a parameter is never compared with itself. For a, b,
        // A the third is refused.
        before.push_back(p);
    }
    return "";
}
