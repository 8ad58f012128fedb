/*
 * Holds the texts of the view window's context menu as a constant table and hands out a view of
 * it, so that the menu can be listed without creating a window.
 */
#include "ui/view_menu.h"

namespace {

// The rows from Save Picture As to Animate stand in the order in which TDraw3DWindow's constructor
// adds its actions. Texts and shortcuts are written in both places, so a renamed, moved or new
// action needs the same change here. A help text split over two lines is one string: the first
// piece must end with its own space, or "keeps " and "the settings" would run together.
constexpr TMenuEntry Entries[] = {
    {"Save Picture As…", "Ctrl+S",
     "the picture as PNG, SVG or PDF, or the surface as STL, OBJ or glTF, by the name's ending; each picture keeps "
     "the settings that drew it"},
    {"Copy", "Ctrl+C", "the picture to the clipboard"},
    {"Axes", "", "the box around the surface with its scales (--axes)"},
    {"Smooth Edges", "",
     "Off, 2 × 2, 3 × 3 or 4 × 4: the picture drawn larger and averaged down, plain while the mouse turns it "
     "(--smooth)"},
    {"Colour", "",
     "the side colours, or a palette by height (--palette); Unlit (--unlit), Colour Scale (--hide-color-scale when "
     "unchecked), Colour Range (--color-range)"},
    {"Leave holes where undefined", "", "cells the formula fails at left out (--holes)"},
    {"Cut at the Border", "", "cells that cross the picture's edge drawn cut to it (--clip-border)"},
    {"Heights in Proportion", "",
     "every height scaled so that the heights span three quarters of the ground (--z-scale auto)"},
    {"Projection", "",
     "Perspective, or Parallel: the eye at infinity along its direction, parallel edges kept parallel "
     "(--projection)"},
    {"Height Range…", "", "the surface cut to a range of heights (--z-range)"},
    {"Lines…", "", "level lines on the surface and the floor, mesh lines (--contours, --mesh and the like)"},
    {"Titles…", "", "titles of the axes, the colour scale and the picture (--x-label and the like)"},
    {"Background Colour…", "", "the colour around the surface (--background)"},
    {"Transparent Background", "", "saved pictures without the background (--background transparent)"},
    {"3D Solid Base…", "", "the height an STL, OBJ or glTF file closes its surface down to (--solid)"},
    {"Fit to window", "F",
     "the Scale fields set so that everything drawn shows with a small margin, the eye first moved out when it is "
     "inside or too near the box around the surface (--fit)"},
    {"Surfaces…", "Ctrl+U", "the Surfaces window: further surfaces over the same ground (--surface)"},
    {"Parameters…", "Ctrl+P", "the Parameters window: a slider for each parameter of the formulas (--param)"},
    {"Animate…", "Ctrl+M", "the Animate window: an animation played in the view window and saved (--animate)"},
    {"Open…", "Ctrl+O", "a settings file, or a PNG, SVG or PDF picture the program drew (--settings)"},
    {"Open Recent", "", "the files last opened or saved with their settings"},
    {"Open Data…", "", "heights from a matrix, x,y,z rows or a GeoTIFF (--data)"},
    {"Save Settings As…", "Ctrl+Shift+S", "the settings as a file to open again (--write-settings)"},
};

} // namespace

// The view takes its length from the array, so a new row needs no count changed. Table and strings
// last as long as the program, and callers may keep the span.
std::span<const TMenuEntry> ViewMenu() { return Entries; }
