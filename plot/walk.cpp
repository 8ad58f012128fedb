#include "plot/walk.h"

#include <algorithm>

#include "formula/exact_ops.h"

namespace {

// Each step is the extended sum rounded to a double, an overflow at the ends
// of the range included; exact::Sum gives that double mostly without leaving
// the double registers. Negating DY is exact, so a - b is a + (-b).
double Plus(double a, double b) { return exact::Sum(a, b); }
double Minus(double a, double b) { return exact::Sum(a, -b); }

// Decides, after one more step from `from` to `to`, whether the walk can
// still end. A position that no longer moves repeats forever; a negative step
// only moves away from the upper bound.
bool Stuck(double from, double to, double step) { return to == from || (step < 0 && to < from); }

} // namespace

bool PlanColumns(double Bound1, double Bound2, double DX, TWalkColumns& c)
{
    c.X1.clear();
    c.X2.clear();
    c.X4.clear();
    double x = Bound1;
    for (;;) {
        if (static_cast<int64_t>(c.X1.size()) == MaxWalkLines) return false;
        double x2 = Plus(x, DX);
        double x4 = Minus(x2, DX);
        double next = Plus(x4, DX);
        c.X1.push_back(x);
        c.X2.push_back(x2);
        c.X4.push_back(x4);
        if (!(next <= Bound2)) {
            c.XEnd = next;
            return true;
        }
        if (Stuck(x, next, DX)) return false;
        x = next;
    }
}

double RowPositions(double start, double DY, int64_t cells, double* y1, double* y3)
{
    return RowPositions(start, DY, 0, cells, y1, y3);
}

// A cell moves y to f(y) = ((y+DY)-DY), both steps rounded; f depends on y
// alone, so once f(y) is y bit for bit, every later cell starts at y and has
// the same y3 = y+DY: the rest of the row is a copy. The chain does get
// there: rounding is monotone, so f is monotone, and the sequence y, f(y),
// f(f(y)), ... moves in one direction only (f(y) >= y gives f(f(y)) >= f(y))
// through finitely many doubles until it stops; a -0 that f turns into +0
// stops one cell later. No step after that is new, so a row that overflows
// still faults at the same step: one the chain had to take anyway.
double RowPositions(double start, double DY, int64_t k0, int64_t k1, double* y1, double* y3)
{
    double y = start;
    for (int64_t k = 0; k < k1; ++k) {
        const double up = Plus(y, DY);
        const double moved = Minus(up, DY);
        if (k >= k0) {
            y1[k] = y;
            y3[k] = up;
        }
        if (SamePosition(moved, y)) { // every later cell is this one
            const int64_t from = std::max(k + 1, k0);
            std::fill(y1 + from, y1 + k1, y);
            std::fill(y3 + from, y3 + k1, up);
            return y;
        }
        y = moved;
    }
    return y;
}

void CellPositions(double start, double DY, int64_t k, double& y1, double& y3)
{
    // The chain of RowPositions, which stops drifting after a few cells.
    double y = start;
    for (int64_t i = 0;; ++i) {
        const double up = Plus(y, DY);
        const double moved = Minus(up, DY);
        if (i == k || SamePosition(moved, y)) {
            y1 = y;
            y3 = up;
            return;
        }
        y = moved;
    }
}

bool PlanRows(double Bound1, double Bound2, double DY, int64_t cells, std::vector<double>& starts, double& yEnd)
{
    starts.clear();
    double y = Bound1;
    for (;;) {
        if (static_cast<int64_t>(starts.size()) == MaxWalkLines) return false;
        starts.push_back(y);
        // Y drifts within a row by (y+DY)-DY per cell; once a cell leaves it
        // where it found it, bit for bit as RowPositions tests it, the rest
        // of the row does too.
        double last = y;
        for (int64_t k = 0; k < cells; ++k) {
            double moved = Minus(Plus(last, DY), DY);
            if (SamePosition(moved, last)) break;
            last = moved;
        }
        double next = Plus(last, DY);
        if (!(next <= Bound2)) {
            yEnd = next;
            return true;
        }
        if (Stuck(y, next, DY)) return false;
        y = next;
    }
}
