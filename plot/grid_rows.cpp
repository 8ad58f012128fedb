#include "plot/grid_rows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/unsettled.h"
#include "base/vector_code.h"
#include "geometry/parallel.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "plot/height_cut.h"

void TLine::Resize(const TLineLayout& layout)
{
    const size_t points = layout.Points();
    if (layout.X.empty()) {
        OwnX.resize(points);
        X = OwnX.data();
    } else {
        X = layout.X.data();
    }
    Y.resize(points);
    Z.resize(points);
    Pixel.resize(points);
    Flags.resize(points);
}

TCorner TGridRow::Corner(const TLineLayout& layout, size_t n, int corner) const
{
    switch (corner) {
    case 0: return CornerAt(*Bottom, layout.A[n]);
    case 1: return CornerAt(*Bottom, layout.B[n]);
    case 2: return CornerAt(*Top, layout.B[n]);
    default: return CornerAt(*Top, layout.C[n]);
    }
}

void TGridRow::Corners(const TLineLayout& layout, size_t n, TVector3 (&space)[4], TPixelPoint (&pixels)[4]) const
{
    for (int c = 0; c < 4; ++c) {
        const TCorner at = Corner(layout, n, c);
        space[c] = {at.X, at.Y, at.Z};
        pixels[c] = at.Pixel;
    }
}

const TCutPieces& TGridRow::Pieces(const TChunking& chunking, size_t n) const
{
    const std::vector<TCutCell>& cut = Cut[chunking.Column(n) / chunking.Chunk];
    const auto at =
        std::lower_bound(cut.begin(), cut.end(), n, [](const TCutCell& c, size_t place) { return c.Place < place; });
    return at->Pieces;
}

