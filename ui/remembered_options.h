#pragma once
// The view window's own choices, kept from one run of the program to the
// next as desktop programs keep theirs: Cut at the Border, Axes, Smooth
// Edges, the Colour menu's palette, Unlit and Colour Scale, and holes. The
// control panel's fields start as written; a file opened at the start
// brings its own options over these.
//
//   TControl_Panel panel;
//   RememberViewOptions(*panel.Draw3D()); // before the first picture
#include <QString>

class TDraw3DWindow;

// Sets the window's options to those last chosen and keeps every later
// choice, in the user's settings of the program (under "view/").
void RememberViewOptions(TDraw3DWindow& view);
