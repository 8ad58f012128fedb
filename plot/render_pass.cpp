#include "plot/render_pass.h"

#include <cstring>
#include <vector>

#include "formula/formula.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "plot/float_fault.h"
#include "plot/shade.h"
#include "plot/walk.h"
#include "raster/draw.h"

namespace {

// Texts the evaluator can leave in Err; a corner keeps an index into them.
constexpr const char* EvalTexts[] = {
    ErrBadExpressionEval, ErrDivisionByZero, ErrPowerBase, ErrLogArgument, ErrTangent,
    ErrSqrtArgument, ErrArcsinArgument, ErrArccosArgument, ErrFactorialArgument,
};

// The projection of a vertex runs CentralProject, PlaneToUV, MapX, MapY; a
// fault in one of them is kept with the step, so that a triangle reports the
// fault that drawing its corners in order would have met first.
enum : uint8_t { StepCentral = 1, StepPlane, StepMapX, StepMapY };

// One corner of a cell: the formula's value and where it lands in the image.
// A failure is kept instead of raised, because the corner may be computed
// before the cells that the walk draws ahead of it.
struct TCorner {
    double Z;
    TPixelPoint Pixel;
    uint8_t EvalText;  // 0, or 1 + index into EvalTexts
    uint8_t EvalFault; // 0, or 1 + FaultKind
    uint8_t ProjStep;  // 0, or the step of the projection that faulted
    FaultKind ProjFault;
};

uint8_t EvalTextIndex(const std::string& err)
{
    for (size_t i = 0; i < std::size(EvalTexts); ++i)
        if (err == EvalTexts[i]) return static_cast<uint8_t>(i + 1);
    return 1; // the evaluator has no other text
}

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Evaluate(TDraw3D& eval, const TPostfix& program, std::string& err, double x, double y, TCorner& c)
{
    c.EvalText = c.EvalFault = c.ProjStep = 0;
    eval.X = x;
    eval.Y = y;
    try {
        c.Z = EvaluatePostfix(eval, program, err);
    } catch (const FloatFault& f) {
        c.EvalFault = static_cast<uint8_t>(1 + static_cast<int>(f.Kind()));
        return;
    }
    if (!err.empty()) {
        c.EvalText = EvalTextIndex(err);
        return;
    }
    uint8_t step = StepCentral;
    try {
        TVector3 onPlane;
        CentralProject(eval, TVector3{x, y, c.Z}, onPlane);
        step = StepPlane;
        TPlanePoint uv;
        PlaneToUV(eval, onPlane, uv);
        step = StepMapX;
        c.Pixel.PX = MapX(eval, uv.U);
        step = StepMapY;
        c.Pixel.PY = MapY(eval, uv.V);
    } catch (const FloatFault& f) {
        c.ProjStep = step;
        c.ProjFault = f.Kind();
    }
}

// One row of cells: positions and corners, in walk order of the columns.
struct TRow {
    std::vector<double> Y1, Y3;
    std::vector<TCorner> C1, C2, C3, C4;

