#pragma once
// Several pictures of one view, each drawn by a pass of its own, made into
// one: each pixel comes from the surface whose facet at that pixel lies
// nearest the eye. First which surface and which cell win each pixel, then
// the picture and the record that follow from it.
//
//   std::vector<TDrawnSurface> drawn = ...;       // each pass's state, record, formula or data
//   const std::vector<uint8_t> won = PixelWinners(plan, drawn, threads);
//   Composite(drawn, won, plot.Image, &record, options.Background);   // pixels and cells of the winners
#include <cstdint>
#include <vector>

#include "formula/formula.h"
#include "plot/cell_plan.h"
#include "plot/data_grid.h"
#include "plot/render_pass.h"

struct TDrawnSurface {
    const TDraw3D* Plot;       // as its pass left it: its picture and its view
    const TPassRecord* Record; // which cell drew each pixel
    const TPostfix* Program;   // its formula, compiled
    const TDataGrid* Data;     // or, when set, the heights it was drawn from
};

// In PixelWinners' answer: no surface covers the pixel.
inline constexpr uint8_t NoSurface = 255;

// Per pixel, row by row: the place in `drawn` of the surface seen there, or
// NoSurface. The surfaces share the grid of `plan` and the view; a cell is
// seen with the facets its pass recorded for it, or its triangles. The answer
// is the same for any number of threads.
std::vector<uint8_t> PixelWinners(const TCellPlan& plan, const std::vector<TDrawnSurface>& drawn, unsigned threads);

// Each pixel of image, and its entry in record when set, from its winner's
// picture and record; `background` where none won. image and the record
// have the pictures' size.
void Composite(const std::vector<TDrawnSurface>& drawn, const std::vector<uint8_t>& winners, TImage& image,
               TPassRecord* record, TColor background);
