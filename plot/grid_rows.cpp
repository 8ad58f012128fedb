#include "plot/grid_rows.h"

#include <cstring>

#include "geometry/viewpoint.h"
#include "geometry/window.h"

const char* const EvaluatorTexts[9] = {
    ErrBadExpressionEval, ErrDivisionByZero, ErrPowerBase, ErrLogArgument, ErrTangent,
    ErrSqrtArgument, ErrArcsinArgument, ErrArccosArgument, ErrFactorialArgument,
};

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

bool Failed(const TCorner& c) { return c.EvalText | c.EvalFault; }

void Shade(TDraw3D& eval, const TGridJob& job, TGridRow& row, size_t k)
{
    TCellColor& color = row.Color[k];
    color.Fault = 0;
    if (Failed(row.C1[k]) || Failed(row.C2[k]) || Failed(row.C3[k]) || Failed(row.C4[k])) return;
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
void ComputeRow(TDraw3D& eval, const TGridJob& job, std::string& err, TGridRow& row, const TGridRow* adjacent,
                bool adjacentBelow, size_t k0, size_t k1)
{
    const TWalkColumns& cols = *job.Columns;
    const TPostfix& program = *job.Program;
    const bool below = adjacent && adjacentBelow;
    const bool above = adjacent && !adjacentBelow;
    for (size_t k = k0; k < k1; ++k) {
        const double y1 = row.Y1[k], y3 = row.Y3[k];
        const bool left = k > k0; // the cell to the left is this thread's
        if (left && Same(cols.X1[k], cols.X2[k - 1]) && Same(y1, row.Y1[k - 1]))
            row.C1[k] = row.C2[k - 1];
        else if (below && Same(cols.X1[k], cols.X4[k]) && Same(y1, adjacent->Y3[k]))
            row.C1[k] = adjacent->C4[k];
        else
            Compute(eval, program, err, cols.X1[k], y1, row.C1[k]);

        if (below && Same(y1, adjacent->Y3[k]))
            row.C2[k] = adjacent->C3[k];
        else
            Compute(eval, program, err, cols.X2[k], y1, row.C2[k]);

        if (above && Same(y3, adjacent->Y1[k]))
            row.C3[k] = adjacent->C2[k];
        else
            Compute(eval, program, err, cols.X2[k], y3, row.C3[k]);

        if (left && Same(cols.X4[k], cols.X2[k - 1]) && Same(y3, row.Y3[k - 1]))
            row.C4[k] = row.C3[k - 1];
        else if (above && Same(cols.X4[k], cols.X1[k]) && Same(y3, adjacent->Y1[k]))
            row.C4[k] = adjacent->C1[k];
        else
            Compute(eval, program, err, cols.X4[k], y3, row.C4[k]);

        Shade(eval, job, row, k);
    }
}

} // namespace

void ComputeRows(TDraw3D& eval, const TGridJob& job, TGridRow* rows, size_t count, const TGridRow* before,
                 bool upwards, size_t k0, size_t k1)
{
    std::string err;
    for (size_t i = 0; i < count; ++i) {
        const TGridRow* adjacent = i > 0 ? &rows[i - 1] : before;
        RowPositions(rows[i].Start, job.DY, static_cast<int64_t>(k0), static_cast<int64_t>(k1), rows[i].Y1.data(),
                     rows[i].Y3.data());
        ComputeRow(eval, job, err, rows[i], adjacent, upwards, k0, k1);
    }
}