namespace {

uint8_t FaultCode(const FloatFault& f) { return static_cast<uint8_t>(1 + static_cast<int>(f.Kind())); }

// Where the corners of cell n (in drawing order) lie on the row's lines:
// P1 = bottom[A], P2 = bottom[B], P3 = top[B], P4 = top[C].
struct TCellPoints {
    size_t A, B, C;
};
TCellPoints CellPoints(const TLineLayout& layout, size_t n)
{
    return {static_cast<size_t>(layout.A[n]), static_cast<size_t>(layout.B[n]), static_cast<size_t>(layout.C[n])};
}

// The pixel of point i of the line by the extended chain, which records the
// step that faults.
[[gnu::noinline]] void ProjectByChain(TDraw3D& eval, TLine& line, size_t i)
{
    uint8_t step = StepCentral;
    try {
        TVector3 onPlane;
        ProjectToPlane(eval, TVector3{line.X[i], line.Y[i], line.Z[i]}, onPlane);
        step = StepPlane;
        TPlanePoint uv;
        PlaneToUV(eval, onPlane, uv);
        step = StepMapX;
        line.Pixel[i].PX = MapX(eval, uv.U);
        step = StepMapY;
        line.Pixel[i].PY = MapY(eval, uv.V);
    } catch (const FloatFault& f) {
        line.Flags[i].ProjStep = step;
        line.Flags[i].ProjFault = static_cast<uint8_t>(f.Kind());
    }
}

// ShadeCell's colour of the cell with corners p1, p2, p3, all evaluated.
void Shade(TDraw3D& eval, const TGridJob& job, const TVector3& p1, const TVector3& p2, const TVector3& p3,
           const TSideColours& sides, TCellColor& color)
{
    eval.P1 = p1;
    eval.P2 = p2;
    eval.P3 = p3;
    try {
        ShadeCell(eval, job.Shade, sides);
        color = {eval.ColorR, eval.ColorG, eval.ColorB, 0};
    } catch (const FloatFault& f) {
        color.Fault = FaultCode(f);
    }
}

// Evaluates the formula at points [p0, p1) of the line and projects them.
// Returns the end of the points done: p1, unless the block evaluator stopped
// after a point whose integer power gave up on its products (millions of
// them), so that the caller can stop short of the points after it.
size_t EvaluatePoints(TRowWorker& worker, const TGridJob& job, TLine& line, size_t p0, size_t p1, bool project)
{
    TPointEnd ends[BlockPoints];
    bool settled[BlockPoints];
    for (size_t p = p0; p < p1;) {
        const size_t count = std::min(BlockPoints, p1 - p);
        const size_t done = job.Data ? DataBlock(*job.Data, &line.X[p], &line.Y[p], count, &line.Z[p], ends)
                                     : EvaluateBlock(worker.Block, worker.Stack, &line.X[p], &line.Y[p], count, &line.Z[p], ends);
        if (job.ZScale != 1) ScaleHeights(&line.Z[p], ends, done, job.ZScale);
        // The flags' first two bytes are how the evaluation ended, the
        // projection's two still 0: a word widened from the end's two bytes.
        static_assert(sizeof(TPointEnd) == 2 && sizeof(TPointFlags) == 4);
        TPointFlags* const flags = &line.Flags[p]; // held: the stores could be to the vector itself
        for (size_t i = 0; i < done; ++i) {
            uint16_t end;
            std::memcpy(&end, &ends[i], sizeof end);
            const uint32_t word = end;
            std::memcpy(&flags[i], &word, sizeof word);
        }
        if (project) {
            job.Projection.Pixels(&line.X[p], &line.Y[p], &line.Z[p], done, &line.Pixel[p], settled);
            ForEachUnsettled(settled, done, [&](size_t i) {
                if (!(ends[i].Text | ends[i].Fault)) ProjectByChain(worker.Eval, line, p + i);
            });
        }
        p += done;
        if (done < count) return p;
    }
    return p1;
}

// Evaluates the points of `line` that cells [n0, n1) use first. Returns n1,
// or, when a point gave up, the end of the cell that uses it first: that
// cell may end the drawing, and the points after it may cost as much again.
size_t EvaluateCells(TRowWorker& worker, const TGridJob& job, const TLineLayout& layout, TLine& line, size_t n0,
                     size_t n1, bool project = true)
{
    const size_t end = static_cast<size_t>(layout.Begin[n1]);
    size_t p = static_cast<size_t>(layout.Begin[n0]);
    while (p < end) {
        p = EvaluatePoints(worker, job, line, p, end, project);
        if (p == end) break;
        // The point p - 1 gave up: finish the cell that owns it and stop.
        const size_t cell = static_cast<size_t>(
            std::upper_bound(layout.Begin.begin() + static_cast<ptrdiff_t>(n0), layout.Begin.begin() + static_cast<ptrdiff_t>(n1 + 1),
                             static_cast<int32_t>(p - 1)) - layout.Begin.begin()) - 1;
        const size_t cellEnd = static_cast<size_t>(layout.Begin[cell + 1]);
        while (p < cellEnd) p = EvaluatePoints(worker, job, line, p, cellEnd, project);
        return cell + 1;
    }
    return n1;
}

// Sets the positions of the points that cells [n0, n1) of the row use first,
// on the lines the row computes.
void PlacePoints(TRowWorker& worker, const TGridJob& job, TGridRow& row, size_t n0, size_t n1)
{
    const TLineLayout& layout = job.Layout(row);
    const TChunking& chunking = job.Chunking;
    TLine& bottom = job.Upwards ? row.Near : row.Far;
    TLine& top = job.Upwards ? row.Far : row.Near;
    const size_t p0 = static_cast<size_t>(layout.Begin[n0]), p1 = static_cast<size_t>(layout.Begin[n1]);
    if (!row.Drifts) {
        double y1, y3;
        RowPositions(row.Start, job.DY, 0, 1, &y1, &y3);
        for (TLine* line : {&row.Far, &row.Near}) {
            if (line == &row.Near && !row.ComputesNear) continue;
            std::fill(line->Y.begin() + static_cast<ptrdiff_t>(p0), line->Y.begin() + static_cast<ptrdiff_t>(p1),
                      line == &bottom ? y1 : y3);
        }
        return;
    }
    const size_t k0 = chunking.Column(n1 - 1) < chunking.Column(n0) ? chunking.Column(n1 - 1) : chunking.Column(n0);
    const size_t k1 = k0 + (n1 - n0);
    RowPositions(row.Start, job.DY, static_cast<int64_t>(k0), static_cast<int64_t>(k1), worker.Y1.data(),
                 worker.Y3.data());
    const TWalkColumns& cols = *job.Columns;
    for (size_t n = n0; n < n1; ++n) {
        const size_t k = chunking.Column(n);
        const TCellPoints p = CellPoints(layout, n);
        bottom.OwnX[p.A] = cols.X1[k], bottom.Y[p.A] = worker.Y1[k];
        bottom.OwnX[p.B] = cols.X2[k], bottom.Y[p.B] = worker.Y1[k];
        top.OwnX[p.B] = cols.X2[k], top.Y[p.B] = worker.Y3[k];
        top.OwnX[p.C] = cols.X4[k], top.Y[p.C] = worker.Y3[k];
    }
}

// The rows and columns of `count` pixels.
TReach ReachOfPixels(const TPixelPoint* pixel, size_t count)
{
    TReach reach;
    for (size_t p = 0; p < count; ++p) {
        reach.Top = std::min(reach.Top, pixel[p].PY);
        reach.Bottom = std::max(reach.Bottom, pixel[p].PY);
        reach.Left = std::min(reach.Left, pixel[p].PX);
        reach.Right = std::max(reach.Right, pixel[p].PX);
    }
    return reach;
}

#if defined(__x86_64__)
// The same, four pixels a vector: its words alternate PX and PY.
SURFACE3D_VECTOR_CODE TReach ReachOfPixelVectors(const TPixelPoint* pixel, size_t count)
{
    __m256i low = _mm256_set1_epi32(std::numeric_limits<int32_t>::max());
    __m256i high = _mm256_set1_epi32(std::numeric_limits<int32_t>::min());
    size_t p = 0;
    for (; p + 4 <= count; p += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixel + p));
        low = _mm256_min_epi32(low, v);
        high = _mm256_max_epi32(high, v);
    }
    TPixelPoint lows[4], highs[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lows), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(highs), high);
    TReach reach = ReachOfPixels(pixel + p, count - p);
    for (int i = 0; i < 4; ++i) {
        reach.Add({lows[i].PY, lows[i].PY, lows[i].PX, lows[i].PX});
        reach.Add({highs[i].PY, highs[i].PY, highs[i].PX, highs[i].PX});
    }
    return reach;
}
#endif

