#pragma once
// The scene with what is drawn over it once every surface is drawn whole:
// the axes box with its scales, and the colour scale of surfaces coloured by
// height. A pass that ends early draws neither.
//
//   TSceneColours colours;
//   colours.Palette = FindPalette("viridis");
//   TPassOutcome outcome = DrawSceneWithOverlays(plot, texts, further, platform, colours, {true, true}, nullptr);
#include <vector>

#include "scene/scene.h"

struct TOverlays {
    bool Axes = false;
    bool ColorScale = false; // drawn only where the surfaces were coloured by height
};

// The scene records into `record`, or into a record of its own when the
// overlays need one; the repaint waits for the overlays. The axes box spans
// the heights of every surface drawn, the colour scale the range the
// palette was laid over.
TPassOutcome DrawSceneWithOverlays(TDraw3D& plot, const TFieldTexts& texts, const std::vector<TSceneSurface>& further,
                                   TPassPlatform platform, const TSceneColours& colours, TOverlays overlays,
                                   TSceneRecord* record, const TSceneCut& cut = {});
