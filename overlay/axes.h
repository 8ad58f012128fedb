#pragma once
// Axes over the finished picture: the edges of the box over the domain and
// the heights the pass drew, ticks at round steps with their numbers on the
// x, y and vertical edges nearest the viewer's lower left, and the letters
// x, y, z or the axes' titles in their place. Lines and text are smooth, in dark grey. Edges on the far side of
// the box show only where no cell was drawn; the others show over everything.
//
//   TDraw3D plot{};
//   SetupImage(plot, 500, 500);
//   TPassOutcome outcome = PlochaWithAxes(plot, texts, platform, true);
//
// The same texts give the same pixels wherever they are drawn: the font
// (DejaVu Sans), its smoothing and hinting are fixed here, not taken from the
// user's font settings.
#include <cstdint>
#include <vector>

#include <cairo.h>

#include "overlay/axes_box.h"
#include "overlay/canvas.h"
#include "plot/render_pass.h"
#include "scene/scene.h"

inline constexpr TColor AxesColor{64, 64, 64};
inline constexpr double AxesTickLength = 5; // pixels
inline constexpr double AxesLabelGap = 3;   // between a tick's end and its number, between numbers
inline constexpr double AxesLabelSize = 11; // pixels from baseline to baseline

// The pass, and with axes on, the axes over its picture once it has drawn all
// of it (a pass that ends early draws none). The pass records which pixels
// the cells cover into platform.Record, or into a record of its own when that
// is unset; the repaint waits for the axes.
TPassOutcome PlochaWithAxes(TDraw3D& plot, const TFieldTexts& texts, TPassPlatform platform, bool axes);
// The box over the ground and the heights the pass recorded: it holds every
// cell drawn, the walk's extra column and row included, so that nothing of
// the surface lies outside it and only far edges can hide behind it.
TAxesBox AxesBoxOf(const TPassRecord& record);

// Draws the axes of box into plot.Image, the record telling which pixels the
// surface covers. Draws nothing when the record is not of this image's size.
// With `uncovered` (how much of each pixel shows the background, 0 to 255, as
// a smooth picture has it) the far edges show that much; without, where no
// cell was drawn.
// The titles of the axes stand where their letters would (overlay/titles.h).
void DrawAxes(TDraw3D& plot, const TAxesBox& box, const TPassRecord& record,
              const std::vector<uint8_t>* uncovered = nullptr, const TTitles& titles = {});

// The lines and text of the axes as DrawAxes draws them, onto two canvases
// in their current colour: those of the far edges onto `far`, the rest and
// the titles onto `near`. A vector picture draws the far ones under the
// surface. A null canvas leaves its layer undrawn but placed, measured on the
// other, so that a second call for it writes the numbers that the first left
// room for: the same decisions as one call with both.
void DrawAxesOnto(TCanvas* far, TCanvas* near, const TDraw3D& plot, const TAxesBox& box, const TTitles& titles = {});
// The line width, line ends and font that the axes are drawn with.
void SetUpAxesContext(cairo_t* cr);
// The same for any canvas (the font of one that is not cairo's is its own).
void SetUpAxesCanvas(TCanvas& canvas);
// Whether the font of the numbers is installed: without it lines are drawn
// without their numbers.
bool HasLabelFont();
