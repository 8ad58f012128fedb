#include "plot/grid_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "formula/evaluate_block.h"

#include "geometry/viewpoint.h"
#include "geometry/window.h"

void TGridRow::Resize(size_t cells)
{
    Y1.resize(cells);
    Y3.resize(cells);
    C1.resize(cells);
    C2.resize(cells);
    C3.resize(cells);
    C4.resize(cells);
    Color.resize(cells);
}

namespace {

// Bit for bit: 0 and -0 are different corners to the formula.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

uint8_t FaultCode(const FloatFault& f) { return static_cast<uint8_t>(1 + static_cast<int>(f.Kind())); }

// The corner at (x, y), the formula's value there already evaluated. The
// double filter finds most corners' pixels; the rest, and every corner that
// could fault, go through the extended chain.
void Compute(TDraw3D& eval, const TProjectionFilter& projection, const TPointValue& value, double x, double y,
             TCorner& c)
{
    c.Z = value.Z;
    c.EvalText = value.Text;
    c.EvalFault = value.Fault;
    c.ProjStep = 0;
    if (value.Text | value.Fault) return;
    if (projection.Pixel(x, y, c.Z, c.Pixel)) return;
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

bool Evaluated(const TCorner& c) { return !(c.EvalText | c.EvalFault); }
bool Failed(const TCorner& c) { return c.EvalText | c.EvalFault | c.ProjStep; }

void Shade(TDraw3D& eval, const TGridJob& job, TGridRow& row, size_t k)
{
    TCellColor& color = row.Color[k];
    color.Fault = 0;
    if (!Evaluated(row.C1[k]) || !Evaluated(row.C2[k]) || !Evaluated(row.C3[k]) || !Evaluated(row.C4[k])) return;
    const TWalkColumns& cols = *job.Columns;
    eval.P1 = {cols.X1[k], row.Y1[k], row.C1[k].Z};
    eval.P2 = {cols.X2[k], row.Y1[k], row.C2[k].Z};
    eval.P3 = {cols.X2[k], row.Y3[k], row.C3[k].Z};
    uint8_t rgb[3];
    if (job.ShadeFilter.Colour(eval.P1, eval.P2, eval.P3, rgb)) {
        color = {rgb[0], rgb[1], rgb[2], 0};
        return;
    }
    try {
        ShadeCell(eval, job.Shade);
        color = {eval.ColorR, eval.ColorG, eval.ColorB, 0};
    } catch (const FloatFault& f) {
        color.Fault = FaultCode(f);
    }
}

// The formula's values at the corners a chunk of cells computes, evaluated a
// block at a time before the cells are put together.
struct TChunkValues {
    double X[BlockPoints], Y[BlockPoints];
    uint8_t Cell[BlockPoints]; // the cell of the chunk each value belongs to
    TPointValue Value[BlockPoints];
    size_t Count = 0;
};

// Cells per chunk: four corners each fill a block at most.
constexpr size_t ChunkCells = BlockPoints / 4;

// Evaluates the chunk's values up to the end of the first cell whose
// evaluation the block evaluator stopped at (a power that gave up on its
// products): the drawing ends at that cell, so the values after it are never needed.
void EvaluateChunk(const TBlockProgram& block, TBlockStack& stack, TChunkValues& v)
{
    size_t end = v.Count;
    for (size_t done = 0; done < end;) {
        done += EvaluateBlock(block, stack, v.X + done, v.Y + done, end - done, v.Value + done);
        if (done < end && end == v.Count) {
            const uint8_t cell = v.Cell[done - 1];
            while (end > done && v.Cell[end - 1] != cell) --end;
        }
    }
}

// Neighbouring cells usually share corners bit for bit: P2 of a cell is P1
// of the next, its P3 the next one's P4, and a row's top corners are the
// bottom corners of the row above. Such a corner is copied, not computed.
// Cells go in drawing order, so that the first failure met is the first the
// drawing meets, and nothing after it is put together: the drawing ends there.
// The corners to compute are gathered a chunk of cells at a time and
// evaluated together; then the chunk's cells are put together in order.
// True when the row holds a failure, or lies past one found elsewhere.
bool ComputeRow(TDraw3D& eval, const TGridJob& job, const TBlockProgram& block, TBlockStack& stack, TGridRow& row,
                const TGridRow* adjacent, bool adjacentBelow, size_t k0, size_t k1, int64_t rowBase,
                std::atomic<int64_t>& failAt)
{
    const TWalkColumns& cols = *job.Columns;
    const bool below = adjacent && adjacentBelow;
    const bool above = adjacent && !adjacentBelow;
    const bool rightwards = !job.Leftwards, leftwards = job.Leftwards;
    const size_t cells = row.Y1.size();
    TChunkValues values;
    const TCorner* source[ChunkCells][4]; // the corner copied, or null where computed
    for (size_t n0 = 0; n0 < k1 - k0; n0 += ChunkCells) {
        const size_t n1 = std::min(k1 - k0, n0 + ChunkCells);
        auto cellOf = [&](size_t n) { return leftwards ? k1 - 1 - n : k0 + n; };
        auto at = [&](size_t k) { return rowBase + static_cast<int64_t>(leftwards ? cells - 1 - k : k); };
        if (at(cellOf(n0)) > failAt.load(std::memory_order_relaxed)) return true; // never drawn

        // Which corners are copied and which computed, from positions alone.
        values.Count = 0;
        for (size_t n = n0; n < n1; ++n) {
            const size_t k = cellOf(n);
            const double y1 = row.Y1[k], y3 = row.Y3[k];
            const bool previous = n > 0; // the cell drawn just before is this thread's
            const TCorner** from = source[n - n0];
            auto compute = [&](int corner, double x, double y) {
                from[corner] = nullptr;
                values.X[values.Count] = x;
                values.Y[values.Count] = y;
                values.Cell[values.Count++] = static_cast<uint8_t>(n - n0);
            };

            if (previous && rightwards && Same(cols.X1[k], cols.X2[k - 1]) && Same(y1, row.Y1[k - 1]))
                from[0] = &row.C2[k - 1];
            else if (below && Same(cols.X1[k], cols.X4[k]) && Same(y1, adjacent->Y3[k]))
                from[0] = &adjacent->C4[k];
            else
                compute(0, cols.X1[k], y1);

            if (previous && leftwards && Same(cols.X2[k], cols.X1[k + 1]) && Same(y1, row.Y1[k + 1]))
                from[1] = &row.C1[k + 1];
            else if (below && Same(y1, adjacent->Y3[k]))
                from[1] = &adjacent->C3[k];
            else
                compute(1, cols.X2[k], y1);

            if (previous && leftwards && Same(cols.X2[k], cols.X4[k + 1]) && Same(y3, row.Y3[k + 1]))
                from[2] = &row.C4[k + 1];
            else if (above && Same(y3, adjacent->Y1[k]))
                from[2] = &adjacent->C2[k];
            else
                compute(2, cols.X2[k], y3);

            if (previous && rightwards && Same(cols.X4[k], cols.X2[k - 1]) && Same(y3, row.Y3[k - 1]))
                from[3] = &row.C3[k - 1];
            else if (above && Same(cols.X4[k], cols.X1[k]) && Same(y3, adjacent->Y1[k]))
                from[3] = &adjacent->C1[k];
            else
                compute(3, cols.X4[k], y3);
        }
        EvaluateChunk(block, stack, values);

        size_t lane = 0;
        for (size_t n = n0; n < n1; ++n) {
            const size_t k = cellOf(n);
            if (at(k) > failAt.load(std::memory_order_relaxed)) return true; // never drawn
            TCorner* const corners[4] = {&row.C1[k], &row.C2[k], &row.C3[k], &row.C4[k]};
            const double xs[4] = {cols.X1[k], cols.X2[k], cols.X2[k], cols.X4[k]};
            const double ys[4] = {row.Y1[k], row.Y1[k], row.Y3[k], row.Y3[k]};
            for (int corner = 0; corner < 4; ++corner) {
                if (const TCorner* from = source[n - n0][corner])
                    *corners[corner] = *from;
                else
                    Compute(eval, job.Projection, values.Value[lane++], xs[corner], ys[corner], *corners[corner]);
            }
            Shade(eval, job, row, k);
            if (Failed(row.C1[k]) || Failed(row.C2[k]) || Failed(row.C3[k]) || Failed(row.C4[k])
                || row.Color[k].Fault) {
                const int64_t failed = at(k);
                for (int64_t seen = failAt.load(); failed < seen && !failAt.compare_exchange_weak(seen, failed);) {
                }
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool ComputeRows(TDraw3D& eval, const TGridJob& job, TGridRow* rows, size_t count, const TGridRow* before,
                 bool upwards, size_t k0, size_t k1, std::atomic<int64_t>& failAt)
{
    const TBlockProgram block(eval, *job.Program);
    TBlockStack stack(block);
    for (size_t i = 0; i < count; ++i) {
        const int64_t rowBase = static_cast<int64_t>(i * rows[i].Y1.size());
        const TGridRow* adjacent = i > 0 ? &rows[i - 1] : before;
        RowPositions(rows[i].Start, job.DY, static_cast<int64_t>(k0), static_cast<int64_t>(k1), rows[i].Y1.data(),
                     rows[i].Y3.data());
        if (ComputeRow(eval, job, block, stack, rows[i], adjacent, upwards, k0, k1, rowBase, failAt)) return true;
    }
    return false;
}
