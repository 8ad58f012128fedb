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
#include <string>
#include <vector>

#include "formula/evaluate_block.h"
#include "formula/formula.h"
#include "base/float_fault.h"
#include "geometry/projection_filter.h"
#include "plot/shade.h"
#include "plot/walk.h"

// One corner of a cell.
struct TCorner {
    double Z;
    TPixelPoint Pixel;
    uint8_t EvalText;   // 0, or 1 + index into EvaluatorTexts
    uint8_t EvalFault;  // 0, or 1 + FaultKind
    uint8_t ProjStep;   // 0, or the projection step that faulted (TProjectionStep)
    FaultKind ProjFault;
};

// The projection runs CentralProject, PlaneToUV, MapX, MapY in this order.
enum TProjectionStep : uint8_t { StepCentral = 1, StepPlane, StepMapX, StepMapY };

struct TCellColor {
    uint8_t R, G, B;
    uint8_t Fault; // 0, or 1 + FaultKind of the shading
};

// The picture rows from the highest to the lowest corner of a cell: both of
// its triangles lie within them, so a band of rows outside them gets nothing
// from the cell. Set only for a cell without a failure.
struct TCellReach {
    int32_t Top, Bottom;
};

// One row of cells, indexed by column in walk order.
struct TGridRow {
    double Start;                          // y of the row's first cell
    std::vector<double> Y1, Y3;            // y of P1 and P2, of P3 and P4
    std::vector<TCorner> C1, C2, C3, C4;   // P1 .. P4
    std::vector<TCellColor> Color;
    std::vector<TCellReach> Reach;

    void Resize(size_t cells);
};

// What every thread reads while computing rows.
struct TGridJob {
    const TPostfix* Program;
    const TWalkColumns* Columns;
    double DY;
    bool Leftwards; // the drawing order of a row's cells
    TShade Shade;
    TProjectionFilter Projection;
    TShadeFilter ShadeFilter;
    bool Heights; // the workers keep the heights of their cells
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

// A thread's means of computing rows, made once for a pass: its copy of the
// plot state and its evaluator, and, when the job asks for them, the heights
// of the cells it put together (those of every cell when the pass draws them all).
struct TRowWorker {
    TRowWorker(const TDraw3D& geometry, const TGridJob& job);
    TDraw3D Eval;
    TBlockProgram Block;
    TBlockStack Stack;
    THeights Heights;
};

// Computes columns [k0, k1) of `rows` (consecutive rows in drawing order),
// their positions included. The drawing ends at a kept failure, so nothing
// after one is computed: the first found, as an index in drawing order over
// the rows (row * cells + place in the row), goes into failAt, shared by all
// threads, and the call returns true.
// `before` is the row computed just before rows[0], or null; rows are drawn
// upwards when `upwards`.
bool ComputeRows(TRowWorker& worker, const TGridJob& job, TGridRow* rows, size_t count, const TGridRow* before,
                 bool upwards, size_t k0, size_t k1, std::atomic<int64_t>& failAt);