    void Resize(size_t cells)
    {
        Y1.resize(cells);
        Y3.resize(cells);
        C1.resize(cells);
        C2.resize(cells);
        C3.resize(cells);
        C4.resize(cells);
    }
};

// Evaluates and projects the corners of a row. Neighbouring cells usually
// share corners bit for bit (P2 of one cell is P1 of the next, P3 is the next
// P4, and a row's top corners are the next row's bottom ones); such a corner
// is taken over instead of computed again. `adjacent` is the row computed just
// before, lying below this one when `adjacentBelow`, above otherwise.
void ComputeRow(TDraw3D& eval, const TPostfix& program, const TWalkColumns& cols, TRow& row,
                const TRow* adjacent, bool adjacentBelow)
{
    std::string err;
    const size_t cells = row.Y1.size();
    const bool below = adjacent && adjacentBelow;
    const bool above = adjacent && !adjacentBelow;
    for (size_t k = 0; k < cells; ++k) {
        const double y1 = row.Y1[k], y3 = row.Y3[k];
        // P1 = (X1, y1)
        if (k > 0 && Same(cols.X1[k], cols.X2[k - 1]) && Same(y1, row.Y1[k - 1]))
            row.C1[k] = row.C2[k - 1];
        else if (below && Same(cols.X1[k], cols.X4[k]) && Same(y1, adjacent->Y3[k]))
            row.C1[k] = adjacent->C4[k];
        else
            Evaluate(eval, program, err, cols.X1[k], y1, row.C1[k]);
        // P2 = (X2, y1)
        if (below && Same(y1, adjacent->Y3[k]))
            row.C2[k] = adjacent->C3[k];
        else
            Evaluate(eval, program, err, cols.X2[k], y1, row.C2[k]);
        // P3 = (X2, y3)
        if (above && Same(y3, adjacent->Y1[k]))
            row.C3[k] = adjacent->C2[k];
        else
            Evaluate(eval, program, err, cols.X2[k], y3, row.C3[k]);
        // P4 = (X4, y3)
        if (k > 0 && Same(cols.X4[k], cols.X2[k - 1]) && Same(y3, row.Y3[k - 1]))
            row.C4[k] = row.C3[k - 1];
        else if (above && Same(cols.X4[k], cols.X1[k]) && Same(y3, adjacent->Y1[k]))
            row.C4[k] = adjacent->C1[k];
        else
            Evaluate(eval, program, err, cols.X4[k], y3, row.C4[k]);
    }
}

// The first fault that projecting A, B, C in DrawFacet's order meets:
// CentralProject of all three, PlaneToUV of all three, then MapX and MapY
// corner by corner.
void RaiseProjectionFault(const TCorner* const corners[3])
{
    int first = -1;
    FaultKind kind{};
    for (int v = 0; v < 3; ++v) {
        const TCorner& c = *corners[v];
        if (!c.ProjStep) continue;
        int at = c.ProjStep == StepCentral ? v : c.ProjStep == StepPlane ? 3 + v : 6 + 2 * v + (c.ProjStep - StepMapX);
        if (first < 0 || at < first) first = at, kind = c.ProjFault;
    }
    if (first >= 0) throw FloatFault(kind);
}

void DrawTriangle(TDraw3D& plot, const TCorner& a, const TCorner& b, const TCorner& c)
{
    const TCorner* const corners[3] = {&a, &b, &c};
    if (a.ProjStep | b.ProjStep | c.ProjStep) RaiseProjectionFault(corners);
    FillTriangle(plot, a.Pixel, b.Pixel, c.Pixel, plot.ColorR, plot.ColorG, plot.ColorB);
}

// Draws the cells of one row in the given column order. Returns false, with
// err set, at the first corner whose evaluation failed.
bool DrawRow(TDraw3D& plot, const TWalkColumns& cols, const TRow& row, bool leftwards, const TShade& shade,
             std::string& err)
{
    const int64_t cells = static_cast<int64_t>(row.Y1.size());
    for (int64_t i = 0; i < cells; ++i) {
        const size_t k = static_cast<size_t>(leftwards ? cells - 1 - i : i);
        const TCorner* const corners[4] = {&row.C1[k], &row.C2[k], &row.C3[k], &row.C4[k]};
        const double xs[4] = {cols.X1[k], cols.X2[k], cols.X2[k], cols.X4[k]};
        const double ys[4] = {row.Y1[k], row.Y1[k], row.Y3[k], row.Y3[k]};
        for (int c = 0; c < 4; ++c) {
            if (!corners[c]->EvalText && !corners[c]->EvalFault) continue;
            plot.X = xs[c];
            plot.Y = ys[c];
            if (corners[c]->EvalFault) throw FloatFault(static_cast<FaultKind>(corners[c]->EvalFault - 1));
            err = EvalTexts[corners[c]->EvalText - 1];
            return false;
        }
        plot.P1 = {xs[0], ys[0], corners[0]->Z};
        plot.P2 = {xs[1], ys[1], corners[1]->Z};
        plot.P3 = {xs[2], ys[2], corners[2]->Z};
        plot.P4 = {xs[3], ys[3], corners[3]->Z};
        ShadeCell(plot, shade);
        DrawTriangle(plot, *corners[0], *corners[1], *corners[2]);
        DrawTriangle(plot, *corners[2], *corners[3], *corners[0]);
    }
    return true;
}

// A copy of the plot state for evaluating and projecting, without the image.
TDraw3D GeometryOf(TDraw3D& plot)
{
    TImage image = std::move(plot.Image);
    TDraw3D copy = plot;
    plot.Image = std::move(image);
    return copy;
}

TPassOutcome Fail(const TPassPlatform& platform, std::string err, std::optional<TField> field = {})
{
    if (platform.ShowError) platform.ShowError(err);
    return {TPassEnd::Error, std::move(err), field};
}

} // namespace

