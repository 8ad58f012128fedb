#pragma once
// The work of a pass that does not depend on drawing order: the value of the
// formula at every corner, where the corner lands in the image, and the colour
// of every cell. It is computed ahead of the drawing, in column ranges that
// may run on several threads; a failure is kept with its corner or cell and
// raised only when the drawing reaches it, so the outcome is that of drawing
// cell by cell.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "formula/evaluate_block.h"
#include "formula/formula.h"
#include "base/float_fault.h"
#include "geometry/projection_filter.h"
#include "plot/cell_edges.h"
#include "plot/height_cut.h"
#include "plot/line_layout.h"
#include "plot/palette.h"
#include "plot/surface_paint.h"
#include "plot/shade.h"
#include "plot/walk.h"
#include "plot/z_scale.h"

// What failed at a point of a line.
struct TPointFlags {
    uint8_t EvalText;  // 0, or 1 + index into EvaluatorTexts
    uint8_t EvalFault; // 0, or 1 + FaultKind
    uint8_t ProjStep;  // 0, or the projection step that faulted (TProjectionStep)
    uint8_t ProjFault; // the FaultKind of that step
};

// The projection runs CentralProject, PlaneToUV, MapX, MapY in this order.
enum TProjectionStep : uint8_t { StepCentral = 1, StepPlane, StepMapX, StepMapY };

// A row of points at which the formula is evaluated and projected: the
// corners on one side of a row of cells (see TLineLayout).
struct TLine {
    const double* X = nullptr; // the layout's x, or OwnX
    std::vector<double> OwnX, Y, Z;
    std::vector<TPixelPoint> Pixel;
    std::vector<TPointFlags> Flags;

    // Room for the layout's points; the x of a shared layout are its own.
    void Resize(const TLineLayout& layout);
};

// One corner of a cell, as its line holds it.
struct TCorner {
    double X, Y, Z;
    TPixelPoint Pixel;
    TPointFlags Flags;
};
inline TCorner CornerAt(const TLine& line, int32_t p)
{
    const size_t i = static_cast<size_t>(p);
    return {line.X[i], line.Y[i], line.Z[i], line.Pixel[i], line.Flags[i]};
}

// Picture rows and columns that hold every corner of the cells of a stretch
// of StretchColumns columns put together (a few more at times): a band of
// rows outside them gets nothing from the stretch, and one that holds them
// gets all; inside the picture, no cell of it reaches past the picture's edge.
struct TReach {
    int32_t Top = std::numeric_limits<int32_t>::max();
    int32_t Bottom = std::numeric_limits<int32_t>::min();
    int32_t Left = std::numeric_limits<int32_t>::max();
    int32_t Right = std::numeric_limits<int32_t>::min();

    // Widened to hold another reach.
    void Add(const TReach& r)
    {
        Top = std::min(Top, r.Top), Bottom = std::max(Bottom, r.Bottom);
        Left = std::min(Left, r.Left), Right = std::max(Right, r.Right);
    }
};

struct TCellColor {
    uint8_t R, G, B;
    uint8_t Fault; // 0, or 1 + FaultKind of the shading, or one of the marks below
};
// Marks of a cell with holes or a height range, above every 1 + FaultKind: the
// cell is drawn as pieces (cut to the range, or along the edge where the
// formula has values or jumps; TGridRow::Cut holds them), lies wholly outside
// the range, or is a hole (nothing of it can be drawn; nothing else of it is known).
inline constexpr uint8_t CellCut = 0xFD;
inline constexpr uint8_t CellOutside = 0xFE;
inline constexpr uint8_t CellHole = 0xFF;
// A fault the drawing meets, not a mark.
inline bool IsFault(uint8_t fault) { return fault != 0 && fault < CellCut; }

// A cell drawn as pieces, by its place in drawing order.
struct TCutCell {
    size_t Place;
    TCutPieces Pieces;
};

// One row of cells. Its near line is the side met first in drawing order;
// when the row before it ends on the same line, bit for bit, it is that
// row's far line (copied into Near for the first row of a block), else the
// row computes its Near itself.
struct TGridRow {
    double Start;        // y of the row's first cell
    bool Drifts;         // y moves from cell to cell: the row's lines are its own (OwnLayout)
    bool ComputesNear;   // Near is computed with the row, not taken from the row before
    TLine Near, Far;
    const TLine* Bottom; // the line of P1 and P2: near when the rows are drawn upwards, else far
    const TLine* Top;    // the line of P3 and P4
    std::vector<TCellColor> Color; // by column
    std::vector<TReach> Reach;     // by stretch of columns
    // By chunk of columns, the cells marked CellCut in drawing order: each
    // chunk's are written by the thread that computes it.
    std::vector<std::vector<TCutCell>> Cut;

