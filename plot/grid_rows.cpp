#include "plot/grid_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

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
    Reach.resize(cells);
}

namespace {

// Bit for bit: 0 and -0 are different corners to the formula.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

uint8_t FaultCode(const FloatFault& f) { return static_cast<uint8_t>(1 + static_cast<int>(f.Kind())); }

// The corner at (x, y) with the formula's value z there, projected by the
// extended chain, which records the step that faults.
[[gnu::noinline]] TCorner ProjectedByChain(TDraw3D& eval, double x, double y, double z)
{
    TCorner c{z, {}, 0, 0, 0, {}};
    uint8_t step = StepCentral;
    try {
        TVector3 onPlane;
        CentralProject(eval, TVector3{x, y, z}, onPlane);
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
    return c;
}

// The corner at (x, y), the formula's value there already evaluated and its
// pixel by the double filter when that settled it. The rest, and every corner
// that could fault, go through the extended chain.
void Compute(TDraw3D& eval, const TPointValue& value, bool settled, TPixelPoint pixel, double x, double y,
             TCorner& c)
{
    c.Z = value.Z;
    c.EvalText = value.Text;
    c.EvalFault = value.Fault;
    c.ProjStep = 0;
    if (value.Text | value.Fault) return;
    c.Pixel = pixel;
    if (!settled) [[unlikely]]
        c = ProjectedByChain(eval, x, y, value.Z);
}

// The bits that say a corner holds no value of the formula.
uint8_t EvalFailure(const TCorner& c) { return c.EvalText | c.EvalFault; }

// ShadeCell's colour of the cell with corners p1, p2, p3, all evaluated.
void Shade(TDraw3D& eval, const TGridJob& job, const TVector3& p1, const TVector3& p2, const TVector3& p3,
           TCellColor& color)
{
    eval.P1 = p1;
    eval.P2 = p2;
    eval.P3 = p3;
    try {
        ShadeCell(eval, job.Shade);
        color = {eval.ColorR, eval.ColorG, eval.ColorB, 0};
    } catch (const FloatFault& f) {
        color.Fault = FaultCode(f);
    }
}

// The formula's values at the corners a chunk of cells computes, evaluated a
// block at a time, and their pixels, found together before the cells are put together.
struct TChunkValues {
    double X[BlockPoints], Y[BlockPoints], Z[BlockPoints];
    uint8_t Cell[BlockPoints]; // the cell of the chunk each value belongs to
    TPointValue Value[BlockPoints];
    TPixelPoint Pixel[BlockPoints];
    bool Settled[BlockPoints]; // the pixel filter settled Pixel
    size_t Count = 0;
    size_t Evaluated = 0; // the values evaluated, from the first
};

// Cells per chunk: four corners each fill a block at most.
constexpr size_t ChunkCells = BlockPoints / 4;

// Evaluates the chunk's values up to the end of the first cell whose
// evaluation the block evaluator stopped at (a power that gave up on its
// products): the drawing ends at that cell, so the values after it are never needed.
void EvaluateChunk(const TBlockProgram& block, TBlockStack& stack, TChunkValues& v)
{
    size_t end = v.Count;
    size_t done = 0;
    while (done < end) {
        done += EvaluateBlock(block, stack, v.X + done, v.Y + done, end - done, v.Value + done);
        if (done < end && end == v.Count) {
            const uint8_t cell = v.Cell[done - 1];
            while (end > done && v.Cell[end - 1] != cell) --end;
        }
    }
    v.Evaluated = done;
}

// The pixels of the evaluated corners, as far as the double filter settles them.
void ProjectChunk(const TProjectionFilter& projection, TChunkValues& v)
{
    for (size_t i = 0; i < v.Evaluated; ++i) v.Z[i] = v.Value[i].Z;
    projection.Pixels(v.X, v.Y, v.Z, v.Evaluated, v.Pixel, v.Settled);
}

// A row's arrays as plain pointers. The corners' byte fields may alias
// anything, so through the vectors every store to a corner would make the
// compiler load each array's address again.
// Corner is TCorner for the row being computed, const TCorner for the one beside.
template <class Corner>
struct TRowArrays {
    const double *Y1, *Y3;
    Corner *C1, *C2, *C3, *C4;

    template <class Row>
    explicit TRowArrays(Row& row)
        : Y1(row.Y1.data()), Y3(row.Y3.data()), C1(row.C1.data()), C2(row.C2.data()), C3(row.C3.data()),
          C4(row.C4.data())
    {
    }
};

// Neighbouring cells usually share corners bit for bit: P2 of a cell is P1
// of the next, its P3 the next one's P4, and a row's top corners are the
// bottom corners of the row above. Such a corner is copied, not computed.
// Cells go in drawing order, so that the first failure met is the first the
// drawing meets, and nothing after it is put together: the drawing ends there.
// The corners to compute are gathered a chunk of cells at a time and
// evaluated together; then the chunk's cells are put together in order.
// True when the row holds a failure, or lies past one found elsewhere.
bool ComputeRow(TRowWorker& worker, const TGridJob& job, TGridRow& row, const TGridRow* adjacent, bool adjacentBelow,
                size_t k0, size_t k1, int64_t rowBase, std::atomic<int64_t>& failAt)
{
    TDraw3D& eval = worker.Eval;
    THeights& heights = worker.Heights;
    const double* const X1 = job.Columns->X1.data();
    const double* const X2 = job.Columns->X2.data();
    const double* const X4 = job.Columns->X4.data();
    const TRowArrays<TCorner> r(row);
    // Without a row beside, it is never read: both flags below are false.
    const TRowArrays<const TCorner> a(adjacent ? *adjacent : std::as_const(row));
    const bool below = adjacent && adjacentBelow;
    const bool above = adjacent && !adjacentBelow;
    const bool rightwards = !job.Leftwards, leftwards = job.Leftwards;
    const size_t cells = row.Y1.size();
    TChunkValues values;
    const TCorner* source[ChunkCells][4]; // the corner copied, or null where computed
    TShadeCells shading;
    int shadeSlot[ChunkCells];            // the cell's place in shading, or -1 without all four values
    uint8_t unprojected[ChunkCells];      // a corner of the cell could not be projected
    static_assert(ChunkCells <= TShadeCells::Capacity);
    for (size_t n0 = 0; n0 < k1 - k0; n0 += ChunkCells) {
        const size_t n1 = std::min(k1 - k0, n0 + ChunkCells);
        auto cellOf = [&](size_t n) { return leftwards ? k1 - 1 - n : k0 + n; };
        auto at = [&](size_t k) { return rowBase + static_cast<int64_t>(leftwards ? cells - 1 - k : k); };
        if (at(cellOf(n0)) > failAt.load(std::memory_order_relaxed)) return true; // never drawn

        // Which corners are copied and which computed, from positions alone.
        size_t count = 0;
        for (size_t n = n0; n < n1; ++n) {
            const size_t k = cellOf(n);
            const double y1 = r.Y1[k], y3 = r.Y3[k];
            const bool previous = n > 0; // the cell drawn just before is this thread's
            const TCorner** from = source[n - n0];
            auto compute = [&](int corner, double x, double y) {
                from[corner] = nullptr;
                values.X[count] = x;
                values.Y[count] = y;
                values.Cell[count++] = static_cast<uint8_t>(n - n0);
            };

            if (previous && rightwards && Same(X1[k], X2[k - 1]) && Same(y1, r.Y1[k - 1]))
                from[0] = &r.C2[k - 1];
            else if (below && Same(X1[k], X4[k]) && Same(y1, a.Y3[k]))
                from[0] = &a.C4[k];
            else
                compute(0, X1[k], y1);

            if (previous && leftwards && Same(X2[k], X1[k + 1]) && Same(y1, r.Y1[k + 1]))
                from[1] = &r.C1[k + 1];
            else if (below && Same(y1, a.Y3[k]))
                from[1] = &a.C3[k];
            else
                compute(1, X2[k], y1);

            if (previous && leftwards && Same(X2[k], X4[k + 1]) && Same(y3, r.Y3[k + 1]))
                from[2] = &r.C4[k + 1];
            else if (above && Same(y3, a.Y1[k]))
                from[2] = &a.C2[k];
            else
                compute(2, X2[k], y3);

            if (previous && rightwards && Same(X4[k], X2[k - 1]) && Same(y3, r.Y3[k - 1]))
                from[3] = &r.C3[k - 1];
            else if (above && Same(X4[k], X1[k]) && Same(y3, a.Y1[k]))
                from[3] = &a.C1[k];
            else
                compute(3, X4[k], y3);
        }
        values.Count = count;
        EvaluateChunk(worker.Block, worker.Stack, values);
        ProjectChunk(job.Projection, values);

        // The chunk's corners, up to the first cell that holds a failure or
        // lies past one found elsewhere: the drawing ends there. The cells
        // with all four values go to be shaded together; the filter leaves
        // some to ShadeCell.
        size_t lane = 0, end = n1;
        shading.Count = 0;
        for (size_t n = n0; n < end; ++n) {
            const size_t k = cellOf(n);
            if (at(k) > failAt.load(std::memory_order_relaxed)) { // never drawn
                end = n;
                break;
            }
            const TCorner* const* from = source[n - n0];
            // The position is read only for a corner computed here. Each
            // field of a corner is read back as it was written, whole: a
            // wider read of narrower writes would wait for them to settle.
            auto put = [&](int corner, const double* x, const double* y, TCorner& c) {
                if (from[corner]) {
                    c = *from[corner];
                } else {
                    Compute(eval, values.Value[lane], values.Settled[lane], values.Pixel[lane], *x, *y, c);
                    ++lane;
                }
            };
            const TCorner &c1 = r.C1[k], &c2 = r.C2[k], &c3 = r.C3[k], &c4 = r.C4[k];
            put(0, &X1[k], &r.Y1[k], r.C1[k]);
            put(1, &X2[k], &r.Y1[k], r.C2[k]);
            put(2, &X2[k], &r.Y3[k], r.C3[k]);
            put(3, &X4[k], &r.Y3[k], r.C4[k]);
            const bool unevaluated = EvalFailure(c1) | EvalFailure(c2) | EvalFailure(c3) | EvalFailure(c4);
            unprojected[n - n0] = c1.ProjStep | c2.ProjStep | c3.ProjStep | c4.ProjStep;
            if (unevaluated) {
                shadeSlot[n - n0] = -1;
                end = n + 1;
                break;
            }
            if (unprojected[n - n0]) end = n + 1;
            if (job.Heights) {
                heights.Add(c1.Z);
                heights.Add(c2.Z);
                heights.Add(c3.Z);
                heights.Add(c4.Z);
            }
            const size_t i = shading.Count++;
            shadeSlot[n - n0] = static_cast<int>(i);
            shading.X1[i] = X1[k], shading.Y1[i] = r.Y1[k], shading.Z1[i] = c1.Z;
            shading.X2[i] = X2[k], shading.Y2[i] = r.Y1[k], shading.Z2[i] = c2.Z;
            shading.X3[i] = X2[k], shading.Y3[i] = r.Y3[k], shading.Z3[i] = c3.Z;
            const int32_t y1 = c1.Pixel.PY, y2 = c2.Pixel.PY, y3 = c3.Pixel.PY, y4 = c4.Pixel.PY;
            row.Reach[k] = {std::min(std::min(y1, y2), std::min(y3, y4)), std::max(std::max(y1, y2), std::max(y3, y4))};
        }
        job.ShadeFilter.Colours(shading);

        for (size_t n = n0; n < end; ++n) {
            const size_t k = cellOf(n);
            TCellColor& color = row.Color[k];
            color.Fault = 0; // a cell without all four values keeps no colour
            const int i = shadeSlot[n - n0];
            if (i >= 0) {
                if (shading.Settled[i])
                    color = {shading.Rgb[i][0], shading.Rgb[i][1], shading.Rgb[i][2], 0};
                else
                    Shade(eval, job, {shading.X1[i], shading.Y1[i], shading.Z1[i]},
                          {shading.X2[i], shading.Y2[i], shading.Z2[i]}, {shading.X3[i], shading.Y3[i], shading.Z3[i]},
                          color);
            }
            if (i < 0 || color.Fault | unprojected[n - n0]) {
                const int64_t failed = at(k);
                for (int64_t seen = failAt.load(); failed < seen && !failAt.compare_exchange_weak(seen, failed);) {
                }
                return true;
            }
        }
        if (end < n1) return true; // past a failure found elsewhere
    }
    return false;
}

} // namespace

TRowWorker::TRowWorker(const TDraw3D& geometry, const TGridJob& job)
    : Eval(geometry), Block(Eval, *job.Program), Stack(Block)
{
}

bool ComputeRows(TRowWorker& worker, const TGridJob& job, TGridRow* rows, size_t count, const TGridRow* before,
                 bool upwards, size_t k0, size_t k1, std::atomic<int64_t>& failAt)
{
    for (size_t i = 0; i < count; ++i) {
        const int64_t rowBase = static_cast<int64_t>(i * rows[i].Y1.size());
        const TGridRow* adjacent = i > 0 ? &rows[i - 1] : before;
        RowPositions(rows[i].Start, job.DY, static_cast<int64_t>(k0), static_cast<int64_t>(k1), rows[i].Y1.data(),
                     rows[i].Y3.data());
        if (ComputeRow(worker, job, rows[i], adjacent, upwards, k0, k1, rowBase, failAt)) return true;
    }
    return false;
}
