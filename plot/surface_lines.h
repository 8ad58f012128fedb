#pragma once
// Lines over a surface: level lines (contours) at given heights and mesh
// lines along every K-th line of the grid, gathered cell by cell in drawing
// order while a pass draws, and drawn over its finished picture where the
// pass's record shows their own cell or one beside it.
//
//   TSurfaceLines lines;
//   lines.Levels = {-0.5, 0, 0.5};
//   lines.Mesh = 10;
//   TLineGatherer gather(lines, rows, columns);
//   gather.Cell(row, column, z, pixel, colour);   // each cell drawn, in order
//   DrawLines(plot.Image, record.CellOfPixel, columns, gather, lines.Width);
//
// The record decides what hides a line, so the lines are hidden by exactly
// what hides their cells: a pixel shows a line when the cell that drew it last
// lies within a few cells of the line's own cell on the grid (the cells
// beside it share the pixels of their common edge), never when a fold of the
// surface farther along the grid was drawn over it. A pixel of the
// background shows no line. With several surfaces, each surface's lines go
// into its own picture, and the scene's choice of surface per pixel keeps
// them with it.
//
// Each piece of a level line is the straight line across one triangle of a
// cell between the two points where its edges pass the level, placed along
// each edge's pixels from its lower end: a cell that shares the edge finds
// the same point, bit for bit, so the pieces meet.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/image.h"
#include "base/plot_state.h"
#include "plot/shade.h"

struct TSurfaceLines {
    std::vector<double> Levels; // ascending, finite; empty: no level lines
    // Their colour; unset: LevelLineColor, or, when cells are coloured by
    // height, each cell's own colour darkened by LevelDarkening.
    std::optional<TColor> LevelColor = std::nullopt;
    bool ByHeight = false;
    int32_t Mesh = 0;  // every Mesh-th grid line in both directions, from the first; 0: none
    int32_t Width = 1; // of every line, in pixels of the pass's picture

    bool Any() const { return !Levels.empty() || Mesh > 0; }
    friend bool operator==(const TSurfaceLines&, const TSurfaceLines&) = default;
};

// Dark enough to read on the lit surface in either side colour.
inline constexpr TColor LevelLineColor{40, 40, 48};
// A level line over a cell coloured by height, and a mesh line over any
// cell, is the cell's own colour times these.
inline constexpr double LevelDarkening = 0.4;
inline constexpr double MeshDarkening = 0.6;

// The cell's colour darkened by factor.
TColor Darker(TColor c, double factor);

// The sides of a cell that carry the mesh, as bits: 1 for P1 P2, 2 for
// P2 P3, 4 for P3 P4, 8 for P4 P1. The cell at (row, column) of a walk of
// rows x columns has grid lines row and row + 1 (along x) and column and
// column + 1 (along y) on its sides; every Mesh-th from the first carries
// the mesh.
uint8_t MeshSides(int32_t mesh, int64_t row, int64_t column, int64_t rows, int64_t columns);
// Whether a side a b of a piece of a cell (corners P1 .. P4) lies along one
// of the cell's sides in `sides`: a point a cut placed on a side keeps that
// side's x or y exactly (P1 and P4 may differ in x by the walk's rounding:
// either stands for the side).
bool OnMeshSide(const TVector3& a, const TVector3& b, const TVector3 (&corner)[4], uint8_t sides);

// One straight piece of a line, in pixel coordinates (the pass's rounded
// corners are whole numbers, a pixel's centre), with the cell it lies on.
struct TLinePiece {
    float AX, AY, BX, BY;
    uint32_t Row, Column; // the cell's place in the walk (record tag 1 + Row * Columns + Column)
    TColor Color;
    uint8_t Reach; // how many cells away on the grid a pixel's cell may lie and still show the line
};

class TLineGatherer {
public:
    TLineGatherer(const TSurfaceLines& lines, int64_t rows, int64_t columns);

    // A whole cell: its corners' heights and pixels P1 .. P4, drawn as the
    // triangles P1 P2 P3 and P3 P4 P1, and the colour it was drawn in.
    void Cell(int64_t row, int64_t column, const double (&z)[4], const TPixelPoint (&pixel)[4], TColor color);
    // One facet of a cell drawn in pieces: a convex polygon of `count`
    // corners and pixels, in the cell's colour; its sides that lie along the
    // cell's own sides P1 P2, P4 P3, P1 P4 and P2 P3 (corner) carry the mesh.
    void Facet(int64_t row, int64_t column, const TVector3* space, const TPixelPoint* pixel, size_t count,
               const TVector3 (&corner)[4], TColor color);

    // The pieces gathered so far, each kind in drawing order.
    const std::vector<TLinePiece>& Mesh() const { return mesh_; }
    const std::vector<TLinePiece>& Levels() const { return levels_; }

private:
    void Triangle(const double (&z)[3], const TPixelPoint (&p)[3], TLinePiece& proto);
    void Edge(TPixelPoint a, TPixelPoint b, TLinePiece& proto);

    const TSurfaceLines& lines_;
    const int64_t rows_, columns_;
    std::vector<TLinePiece> mesh_, levels_;
};

// Draws the pieces in order over `image`, `width` pixels wide, each pixel
// where `cellOfPixel` (the pass's record, Columns cells a row) names a cell
// within the piece's reach.
void DrawPieces(TImage& image, const std::vector<uint64_t>& cellOfPixel, int64_t columns,
                const std::vector<TLinePiece>& pieces, int32_t width);
// The mesh, then the level lines over it.
void DrawLines(TImage& image, const std::vector<uint64_t>& cellOfPixel, int64_t columns, const TLineGatherer& lines,
               int32_t width);
