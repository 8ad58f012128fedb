/*
 * Turns the column positions of a row into indices of points on its two lines, so that a corner is
 * stored once where neighbouring cells meet, or separately where they cannot share. Both builders
 * size the arrays, walk the cells in drawing order and close Begin with the number of points.
 * InStep comes last, because counting it reads the finished A and B.
 */
#include "plot/line_layout.h"

namespace {

// A layout's arrays for `cells` cells.
TLineLayout Sized(size_t cells)
{
    TLineLayout layout;
    layout.A.resize(cells);
    layout.B.resize(cells);
    layout.C.resize(cells);
    layout.Begin.resize(cells + 1);
    return layout;
}

// Counts InStep from the last cell back.
void CountSteps(TLineLayout& layout)
{
    const size_t cells = layout.A.size();
    layout.InStep.resize(cells);
    // Backwards, because each count builds on that of the next cell: A = 0, 1, 2, 10 with B = 1,
    // 2, 3, 11 gives 3, 2, 1, 1.
    for (size_t n = cells; n-- > 0;) {
        const bool stepped = n + 1 < cells && layout.A[n + 1] == layout.A[n] + 1 && layout.B[n + 1] == layout.B[n] + 1;
        layout.InStep[n] = stepped ? layout.InStep[n + 1] + 1 : 1;
    }
}

} // namespace

TLineLayout SharedLayout(const TWalkColumns& columns, const TChunking& chunking)
{
    const size_t cells = chunking.Cells;
    TLineLayout layout = Sized(cells);
    layout.X.reserve(cells + 1);
    for (size_t n = 0; n < cells; ++n) {
        const size_t k = chunking.Column(n);
        layout.Begin[n] = static_cast<int32_t>(layout.X.size());
        // The points this cell may share: those of the cell before, then its own.
        int32_t known[6];
        // Three points from the cell before and at most three new ones: known never needs more
        // than its six entries.
        size_t count = 0;
        if (!chunking.Starts(n)) {
            known[count++] = layout.A[n - 1];
            known[count++] = layout.B[n - 1];
            known[count++] = layout.C[n - 1];
        }
        // Gives the index of a known point at x, or appends a new one. Cells drawn rightwards with
        // X1 = X4 = 0, X2 = 1, then X1 = X4 = 1, X2 = 2 give X = 0, 1, 2 with A = 0, 1 and B = 1,
        // 2.
        auto point = [&](double x) {
            for (size_t i = 0; i < count; ++i)
                if (SamePosition(layout.X[static_cast<size_t>(known[i])], x)) return known[i];
            const int32_t p = static_cast<int32_t>(layout.X.size());
            layout.X.push_back(x);
            known[count++] = p;
            return p;
        };
        layout.A[n] = point(columns.X1[k]);
        layout.B[n] = point(columns.X2[k]);
        layout.C[n] = point(columns.X4[k]);
    }
    layout.Begin[cells] = static_cast<int32_t>(layout.X.size());
    CountSteps(layout);
    return layout;
}

TLineLayout OwnLayout(const TChunking& chunking)
{
    const size_t cells = chunking.Cells;
    TLineLayout layout = Sized(cells);
    for (size_t n = 0; n <= cells; ++n) {
        const int32_t p = static_cast<int32_t>(2 * n);
        layout.Begin[n] = p;
        // The extra round only closes Begin; A, B and C have no entry for it.
        if (n == cells) break;
        layout.A[n] = p;
        layout.B[n] = p + 1;
        // The same index as A, but into the top line.
        layout.C[n] = p;
    }
    CountSteps(layout);
    return layout;
}
