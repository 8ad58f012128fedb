#include "plot/surface_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/bresenham.h"

namespace {

// How many cells along the grid may share a pixel with a cell whose sides
// span `span` pixels at the least: the fill takes in the pixels of every
// cell's edges, so cells beside one another overlap by a pixel, and cells
// narrower than a pixel stack several deep on one.
uint8_t ReachOf(int32_t span)
{
    return span >= 3 ? 1 : span == 2 ? 2 : span == 1 ? 3 : 6;
}

int32_t Span(const TPixelPoint* p, size_t count)
{
    int32_t least = INT32_MAX;
    for (size_t i = 0; i < count; ++i) {
        const TPixelPoint a = p[i], b = p[(i + 1) % count];
        const int64_t d = std::max(std::llabs(int64_t{a.PX} - b.PX), std::llabs(int64_t{a.PY} - b.PY));
        least = static_cast<int32_t>(std::min<int64_t>(least, d));
    }
    return least;
}

struct TPoint {
    double X, Y;
};

// Where the edge a-b (heights za, zb on either side of level) passes it,
// measured from the lower end, so that both cells of the edge agree.
TPoint Crossing(TPixelPoint a, double za, TPixelPoint b, double zb, double level)
{
    if (za > zb) std::swap(a, b), std::swap(za, zb);
    const double t = (level - za) / (zb - za);
    return {a.PX + t * (static_cast<double>(b.PX) - a.PX), a.PY + t * (static_cast<double>(b.PY) - a.PY)};
}

// Liang and Barsky's cut of a-b to the rectangle lo..hi; false when nothing is left.
bool Clip(TPoint& a, TPoint& b, TPoint lo, TPoint hi)
{
    double t0 = 0, t1 = 1;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.X - lo.X, hi.X - a.X, a.Y - lo.Y, hi.Y - a.Y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1) return false;
    const TPoint from = a;
    a = {from.X + t0 * dx, from.Y + t0 * dy};
    b = {from.X + t1 * dx, from.Y + t1 * dy};
    return true;
}

// Writes a piece's pixels where the record shows its cell or one near it.
struct TLinePainter {
    TImage& Image;
    const uint64_t* Cells;
    int64_t Columns;
    const TLinePiece& Piece;
    int32_t Width;
    int32_t Y = 0;

    void Row(int32_t y) { Y = y; }
    void Pixel(int32_t x)
    {
        const int32_t from = -(Width - 1) / 2;
        for (int32_t dy = from; dy < from + Width; ++dy)
            for (int32_t dx = from; dx < from + Width; ++dx) Dot(x + dx, Y + dy);
    }
    void Dot(int32_t x, int32_t y)
    {
        if (x < 0 || y < 0 || x >= Image.Width || y >= Image.Height) return;
        const uint64_t tag = Cells[static_cast<size_t>(y) * static_cast<size_t>(Image.Width) + x];
        if (tag == 0) return;
        const int64_t row = static_cast<int64_t>((tag - 1) / static_cast<uint64_t>(Columns));
        const int64_t column = static_cast<int64_t>((tag - 1) % static_cast<uint64_t>(Columns));
        if (std::llabs(row - Piece.Row) > Piece.Reach || std::llabs(column - Piece.Column) > Piece.Reach) return;
        uint8_t* pixel = Image.ScanLine(y) + 3 * static_cast<size_t>(x);
        pixel[0] = Piece.Color.B;
        pixel[1] = Piece.Color.G;
        pixel[2] = Piece.Color.R;
    }
};

} // namespace

TColor Darker(TColor c, double factor)
{
    auto channel = [factor](uint8_t v) { return static_cast<uint8_t>(std::lround(v * factor)); };
    return {channel(c.R), channel(c.G), channel(c.B)};
}

uint8_t MeshSides(int32_t mesh, int64_t row, int64_t column, int64_t rows, int64_t columns)
{
    if (mesh <= 0) return 0;
    auto on = [mesh](int64_t line) { return line % mesh == 0; };
    return static_cast<uint8_t>((on(row) ? 1 : 0) | (column + 1 == columns && on(column + 1) ? 2 : 0)
                                | (row + 1 == rows && on(row + 1) ? 4 : 0) | (on(column) ? 8 : 0));
}

bool OnMeshSide(const TVector3& a, const TVector3& b, const TVector3 (&corner)[4], uint8_t sides)
{
    auto left = [&](const TVector3& v) { return v.X == corner[0].X || v.X == corner[3].X; };
    return ((sides & 1) && a.Y == corner[0].Y && b.Y == corner[0].Y)
           || ((sides & 2) && a.X == corner[1].X && b.X == corner[1].X)
           || ((sides & 4) && a.Y == corner[2].Y && b.Y == corner[2].Y) || ((sides & 8) && left(a) && left(b));
}

TLineGatherer::TLineGatherer(const TSurfaceLines& lines, int64_t rows, int64_t columns)
    : lines_(lines), rows_(rows), columns_(columns)
{
    // Room for every mesh piece of a grid drawn whole, so that gathering
    // them never copies the pieces gathered so far (at N = 1000 that copying
    // and the fresh pages it touches took as long as the pass). Only
    // reserved, never touched until used; past 2^24 pieces the rest grows
    // as it needs.
    constexpr int64_t MostReserved = int64_t{1} << 24;
    if (lines.Mesh > 0 && rows > 0 && columns > 0 && rows < MostReserved && columns < MostReserved) {
        const int64_t along = (rows / lines.Mesh + 1) * columns, across = (columns / lines.Mesh + 1) * rows;
        mesh_.reserve(static_cast<size_t>(std::min(along + across, MostReserved)));
    }
}

