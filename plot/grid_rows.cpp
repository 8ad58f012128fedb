#include "plot/grid_rows.h"

#include <atomic>
#include <cstring>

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

uint8_t EvaluatorTextIndex(const std::string& err)
{
    for (size_t i = 0; i < std::size(EvaluatorTexts); ++i)
        if (err == EvaluatorTexts[i]) return static_cast<uint8_t>(i + 1);
    return 1; // the evaluator has no other text
}

// Bit for bit: 0 and -0 are different corners to the formula.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

uint8_t FaultCode(const FloatFault& f) { return static_cast<uint8_t>(1 + static_cast<int>(f.Kind())); }

void Compute(TDraw3D& eval, const TPostfix& program, std::string& err, double x, double y, TCorner& c)
{
    c.EvalText = c.EvalFault = c.ProjStep = 0;
    eval.X = x;
    eval.Y = y;
    try {
        c.Z = EvaluatePostfix(eval, program, err);
    } catch (const FloatFault& f) {
        c.EvalFault = FaultCode(f);
        return;
    }
    if (!err.empty()) {
        c.EvalText = EvaluatorTextIndex(err);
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
    try {
        ShadeCell(eval, job.Shade);
        color = {eval.ColorR, eval.ColorG, eval.ColorB, 0};
    } catch (const FloatFault& f) {
        color.Fault = FaultCode(f);
    }
}

// Neighbouring cells usually share corners bit for bit: P2 of a cell is P1
// of the next, its P3 the next one's P4, and a row's top corners are the
// bottom corners of the row above. Such a corner is copied, not computed.
// Cells go in drawing order, so that the first failure met is the first the
// drawing meets, and nothing after it is computed: the drawing ends there.
// True when the row holds a failure, or lies past one found elsewhere.
bool ComputeRow(TDraw3D& eval, const TGridJob& job, std::string& err, TGridRow& row, const TGridRow* adjacent,
                bool adjacentBelow, size_t k0, size_t k1, int64_t rowBase, std::atomic<int64_t>& failAt)
{
    const TWalkColumns& cols = *job.Columns;
    const TPostfix& program = *job.Program;
    const bool below = adjacent && adjacentBelow;
    const bool above = adjacent && !adjacentBelow;
    const bool rightwards = !job.Leftwards, leftwards = job.Leftwards;
    const size_t cells = row.Y1.size();
    for (size_t n = 0; n < k1 - k0; ++n) {
        const size_t k = leftwards ? k1 - 1 - n : k0 + n;
        const int64_t at = rowBase + static_cast<int64_t>(leftwards ? cells - 1 - k : k);
        if (at > failAt.load(std::memory_order_relaxed)) return true; // never drawn
        const double y1 = row.Y1[k], y3 = row.Y3[k];
        const bool previous = n > 0; // the cell drawn just before is this thread's

        if (previous && rightwards && Same(cols.X1[k], cols.X2[k - 1]) && Same(y1, row.Y1[k - 1]))
            row.C1[k] = row.C2[k - 1];
        else if (below && Same(cols.X1[k], cols.X4[k]) && Same(y1, adjacent->Y3[k]))
            row.C1[k] = adjacent->C4[k];
        else
            Compute(eval, program, err, cols.X1[k], y1, row.C1[k]);

        if (previous && leftwards && Same(cols.X2[k], cols.X1[k + 1]) && Same(y1, row.Y1[k + 1]))
            row.C2[k] = row.C1[k + 1];
        else if (below && Same(y1, adjacent->Y3[k]))
            row.C2[k] = adjacent->C3[k];
        else
            Compute(eval, program, err, cols.X2[k], y1, row.C2[k]);

        if (previous && leftwards && Same(cols.X2[k], cols.X4[k + 1]) && Same(y3, row.Y3[k + 1]))
            row.C3[k] = row.C4[k + 1];
        else if (above && Same(y3, adjacent->Y1[k]))
            row.C3[k] = adjacent->C2[k];
        else
            Compute(eval, program, err, cols.X2[k], y3, row.C3[k]);

        if (previous && rightwards && Same(cols.X4[k], cols.X2[k - 1]) && Same(y3, row.Y3[k - 1]))
            row.C4[k] = row.C3[k - 1];
        else if (above && Same(cols.X4[k], cols.X1[k]) && Same(y3, adjacent->Y1[k]))
            row.C4[k] = adjacent->C1[k];
        else
            Compute(eval, program, err, cols.X4[k], y3, row.C4[k]);

        Shade(eval, job, row, k);
        if (Failed(row.C1[k]) || Failed(row.C2[k]) || Failed(row.C3[k]) || Failed(row.C4[k]) || row.Color[k].Fault) {
            for (int64_t seen = failAt.load(); at < seen && !failAt.compare_exchange_weak(seen, at);) {
            }
            return true;
        }
    }
    return false;
}

} // namespace

bool ComputeRows(TDraw3D& eval, const TGridJob& job, TGridRow* rows, size_t count, const TGridRow* before,
                 bool upwards, size_t k0, size_t k1, std::atomic<int64_t>& failAt)
{
    std::string err;
    for (size_t i = 0; i < count; ++i) {
        const int64_t rowBase = static_cast<int64_t>(i * rows[i].Y1.size());
        const TGridRow* adjacent = i > 0 ? &rows[i - 1] : before;
        RowPositions(rows[i].Start, job.DY, static_cast<int64_t>(k0), static_cast<int64_t>(k1), rows[i].Y1.data(),
                     rows[i].Y3.data());
        if (ComputeRow(eval, job, err, rows[i], adjacent, upwards, k0, k1, rowBase, failAt)) return true;
    }
    return false;
}
