#pragma once
// Smooth edges: the scene drawn at K times the picture's size in both
// directions, over the same view, and averaged down to the picture's size
// (AverageDown), so that edges, the silhouette and the crossings of surfaces
// come out in the shades between the colours on either side.
//
//   TSceneRecord record;
//   TPassOutcome outcome = SmoothSceneWithOverlays(plot, texts, further, platform, 3, colours, {axes, true}, &record);
//
// The plot state ends as the plain pass leaves it, mapped to plot's own
// image. The record, when asked for, is of the picture's size: each pixel
// holds the cell and the surface of the large picture's pixel nearest its
// centre. The axes are drawn over the averaged picture at its own size, their
// far edges showing as much as the background shows in each pixel, and so is
// the colour scale. The drawn
// cells are not handed out (a vector file is smooth at any size). A pass that
// ends before its set-up leaves the picture as it was, as the plain pass does.
#include <cstdint>
#include <vector>

#include "plot/render_pass.h"
#include "overlay/overlays.h"
#include "scene/scene.h"

inline constexpr int32_t MaxSmooth = 4;
// The largest side of the large picture; a larger K is lowered to fit.
inline constexpr int32_t MaxSmoothSide = 16384;

TPassOutcome SmoothSceneWithOverlays(TDraw3D& plot, const TFieldTexts& texts,
                                     const std::vector<TSceneSurface>& further, TPassPlatform platform, int32_t k,
                                     const TSceneColours& colours, TOverlays overlays, TSceneRecord* record,
                                     const TSceneCut& cut = {});
