#pragma once
// The control panel's field texts and how they become the settings of a pass.
// The core knows the fields by name only; any front end supplies their texts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/plot_state.h"

// In the order ReadSettings reads them.
enum class TField {
    EditX1, EditX2, EditY1, EditY2,
    EditSegmX, EditSegmY,
    EditBoundX1, EditBoundX2, EditBoundY1, EditBoundY2,
    EditAlfa, EditBeta, EditAlfaLight, EditBetaLight, EditD,
    EditRov,
    EditLight, EditGloss, EditDisp,
};
constexpr int FieldCount = 19;
using TFieldTexts = std::array<std::string, FieldCount>;

inline std::string& Text(TFieldTexts& texts, TField f) { return texts[static_cast<int>(f)]; }
inline const std::string& Text(const TFieldTexts& texts, TField f) { return texts[static_cast<int>(f)]; }
const char* FieldName(TField f);
// The panel's design texts ("2.25" in EditY2, out of proportion with the rest).
TFieldTexts DefaultFieldTexts();

// The settings of one pass that do not live in the plot state.
struct TSettings {
    std::string Formula;
    int32_t SegmX = 0;
    int32_t SegmY = 0;
    double Alfa = 0, Beta = 0;
    double Light = 0, Gloss = 0, Disp = 0;
    double BoundX1 = 0, BoundX2 = 0, BoundY1 = 0, BoundY2 = 0;
};

// The steps of the walk: each span of the bounds over its segments, in
// extended precision, stored as a double. Throws FloatFault for no segments
// or a step beyond the double range.
struct TGridSteps {
    double DX, DY;
};
TGridSteps GridSteps(const TSettings& s);

// Reads the fields in order into settings and plot (X1..Y2, AlfaLight,
// BetaLight, CenterDist). Returns "" or the malformed-number text, with the
// offending field in badField; throws FloatFault for a value too large to hold.
std::string ReadSettings(TDraw3D& plot, const TFieldTexts& texts, TSettings& settings, TField& badField);

// The settings of texts as ReadSettings reads them, for what needs them
// without drawing: nothing when a field is malformed. Throws FloatFault for a
// value too large to hold, as ReadSettings does.
std::optional<TSettings> SettingsOf(const TFieldTexts& texts);

// Number := blanks [sign] digits ["." digits] [("E"|"e") [sign] digit+] blanks.
// Empty text, ".", or a sign alone read as 0. False for anything else; a
// number beyond even the extended range throws FloatFault (overflow).
bool ReadNumber(const std::string& text, long double& value);
std::string MalformedNumberText(const std::string& text); // "Chybné číslo: 'TEXT'", TEXT printable
// Rounds to 40 significant bits, ties away from zero (the six-byte real);
// below 2^-128 gives 0, 2^127 or more is an overflow.
double Round40(long double v);
// Fixed point, half away from zero on the exact binary value; 1 to 50 decimals.
std::string FormatFixed(double v, int decimals);
std::string FormatFixed2(double v); // two decimals

// The window in the proportion of a picture (the view's client area): its
// left, right and bottom edges as EditX1, EditX2 and EditY1 give them, and
// the top edge that follows, with its text for EditY2: two decimals, or as
// many more as a window far wider than high needs to stay drawable (when two
// decimals would read back as EditY1).
struct TTopEdge {
    double X1, X2, Y1, Y2;
    std::string Text;
};
// Nothing when one of EditX1, EditX2, EditY1 is malformed. Throws FloatFault
// for a width of 0 or a value beyond the double range.
std::optional<TTopEdge> TopEdge(const TFieldTexts& texts, int32_t width, int32_t height);
