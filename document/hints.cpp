#include "document/hints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>

#include "base/float_state.h"
#include "document/options.h"
#include "formula/formula.h"
#include "formula/hint.h"

namespace {

// The shortest text that reads back as v, with an exponent only for a
// magnitude that would otherwise need many zeros (90, not 9e+01).
std::string Number(double v)
{
    const bool plain = std::fabs(v) >= 1e-5 && std::fabs(v) < 1e16;
    char text[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v && (!plain || !std::strchr(text, 'e'))) break;
    }
    return text;
}

// Where an evaluation failed, and why the walk was there when it lies past
// a bound: each row and column ends once its position passes the upper
// bound, so when the last step lands on the bound or just below it, one more
// segment is walked beyond it.
std::string PointHint(const TDocument& doc, const TDraw3D& plot)
{
    std::string hint = "it arose at x = " + Number(plot.X) + ", y = " + Number(plot.Y);
    TSettings s;
    try {
        const std::optional<TSettings> read = SettingsOf(doc.Fields);
        if (!read) return hint;
        s = *read;
    } catch (const FloatFault&) {
        return hint;
    }
    const bool pastX = plot.X > s.BoundX2, pastY = plot.Y > s.BoundY2;
    if (!pastX && !pastY) return hint;
    const std::string axis = pastX ? "x" : "y";
    const double at = pastX ? plot.X : plot.Y, bound = pastX ? s.BoundX2 : s.BoundY2;
    const double step = pastX ? (s.BoundX2 - s.BoundX1) / std::max(s.SegmX, 1) : (s.BoundY2 - s.BoundY1) / std::max(s.SegmY, 1);
    if (at - bound > step / 2)
        return hint + ", one segment past the bound " + axis + " = " + Number(bound) + ": the walk draws one more "
               + (pastX ? "column" : "row") + " when its last step lands on the bound or just below it";
    return hint + ", just past the bound " + axis + " = " + Number(bound)
           + ": the steps are added one by one, and their rounding carries the last cell's edge over the bound";
}

// The fault again at the point the pass left in plot, from the formula alone.
bool FormulaFaultsAt(const TDocument& doc, const TDraw3D& plot, FaultKind kind)
{
    TDraw3D at{};
    at.X = plot.X;
    at.Y = plot.Y;
    std::vector<TParameter> parameters;
    std::string err = ParameterValues(doc.Options.Parameters, parameters);
    if (!err.empty()) return false;
    const TPostfix program = CompilePostfix(at, Text(doc.Fields, TField::EditRov), err, parameters);
    if (!err.empty()) return false;
    try {
        EvaluatePostfix(at, program, err);
    } catch (const FloatFault& fault) {
        return fault.Kind() == kind;
    }
    return false;
}

// "--holes (the view window's context menu: Leave holes where undefined)"
std::string OptionHintName(const char* name)
{
    const TOption* o = FindOption(name);
    std::string text = std::string("--") + o->Name;
    if (o->Value) text += std::string(" ") + o->Value;
    return text + " (" + o->Label + ")";
}

// Whether a formula drawn fails at the point the pass left in plot as at a
// pole: by a division by zero, or at the tangent's.
bool PoleAt(const TDocument& doc, const TDraw3D& plot)
{
    std::vector<std::string> formulas{Text(doc.Fields, TField::EditRov)};
    for (const TSceneSurface& surface : doc.Surfaces)
        if (surface.Visible) formulas.push_back(surface.Formula);
    std::vector<TParameter> parameters;
    if (!ParameterValues(doc.Options.Parameters, parameters).empty()) return false;
    for (const std::string& formula : formulas) {
        TDraw3D at{};
        at.X = plot.X;
        at.Y = plot.Y;
        std::string err;
        const TPostfix program = CompilePostfix(at, formula, err, parameters);
        if (!err.empty()) continue;
        try {
            EvaluatePostfix(at, program, err);
        } catch (const FloatFault& fault) {
            if (fault.Kind() == FaultKind::DivisionByZero) return true;
            continue;
        }
        if (err == ErrDivisionByZero || err == ErrTangent) return true;
    }
    return false;
}

// What holes, and at a pole the height range, would draw instead of a pass
// that stops where the formula has no value.
std::vector<std::string> EdgeHints(const TDocument& doc, bool pole)
{
    if (doc.Options.Holes) return {};
    std::string hint = OptionHintName("holes")
                       + " draws the surface wherever the formula has a value, each cell cut along the edge where "
                         "the values end";
    if (pole && !doc.Options.ZRange)
        hint += "; at a pole such as this one, add " + OptionHintName("z-range")
                + ": the surface on either side ends within the range, with no wall across the pole";
    return {hint};
}

// The field's value as the pass reads it, or none when it is no number or
// beyond the double range (the pass reports those itself).
std::optional<double> FieldValue(const TFieldTexts& fields, TField field)
{
    long double value = 0;
    try {
        if (!ReadNumber(Text(fields, field), value)) return std::nullopt;
        return Round40(value);
    } catch (const FloatFault&) {
        return std::nullopt;
    }
}

