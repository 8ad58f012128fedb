#pragma once
// The picture of several surfaces: the control panel's formula and the
// visible further surfaces, each drawn by a pass of its own exactly as Start
// draws it alone, then put together pixel by pixel (scene/composite.h). With
// no further surface visible it is the one pass of old, bit for bit.
//
//   std::vector<TSceneSurface> further = {{"-sqrt(4-x^2-y^2)", SurfaceColor(1), true}};
//   TSceneRecord record;
//   TPassOutcome outcome = DrawScene(plot, texts, further, platform, &record);
//
// platform.Record is not read: the record, when asked for, is `record`.
// platform.Drawn gets the cells of every surface once all are drawn, each
// with its surface's place among those drawn (TDrawnCell::Surface): the
// cells of one place in the walk together, surface by surface (they lie over
// the same cell of the ground), in the walk's order.
// The first failure in surface order ends the scene; with several surfaces
// drawn, a formula's error text and a floating-point fault of a surface's
// pass come after the surface's label: "Surface 2 (ln(x)): Nepřípustný
// argument logaritmu".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/float_fault.h"
#include "plot/palette.h"
#include "plot/render_pass.h"
#include "scene/surfaces.h"

// How the surfaces are coloured: each in its two side colours, or all of
// them by height with one palette over one range of heights, so that one
// colour scale reads them all.
struct TSceneColours {
    const TPalette* Palette = nullptr; // null: the side colours
    // The heights at the palette's ends; unset, the lowest and highest z of
    // every surface drawn (plot/grid_heights.h), or the side colours when a
    // surface's pass would end early and has no such range.
    std::optional<THeightRange> Range;
    bool WithoutLight = false; // TShade::WithoutLight
};

// What every surface's pass leaves out: holes where its formula fails, and
// what lies beyond a height range (TPassOptions::Holes, ZRange). A palette
// laid over the heights drawn is laid over those the range keeps.
struct TSceneCut {
    bool Holes = false;
    std::optional<THeightRange> ZRange;
};

struct TSceneRecord {
    // The cell that drew each pixel, of the surface that won it; the ground
    // and the heights span every surface drawn.
    TPassRecord Cells;
    // Per pixel, the number of the surface that won it (0 the panel's
    // formula, k further[k - 1]); meaningful where Cells names a cell.
    std::vector<uint8_t> SurfaceOfPixel;
    // The range the palette was laid over, when the surfaces were coloured by height.
    std::optional<THeightRange> ColourRange;
};

// options: the holes and the height range of every surface's pass; the
// panel's formula is drawn in options.Sides, each further surface in its own.
TPassOutcome DrawScene(TDraw3D& plot, const TFieldTexts& texts, const std::vector<TSceneSurface>& further,
                       TPassPlatform platform, TSceneRecord* record = nullptr, const TSceneColours& colours = {},
                       const TSceneCut& cut = {});

// A floating-point fault of one of several surfaces: the runtime's text
// after the surface's label.
class TSurfaceFault : public FloatFault {
public:
    TSurfaceFault(const FloatFault& fault, const std::string& label)
        : FloatFault(fault.Kind()), text_(label + ": " + fault.what())
    {
    }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};
