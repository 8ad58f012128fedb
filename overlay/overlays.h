#pragma once
// What is drawn over a scene once every surface is drawn whole: level lines
// on the floor, the axes box with its scales, the colour scale of surfaces coloured by height and the
// titles, as the drawing options ask.
//
//   TSceneRecord record;
//   if (DrawScene(plot, texts, further, options, platform, &record).End == TPassEnd::Drawn)
//       DrawOverlays(plot, options, record);
#include <cstdint>
#include <vector>

#include "plot/draw_options.h"
#include "scene/scene.h"

// Whether options ask for anything over the scene, and so for its record.
bool WantsOverlays(const TDrawOptions& options);

// The axes box spans the heights of every surface in record, the colour scale
// the range the palette was laid over. uncovered, when set, holds per pixel
// how much of it shows the background (0 to 255), for a picture averaged
// down: the axes' far edges show that much.
void DrawOverlays(TDraw3D& plot, const TDrawOptions& options, const TSceneRecord& record,
                  const std::vector<uint8_t>* uncovered = nullptr);
