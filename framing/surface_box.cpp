/*
 * Gathers points into an axis-aligned box and uses its corners to limit how near the eye may come.
 * The limit is measured along the viewing direction, and a wanted distance short of it is replaced
 * by a rounded text or by no move at all.
 */
#include "framing/surface_box.h"

#include <algorithm>
#include <cmath>

#include "base/float_fault.h"
#include "base/float_state.h"
#include "framing/fit.h"
#include "geometry/viewpoint.h"

void TSurfaceBox::Add(TVector3 p)
{
    Box.X = {std::min(Box.X.Lo, p.X), std::max(Box.X.Hi, p.X)};
    Box.Y = {std::min(Box.Y.Lo, p.Y), std::max(Box.Y.Hi, p.Y)};
    Box.Z = {std::min(Box.Z.Lo, p.Z), std::max(Box.Z.Hi, p.Z)};
}

std::array<TVector3, 8> TSurfaceBox::Corners() const { return BoxCorners(Box); }

std::array<TVector3, 8> BoxCorners(const TAxesBox& box)
{
    std::array<TVector3, 8> corners{};
    // Bits 0, 1 and 2 of i choose the high end of X, Y and Z: corner 5 is high, low, high.
    for (int i = 0; i < 8; ++i)
        corners[static_cast<size_t>(i)] = {i & 1 ? box.X.Hi : box.X.Lo, i & 2 ? box.Y.Hi : box.Y.Lo,
                                           i & 4 ? box.Z.Hi : box.Z.Lo};
    return corners;
}

double ClearEyeDistance(const TAxesBox& box, TVector3 viewDir, double clearance)
{
    double reach = -std::numeric_limits<double>::infinity();
    // The largest dot product belongs to the corner furthest along viewDir, which the eye has to
    // clear first.
    for (const TVector3& c : BoxCorners(box))
        reach = std::max(reach, viewDir.X * c.X + viewDir.Y * c.Y + viewDir.Z * c.Z);
    const double diagonal = std::hypot(box.X.Hi - box.X.Lo, box.Y.Hi - box.Y.Lo, box.Z.Hi - box.Z.Lo);
    return reach + clearance * diagonal;
}

std::optional<std::string> EyeStoppedAt(const TAxesBox& box, const TFieldTexts& texts, const std::string& wanted)
{
    const TFloatState state;
    long double alfa, beta, now, next;
    if (!ReadNumber(Text(texts, TField::EditAlfa), alfa) || !ReadNumber(Text(texts, TField::EditBeta), beta)
        || !ReadNumber(Text(texts, TField::EditD), now) || !ReadNumber(wanted, next))
        return std::nullopt;
    TDraw3D plot{};
    try {
        SetViewpoint(plot, plot.Eye, static_cast<double>(alfa), static_cast<double>(beta), 1);
    } catch (const FloatFault&) {
        return std::nullopt;
    }
    const double stop = WheelStopDistance(box, plot.ViewDir);
    if (!std::isfinite(stop) || next >= stop) return wanted;
    // An eye already at or within the stop stays put rather than being pushed outwards.
    if (now <= stop || !(stop > 0)) return std::nullopt;
    // Three significant digits, upwards: the eye stays short of the stop.
    const std::string text = RoundedText(stop, static_cast<int>(std::floor(std::log10(std::fabs(stop)))) - 2, 1);
    long double shown;
    // Rounding up may reach the present distance: a stop of 12.34 reads 12.4, so an eye at 12.35
    // does not move.
    if (!ReadNumber(text, shown) || shown >= now) return std::nullopt;
    return text;
}
