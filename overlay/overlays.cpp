#include "overlay/overlays.h"

#include <functional>
#include <utility>

#include "overlay/axes.h"
#include "overlay/color_scale.h"

TPassOutcome DrawSceneWithOverlays(TDraw3D& plot, const TFieldTexts& texts, const std::vector<TSceneSurface>& further,
                                   TPassPlatform platform, const TSceneColours& colours, TOverlays overlays,
                                   TSceneRecord* record, const TSceneCut& cut)
{
    const bool scale = overlays.ColorScale && colours.Palette;
    if (!overlays.Axes && !scale) return DrawScene(plot, texts, further, platform, record, colours, cut);
    TSceneRecord own;
    if (!record) record = &own;
    const std::function<void()> repaint = std::move(platform.Repaint);
    platform.Repaint = nullptr;
    const TPassOutcome outcome = DrawScene(plot, texts, further, platform, record, colours, cut);
    if (outcome.End != TPassEnd::Drawn) return outcome;
    if (overlays.Axes) DrawAxes(plot, AxesBoxOf(record->Cells), record->Cells);
    if (scale && record->ColourRange)
        DrawColorScale(plot.Image, THeightColours(*colours.Palette, *record->ColourRange));
    if (repaint) repaint();
    return outcome;
}
