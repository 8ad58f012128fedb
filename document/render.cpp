/*
 * Draws a document's scene into plot, directly or through a larger picture averaged down, then
 * puts the overlays on top and repaints. Both paths fill one scene record, which the overlays read
 * before its parts go out through the caller's non-null pointers.
 */
#include "document/render.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "document/smooth_pass.h"
#include "overlay/overlays.h"

TPassOutcome RenderDocument(TDraw3D& plot, const TDocument& doc, TPassPlatform platform,
                            std::vector<uint8_t>* surfaceOfPixel, std::optional<THeightRange>* colourRange,
                            TSurfaceLines* lines)
{
    const TDrawOptions& options = doc.Options;
    // Taken now because platform is moved into the pass below.
    TPassRecord* const cells = platform.Record;
    const bool overlays = WantsOverlays(options);
    TSceneRecord scene;
    const bool recorded = cells || surfaceOfPixel || colourRange || lines || overlays;
    // The large picture of smooth edges stays within what a picture may be.
    const int32_t side = std::max({plot.Image.Width, plot.Image.Height, 1});
    // A side beyond MaxSmoothSide makes the quotient 0, which the lower bound lifts to 1, the
    // direct path.
    const int32_t smooth = std::clamp(std::min(options.Smooth, MaxSmoothSide / side), 1, MaxSmooth);
    // The picture is shown once the overlays are over it.
    const std::function<void()> repaint = std::move(platform.Repaint);
    // A moved-from std::function may still hold a target, so only this assignment surely keeps the
    // pass from repainting before the overlays.
    platform.Repaint = nullptr;
    std::vector<uint8_t> uncovered; // of the averaged picture, for the axes' far edges
    const TPassOutcome outcome =
        smooth == 1 ? DrawScene(plot, doc.Fields, doc.Surfaces, options, std::move(platform), recorded ? &scene : nullptr)
                    : SmoothScene(plot, doc.Fields, doc.Surfaces, options, std::move(platform), smooth,
                                  recorded ? &scene : nullptr, options.Axes || options.ContoursFloor ? &uncovered : nullptr);
    if (outcome.End == TPassEnd::Drawn) {
        if (overlays) DrawOverlays(plot, options, scene, smooth == 1 ? nullptr : &uncovered);
        if (repaint) repaint();
    }
    // Handed out even when the pass did not end as Drawn, and moved only after DrawOverlays has
    // read the scene.
    if (cells) *cells = std::move(scene.Cells);
    if (surfaceOfPixel) *surfaceOfPixel = std::move(scene.SurfaceOfPixel);
    if (colourRange) *colourRange = scene.ColourRange;
    if (lines) *lines = scene.Lines;
    return outcome;
}