void TLineGatherer::Cell(int64_t row, int64_t column, const double (&z)[4], const TPixelPoint (&pixel)[4],
                         TColor color)
{
    TLinePiece proto{};
    proto.Row = static_cast<uint32_t>(row);
    proto.Column = static_cast<uint32_t>(column);
    bool spanned = false;
    auto reach = [&] {
        if (!spanned) proto.Reach = ReachOf(Span(pixel, 4)), spanned = true;
    };
    if (const uint8_t sides = MeshSides(lines_.Mesh, row, column, rows_, columns_)) {
        reach();
        proto.Color = Darker(color, MeshDarkening);
        for (int side = 0; side < 4; ++side)
            if (sides & (1 << side)) Edge(pixel[side], pixel[(side + 1) % 4], proto);
    }
    if (!lines_.Levels.empty()) {
        const double lo = std::min(std::min(z[0], z[1]), std::min(z[2], z[3]));
        const double hi = std::max(std::max(z[0], z[1]), std::max(z[2], z[3]));
        // A level between lo (exclusive) and hi (inclusive) puts corners on both sides.
        const auto first = std::upper_bound(lines_.Levels.begin(), lines_.Levels.end(), lo);
        if (first != lines_.Levels.end() && *first <= hi) {
            reach();
            proto.Color = lines_.LevelColor ? *lines_.LevelColor
                          : lines_.ByHeight ? Darker(color, LevelDarkening)
                                            : LevelLineColor;
            Triangle({z[0], z[1], z[2]}, {pixel[0], pixel[1], pixel[2]}, proto);
            Triangle({z[2], z[3], z[0]}, {pixel[2], pixel[3], pixel[0]}, proto);
        }
    }
}

void TLineGatherer::Facet(int64_t row, int64_t column, const TVector3* space, const TPixelPoint* pixel,
                          size_t count, const TVector3 (&corner)[4], TColor color)
{
    if (count < 3) return;
    TLinePiece proto{};
    proto.Row = static_cast<uint32_t>(row);
    proto.Column = static_cast<uint32_t>(column);
    proto.Reach = ReachOf(Span(pixel, count));
    if (const uint8_t sides = MeshSides(lines_.Mesh, row, column, rows_, columns_)) {
        proto.Color = Darker(color, MeshDarkening);
        for (size_t i = 0; i < count; ++i)
            if (OnMeshSide(space[i], space[(i + 1) % count], corner, sides))
                Edge(pixel[i], pixel[(i + 1) % count], proto);
    }
    if (!lines_.Levels.empty()) {
        proto.Color = lines_.LevelColor ? *lines_.LevelColor
                      : lines_.ByHeight ? Darker(color, LevelDarkening)
                                        : LevelLineColor;
        for (size_t p = 1; p + 1 < count; ++p)
            Triangle({space[0].Z, space[p].Z, space[p + 1].Z}, {pixel[0], pixel[p], pixel[p + 1]}, proto);
    }
}

void TLineGatherer::Triangle(const double (&z)[3], const TPixelPoint (&p)[3], TLinePiece& proto)
{
    const double lo = std::min(std::min(z[0], z[1]), z[2]);
    const double hi = std::max(std::max(z[0], z[1]), z[2]);
    for (auto level = std::upper_bound(lines_.Levels.begin(), lines_.Levels.end(), lo);
         level != lines_.Levels.end() && *level <= hi; ++level) {
        TPoint ends[2];
        int found = 0;
        for (int e = 0; e < 3 && found < 2; ++e) {
            const int f = (e + 1) % 3;
            if ((z[e] >= *level) != (z[f] >= *level)) ends[found++] = Crossing(p[e], z[e], p[f], z[f], *level);
        }
        if (found < 2) continue;
        proto.AX = static_cast<float>(ends[0].X), proto.AY = static_cast<float>(ends[0].Y);
        proto.BX = static_cast<float>(ends[1].X), proto.BY = static_cast<float>(ends[1].Y);
        levels_.push_back(proto);
    }
}

void TLineGatherer::Edge(TPixelPoint a, TPixelPoint b, TLinePiece& proto)
{
    proto.AX = static_cast<float>(a.PX), proto.AY = static_cast<float>(a.PY);
    proto.BX = static_cast<float>(b.PX), proto.BY = static_cast<float>(b.PY);
    mesh_.push_back(proto);
}

void DrawLines(TImage& image, const std::vector<uint64_t>& cellOfPixel, int64_t columns,
               const TLineGatherer& lines, int32_t width)
{
    DrawPieces(image, cellOfPixel, columns, lines.Mesh(), width);
    DrawPieces(image, cellOfPixel, columns, lines.Levels(), width);
}

void DrawPieces(TImage& image, const std::vector<uint64_t>& cellOfPixel, int64_t columns,
                const std::vector<TLinePiece>& pieces, int32_t width)
{
    if (columns <= 0 || cellOfPixel.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height))
        return;
    // A pixel's centre is a whole number; a piece is cut a little outside the
    // picture, so that its ends round to pixels its stamp may still reach.
    const TPoint lo{-static_cast<double>(width), -static_cast<double>(width)};
    const TPoint hi{static_cast<double>(image.Width) - 1 + width, static_cast<double>(image.Height) - 1 + width};
    for (const TLinePiece& piece : pieces) {
        TPoint a{piece.AX, piece.AY}, b{piece.BX, piece.BY};
        if (!Clip(a, b, lo, hi)) continue;
        const TPixelPoint from{static_cast<int32_t>(std::lround(a.X)), static_cast<int32_t>(std::lround(a.Y))};
        const TPixelPoint to{static_cast<int32_t>(std::lround(b.X)), static_cast<int32_t>(std::lround(b.Y))};
        TLinePainter painter{image, cellOfPixel.data(), columns, piece, width};
        WalkLine(from, to, painter);
    }
}
