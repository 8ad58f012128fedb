#pragma once
// A picture as shapes for a vector file: every cell the pass drew, as a
// filled polygon in drawing order and in exactly its raster colour, under and
// over it the axes' lines and text, as the raster picture layers them, and
// over all the colour scale of a surface coloured by height and the titles.
//
//   TVectorPicture picture;
//   platform.Drawn = picture.Collector();     // before the pass
//   ... the pass ...
//   picture.Draw(canvas, plot, &axesBox);     // onto any canvas, 1 unit a pixel
//
// Polygons lie where the projection puts the cells' corners, not rounded to
// pixels, so the file stays sharp at any zoom. Each is widened by half a pixel
// on every side (its sides moved out, its corners where the moved sides meet,
// a very sharp corner held back): where two polygons meet, a viewer smooths
// both edges and would let the background show through the seam; the polygon
// drawn first reaches under the one drawn next. The widening also grows the
// silhouette by half a pixel, as the raster's fill, which takes in the pixels
// of a cell's edges, does. A cell seen edge-on is a line one pixel wide, as
// the raster draws it.
#include <functional>
#include <optional>
#include <vector>

#include "overlay/axes_box.h"
#include "overlay/canvas.h"
#include "plot/palette.h"
#include "plot/render_pass.h"
#include "plot/surface_lines.h"

class TVectorPicture {
public:
    // Keeps each cell the pass hands out.
    std::function<void(const TDrawnCell&)> Collector();
    // The background, the far axes edges (with axes), the cells, the rest of
    // the axes; plot is the plot state the pass drew with.
    void Draw(TCanvas& canvas, const TDraw3D& plot, const TAxesBox* axes) const;
    // What the cells are laid over (BackgroundColor unless set); nothing
    // leaves the picture transparent there.
    void SetBackground(std::optional<TColor> background) { background_ = background; }
    // The colour scale drawn last, as the raster picture's (overlay/color_scale.h).
    void SetColorScale(const THeightColours& colours) { scale_.emplace(colours); }
    // Level and mesh lines over each cell, drawn right after it, so that the
    // cells drawn later hide them as they hide the cell (plot/surface_lines.h).
    void SetLines(const TSurfaceLines& lines) { lines_ = lines; }
    // Cells that cross the picture's edge drawn cut to it (TDrawOptions::ClipBorder).
    void SetClipBorder(bool clip) { clip_ = clip; }
    // Level lines on the floor (overlay/floor_lines.h) at height `floor`, in
    // their colours, under the cells.
    void SetFloor(double floor, std::function<TColor(double level)> colour)
    {
        floor_ = floor;
        floorColour_ = std::move(colour);
    }
    // The titles of the axes (with axes), of the colour scale and of the picture.
    void SetTitles(const TTitles& titles) { titles_ = titles; }

private:
    std::vector<TDrawnCell> cells_;
    std::optional<THeightColours> scale_;
    TSurfaceLines lines_;
    TTitles titles_;
    std::optional<double> floor_;
    std::function<TColor(double level)> floorColour_;
    std::optional<TColor> background_ = BackgroundColor;
    bool clip_ = false;
};
