/*
 * Reads the texts of --animate, --frames and --fps, and works out the document that each frame
 * draws. The readers return "" on success and leave their output argument untouched on failure.
 * ReadAnimated accepts a name that is a field or one of the document's parameters. FrameDocument
 * looks that name up again in the same order and writes FrameValue's number back as text.
 */
#include "animation/animation.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/number_text.h"
#include "plot/parameters.h"

namespace {

struct TFieldName {
    const char* Name;
    TField Field;
};
// The settings of the view and the light that an animation may move, by their options' names.
constexpr std::array FieldNames{
    TFieldName{"alfa", TField::EditAlfa},
    TFieldName{"beta", TField::EditBeta},
    TFieldName{"light-alfa", TField::EditAlfaLight},
    TFieldName{"light-beta", TField::EditBetaLight},
    TFieldName{"dist", TField::EditD},
};

std::optional<TField> FieldOf(std::string_view name)
{
    for (const TFieldName& f : FieldNames)
        if (name == f.Name) return f.Field;
    return std::nullopt;
}

bool IsParameter(const TDocument& doc, const std::string& name)
{
    for (const TParameterText& p : doc.Options.Parameters)
        if (SameParameterName(p.Name, name)) return true;
    return false;
}

} // namespace

std::vector<std::string> AnimatedFields()
{
    std::vector<std::string> names;
    for (const TFieldName& f : FieldNames) names.emplace_back(f.Name);
    return names;
}

std::string ReadAnimated(const std::string& text, const TDocument& doc, std::vector<TAnimated>& animated)
{
    const size_t eq = text.find('=');
    const size_t dots = text.find("..", eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || dots == std::string::npos)
        return "--animate takes WHAT=FROM..TO, as alfa=0..360 or a=-1..1";
    TAnimated a{text.substr(0, eq)};
    if (!FieldOf(a.What) && !IsParameter(doc, a.What))
        return "--animate: '" + a.What + "' is none of alfa, beta, light-alfa, light-beta, dist or a --param's name";
    // A field is matched by its exact name, a parameter by SameParameterName, so two spellings
    // which that function holds equal count as one setting.
    for (const TAnimated& earlier : animated)
        if (earlier.What == a.What || (!FieldOf(a.What) && SameParameterName(earlier.What, a.What)))
            return "--animate: '" + a.What + "' is animated twice";
    const std::string_view range = std::string_view(text).substr(eq + 1);
    // The position of ".." counted within range: in "alfa=0..360" eq is 4 and dots 6, so split is
    // 1, which leaves "0" before it and "360" from offset 3.
    const size_t split = dots - eq - 1;
    if (!ReadDouble(range.substr(0, split), a.From) || !ReadDouble(range.substr(split + 2), a.To))
        return "--animate " + a.What + "=FROM..TO takes two numbers, as 0..360";
    animated.push_back(a);
    return "";
}

std::string ReadFrames(const std::string& text, int32_t& frames)
{
    const std::string usage = "--frames takes a whole number of frames, 1 to " + std::to_string(MaxFrames);
    int32_t n = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is refused
    // by the test on stop. A number too big for int32_t comes back as an error.
    if (error != std::errc() || stop != text.data() + text.size() || n < 1 || n > MaxFrames) return usage;
    frames = n;
    return "";
}

std::string ReadFps(const std::string& text, double& fps)
{
    double f = 0;
    // Written as !(f > 0) so that a NaN is refused too; f <= 0 would let it through.
    if (!ReadDouble(text, f) || !(f > 0) || f > MaxFps)
        return "--fps takes the frames a second, above 0 and at most " + DoubleText(MaxFps);
    fps = f;
    return "";
}

double FrameValue(const TAnimated& a, int32_t frame, int32_t frames)
{
    // Both ends return the given numbers themselves, free of rounding. A single frame shows From,
    // and the division by frames - 1 below never meets zero.
    if (frames <= 1 || frame <= 0) return a.From;
    if (frame >= frames - 1) return a.To;
    const double t = static_cast<double>(frame) / (frames - 1);
    const double span = a.To - a.From;
    // Ends of opposite signs near the double range's limits: each end weighed apart.
    return std::isfinite(span) ? a.From + span * t : a.From * (1 - t) + a.To * t;
}

TDocument FrameDocument(const TDocument& doc, const TAnimation& animation, int32_t frame)
{
    TDocument at = doc;
    for (const TAnimated& a : animation.Animated) {
        const std::string value = DoubleText(FrameValue(a, frame, animation.Frames));
        // Fields are looked up first, so a parameter that shares a field's name is not moved by
        // it.
        if (const std::optional<TField> field = FieldOf(a.What)) {
            Text(at.Fields, *field) = value;
            continue;
        }
        for (TParameterText& p : at.Options.Parameters)
            if (SameParameterName(p.Name, a.What)) p.Value = value;
    }
    return at;
}