// The light's vertical angle the help states; past it the light still falls
// as its angle says, so a warning is all that is owed.
constexpr double LightBetaLimit = 89;

} // namespace

std::string FieldHintName(TField field)
{
    for (const TOption& o : Options())
        if (o.Field == field) return std::string("the field '") + o.Label + "' (--" + o.Name + ")";
    return std::string("the field ") + FieldName(field);
}

std::vector<std::string> PassHints(const TDocument& doc, const TPassOutcome& outcome, const TDraw3D& plot)
{
    const TFloatState state;
    if (outcome.End != TPassEnd::Error) return {};
    if (outcome.BadField) {
        const std::string& text = Text(doc.Fields, *outcome.BadField);
        std::string hint = "it stands in " + FieldHintName(*outcome.BadField) + "; write a decimal number";
        hint += text.find(',') != std::string::npos ? " with a point, not a comma, as in 1.5" : ", as in -3.5 or 1.5";
        return {hint};
    }
    const std::string& formula = Text(doc.Fields, TField::EditRov);
    std::vector<std::string> hints;
    std::vector<TParameter> parameters;
    ParameterValues(doc.Options.Parameters, parameters); // none when they are not sound, as the pass had none
    if (std::string hint = FormulaHint(formula, outcome.Err, parameters); !hint.empty()) hints.push_back(hint);
    if (outcome.Failure == TPassFailure::BadWalk)
        hints.push_back("each upper bound must lie above its lower bound, and " + FieldHintName(TField::EditSegmX)
                        + " and " + FieldHintName(TField::EditSegmY) + " must be 1 or more");
    else if (outcome.Failure == TPassFailure::Point) {
        hints.push_back(PointHint(doc, plot));
        for (std::string& hint : EdgeHints(doc, PoleAt(doc, plot))) hints.push_back(std::move(hint));
    }
    return hints;
}

std::vector<std::string> SettingsWarnings(const TFieldTexts& fields)
{
    const TFloatState state;
    std::vector<std::string> warnings;
    for (const auto& [from, to, axis] : {std::tuple{TField::EditBoundX1, TField::EditBoundX2, "x"},
                                        std::tuple{TField::EditBoundY1, TField::EditBoundY2, "y"}}) {
        const std::optional<double> low = FieldValue(fields, from), high = FieldValue(fields, to);
        if (low && high && *low > *high)
            warnings.push_back(std::string("the bounds of ") + axis + " are reversed: " + FieldHintName(from)
                               + " holds " + Number(*low) + ", above " + Number(*high) + " in " + FieldHintName(to)
                               + ", so only a sliver of the domain is drawn; swap them");
    }
    for (const TField field : {TField::EditSegmX, TField::EditSegmY}) {
        const std::optional<double> count = FieldValue(fields, field);
        // Past the int range the pass reports the count itself.
        if (count && std::fabs(*count) < 2147483647.0 && *count != std::trunc(*count))
            warnings.push_back(FieldHintName(field) + " holds " + Number(*count) + ", a count with a fraction: it "
                               + "counts as " + Number(std::trunc(*count)) + " and the walk may draw a stray flap "
                               + "past the bound; write a whole number");
    }
    if (const std::optional<double> beta = FieldValue(fields, TField::EditBetaLight);
        beta && std::fabs(*beta) > LightBetaLimit)
        warnings.push_back(FieldHintName(TField::EditBetaLight) + " holds " + Number(*beta)
                           + ", outside " + Number(-LightBetaLimit) + " to " + Number(LightBetaLimit) + "; the light falls as that angle says, past the vertical");
    return warnings;
}

std::vector<std::string> FaultHints(const TDocument& doc, const FloatFault& fault, const TDraw3D& plot)
{
    const TFloatState state;
    if (FormulaFaultsAt(doc, plot, fault.Kind())) {
        std::vector<std::string> hints{PointHint(doc, plot)};
        for (std::string& hint : EdgeHints(doc, fault.Kind() == FaultKind::DivisionByZero))
            hints.push_back(std::move(hint));
        return hints;
    }
    TSettings s;
    try {
        const std::optional<TSettings> read = SettingsOf(doc.Fields);
        if (!read) return {};
        s = *read;
    } catch (const FloatFault&) {
        return {"a number is too large to hold; the window fields and the bounds hold values below 1.7E38"};
    }
    if (s.SegmX == 0 || s.SegmY == 0)
        return {FieldHintName(s.SegmX == 0 ? TField::EditSegmX : TField::EditSegmY) + " holds 0; write 1 or more"};
    if (s.Alfa == 0 || s.Beta == 0)
        return {"an angle of 0 puts the eye on an axis, where the projection divides by zero; write 0.1 instead, "
                "in " + FieldHintName(s.Alfa == 0 ? TField::EditAlfa : TField::EditBeta)};
    return {};
}