// The rows and columns of the pixels of points [p0, p1] of the line.
TReach ReachOf(const TLine& line, size_t p0, size_t p1)
{
#if defined(__x86_64__)
    static const bool vectors = HasVectorCode();
    if (vectors) return ReachOfPixelVectors(&line.Pixel[p0], p1 - p0 + 1);
#endif
    return ReachOfPixels(&line.Pixel[p0], p1 - p0 + 1);
}

// Whether anything failed at points [p0, p1] of the line.
bool Failed(const TLine& line, size_t p0, size_t p1)
{
    uint32_t any = 0;
    for (size_t p = p0; p <= p1; ++p) {
        uint32_t w;
        std::memcpy(&w, &line.Flags[p], sizeof w);
        any |= w;
    }
    return any != 0;
}

// The flags of four points as one word each: what failed at any of them.
uint32_t Word(TPointFlags f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}
bool AnyUnevaluated(uint32_t w) { return w & 0xFFFFu; }       // EvalText, EvalFault
uint8_t AnyUnprojected(uint32_t w) { return static_cast<uint8_t>(w >> 16); } // ProjStep

// What failed at any corner of the cell, as one word.
uint32_t CellFlags(const TLine& bottom, const TLine& top, TCellPoints p)
{
    return Word(bottom.Flags[p.A]) | Word(bottom.Flags[p.B]) | Word(top.Flags[p.B]) | Word(top.Flags[p.C]);
}

// The cell's corners' z added to heights, P1 to P4.
[[gnu::always_inline]] inline void AddCorners(THeights& heights, const TLine& bottom, const TLine& top, TCellPoints p)
{
    heights.Add(bottom.Z[p.A]);
    heights.Add(bottom.Z[p.B]);
    heights.Add(top.Z[p.B]);
    heights.Add(top.Z[p.C]);
}

// The cell's P1, P2 and P3 into place i of shading.
void SetShadeInputs(TShadeCells& shading, size_t i, const TLine& bottom, const TLine& top, TCellPoints p)
{
    shading.X1[i] = bottom.X[p.A], shading.Y1[i] = bottom.Y[p.A], shading.Z1[i] = bottom.Z[p.A];
    shading.X2[i] = bottom.X[p.B], shading.Y2[i] = bottom.Y[p.B], shading.Z2[i] = bottom.Z[p.B];
    shading.X3[i] = top.X[p.B], shading.Y3[i] = top.Y[p.B], shading.Z3[i] = top.Z[p.B];
}

// The sides of the cell, coloured by its height, into place i of shading.
void SetSidesByHeight(const TGridJob& job, const TLine& bottom, const TLine& top, TCellPoints p,
                      TShadeCells& shading, size_t i)
{
    const TSideColours sides = job.ByHeight->At(CellHeight(bottom.Z[p.A], bottom.Z[p.B], top.Z[p.B], top.Z[p.C]));
    shading.Front[0][i] = sides.Front.R, shading.Front[1][i] = sides.Front.G, shading.Front[2][i] = sides.Front.B;
    shading.Back[0][i] = sides.Back.R, shading.Back[1][i] = sides.Back.G, shading.Back[2][i] = sides.Back.B;
}

// The sides of cells [m0, m1) (in drawing order) coloured by their heights,
// into places 0 .. m1 - m0 of shading, whose Z1, Z2 and Z3 hold the cells'
// first three corners' z.
void SetStretchSidesByHeight(const TGridJob& job, const TLine& top, const TLineLayout& layout, size_t m0,
                             size_t m1, TShadeCells& shading)
{
    const size_t count = m1 - m0;
    double height[TShadeCells::Capacity] = {};
    for (size_t i = 0; i < count; ++i)
        height[i] = CellHeight(shading.Z1[i], shading.Z2[i], shading.Z3[i], top.Z[static_cast<size_t>(layout.C[m0 + i])]);
    TSideColours sides[TShadeCells::Capacity];
    job.ByHeight->AtEach(height, count, sides);
    for (size_t i = 0; i < count; ++i) {
        shading.Front[0][i] = sides[i].Front.R, shading.Front[1][i] = sides[i].Front.G;
        shading.Front[2][i] = sides[i].Front.B;
        shading.Back[0][i] = sides[i].Back.R, shading.Back[1][i] = sides[i].Back.G, shading.Back[2][i] = sides[i].Back.B;
    }
}

