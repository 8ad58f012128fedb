#pragma once
// The surface under a pixel of the picture a pass drew: x and y of the first
// corner (P1) of the cell that drew the pixel last, and f there; for a cell
// drawn with holes whose P1 has no value, the first point of the part of it
// that was drawn (plot/cell_edges.h).
//
//   TSurfaceReadout readout(drawnPlot, passTexts, std::move(passRecord));
//   if (std::optional<TSurfacePoint> p = readout.At(120, 300))
//       label = ReadoutText(*p);               // "x = 0.4, y = -1.2, z = -3.45"
//
// With several surfaces drawn, the point is of the surface that won the
// pixel, and the text names it: "surface 2: x = 0.4, y = -1.2, z = 0.8".
//
// The cell's corners are not kept by the pass: the walk's positions are
// replayed from the pass's own texts and steps, which gives exactly the x and
// y the pass used, and f is evaluated there again.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "formula/formula.h"
#include "plot/data_grid.h"
#include "plot/render_pass.h"
#include "plot/walk.h"
#include "scene/surfaces.h"

struct TSurfacePoint {
    double X;
    double Y;
    std::optional<double> Z; // none if f cannot be evaluated there again
    int Surface = 0;         // its number, 0 the fields' formula
    bool Several = false;    // more than one surface was drawn
};

class TSurfaceReadout {
public:
    TSurfaceReadout() = default; // nothing drawn: no point anywhere
    // drawn: the plot state as the pass left it (its steps DX and DY);
    // texts: the field texts the pass drew with; record: what it recorded.
    // further, surfaceOfPixel: the document's further surfaces and the
    // scene's record of which won each pixel, when several were drawn;
    // parameters: the values of the parameters the pass drew with; data: the
    // grid the fields' surface took its heights from (TDrawOptions::Data),
    // read at the point instead of the formula.
    TSurfaceReadout(const TDraw3D& drawn, const TFieldTexts& texts, TPassRecord record,
                    std::vector<TSceneSurface> further = {}, std::vector<uint8_t> surfaceOfPixel = {},
                    std::vector<TParameter> parameters = {}, std::shared_ptr<const TDataGrid> data = nullptr);

    // Nothing over the background or outside the picture. The walk is
    // replayed at the first call.
    std::optional<TSurfacePoint> At(int32_t px, int32_t py);
    const TPassRecord& Record() const { return record_; }

private:
    bool Plan();

    TDraw3D plot_{}; // without its image: the steps and the state f is evaluated in
    TFieldTexts texts_{};
    TPassRecord record_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    enum class TPlan { Pending, Ready, Unusable } plan_ = TPlan::Pending;
    TWalkColumns columns_;
    std::vector<double> rowStarts_;
    std::vector<double> y1_, y3_; // scratch for one row's positions
    std::vector<TSceneSurface> further_;
    std::vector<uint8_t> surfaceOfPixel_;
    std::vector<TParameter> parameters_;
    std::shared_ptr<const TDataGrid> data_;
    bool several_ = false;
    std::vector<std::optional<TPostfix>> programs_; // by surface, compiled when first needed; none if it does not compile
};

// "x = 0.4, y = -1.2, z = -3.45", six significant digits.
QString ReadoutText(const TSurfacePoint& point);
