#pragma once
// How a picture is drawn beyond the control panel's fields: one value, held
// by the document (document/document.h), named option by option in the
// option table (document/options.cpp), and handed whole, by reference, down
// to each place that draws with it. The defaults draw the picture of Start
// alone.
//
//   TDrawOptions options;
//   options.Palette = FindPalette("viridis");
//   options.Holes = true;                 // sqrt(4-x^2-y^2) draws its half sphere
//   options.ZRange = THeightRange{-5, 5}; // 1/x without its walls
//   Plocha(plot, texts, platform, options);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plot/data_grid.h"
#include "plot/palette.h"
#include "plot/parameters.h"
#include "plot/z_scale.h"

// The view window's cream, behind the surface unless a picture asks for another.
inline constexpr TColor BackgroundColor{255, 255, 230};

// Level lines over the surface: Count of them at round heights across the
// heights drawn, or at the heights Levels (ascending, finite); neither: none.
struct TContours {
    int32_t Count = 0;
    std::vector<double> Levels;
    bool On() const { return Count > 0 || !Levels.empty(); }
    friend bool operator==(const TContours&, const TContours&) = default;
};
// At most so many level lines, counted or given.
inline constexpr int32_t MaxContours = 1000;
// The widest line, in pixels.
inline constexpr int32_t MaxLineWidth = 16;

// Words written on the picture (overlay/titles.h), each as typed, empty for
// none: the axes' titles beside their numbers (with the axes), the colour
// scale's above it (with the scale) and the picture's above it all.
struct TTitles {
    std::string X, Y, Z, ColorScale, Picture;
    friend bool operator==(const TTitles&, const TTitles&) = default;
};

struct TDrawOptions {
    // Colour by height with this palette (one of Palettes), or null: each
    // surface in its two side colours.
    const TPalette* Palette = nullptr;
    // The heights at the palette's ends (Lo < Hi); unset, those drawn.
    std::optional<THeightRange> ColorRange;
    // Each side in its colour as it is, without the light (TShade::WithoutLight).
    bool Unlit = false;
    // A cell with a corner the formula or the projection fails at, or whose
    // shading fails, is left out and the pass goes on; a pass that leaves
    // out every cell ends with ErrNothingDefined.
    bool Holes = false;
    // Each cell is cut at the planes z = Lo and z = Hi (Lo below Hi, both
    // finite) and only the part between them is drawn, in the cell's colour;
    // a pass that keeps no part of any cell ends with ErrNothingInRange.
    std::optional<THeightRange> ZRange;
    // Cells that cross the picture's edge are drawn cut to it, so that a
    // picture larger than its window ends in straight edges; off, a triangle
    // with a corner outside the picture is left out whole.
    bool ClipBorder = false;
    // Every height drawn at K times its value, or at the K that puts the
    // heights in proportion with the ground (plot/z_scale.h); the numbers
    // shown stay the heights themselves. The scene settles Auto into K
    // before the pass, which reads K alone.
    TZScale ZScale = {};
    // The picture drawn with the eye at infinity along its direction, so
    // that parallel edges stay parallel (geometry/parallel.h); off, from the
    // eye at the distance Dist.
    bool Parallel = false;
    // The axes box with its scales over the finished surface (overlay/axes.h).
    bool Axes = false;
    // No colour scale beside a surface coloured by height (overlay/color_scale.h).
    bool HideColorScale = false;
    // Smooth edges: drawn at Smooth x Smooth the size and averaged down; 1 is off.
    int32_t Smooth = 1;
    // What the picture shows where no surface is: the image is cleared to it
    // before the cells are drawn, and a vector file lays it under them.
    TColor Background = BackgroundColor;
    // The picture files leave the background out: a PNG keeps an alpha
    // channel (document/transparent_picture.h), SVG and PDF lay nothing under
    // the cells; the windows show Background behind the surface.
    bool Transparent = false;
    // Named numbers every formula of the picture may use (plot/parameters.h);
    // a pass with one that is not sound ends with TPassFailure::Parameter.
    std::vector<TParameterText> Parameters = {};
    // Level lines over the surface (plot/surface_lines.h), in ContourColor
    // when set.
    TContours Contours = {};
    std::optional<TColor> ContourColor = std::nullopt;
    // The level lines also laid on the plane under the surface, at the lowest
    // height drawn, where the surface does not hide them (overlay/floor_lines.h).
    bool ContoursFloor = false;
    // Mesh lines along every Mesh-th grid line in both directions; 0 is off.
    int32_t Mesh = 0;
    // The width of level and mesh lines in the picture's pixels.
    int32_t LineWidth = 1;
    TTitles Titles = {};
    // The panel's surface takes its heights from this grid instead of its
    // formula, always with holes where it has no data; the document reads it
    // (document/data_file.h) and sets the bounds and segments to its own.
    std::shared_ptr<const TDataGrid> Data;
    friend bool operator==(const TDrawOptions&, const TDrawOptions&) = default;
};