// Cell n's corners as the cut reads them, and their pixels; false when a
// corner with a value could not be projected.
bool CutCorners(const TGridJob& job, const TGridRow& row, size_t n, TCellCorners& cell, TPixelPoint (&pixel)[4])
{
    const TLineLayout& layout = job.Layout(row);
    bool placed = true;
    for (int c = 0; c < 4; ++c) {
        const TCorner at = row.Corner(layout, n, c);
        cell.P[c] = {at.X, at.Y, at.Z};
        cell.Defined[c] = !(at.Flags.EvalText | at.Flags.EvalFault);
        placed &= !cell.Defined[c] || !at.Flags.ProjStep;
        pixel[c] = at.Pixel;
    }
    return placed;
}

// Twice the area of the ground under a convex polygon.
double GroundArea(const TVector3* p, size_t n)
{
    double area = 0;
    for (size_t i = 0; i < n; ++i) area += p[i].X * p[(i + 1) % n].Y - p[(i + 1) % n].X * p[i].Y;
    return std::fabs(area);
}

// The mean z of a facet's corners, never beyond the range of a double.
double FacetHeight(const TFacetPoint (&f)[3]) { return (f[0].P.Z / 3 + f[1].P.Z / 3) + f[2].P.Z / 3; }

// Cell n of the row drawn as the pieces of `facets`, into the row's cut
// cells, its colour marked so (or the cell a hole, or outside the range,
// when nothing of it can be drawn or kept). A cell whose facets are not its
// triangles is coloured by the facet it keeps most ground of, as a cell is by
// P1 P2 P3, and by that facet's height when coloured by height.
void KeepPieces(TRowWorker& worker, const TGridJob& job, TGridRow& row, size_t n, const TCellFacets& facets,
                const TPixelPoint (&pixel)[4], TReach& reach)
{
    TCellColor& color = row.Color[job.Chunking.Column(n)];
    std::vector<TCutCell>& cut = row.Cut[job.Chunking.Column(n) / job.Chunking.Chunk];
    cut.push_back({n, {}});
    TCutPieces& pieces = cut.back().Pieces;
    int most = -1;
    double mostArea = -1;
    if (!CutFacets(worker.Eval, job.ZRange, facets, pixel, pieces)) {
        color.Fault = CellHole;
    } else {
        for (int t = 0; t < pieces.Facets; ++t)
            if (const double area = GroundArea(pieces.Space[t], pieces.Count[t]); pieces.Count[t] && area > mostArea)
                most = t, mostArea = area;
    }
    if (most < 0) { // nothing to draw
        if (!color.Fault) color.Fault = CellOutside;
        cut.pop_back();
        return;
    }
    if (facets.Broken) {
        const TFacetPoint(&f)[3] = facets.Corner[most];
        Shade(worker.Eval, job, f[0].P, f[1].P, f[2].P, job.ByHeight ? job.ByHeight->At(FacetHeight(f)) : job.Sides,
              color);
        if (color.Fault) {
            color.Fault = CellHole;
            cut.pop_back();
            return;
        }
    }
    color.Fault = CellCut;
    for (int t = 0; t < pieces.Facets; ++t) {
        reach.Add(ReachOfPixels(pieces.Pixel[t], pieces.Count[t]));
        if (job.Heights)
            for (size_t i = 0; i < pieces.Count[t]; ++i) worker.Heights.Add(pieces.Space[t][i].Z);
    }
}

