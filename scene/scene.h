#pragma once
// The picture of several surfaces: the control panel's formula and the
// visible further surfaces, each drawn by a pass of its own exactly as Start
// draws it alone, then put together pixel by pixel (scene/composite.h). With
// no further surface visible it is the pass of the panel's formula alone,
// bit for bit.
//
//   std::vector<TSceneSurface> further = {{"-sqrt(4-x^2-y^2)", SurfaceColor(1), true}};
//   TSceneRecord record;
//   TPassOutcome outcome = DrawScene(plot, texts, further, options, platform, &record);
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
#include "plot/level_pieces.h"
#include "plot/palette.h"
#include "plot/render_pass.h"
#include "scene/surfaces.h"

struct TSceneRecord {
    // The cell that drew each pixel, of the surface that won it; the ground
    // and the heights span every surface drawn.
    TPassRecord Cells;
    // Per pixel, the number of the surface that won it (0 the panel's
    // formula, k further[k - 1]); meaningful where Cells names a cell.
    std::vector<uint8_t> SurfaceOfPixel;
    // The range the palette was laid over, when the surfaces were coloured by height.
    std::optional<THeightRange> ColourRange;
    // The lines drawn over every surface, their levels laid.
    TSurfaceLines Lines;
    // With level lines on the floor, every surface's pieces of them in space
    // (plot/level_pieces.h), to be laid on the floor once its height is known.
    std::vector<TLevelPiece> Floor;
};

// options: the colours (each surface in its two side colours, or, with a
// palette, the panel's formula and the further surfaces that ask for it
// (TSceneSurface::ByHeight) by height over one range of heights, so that one
// colour scale reads them all; the range, unless options.ColorRange gives
// it, that of every surface so coloured, plot/grid_heights.h, within what
// the height range keeps), the light, and what every surface's pass leaves
// out. The panel's formula is drawn in the pass's own side colours, each
// further surface in its own (PaintOf).
TPassOutcome DrawScene(TDraw3D& plot, const TFieldTexts& texts, const std::vector<TSceneSurface>& further,
                       const TDrawOptions& options, TPassPlatform platform, TSceneRecord* record = nullptr);

// The factor DrawScene draws the heights at (options.ZScale, its Auto
// settled over the heights every surface draws within the height range).
double HeightScale(const TFieldTexts& texts, const std::vector<TSceneSurface>& further, const TDrawOptions& options,
                   unsigned threads);

// The range of heights DrawScene lays options.Palette over for the same
// arguments, found without drawing; nothing without a palette, or when no
// range can be found (the pass then ends early and says why).
std::optional<THeightRange> PaletteRange(const TFieldTexts& texts, const std::vector<TSceneSurface>& further,
                                         const TDrawOptions& options, unsigned threads);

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
