#pragma once
// The box around a surface, and how near the eye may come to it: a point P
// lies in front of the eye at distance D along the unit view direction n
// when n . P < D, so the box lies wholly in front when every corner does.
//
//   TSurfaceBox box;
//   box.Add({x, y, z});                                   // every corner drawn
//   double d = NearestEyeDistance(box.Box, plot.ViewDir); // Fit's least distance
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "base/plot_state.h"
#include "overlay/axes_box.h"
#include "plot/settings.h"

struct TSurfaceBox {
    static constexpr double Inf = std::numeric_limits<double>::infinity();
    TAxesBox Box{{Inf, -Inf}, {Inf, -Inf}, {Inf, -Inf}};

    void Add(TVector3 p);
    bool Empty() const { return !(Box.X.Lo <= Box.X.Hi); }
    std::array<TVector3, 8> Corners() const;
};

std::array<TVector3, 8> BoxCorners(const TAxesBox& box);

// The least centre distance at which every corner of the box lies in front
// of the eye by `clearance` times the box's diagonal.
double ClearEyeDistance(const TAxesBox& box, TVector3 viewDir, double clearance);

// Fit's: the nearest corner half a diagonal in front, so that the near side
// of the surface is drawn at most three times the scale of the far side.
inline double NearestEyeDistance(const TAxesBox& box, TVector3 viewDir)
{
    return ClearEyeDistance(box, viewDir, 0.5);
}

// Ctrl + wheel's: the eye stops just short of the box.
inline double WheelStopDistance(const TAxesBox& box, TVector3 viewDir)
{
    return ClearEyeDistance(box, viewDir, 0.05);
}

// The centre distance Ctrl + wheel moves to when it brings the eye nearer to
// `wanted`: wanted itself while the eye stays short of the box (at the view
// of texts' angles), else the stop, or nothing when the eye stands at the
// stop or nearer already (or the texts give no view).
std::optional<std::string> EyeStoppedAt(const TAxesBox& box, const TFieldTexts& texts, const std::string& wanted);