    // Corner 0 .. 3 (P1 .. P4) of cell n in drawing order.
    TCorner Corner(const TLineLayout& layout, size_t n, int corner) const;
    // All four, in space and as pixels.
    void Corners(const TLineLayout& layout, size_t n, TVector3 (&space)[4], TPixelPoint (&pixels)[4]) const;
    // The pieces of cell n in drawing order, one marked CellCut.
    const TCutPieces& Pieces(const TChunking& chunking, size_t n) const;
};

// What every thread reads while computing rows.
struct TGridJob {
    const TPostfix* Program;
    // Heights from a data grid instead of the formula (plot/data_grid.h).
    const TDataGrid* Data = nullptr;
    const TWalkColumns* Columns;
    double DY;
    TChunking Chunking;
    bool Upwards;            // rows are drawn from the lowest y
    const TLineLayout* Shared; // the layout of a row that does not drift
    const TLineLayout* Own;    // that of one that does
    TShade Shade;
    TSideColours Sides = SideColours; // every cell's, unless
    const THeightColours* ByHeight = nullptr; // set: each cell's from its height
    TProjectionFilter Projection;
    TShadeFilter ShadeFilter;
    bool Heights = false; // the workers keep the heights of their cells
    bool Holes = false;   // a failing cell is a hole (CellHole), and the pass goes on
    std::optional<THeightRange> ZRange = std::nullopt; // cells cut or outside it are marked so
    bool ClipBorder = false; // cells that cross the picture's edge are drawn cut to it
    double ZScale = 1;       // every height drawn at this many times its value (plot/z_scale.h)
    // Whether cells may carry marks: without, the pass is compiled without
    // the checks for them, and looks at no cell for them.
    bool Marks() const { return Holes || ZRange.has_value(); }

    const TLineLayout& Layout(const TGridRow& row) const { return row.Drifts ? *Own : *Shared; }
};

// The lowest and highest z of the corners seen so far.
struct THeights {
    double Lo = std::numeric_limits<double>::max();
    double Hi = std::numeric_limits<double>::lowest();

    void Add(double z)
    {
        Lo = std::min(Lo, z);
        Hi = std::max(Hi, z);
    }
    void Add(const THeights& h)
    {
        Lo = std::min(Lo, h.Lo);
        Hi = std::max(Hi, h.Hi);
    }
};

// A cell that holes or the height range cut, waiting for the searches along
// its edges: its row, its place in drawing order, its corners and their
// pixels, and its number among the cells searched (-1: none of its edges is).
struct TQueuedCut {
    TGridRow* Row;
    size_t Cell;
    TCellCorners Corners;
    TPixelPoint Pixel[4];
    int64_t Searched;
};

// A thread's means of computing rows, made once for a pass: its copy of the
// plot state and its evaluator, and, when the job asks for them, the heights
// of the cells it put together (those of every cell when the pass draws them all).
struct TRowWorker {
    TRowWorker(const TDraw3D& geometry, const TGridJob& job);
    TDraw3D Eval;
    TBlockProgram Block;
    TBlockStack Stack;
    TCellEdges Edges; // the searches along the edges of the cells that holes or the range cut
    std::vector<TQueuedCut> Cuts;
    THeights Heights;
    std::vector<double> Y1, Y3; // y of P1 and of P3 along a drifting row
};

// Computes the cells at drawing places [n0, n1) of `rows` (consecutive rows in
// drawing order, one chunk of columns), their lines' points included. The drawing ends at a kept failure, so nothing
// after one is computed: the first found, as an index in drawing order over
// the rows (row * cells + place in the row), goes into failAt, shared by all
// threads, and the call returns true.
bool ComputeRows(TRowWorker& worker, const TGridJob& job, TGridRow* rows, size_t count, size_t n0, size_t n1,
                 std::atomic<int64_t>& failAt);

// The values of the formula at the points of the row's lines that the row
// computes (its far line, and its near one when ComputesNear), added to
// heights; nothing is projected or shaded. False when the evaluation of a
// point failed: the points after it are left out. With job.Holes, every
// point is evaluated and the heights are those of what the cells draw: the
// corners of cells with four values, and the corners with values and the
// points found on the edges of those with some; the near line must then
// hold the row's near points, computed or kept from the row before.
bool RowHeights(TRowWorker& worker, const TGridJob& job, TGridRow& row, THeights& heights);
