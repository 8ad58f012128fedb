#pragma once
// Draws a document: the one call that both front ends make, so that the same
// document gives the same pixels wherever it is drawn.
//
//   TDraw3D plot{};
//   SetupImage(plot, doc.Width, doc.Height);
//   TPassOutcome outcome = RenderDocument(plot, doc, platform);
#include "document/document.h"
#include <cstdint>
#include <optional>
#include <vector>

#include "plot/render_pass.h"
#include "scene/scene.h"

// The pass over doc's fields into plot's image (set up by the caller: the
// windows draw at their client size), plain or at K times the size and
// averaged down (doc.Options.Smooth), and, once the pass has drawn all of
// it, the overlays that doc asks for; then platform.Repaint. Nothing else
// draws a document. Every visible surface of doc is drawn
// (scene/scene.h); platform.Record gets the cells that won the pixels, and
// surfaceOfPixel, when set, the number of the surface of each (0 for the
// formula of doc's fields, k for doc.Surfaces[k - 1]).
// colourRange, when set, gets the range of heights the palette was laid
// over (nothing without colour by height), and lines, when set, the level
// and mesh lines drawn over the surfaces, their levels laid.
TPassOutcome RenderDocument(TDraw3D& plot, const TDocument& doc, TPassPlatform platform,
                            std::vector<uint8_t>* surfaceOfPixel = nullptr,
                            std::optional<THeightRange>* colourRange = nullptr, TSurfaceLines* lines = nullptr);