// The cells [m0, m1) of the row, each evaluated, projected and shaded, or a
// hole, that holes or the height range cut, queued in the worker's cuts:
// with holes, a hole with a corner that has a value (all such corners
// projected), to be drawn where the formula has values; a cell that the
// range cuts, to be drawn as what lies within it. One wholly beyond the
// range is marked so.
void QueueCuts(TRowWorker& worker, const TGridJob& job, TGridRow& row, size_t m0, size_t m1)
{
    const TLineLayout& layout = job.Layout(row);
    for (size_t n = m0; n < m1; ++n) {
        TCellColor& color = row.Color[job.Chunking.Column(n)];
        if (color.Fault == 0 ? !job.ZRange : color.Fault != CellHole) continue;
        if (color.Fault == CellHole) { // with holes: drawn in part when some of its corners have values
            const TCellPoints p = CellPoints(layout, n);
            const int without = AnyUnevaluated(Word(row.Bottom->Flags[p.A])) + AnyUnevaluated(Word(row.Bottom->Flags[p.B]))
                                + AnyUnevaluated(Word(row.Top->Flags[p.B])) + AnyUnevaluated(Word(row.Top->Flags[p.C]));
            if (without == 0 || without == 4) continue; // one whose projection or shading failed, or none
        }
        TQueuedCut q{&row, n, {}, {}, -1};
        if (!CutCorners(job, row, n, q.Corners, q.Pixel)) continue; // a hole: a corner cannot be placed
        const TCellCorners& cell = q.Corners;
        if (color.Fault != CellHole) { // with a range
            const double z[4] = {cell.P[0].Z, cell.P[1].Z, cell.P[2].Z, cell.P[3].Z};
            const TCellCut cut = CutOf(z, *job.ZRange);
            if (cut == TCellCut::Inside) {
                if (job.Heights) AddCorners(worker.Heights, *row.Bottom, *row.Top, CellPoints(layout, n));
                continue;
            }
            if (cut == TCellCut::Outside) {
                color.Fault = CellOutside;
                continue;
            }
        }
        if (worker.Edges.Cut(cell)) q.Searched = static_cast<int64_t>(worker.Edges.Add(cell));
        worker.Cuts.push_back(q);
    }
}

// The cells queued in the worker's cuts drawn as their pieces, after every
// search along their edges, all together: their pieces go into their rows'
// cut cells, in drawing order, and the reach of their stretches is widened by
// the pieces' pixels, so that the bands that skip a stretch by its reach skip
// nothing of them. A piece that cannot be placed or coloured makes its cell a
// hole.
void FinishCuts(TRowWorker& worker, const TGridJob& job)
{
    worker.Edges.Find();
    for (const TQueuedCut& q : worker.Cuts) {
        TReach& reach = q.Row->Reach[job.Chunking.Column(q.Cell) / StretchColumns];
        KeepPieces(worker, job, *q.Row, q.Cell, q.Searched < 0 ? WholeCellFacets(q.Corners)
                                                               : worker.Edges.Facets(static_cast<size_t>(q.Searched)),
                   q.Pixel, reach);
    }
    worker.Cuts.clear();
    worker.Edges.Clear();
}

// The reach of the stretches of columns that cells [n0, n1) of the row lie
// in, emptied before they are computed.
void ClearReach(const TGridJob& job, TGridRow& row, size_t n0, size_t n1)
{
    const size_t k0 = std::min(job.Chunking.Column(n0), job.Chunking.Column(n1 - 1));
    std::fill(row.Reach.begin() + static_cast<ptrdiff_t>(k0 / StretchColumns),
              row.Reach.begin() + static_cast<ptrdiff_t>((k0 + (n1 - n0) - 1) / StretchColumns + 1), TReach{});
}

// The cells of a row whose points each of its lines holds.
struct TLinesDone {
    size_t Far, Near;
};

// Evaluates and projects the points of the row's lines (the far one, and the
// near one when the row computes it) that the cells up to m1 use and are not
// yet there. Returns the end of the cells with all their points: m1, unless
// a point gave up.
size_t EvaluateStretch(TRowWorker& worker, const TGridJob& job, TGridRow& row, size_t m1, TLinesDone& done)
{
    const TLineLayout& layout = job.Layout(row);
    if (done.Far < m1) done.Far = EvaluateCells(worker, job, layout, row.Far, done.Far, m1);
    size_t end = done.Far;
    if (row.ComputesNear) {
        if (done.Near < end) done.Near = EvaluateCells(worker, job, layout, row.Near, done.Near, end);
        end = std::min(end, done.Near);
    }
    return end;
}

// A stretch of a row's cells (within one stretch of columns) on its way from
// its points to its colours.
struct TStretch {
    size_t First; // the first cell, in drawing order
    size_t End;   // cells [First, End) have all their points
    size_t Stop;  // cells [First, Stop) are coloured; the drawing ends before Stop when it is below End
    size_t Lowest; // the lowest point that the cells use; the last is the one before Begin[End]
    bool Clean;    // nothing failed at any of those points, nor anywhere before the cells
    int Slot[TShadeCells::Capacity];           // per cell, its place in the shading, or -1 without all four values
    uint8_t Unprojected[TShadeCells::Capacity]; // per cell, whether a corner could not be projected
};