TPassOutcome Plocha(TDraw3D& plot, const TFieldTexts& texts, const TPassPlatform& platform)
{
    TSettings s;
    TField bad{};
    if (std::string err = ReadSettings(plot, texts, s, bad); !err.empty()) return Fail(platform, err, bad);
    if (platform.ShowViewWindow) platform.ShowViewWindow();
    ClearImage(plot, BackgroundColor.R, BackgroundColor.G, BackgroundColor.B);
    SetWindow(plot, plot.X1, plot.X2, plot.Y1, plot.Y2);
    SetViewpoint(plot, plot.Eye, s.Alfa, s.Beta, plot.CenterDist);
    SetLightDir(plot, plot.LightDir, plot.AlfaLight, plot.BetaLight);
    plot.DX = Store(Quotient(static_cast<long double>(s.BoundX2) - s.BoundX1, s.SegmX));
    plot.DY = Store(Quotient(static_cast<long double>(s.BoundY2) - s.BoundY1, s.SegmY));
    std::string err;
    const TPostfix program = CompilePostfix(plot, s.Formula, err);
    if (!err.empty()) return Fail(platform, err);

    TWalkColumns cols;
    std::vector<double> rowStarts;
    double yEnd = 0;
    if (!PlanColumns(s.BoundX1, s.BoundX2, plot.DX, cols)
        || !PlanRows(s.BoundY1, s.BoundY2, plot.DY, static_cast<int64_t>(cols.X1.size()), rowStarts, yEnd))
        return Fail(platform, ErrBadWalk);

    // Without a depth buffer the picture is right only if farther cells are
    // drawn first: walk away from the side the eye is on.
    const bool leftwards = plot.Eye.X < 0;
    const bool downwards = plot.Eye.Y < 0;
    const TShade shade{0.025L * s.Gloss, 0.02L * s.Light, s.Disp};
    const int64_t rows = static_cast<int64_t>(rowStarts.size());
    const size_t cells = cols.X1.size();
    TDraw3D eval = GeometryOf(plot);
    TRow current, previous;
    for (int64_t i = 0; i < rows; ++i) {
        const size_t j = static_cast<size_t>(downwards ? rows - 1 - i : i);
        current.Resize(cells);
        RowPositions(rowStarts[j], plot.DY, static_cast<int64_t>(cells), current.Y1.data(), current.Y3.data());
        ComputeRow(eval, program, cols, current, i > 0 ? &previous : nullptr, !downwards);
        if (!DrawRow(plot, cols, current, leftwards, shade, err)) return Fail(platform, err);
        std::swap(current, previous);
        if (platform.Progress && !platform.Progress(i + 1, rows)) return {TPassEnd::Cancelled, {}, {}};
    }
    plot.X = cols.XEnd;
    plot.Y = yEnd;
    if (platform.Repaint) platform.Repaint();
    return {};
}
