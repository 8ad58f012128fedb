#pragma once
// Level lines on the floor: each surface's pieces of its level lines moved
// straight down onto the plane z = the lowest height drawn, as if drawn on
// the ground before the surface: they show where no cell was drawn (in a
// picture with smooth edges, as far as the background shows), in the level
// lines' colour, or with a palette in the palette's colour for their level.
// Smooth lines of the level lines' width, with round ends.
//
//   DrawFloorLines(plot, options, record, uncovered);          // into the picture, with the overlays
//   DrawFloorLinesOnto(canvas, plot, pieces, floor, colour);   // as strokes, before the cells
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "overlay/canvas.h"
#include "plot/draw_options.h"
#include "plot/level_pieces.h"
#include "scene/scene.h"

// The colour of the floor's line at `level`: the palette's colour there
// (laid over range), else the level lines' own (--contour-color or the default).
TColor FloorLineColor(const TDrawOptions& options, const std::optional<THeightRange>& range, double level);

void DrawFloorLines(TDraw3D& plot, const TDrawOptions& options, const TSceneRecord& record,
                    const std::vector<uint8_t>* uncovered);
// The pieces laid at height `floor` and stroked in their colours, the canvas's
// line width and ends as set.
void DrawFloorLinesOnto(TCanvas& canvas, const TDraw3D& plot, const std::vector<TLevelPiece>& pieces, double floor,
                        const std::function<TColor(double level)>& colour);
