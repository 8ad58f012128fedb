#include "document/render.h"

#include <algorithm>
#include <utility>

#include "document/smooth_pass.h"
#include "overlay/axes.h"

TPassOutcome RenderDocument(TDraw3D& plot, const TDocument& doc, TPassPlatform platform,
                            std::vector<uint8_t>* surfaceOfPixel)
{
    TPassRecord* const cells = platform.Record;
    TSceneRecord scene;
    const bool recorded = cells || surfaceOfPixel;
    // The large picture of smooth edges stays within what a picture may be.
    const int32_t side = std::max({plot.Image.Width, plot.Image.Height, 1});
    const int32_t smooth = std::clamp(std::min(doc.Smooth, MaxSmoothSide / side), 1, MaxSmooth);
    const TPassOutcome outcome =
        smooth == 1 ? DrawSceneWithAxes(plot, doc.Fields, doc.Surfaces, std::move(platform), doc.Axes,
                                        recorded ? &scene : nullptr)
                    : SmoothSceneWithAxes(plot, doc.Fields, doc.Surfaces, std::move(platform), smooth, doc.Axes,
                                          recorded ? &scene : nullptr);
    if (cells) *cells = std::move(scene.Cells);
    if (surfaceOfPixel) *surfaceOfPixel = std::move(scene.SurfaceOfPixel);
    return outcome;
}
