#include "plot/walk.h"

#include <cstring>

#include "base/float_fault.h"

namespace {

double Plus(double a, double b) { return Store(static_cast<long double>(a) + b); }
double Minus(double a, double b) { return Store(static_cast<long double>(a) - b); }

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

double RowPositions(double start, double DY, int64_t k0, int64_t k1, double* y1, double* y3)
{
    double y = start;
    for (int64_t k = 0; k < k0; ++k) {
        double moved = Minus(Plus(y, DY), DY);
        if (std::memcmp(&moved, &y, sizeof y) == 0) break; // every later cell starts here too
        y = moved;
    }
    for (int64_t k = k0; k < k1; ++k) {
        y1[k] = y;
        y3[k] = Plus(y, DY);
        y = Minus(y3[k], DY);
    }
    return y;
}

bool PlanRows(double Bound1, double Bound2, double DY, int64_t cells, std::vector<double>& starts, double& yEnd)
{
    starts.clear();
    double y = Bound1;
    for (;;) {
        if (static_cast<int64_t>(starts.size()) == MaxWalkLines) return false;
        starts.push_back(y);
        // Y drifts within a row by (y+DY)-DY per cell; once a cell leaves it
        // where it found it, the rest of the row does too.
        double last = y;
        for (int64_t k = 0; k < cells; ++k) {
            double moved = Minus(Plus(last, DY), DY);
            if (moved == last) break;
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