// Most stretches: nothing failed at any of their points, and every cell goes
// to be shaded.
void GatherClean(THeights& heights, const TGridJob& job, const TGridRow& row, TStretch& stretch,
                 TShadeCells& shading)
{
    const TLineLayout& layout = job.Layout(row);
    const TLine &bottom = *row.Bottom, &top = *row.Top;
    const size_t m0 = stretch.First, end = stretch.End, count = end - m0;
    if (static_cast<size_t>(layout.InStep[m0]) >= count) {
        // P1, P2 and P3 run along the lines: the inputs are copies of runs.
        const size_t a = static_cast<size_t>(layout.A[m0]), b = static_cast<size_t>(layout.B[m0]);
        std::copy_n(bottom.X + a, count, shading.X1);
        std::copy_n(&bottom.Y[a], count, shading.Y1);
        std::copy_n(&bottom.Z[a], count, shading.Z1);
        std::copy_n(bottom.X + b, count, shading.X2);
        std::copy_n(&bottom.Y[b], count, shading.Y2);
        std::copy_n(&bottom.Z[b], count, shading.Z2);
        std::copy_n(top.X + b, count, shading.X3);
        std::copy_n(&top.Y[b], count, shading.Y3);
        std::copy_n(&top.Z[b], count, shading.Z3);
    } else {
        for (size_t n = m0; n < end; ++n) SetShadeInputs(shading, n - m0, bottom, top, CellPoints(layout, n));
    }
    if (job.ByHeight) SetStretchSidesByHeight(job, top, layout, m0, end, shading);
    std::iota(stretch.Slot, stretch.Slot + count, 0);
    std::fill_n(stretch.Unprojected, count, uint8_t{0});
    shading.Count = count;
    if (job.Heights && !job.ZRange) // with a range, those of what is kept of each cell (CutCells)
        for (size_t n = m0; n < end; ++n) AddCorners(heights, bottom, top, CellPoints(layout, n));
}

// A stretch where something failed: cell by cell in drawing order, up to the
// first that lies past a failure found elsewhere (not coloured), misses a
// value (not shaded: its failure ends the drawing) or has a corner that
// could not be projected (shaded; the drawing ends at it). With Marks and
// job.Holes, a cell with any failure is a hole instead, and the stretch goes on.
template <bool Marks>
void GatherEach(THeights& heights, const TGridJob& job, const TGridRow& row, int64_t rowBase,
                const std::atomic<int64_t>& failAt, TStretch& stretch, TShadeCells& shading)
{
    const TLineLayout& layout = job.Layout(row);
    const TLine &bottom = *row.Bottom, &top = *row.Top;
    for (size_t n = stretch.First; n < stretch.End; ++n) {
        const size_t j = n - stretch.First;
        if (rowBase + static_cast<int64_t>(n) > failAt.load(std::memory_order_relaxed)) { // never drawn
            stretch.Stop = n;
            return;
        }
        const TCellPoints p = CellPoints(layout, n);
        const uint32_t failed = CellFlags(bottom, top, p);
        stretch.Unprojected[j] = AnyUnprojected(failed);
        if constexpr (Marks) {
            if (job.Holes && failed) { // a hole: no heights, no shading
                stretch.Slot[j] = -1;
                continue;
            }
        }
        if (AnyUnevaluated(failed)) {
            stretch.Slot[j] = -1;
            stretch.Stop = n + 1;
            return;
        }
        if (stretch.Unprojected[j]) stretch.Stop = n + 1;
        if (job.Heights && !job.ZRange) AddCorners(heights, bottom, top, p);
        const size_t i = shading.Count++;
        stretch.Slot[j] = static_cast<int>(i);
        SetShadeInputs(shading, i, bottom, top, p);
        if (job.ByHeight) SetSidesByHeight(job, bottom, top, p, shading, i);
        if (stretch.Unprojected[j]) return;
    }
}

// The inputs of the shading for the stretch's cells, up to the first that
// holds a failure or lies past one found elsewhere: the drawing ends there.
// The cells with all four values go to be shaded together. The cells'
// corners lie among the points from the first cell's lowest to the last
// point the cells use first: a cell's points are some of the cells' before
// it, or new.
template <bool Marks>
void GatherInputs(THeights& heights, const TGridJob& job, const TGridRow& row, int64_t rowBase,
                  const std::atomic<int64_t>& failAt, TStretch& stretch, TShadeCells& shading)
{
    const TLineLayout& layout = job.Layout(row);
    const size_t m0 = stretch.First;
    stretch.Lowest = static_cast<size_t>(std::min({layout.A[m0], layout.B[m0], layout.C[m0]}));
    const size_t highest = static_cast<size_t>(layout.Begin[stretch.End]) - 1;
    stretch.Stop = stretch.End;
    shading.Count = 0;
    stretch.Clean = rowBase + static_cast<int64_t>(stretch.End - 1) <= failAt.load(std::memory_order_relaxed)
                    && !Failed(*row.Bottom, stretch.Lowest, highest) && !Failed(*row.Top, stretch.Lowest, highest);
    if (stretch.Clean)
        GatherClean(heights, job, row, stretch, shading);
    else
        GatherEach<Marks>(heights, job, row, rowBase, failAt, stretch, shading);
}

