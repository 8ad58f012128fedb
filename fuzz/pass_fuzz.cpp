// The nineteen field texts -> a whole render pass into a 64 x 64 picture.
// The input is the texts in the order ReadSettings reads them, one per line;
// fields past the last line keep their default texts. Every outcome must be a
// picture, one of the program's texts, or a FloatFault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formula/formula.h"
#include "base/float_fault.h"
#include "plot/render_pass.h"
#include "raster/draw.h"

namespace {

// Counts beyond this would let one input draw for seconds; the walk's
// handling of larger counts is the same code with a longer loop.
constexpr long double MaxSegments = 64;

// A count that ReadSettings would accept is clipped to MaxSegments, keeping
// its sign; malformed texts and counts outside int32 stay as they are.
void CapSegments(std::string& text)
{
    long double v;
    try {
        if (!ReadNumber(text, v)) return;
    } catch (const FloatFault&) {
        return; // beyond even the extended range: the pass faults on it
    }
    if (std::fabs(v) > MaxSegments && std::fabs(v) < 2147483648.0L) text = v < 0 ? "-64" : "64";
}

bool IsProgramText(const std::string& err)
{
    for (const char* t : {ErrBadExpression, ErrBadNumber, ErrBadExpressionEval, ErrDivisionByZero, ErrPowerBase,
                          ErrLogArgument, ErrTangent, ErrSqrtArgument, ErrArcsinArgument, ErrArccosArgument,
                          ErrFactorialArgument, ErrPowerTooLong, ErrBadWalk})
        if (err == t) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFieldTexts texts = DefaultFieldTexts();
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (int f = 0; f < FieldCount && at <= input.size(); ++f) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        texts[f] = input.substr(at, end - at);
        at = end + 1;
    }
    CapSegments(Text(texts, TField::EditSegmX));
    CapSegments(Text(texts, TField::EditSegmY));

    TDraw3D plot{};
    SetupImage(plot, 64, 64);
    int errors = 0, repaints = 0;
    TPassPlatform platform;
    platform.ShowError = [&](const std::string&) { ++errors; };
    platform.Repaint = [&] { ++repaints; };
    platform.Threads = 1;
    try {
        const TPassOutcome outcome = Plocha(plot, texts, platform);
        switch (outcome.End) {
        case TPassEnd::Drawn:
            if (errors != 0 || repaints != 1) __builtin_trap();
            break;
        case TPassEnd::Error:
            if (errors != 1 || repaints != 0) __builtin_trap();
            if (outcome.BadField ? outcome.Err != MalformedNumberText(Text(texts, *outcome.BadField))
                                 : !IsProgramText(outcome.Err))
                __builtin_trap();
            break;
        case TPassEnd::Cancelled:
            __builtin_trap(); // nothing here cancels
        }
    } catch (const FloatFault&) {
        if (repaints != 0) __builtin_trap();
    }
    return 0;
}
