#include "export/vector_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "base/float_state.h"
#include "export/shared_ground.h"
#include "overlay/axes.h"
#include "overlay/color_scale.h"
#include "overlay/floor_lines.h"
#include "overlay/titles.h"
#include "plot/level_pieces.h"

namespace {

constexpr double OutlineWidth = 1; // pixels
// Below this (twice the area, in square pixels) a cell is a line to the eye.
constexpr double MinArea = 1e-3;

// A triangle the raster fills: one with a corner outside the picture is left out whole.
bool InPicture(const TDraw3D& plot, TPixelPoint a, TPixelPoint b, TPixelPoint c)
{
    for (TPixelPoint p : {a, b, c})
        if (p.PX < 0 || p.PX >= plot.Image.Width || p.PY < 0 || p.PY >= plot.Image.Height) return false;
    return true;
}

// Cut at the picture's edge, the raster fills a triangle that reaches into
// the picture, and the file's clip to the page cuts it as the raster does.
// The drawing library holds coordinates in 24.8 bits fixed point, to about
// 8 million pixels: a triangle with a corner beyond a quarter of that is left
// out, so that no corner wraps around (only a cell thousands of pictures
// wide reaches that far).
constexpr int32_t FarthestCut = 1 << 21;
bool ReachesPicture(const TDraw3D& plot, TPixelPoint a, TPixelPoint b, TPixelPoint c)
{
    for (TPixelPoint p : {a, b, c})
        if (p.PX < -FarthestCut || p.PX > FarthestCut || p.PY < -FarthestCut || p.PY > FarthestCut) return false;
    return std::max({a.PX, b.PX, c.PX}) >= 0 && std::min({a.PX, b.PX, c.PX}) < plot.Image.Width
           && std::max({a.PY, b.PY, c.PY}) >= 0 && std::min({a.PY, b.PY, c.PY}) < plot.Image.Height;
}

// Which of a cell's triangles P1 P2 P3 and P3 P4 P1 the raster fills. A
// piece of a cut cell is one triangle: its P4 is its P1.
struct TTriangles {
    bool First, Second;
};
TTriangles Filled(const TDraw3D& plot, const TDrawnCell& cell, bool clip)
{
    const TPixelPoint* p = cell.Pixel;
    if (!clip) return {InPicture(plot, p[0], p[1], p[2]), cell.Triangle == -1 && InPicture(plot, p[2], p[3], p[0])};
    // Cut at the edge, as the raster: a cell with a corner at or behind the eye's plane is left out.
    for (int c = 0; c < 4; ++c)
        if (!PictureOf(plot, cell.Corner[c])) return {false, false};
    return {ReachesPicture(plot, p[0], p[1], p[2]), cell.Triangle == -1 && ReachesPicture(plot, p[2], p[3], p[0])};
}

TPicturePoint Place(const TDraw3D& plot, const TDrawnCell& cell, int corner)
{
    if (const std::optional<TPicturePoint> at = PictureOf(plot, cell.Corner[corner])) return *at;
    // Too near the eye for an unrounded place: the pixel the raster used.
    return {cell.Pixel[corner].PX + 0.5, cell.Pixel[corner].PY + 0.5};
}

// Twice the signed area of a b c.
double Turn(TPicturePoint a, TPicturePoint b, TPicturePoint c)
{
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// The convex polygon p[0 .. n-1] (or a simple quadrilateral) widened by
// `by` on every side: each corner moves to where its two sides, moved out,
// meet. A sharp corner moves far; it is held to Spike times `by`, which
// leaves that corner's tip a little thinner than the rest of the outline.
void GrownPolygon(TCanvas& canvas, const TPicturePoint* p, int n, double by)
{
    constexpr double Spike = 4;
    double area = 0;
    for (int i = 0; i < n; ++i) area += p[i].X * p[(i + 1) % n].Y - p[(i + 1) % n].X * p[i].Y;
    const double outward = area > 0 ? 1 : -1;
    auto normal = [&](TPicturePoint a, TPicturePoint b) {
        const double dx = b.X - a.X, dy = b.Y - a.Y, length = std::hypot(dx, dy);
        if (!(length > 0)) return TPicturePoint{0, 0};
        return TPicturePoint{outward * dy / length, -outward * dx / length};
    };
    for (int i = 0; i < n; ++i) {
        const TPicturePoint before = normal(p[(i + n - 1) % n], p[i]), after = normal(p[i], p[(i + 1) % n]);
        TPicturePoint move{before.X + after.X, before.Y + after.Y};
        const double dot = before.X * after.X + before.Y * after.Y;
        // Both sides moved out by `by` meet `by` / cos(half the turn) away, along the sum of their normals.
        double scale = by / (1 + dot);
        if (!(1 + dot > 0) || std::hypot(move.X, move.Y) * scale > Spike * by)
            scale = Spike * by / std::max(std::hypot(move.X, move.Y), 1e-300);
        move = {move.X * scale, move.Y * scale};
        if (i == 0)
            canvas.MoveTo(p[i].X + move.X, p[i].Y + move.Y);
        else
            canvas.LineTo(p[i].X + move.X, p[i].Y + move.Y);
    }
    // Left open: the fill closes it, and a closed path would repeat its
    // first corner in every PDF polygon.
}

// Twice the area of a polygon, unsigned.
double Area(const TPicturePoint* p, int n)
{
    double area = 0;
    for (int i = 0; i < n; ++i) area += p[i].X * p[(i + 1) % n].Y - p[(i + 1) % n].X * p[i].Y;
    return std::fabs(area);
}

// The cell's filled part as one path, widened by half an outline. With both
// triangles in the picture it is the quadrilateral P1 P2 P3 P4 when P2 and P4
// lie on either side of the diagonal P1 P3; a cell seen folded over that
// diagonal is its two triangles. Returns false for a cell seen edge-on,
// whose path is then its outline, to be stroked as the raster draws it: a
// line of pixels.
bool CellPath(TCanvas& canvas, const TDraw3D& plot, const TDrawnCell& cell, TTriangles filled)
{
    const TPicturePoint p[4] = {Place(plot, cell, 0), Place(plot, cell, 1), Place(plot, cell, 2),
                                Place(plot, cell, 3)};
    const TPicturePoint first[3] = {p[0], p[1], p[2]}, second[3] = {p[2], p[3], p[0]};
    const double firstArea = filled.First ? Area(first, 3) : 0, secondArea = filled.Second ? Area(second, 3) : 0;
    if (firstArea + secondArea < MinArea) {
        auto outline = [&](const TPicturePoint* t) {
            canvas.MoveTo(t[0].X, t[0].Y);
            canvas.LineTo(t[1].X, t[1].Y);
            canvas.LineTo(t[2].X, t[2].Y);
            canvas.ClosePath();
        };
        if (filled.First) outline(first);
        if (filled.Second) outline(second);
        return false;
    }
    const double by = OutlineWidth / 2;
    if (!filled.First || !filled.Second) {
        GrownPolygon(canvas, filled.First ? first : second, 3, by);
        return true;
    }
    const double turnFirst = Turn(p[0], p[1], p[2]), turnSecond = Turn(p[2], p[3], p[0]);
    if ((turnFirst > 0) == (turnSecond > 0) && turnFirst != 0 && turnSecond != 0) {
        GrownPolygon(canvas, p, 4, by);
        return true;
    }
    // Each grown on its own turn; the fill's winding rule takes a part that
    // both cover once only if they turn the same way.
    GrownPolygon(canvas, first, 3, by);
    const TPicturePoint secondTurned[3] = {p[0], p[3], p[2]};
    GrownPolygon(canvas, (turnFirst > 0) == (Turn(p[0], p[3], p[2]) > 0) ? secondTurned : second, 3, by);
    return true;
}

// The surfaces' cells over one cell of the ground, cut where they cross and
// painted far to near, each piece grown by half a pixel as a cell is.
void DrawSharedGround(TCanvas& canvas, const TDraw3D& plot, const std::vector<TDrawnCell>& cells, bool clip)
{
    std::vector<std::array<bool, 2>> filled;
    for (const TDrawnCell& cell : cells) {
        const TTriangles t = Filled(plot, cell, clip);
        filled.push_back({t.First, t.Second});
    }
    for (const TGroundPiece& piece : SharedGroundPieces(plot, cells, filled)) {
        const TPicturePoint* p = piece.Corners.data();
        const int n = static_cast<int>(piece.Corners.size());
        canvas.SetColor(piece.Color);
        // Filled and outlined in its colour: the outline's round joins cover
        // the seams at the thin pieces' sharp corners, where a widened
        // polygon is held back; seen edge-on it is a line, as in the raster.
        canvas.MoveTo(p[0].X, p[0].Y);
        for (int k = 1; k < n; ++k) canvas.LineTo(p[k].X, p[k].Y);
        canvas.ClosePath();
        canvas.FillPreserve();
        canvas.Stroke();
    }
}

// The cell's mesh sides and its pieces of the level lines, over it.
void DrawCellLines(TCanvas& canvas, const TDraw3D& plot, const TDrawnCell& cell, TTriangles filled,
                   const TSurfaceLines& lines)
{
    auto stroke = [&](TPicturePoint a, TPicturePoint b, TColor c) {
        canvas.SetColor(c);
        canvas.MoveTo(a.X, a.Y);
        canvas.LineTo(b.X, b.Y);
        canvas.Stroke();
    };
    if (cell.MeshSides) {
        const TColor mesh = Darker(cell.Color, MeshDarkening);
        for (int side = 0; side < 4; ++side)
            if (cell.MeshSides & (1 << side))
                stroke(Place(plot, cell, side), Place(plot, cell, (side + 1) % 4), mesh);
    }
    if (lines.Levels.empty()) return;
    const TColor level = lines.LevelColor ? *lines.LevelColor
                         : lines.ByHeight ? Darker(cell.Color, LevelDarkening)
                                          : LevelLineColor;
    ForEachLevelPiece(cell, filled.First, filled.Second, lines.Levels, [&](TVector3 a, TVector3 b, double) {
        const std::optional<TPicturePoint> from = PictureOf(plot, a), to = PictureOf(plot, b);
        if (from && to) stroke(*from, *to, level);
    });
}

// The axes' layer `far` or `near` onto cr, in their colour and font; the
// other layer is only placed, so that both calls make the same choices.
void DrawAxesLayer(TCanvas& canvas, bool far, const TDraw3D& plot, const TAxesBox& axes, const TTitles& titles)
{
    canvas.Save();
    SetUpAxesCanvas(canvas);
    canvas.SetColor(AxesColor);
    DrawAxesOnto(far ? &canvas : nullptr, far ? nullptr : &canvas, plot, axes, titles);
    canvas.Restore();
}

} // namespace

std::function<void(const TDrawnCell&)> TVectorPicture::Collector()
{
    cells_.clear();
    return [this](const TDrawnCell& cell) { cells_.push_back(cell); };
}

void TVectorPicture::Draw(TCanvas& canvas, const TDraw3D& plot, const TAxesBox* axes) const
{
    const TFloatState state;
    if (background_) {
        canvas.SetColor(*background_);
        canvas.Rectangle(0, 0, plot.Image.Width, plot.Image.Height);
        canvas.Fill();
    }

    // Drawn straight into the file: a recorded layer played into an SVG or
    // PDF surface loses memory inside the drawing library.
    if (floor_ && !lines_.Levels.empty()) {
        std::vector<TLevelPiece> pieces;
        for (const TDrawnCell& cell : cells_)
            ForEachLevelPiece(cell, true, cell.Triangle == -1, lines_.Levels,
                              [&](TVector3 a, TVector3 b, double level) { pieces.push_back({a, b, level}); });
        canvas.Save();
        canvas.SetLineWidth(lines_.Width);
        canvas.SetLineCap(CAIRO_LINE_CAP_ROUND);
        DrawFloorLinesOnto(canvas, plot, pieces, *floor_, floorColour_);
        canvas.Restore();
    }
    if (axes) DrawAxesLayer(canvas, true, plot, *axes, titles_);

    canvas.Save();
    if (clip_) canvas.ClipToRectangle(0, 0, plot.Image.Width, plot.Image.Height);
    canvas.SetLineWidth(OutlineWidth);
    canvas.SetLineJoin(CAIRO_LINE_JOIN_ROUND);
    // The lines' width, set around each cell's lines so that the cells' outline stays as it is.
    const bool lines = lines_.Any();
    auto cellLines = [&](const TDrawnCell& cell, TTriangles filled) {
        canvas.Save();
        canvas.SetLineWidth(lines_.Width);
        canvas.SetLineCap(CAIRO_LINE_CAP_ROUND);
        DrawCellLines(canvas, plot, cell, filled, lines_);
        canvas.Restore();
    };
    for (size_t i = 0; i < cells_.size();) {
        // The cells of one place in the walk: several surfaces' share the ground.
        size_t end = i + 1;
        bool shared = false;
        for (; end < cells_.size() && cells_[end].Place == cells_[i].Place; ++end)
            shared |= cells_[end].Surface != cells_[i].Surface;
        if (shared) {
            DrawSharedGround(canvas, plot, std::vector<TDrawnCell>(cells_.begin() + i, cells_.begin() + end), clip_);
            if (lines)
                for (size_t k = i; k < end; ++k) cellLines(cells_[k], Filled(plot, cells_[k], clip_));
            i = end;
            continue;
        }
        const TDrawnCell& cell = cells_[i++];
        const TTriangles filled = Filled(plot, cell, clip_);
        if (!filled.First && !filled.Second) continue;
        canvas.SetColor(cell.Color);
        if (CellPath(canvas, plot, cell, filled))
            canvas.Fill();
        else
            canvas.Stroke();
        if (lines) cellLines(cell, filled);
    }
    canvas.Restore();

    if (axes) DrawAxesLayer(canvas, false, plot, *axes, titles_);
    if (scale_) DrawColorScaleOnto(canvas, plot.Image.Width, plot.Image.Height, *scale_, titles_.ColorScale);
    DrawTitleOnto(canvas, plot.Image.Width, titles_.Picture);
}