// Widens the reach of the stretch's columns by the pixels of its points up to
// the last that a coloured cell uses first: the points between that no cell
// uses only widen it.
void WidenReach(const TGridJob& job, TGridRow& row, const TStretch& stretch)
{
    if (stretch.Stop <= stretch.First) return;
    const size_t last = static_cast<size_t>(job.Layout(row).Begin[stretch.Stop]) - 1;
    TReach& reach = row.Reach[job.Chunking.Column(stretch.First) / StretchColumns];
    reach.Add(ReachOf(*row.Bottom, stretch.Lowest, last));
    reach.Add(ReachOf(*row.Top, stretch.Lowest, last));
}

bool AllSettled(const TShadeCells& shading)
{
    return std::all_of(shading.Settled, shading.Settled + shading.Count, [](bool b) { return b; });
}

// Most stretches: every colour of a clean stretch came out of the filter,
// which leaves Fault bytes of 0.
void StoreSettled(const TGridJob& job, TGridRow& row, const TStretch& stretch, const TShadeCells& shading)
{
    static_assert(sizeof(TCellColor) == sizeof(uint32_t));
    TCellColor* const first = &row.Color[job.Chunking.Column(stretch.First)];
    if (job.Chunking.Leftwards)
        for (size_t i = 0; i < shading.Count; ++i) std::memcpy(first - i, &shading.Rgb[i], sizeof(uint32_t));
    else
        std::memcpy(first, shading.Rgb, shading.Count * sizeof(uint32_t));
}

// The cell drawn at `at` (row * cells + place in the row) holds a failure:
// failAt, shared by all threads, becomes the first such place found.
void RecordFailure(std::atomic<int64_t>& failAt, int64_t at)
{
    for (int64_t seen = failAt.load(); at < seen && !failAt.compare_exchange_weak(seen, at);) {
    }
}

// The colours of cells [First, Stop) one by one: the filter's, or where it
// did not settle one, ShadeCell's; a cell without all four values keeps none.
// True at the first cell that fails, recorded in failAt and made the
// stretch's Stop: the drawing ends there, after the cells before it. With
// Marks and job.Holes, such a cell is a hole instead.
template <bool Marks>
bool StoreEach(TDraw3D& eval, const TGridJob& job, TGridRow& row, TStretch& stretch,
               const TShadeCells& shading, int64_t rowBase, std::atomic<int64_t>& failAt)
{
    for (size_t n = stretch.First; n < stretch.Stop; ++n) {
        TCellColor& color = row.Color[job.Chunking.Column(n)];
        color.Fault = 0;
        const int i = stretch.Slot[n - stretch.First];
        if (i >= 0) {
            if (shading.Settled[i])
                std::memcpy(&color, &shading.Rgb[i], sizeof color); // its Fault byte is 0
            else
                Shade(eval, job, {shading.X1[i], shading.Y1[i], shading.Z1[i]},
                      {shading.X2[i], shading.Y2[i], shading.Z2[i]}, {shading.X3[i], shading.Y3[i], shading.Z3[i]},
                      shading.Sides(i), color);
        }
        if (i < 0 || color.Fault | stretch.Unprojected[n - stretch.First]) {
            if constexpr (Marks) {
                if (job.Holes) {
                    color.Fault = CellHole;
                    continue;
                }
            }
            RecordFailure(failAt, rowBase + static_cast<int64_t>(n));
            stretch.Stop = n;
            return true;
        }
    }
    return false;
}

// Computes cells [n0, n1) of the row, in drawing order, so that the first
// failure met is the first the drawing meets, and nothing after it is put
// together: the drawing ends there. The points are evaluated a stretch of
// cells at a time; then the stretch's cells are put together in order.
// True when the row holds a failure, or lies past one found elsewhere.
// With Marks, a failing cell may be a hole instead, and cells are marked
// against the height range (job.Holes, job.ZRange).
template <bool Marks>
bool ComputeRow(TRowWorker& worker, const TGridJob& job, TGridRow& row, size_t n0, size_t n1, int64_t rowBase,
                std::atomic<int64_t>& failAt)
{
    PlacePoints(worker, job, row, n0, n1);
    ClearReach(job, row, n0, n1);
    if constexpr (Marks)
        row.Cut[std::min(job.Chunking.Column(n0), job.Chunking.Column(n1 - 1)) / job.Chunking.Chunk].clear();
    static_assert(StretchColumns <= TShadeCells::Capacity);
    TShadeCells shading;
    shading.SetAllSides(job.Sides);
    TStretch stretch;
    TLinesDone done{n0, n0};
    for (size_t m0 = n0; m0 < n1; m0 = stretch.End) {
        if (rowBase + static_cast<int64_t>(m0) > failAt.load(std::memory_order_relaxed)) return true; // never drawn
        stretch.First = m0;
        stretch.End = EvaluateStretch(worker, job, row, std::min(n1, m0 + job.Chunking.InStretch(m0)), done);
        GatherInputs<Marks>(worker.Heights, job, row, rowBase, failAt, stretch, shading);
        job.ShadeFilter.Colours(shading);
        WidenReach(job, row, stretch);
        const bool settled = stretch.Clean && AllSettled(shading);
        if (settled) StoreSettled(job, row, stretch, shading);
        const bool failed = !settled && StoreEach<Marks>(worker.Eval, job, row, stretch, shading, rowBase, failAt);
        // The cells before a failure are drawn before the pass ends: cut too.
        if constexpr (Marks)
            if (job.ZRange || !stretch.Clean) // else no cell of the stretch is a hole
                QueueCuts(worker, job, row, m0, stretch.Stop);
        if (failed || stretch.Stop < stretch.End) return true; // at a failure, or past one found elsewhere
    }
    return false;
}

