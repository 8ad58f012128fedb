#include "document/render.h"

#include <utility>

#include "overlay/axes.h"

TPassOutcome RenderDocument(TDraw3D& plot, const TDocument& doc, TPassPlatform platform,
                            std::vector<uint8_t>* surfaceOfPixel)
{
    TPassRecord* const cells = platform.Record;
    TSceneRecord scene;
    const bool recorded = cells || surfaceOfPixel;
    const TPassOutcome outcome =
        DrawSceneWithAxes(plot, doc.Fields, doc.Surfaces, std::move(platform), doc.Axes, recorded ? &scene : nullptr);
    if (cells) *cells = std::move(scene.Cells);
    if (surfaceOfPixel) *surfaceOfPixel = std::move(scene.SurfaceOfPixel);
    return outcome;
}
