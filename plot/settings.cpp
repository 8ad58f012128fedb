#include "plot/settings.h"

#include "base/float_state.h"
#include "base/float_fault.h"

namespace {

constexpr const char* Names[FieldCount] = {
    "EditX1", "EditX2", "EditY1", "EditY2",
    "EditSegmX", "EditSegmY",
    "EditBoundX1", "EditBoundX2", "EditBoundY1", "EditBoundY2",
    "EditAlfa", "EditBeta", "EditAlfaLight", "EditBetaLight", "EditD",
    "EditRov",
    "EditLight", "EditGloss", "EditDisp",
};

// Reads one numeric field; a malformed text leaves its name in badField.
struct TFieldReader {
    const TFieldTexts& texts;
    TField& badField;
    std::string err;

    bool Number(TField f, long double& value)
    {
        if (ReadNumber(Text(texts, f), value)) return true;
        badField = f;
        err = MalformedNumberText(Text(texts, f));
        return false;
    }
    bool Plain(TField f, double& out)
    {
        long double v;
        if (!Number(f, v)) return false;
        out = Store(v);
        return true;
    }
    bool Rounded(TField f, double& out)
    {
        long double v;
        if (!Number(f, v)) return false;
        out = Round40(v);
        return true;
    }
    bool Count(TField f, int32_t& out)
    {
        double v;
        if (!Rounded(f, v)) return false;
        out = TruncInt(v);
        return true;
    }
    bool PlusTen(TField f, double& out)
    {
        double v;
        if (!Plain(f, v)) return false;
        out = Store(static_cast<long double>(v) + 10);
        return true;
    }
};

// The top edge's text: two decimals, the panel's format for it, unless they
// read back (as the pass reads the field) equal to the bottom edge, which
// happens for a window far wider than high and would end the pass with a
// division by zero; then the fewest further decimals that keep the two
// edges apart and in their order. When no text does (the edges lie closer
// than the field's 40 bits tell apart), or reading back would fault, the two
// decimals stay and the pass reports what it meets.
std::string ProportionalText(double Y2, long double y1)
{
    constexpr int MaxDecimals = 50; // FormatFixed's reach
    const std::string twoDecimals = FormatFixed2(Y2);
    const double bottom = Store(y1);
    if (Y2 == bottom) return twoDecimals;
    try {
        const double y1Read = Round40(y1);
        const auto read = [](const std::string& text) {
            long double value = 0;
            ReadNumber(text, value);
            return Round40(value);
        };
        if (read(twoDecimals) != y1Read) return twoDecimals;
        for (int decimals = 3; decimals <= MaxDecimals; ++decimals) {
            std::string text = FormatFixed(Y2, decimals);
            const double y2Read = read(text);
            if (Y2 > bottom ? y2Read > y1Read : y2Read < y1Read) return text;
        }
    } catch (const FloatFault&) {
    }
    return twoDecimals;
}

} // namespace

const char* FieldName(TField f) { return Names[static_cast<int>(f)]; }

TFieldTexts DefaultFieldTexts()
{
    return {"-3.5", "3", "-4", "2.25", "50", "50", "-2", "2", "-2", "2",
            "20", "30", "60", "30", "7", "-4*exp(-x^2-y^2)", "50", "50", "50"};
}

std::string ReadSettings(TDraw3D& plot, const TFieldTexts& texts, TSettings& s, TField& badField)
{
    const TFloatState state;
    // Each value is stored before the next field is read, so a fault part-way
    // leaves the earlier fields read.
    TFieldReader r{texts, badField, {}};
    using F = TField;
    bool ok = r.Rounded(F::EditX1, plot.X1) && r.Rounded(F::EditX2, plot.X2)
        && r.Rounded(F::EditY1, plot.Y1) && r.Rounded(F::EditY2, plot.Y2)
        && r.Count(F::EditSegmX, s.SegmX) && r.Count(F::EditSegmY, s.SegmY)
        && r.Rounded(F::EditBoundX1, s.BoundX1) && r.Rounded(F::EditBoundX2, s.BoundX2)
        && r.Rounded(F::EditBoundY1, s.BoundY1) && r.Rounded(F::EditBoundY2, s.BoundY2)
        && r.Plain(F::EditAlfa, s.Alfa) && r.Plain(F::EditBeta, s.Beta)
        && r.Plain(F::EditAlfaLight, plot.AlfaLight) && r.Plain(F::EditBetaLight, plot.BetaLight)
        && r.Plain(F::EditD, plot.CenterDist);
    if (!ok) return r.err;
    s.Formula = Text(texts, F::EditRov);
    if (r.PlusTen(F::EditLight, s.Light) && r.PlusTen(F::EditGloss, s.Gloss))
        r.Plain(F::EditDisp, s.Disp);
    return r.err;
}

TGridSteps GridSteps(const TSettings& s)
{
    const TFloatState state;
    const double dx = Store(Quotient(static_cast<long double>(s.BoundX2) - s.BoundX1, s.SegmX));
    const double dy = Store(Quotient(static_cast<long double>(s.BoundY2) - s.BoundY1, s.SegmY));
    return {dx, dy};
}

std::optional<TSettings> SettingsOf(const TFieldTexts& texts)
{
    // The window, the light and the eye's distance that ReadSettings also
    // reads are the pass's own state; here they are read and let go.
    TDraw3D view{};
    TSettings s;
    TField bad{};
    if (!ReadSettings(view, texts, s, bad).empty()) return std::nullopt;
    return s;
}

std::optional<TTopEdge> TopEdge(const TFieldTexts& texts, int32_t width, int32_t height)
{
    const TFloatState state;
    long double x1, x2, y1;
    if (!ReadNumber(Text(texts, TField::EditX1), x1) || !ReadNumber(Text(texts, TField::EditX2), x2)
        || !ReadNumber(Text(texts, TField::EditY1), y1))
        return std::nullopt;
    const double X1 = Store(x1), X2 = Store(x2), Y1 = Store(y1);
    // The window gets the proportions of the picture, so a unit is as many
    // pixels across as it is up.
    const long double span = static_cast<long double>(height) * (static_cast<long double>(X2) - X1);
    const double Y2 = Store(Quotient(span, width) + Y1);
    return TTopEdge{X1, X2, Y1, Y2, ProportionalText(Y2, y1)};
}