// The lowest and highest z of the line's points, four of each in turn, so
// that the comparisons do not wait on each other.
void AddLineHeights(THeights& heights, const TLine& line, size_t points)
{
    double lo[4] = {heights.Lo, heights.Lo, heights.Lo, heights.Lo};
    double hi[4] = {heights.Hi, heights.Hi, heights.Hi, heights.Hi};
    const double* z = line.Z.data();
    size_t p = 0;
    for (; p + 4 <= points; p += 4)
        for (int i = 0; i < 4; ++i) lo[i] = std::min(lo[i], z[p + i]), hi[i] = std::max(hi[i], z[p + i]);
    for (; p < points; ++p) lo[0] = std::min(lo[0], z[p]), hi[0] = std::max(hi[0], z[p]);
    for (int i = 0; i < 4; ++i) heights.Lo = std::min(heights.Lo, lo[i]), heights.Hi = std::max(heights.Hi, hi[i]);
}

} // namespace

TRowWorker::TRowWorker(const TDraw3D& geometry, const TGridJob& job)
    : Eval(geometry), Block(Eval, *job.Program), Stack(Block), Edges(Block, job.Holes, job.ZRange, job.Data, job.ZScale),
      Y1(job.Chunking.Cells), Y3(job.Chunking.Cells)
{
}

bool ComputeRows(TRowWorker& worker, const TGridJob& job, TGridRow* rows, size_t count, size_t n0, size_t n1,
                 std::atomic<int64_t>& failAt)
{
    if (!job.Marks()) {
        for (size_t i = 0; i < count; ++i)
            if (ComputeRow<false>(worker, job, rows[i], n0, n1, static_cast<int64_t>(i * job.Chunking.Cells), failAt))
                return true;
        return false;
    }
    // The cut cells of all the rows are searched together: far fewer rounds
    // of the evaluator than a stretch at a time.
    bool failed = false;
    for (size_t i = 0; i < count && !failed; ++i)
        failed = ComputeRow<true>(worker, job, rows[i], n0, n1, static_cast<int64_t>(i * job.Chunking.Cells), failAt);
    FinishCuts(worker, job);
    return failed;
}

bool RowHeights(TRowWorker& worker, const TGridJob& job, TGridRow& row, THeights& heights)
{
    const size_t cells = job.Chunking.Cells;
    const TLineLayout& layout = job.Layout(row);
    PlacePoints(worker, job, row, 0, cells);
    for (TLine* line : {&row.Far, &row.Near}) {
        if (line == &row.Near && !row.ComputesNear) continue;
        if (job.Holes) { // every point, past those that fail or give up
            for (size_t n = 0; n < cells;) n = EvaluateCells(worker, job, layout, *line, n, cells, false);
            continue;
        }
        if (EvaluateCells(worker, job, layout, *line, 0, cells, false) < cells) return false;
        if (Failed(*line, 0, layout.Points() - 1)) return false; // nothing was projected: a failure is the formula's
        AddLineHeights(heights, *line, layout.Points());
    }
    if (!job.Holes) return true;
    // What the pass draws of each cell: all of a cell with four values, the
    // part with values of one with some.
    worker.Edges.Clear();
    size_t cut = 0;
    for (size_t n = 0; n < cells; ++n) {
        const TCellPoints p = CellPoints(layout, n);
        const uint32_t failed = CellFlags(*row.Bottom, *row.Top, p);
        if (!AnyUnevaluated(failed)) {
            AddCorners(heights, *row.Bottom, *row.Top, p);
            continue;
        }
        TCellCorners cell;
        TPixelPoint pixel[4];
        CutCorners(job, row, n, cell, pixel);
        if (std::count(cell.Defined, cell.Defined + 4, true) == 0) continue;
        worker.Edges.Add(cell);
        ++cut;
    }
    worker.Edges.Find();
    for (size_t k = 0; k < cut; ++k) {
        const TCellFacets facets = worker.Edges.Facets(k);
        for (int t = 0; t < facets.Count; ++t)
            for (const TFacetPoint& corner : facets.Corner[t]) heights.Add(corner.P.Z);
    }
    return true;
}
