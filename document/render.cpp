#include "document/render.h"

#include <algorithm>
#include <utility>

#include "document/smooth_pass.h"
#include "overlay/overlays.h"

TSceneColours ColoursOf(const TDocument& doc)
{
    TSceneColours colours;
    colours.Palette = doc.Palette;
    colours.Range = doc.ColorRange;
    colours.WithoutLight = doc.Unlit;
    return colours;
}

TSceneCut SceneCutOf(const TDocument& doc) { return {doc.Holes, doc.ZRange}; }

TPassOutcome RenderDocument(TDraw3D& plot, const TDocument& doc, TPassPlatform platform,
                            std::vector<uint8_t>* surfaceOfPixel, std::optional<THeightRange>* colourRange)
{
    TPassRecord* const cells = platform.Record;
    TSceneRecord scene;
    const bool recorded = cells || surfaceOfPixel || colourRange;
    // The large picture of smooth edges stays within what a picture may be.
    const int32_t side = std::max({plot.Image.Width, plot.Image.Height, 1});
    const int32_t smooth = std::clamp(std::min(doc.Smooth, MaxSmoothSide / side), 1, MaxSmooth);
    const TSceneColours colours = ColoursOf(doc);
    const TOverlays overlays{doc.Axes, !doc.HideColorScale};
    const TPassOutcome outcome =
        smooth == 1 ? DrawSceneWithOverlays(plot, doc.Fields, doc.Surfaces, std::move(platform), colours, overlays,
                                            recorded ? &scene : nullptr, SceneCutOf(doc))
                    : SmoothSceneWithOverlays(plot, doc.Fields, doc.Surfaces, std::move(platform), smooth, colours,
                                              overlays, recorded ? &scene : nullptr, SceneCutOf(doc));
    if (cells) *cells = std::move(scene.Cells);
    if (surfaceOfPixel) *surfaceOfPixel = std::move(scene.SurfaceOfPixel);
    if (colourRange) *colourRange = scene.ColourRange;
    return outcome;
}
