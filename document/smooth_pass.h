#pragma once
// Smooth edges: the scene drawn at K times the picture's size in both
// directions, over the same view, and averaged down to the picture's size
// (AverageDown), so that edges, the silhouette and the crossings of surfaces
// come out in the shades between the colours on either side.
//
//   TSceneRecord record;
//   std::vector<uint8_t> uncovered;
//   TPassOutcome outcome = SmoothScene(plot, texts, further, options, platform, 3, &record, &uncovered);
//
// The plot state ends as the plain pass leaves it, mapped to plot's own
// image. The record, when asked for, is of the picture's size: each pixel
// holds the cell and the surface of the large picture's pixel nearest its
// centre; uncovered, when asked for, how much of each pixel shows the
// background (0 to 255), for overlays drawn over the averaged picture at its
// own size. The drawn cells are not handed out (a vector file is smooth at
// any size). A pass that ends before its set-up leaves the picture as it
// was, as the plain pass does.
#include <cstdint>
#include <vector>

#include "plot/render_pass.h"
#include "scene/scene.h"

inline constexpr int32_t MaxSmooth = 4;
// The largest side of the large picture; a larger K is lowered to fit.
inline constexpr int32_t MaxSmoothSide = 16384;

// k: 2 to MaxSmooth, with k times plot's sides at most MaxSmoothSide.
TPassOutcome SmoothScene(TDraw3D& plot, const TFieldTexts& texts, const std::vector<TSceneSurface>& further,
                         const TDrawOptions& options, TPassPlatform platform, int32_t k, TSceneRecord* record,
                         std::vector<uint8_t>* uncovered = nullptr);
