#include "framing/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/float_fault.h"
#include "base/float_state.h"
#include "formula/evaluate_block.h"
#include "formula/formula.h"
#include "framing/surface_box.h"
#include "geometry/parallel.h"
#include "geometry/viewpoint.h"
#include "overlay/color_scale.h"
#include "overlay/titles.h"
#include "plot/cell_edges.h"
#include "plot/data_grid.h"
#include "plot/walk.h"
#include "plot/z_scale.h"
#include "scene/scene.h"

namespace {

// The margin around the surface, as a share of the picture's smaller side.
constexpr double MarginShare = 0.04;
// How far the axes' ticks, numbers and letters stand out from the box, in
// pixels (a tick, a gap, a number of five characters, a gap and a letter).
constexpr double AxesLabelPixels = 48;
// How much further the axes' titles stand out than their letters: a title
// beside the vertical edge is a line's height across where its letter was a
// letter's width.
constexpr double AxisTitlePixels = 16;
// The pass reads the top edge from EditY2's two decimals: the window keeps
// this much spare height so that the rounding cannot cut the surface.
constexpr double TopEdgeRounding = 0.01;
// Window fields hold 40 significant bits below 2^127; a framing is written
// only well inside that.
constexpr double LargestEdge = 1e30;

// Calls visit(x, y, z) for each corner of each cell of the walk that has a
// value: P1 .. P4 at the walk's own positions; with holes, also the points
// found on the edges of the cells with values at some of their corners, where
// the drawn part of each ends (plot/cell_edges.h).
// With data, the heights are the file's (plot/data_grid.h), holes where it
// has none, as the pass draws them.
template <class Visit>
bool ForEachCorner(const TDraw3D& plot, const TPostfix& program, const TDataGrid* data, const TSettings& s,
                   bool holes, double zScale, Visit&& visit)
{
    TWalkColumns cols;
    std::vector<double> rowStarts;
    double yEnd = 0;
    if (!PlanColumns(s.BoundX1, s.BoundX2, plot.DX, cols)
        || !PlanRows(s.BoundY1, s.BoundY2, plot.DY, static_cast<int64_t>(cols.X1.size()), rowStarts, yEnd))
        return false;
    const TBlockProgram block(plot, program);
    TBlockStack stack(block);
    TCellEdges edges(block, holes || data, std::nullopt, data, zScale);
    const size_t cells = cols.X1.size();
    std::vector<double> y1(cells), y3(cells), xs(4 * cells), ys(4 * cells), z(4 * cells);
    std::vector<TPointEnd> ends(4 * cells);
    for (const double start : rowStarts) {
        RowPositions(start, plot.DY, static_cast<int64_t>(cells), y1.data(), y3.data());
        for (size_t c = 0; c < cells; ++c) {
            const double cx[4] = {cols.X1[c], cols.X2[c], cols.X2[c], cols.X4[c]}, cy[4] = {y1[c], y1[c], y3[c], y3[c]};
            for (int p = 0; p < 4; ++p) xs[4 * c + p] = cx[p], ys[4 * c + p] = cy[p];
        }
        for (size_t done = 0; done < 4 * cells;) {
            const size_t count = std::min(BlockPoints, 4 * cells - done);
            done += data ? DataBlock(*data, &xs[done], &ys[done], count, &z[done], &ends[done])
                         : EvaluateBlock(block, stack, &xs[done], &ys[done], count, &z[done], &ends[done]);
        }
        if (zScale != 1) ScaleHeights(z.data(), ends.data(), 4 * cells, zScale);
        edges.Clear();
        size_t cut = 0;
        for (size_t c = 0; c < cells; ++c) {
            TCellCorners corners;
            for (int p = 0; p < 4; ++p) {
                const size_t i = 4 * c + static_cast<size_t>(p);
                corners.P[p] = {xs[i], ys[i], z[i]};
                corners.Defined[p] = !ends[i].Text && !ends[i].Fault;
                if (corners.Defined[p]) visit(xs[i], ys[i], z[i]);
            }
            if (edges.Cut(corners)) edges.Add(corners), ++cut;
        }
        edges.Find();
        for (size_t k = 0; k < cut; ++k) {
            const TCellFacets facets = edges.Facets(k);
            for (int f = 0; f < facets.Count; ++f)
                for (const TFacetPoint& p : facets.Corner[f])
                    if (p.Corner < 0) visit(p.P.X, p.P.Y, p.P.Z);
        }
    }
    return true;
}

struct TExtent {
    double U0 = std::numeric_limits<double>::infinity(), U1 = -std::numeric_limits<double>::infinity();
    double V0 = std::numeric_limits<double>::infinity(), V1 = -std::numeric_limits<double>::infinity();
    void Add(const TDraw3D& plot, TVector3 p)
    {
        TVector3 onPlane;
        TPlanePoint uv;
        ProjectToPlane(plot, p, onPlane);
        PlaneToUV(plot, onPlane, uv);
        U0 = std::min(U0, uv.U);
        U1 = std::max(U1, uv.U);
        V0 = std::min(V0, uv.V);
        V1 = std::max(V1, uv.V);
    }
};

std::vector<const std::string*> VisibleFormulas(const TDocument& doc, const TSettings& s)
{
    std::vector<const std::string*> formulas{&s.Formula};
    for (const TSceneSurface& surface : doc.Surfaces)
        if (surface.Visible) formulas.push_back(&surface.Formula);
    return formulas;
}

int Decade(double v) { return static_cast<int>(std::floor(std::log10(v))); }

TResult<TFraming> Fit(const TDocument& doc)
{
    const int32_t width = doc.Width, height = doc.Height;
    const bool axes = doc.Options.Axes;
    const std::optional<THeightRange>& range = doc.Options.ZRange;
    if (width < 1 || height < 1) return Failure("the picture has no pixels");
    TDraw3D plot{};
    TSettings s;
    TField bad{};
    if (std::string err = ReadSettings(plot, doc.Fields, s, bad); !err.empty()) return Failure(err);
    // The panel's formula and every visible further surface: the picture
    // shows them all over the same grid.
    std::vector<TParameter> parameters;
    if (std::string err = ParameterValues(doc.Options.Parameters, parameters); !err.empty()) return Failure(err);
    std::vector<TPostfix> programs;
    for (const std::string* formula : VisibleFormulas(doc, s)) {
        std::string err;
        programs.push_back(CompilePostfix(plot, *formula, err, parameters));
        // A data surface draws no formula: the panel's is not read.
        if (!err.empty() && !(doc.Options.Data && programs.size() == 1)) return Failure(err);
    }
    const TGridSteps steps = GridSteps(s);
    plot.DX = steps.DX;
    plot.DY = steps.DY;

    // With a height range, a corner beyond it stands at the plane that cuts
    // its cell: what is drawn of the cell lies over it, at most that high.
    // The heights as drawn (plot/z_scale.h), the range with them.
    const double k = HeightScale(doc.Fields, doc.Surfaces, doc.Options, 0);
    auto held = [&](double z) { return range ? std::clamp(z, range->Lo * k, range->Hi * k) : z; };
    auto eachCorner = [&](auto&& visit) {
        for (size_t i = 0; i < programs.size(); ++i)
            if (!ForEachCorner(plot, programs[i], i == 0 ? doc.Options.Data.get() : nullptr, s, doc.Options.Holes, k,
                               visit))
                return false;
        return true;
    };
    TSurfaceBox box;
    if (!eachCorner([&](double x, double y, double z) { box.Add({x, y, held(z)}); }))
        return Failure("the grid cannot be walked");
    if (box.Empty()) return Failure("no point of the grid has a value");

    TFraming framing;
    double d = plot.CenterDist;
    SetViewpoint(plot, plot.Eye, s.Alfa, s.Beta, d);
    SetParallel(plot, doc.Options.Parallel);
    // An eye at infinity sees everything from anywhere: it is not moved.
    const double nearest = NearestEyeDistance(box.Box, plot.ViewDir);
    if (!doc.Options.Parallel && !(d >= nearest)) {
        if (!(nearest > 0)) // an eye on the far side of the origin, at a box behind it
            return Failure("the surface lies behind the eye");
        const int exponent = Decade(nearest) - 1; // two significant digits, upwards
        framing.D = RoundedText(nearest, exponent, 1);
        d = std::ceil(nearest / std::pow(10.0, exponent)) * std::pow(10.0, exponent);
        SetViewpoint(plot, plot.Eye, s.Alfa, s.Beta, d);
    }

    TExtent extent;
    eachCorner([&](double x, double y, double z) { extent.Add(plot, {x, y, held(z)}); });
    if (axes)
        for (const TVector3& corner : box.Corners()) extent.Add(plot, corner);

    // The colour scale takes its room from the right edge: the surface fills
    // what is left, its palette laid over the heights it spans, as drawn.
    int32_t room = 0;
    if (doc.Options.Palette && !doc.Options.HideColorScale)
        room = ColorScaleRoom(width, height,
                              THeightColours(*doc.Options.Palette, doc.Options.ColorRange ? *doc.Options.ColorRange
                                                                          : THeightRange{box.Box.Z.Lo / k, box.Box.Z.Hi / k}));

    // The picture's title takes its rows from the top, as far as the picture
    // has them to spare.
    const int32_t top = doc.Options.Titles.Picture.empty() ? 0 : std::min(TitleRoom, height / 4);

    // Pixels per unit such that the surface fills the picture but for the
    // margin on every side.
    const double side = std::min(width, height);
    const double labels = axes ? AxesLabelPixels + (HasAxisTitles(doc.Options.Titles) ? AxisTitlePixels : 0) : 0;
    const double margin = std::min(MarginShare * side + labels, 0.4 * side);
    const double spanU = std::max(extent.U1 - extent.U0, 1e-12), spanV = std::max(extent.V1 - extent.V0, 1e-12);
    const double scale = std::min((width - room - 2 * margin) / spanU, (height - top - 2 * margin) / spanV);
    // The window's size on the plane, with the spare height for the top edge.
    double windowW = width / scale;
    const double windowH = height / scale;
    windowW = std::max(windowW, (windowH + 2 * TopEdgeRounding) * width / height);
    // The surface's middle at the middle of what the scale leaves.
    const double midU = (extent.U0 + extent.U1) / 2 + room / 2.0 * windowW / width;
    double midV = (extent.V0 + extent.V1) / 2;
    if (top > 0) midV += top / 2.0 * windowH / height;
    if (!(std::fabs(midU) + windowW < LargestEdge && std::fabs(midV) + windowW * height / width < LargestEdge))
        return Failure("the surface reaches too far to be written into the window fields");

    // Four significant digits of the width, rounded outwards; the top edge
    // follows from the rounded width by the proportion rule.
    const int exponent = Decade(windowW) - 3;
    const double q = std::pow(10.0, exponent);
    const double x1 = std::floor((midU - windowW / 2) / q) * q, x2 = std::ceil((midU + windowW / 2) / q) * q;
    const double windowHRounded = (x2 - x1) * height / width;
    framing.X1 = RoundedText(midU - windowW / 2, exponent, -1);
    framing.X2 = RoundedText(midU + windowW / 2, exponent, 1);
    framing.Y1 = RoundedText(midV - windowHRounded / 2, exponent, -1);
    return framing;
}

} // namespace

TResult<TFraming> FitWindow(const TDocument& doc)
{
    const TFloatState state;
    try {
        return Fit(doc);
    } catch (const FloatFault& fault) {
        return Failure(fault.what());
    }
}

void ApplyFraming(TDocument& doc, const TFraming& framing)
{
    const TFloatState state;
    TFieldTexts& texts = doc.Fields;
    Text(texts, TField::EditX1) = framing.X1;
    Text(texts, TField::EditX2) = framing.X2;
    Text(texts, TField::EditY1) = framing.Y1;
    if (framing.D) Text(texts, TField::EditD) = *framing.D;
    if (const std::optional<TTopEdge> edge = TopEdge(texts, doc.Width, doc.Height))
        Text(texts, TField::EditY2) = edge->Text;
}

std::string RoundedText(double value, int exponent, int direction)
{
    const double q = std::pow(10.0, exponent);
    const double steps = direction < 0 ? std::floor(value / q) : direction > 0 ? std::ceil(value / q)
                                                                               : std::nearbyint(value / q);
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", std::max(0, -exponent), steps * q);
    std::string s = text;
    if (s.find('.') != std::string::npos) { // no trailing zeros, no lone point
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}
