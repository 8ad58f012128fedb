#pragma once
// Zoom and pan: the window fields after the wheel or a middle-button drag in
// the document's picture (its Width x Height pixels). Only EditX1, EditX2 and EditY1 are set;
// EditY2 follows by its proportion rule, so the picture keeps equal scales.
//
//   if (Zoomed(doc, 120, 80, ZoomPerNotch)) ...   // one notch in about pixel (120, 80)
//   if (Panned(start, 30, -10)) ...               // dragged 30 right, 10 up
#include <cstdint>

#include "document/document.h"

// Each notch of the wheel away from the user shrinks the window to this
// share (the picture grows by 25 %); towards the user undoes it.
inline constexpr double ZoomPerNotch = 0.8;

// The window scaled by `factor` about the point of the plane under pixel
// (px, py), which stays under it. False, with the document unchanged, when the
// window fields cannot be read or the result could not be held in them.
bool Zoomed(TDocument& doc, double px, double py, double factor);

// The window moved so that the picture follows the mouse by (dx, dy) pixels
// (x to the right, y downwards) from where the document placed it.
bool Panned(TDocument& doc, double dx, double dy);
