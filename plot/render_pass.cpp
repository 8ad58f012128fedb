#include "plot/render_pass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/float_state.h"
#include "formula/formula.h"
#include "geometry/parallel.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "base/float_fault.h"
#include "plot/grid_rows.h"
#include "plot/height_cut.h"
#include "plot/row_plan.h"
#include "plot/surface_lines.h"
#include "plot/walk.h"
#include "raster/cell_fill.h"
#include "raster/draw.h"

namespace {

// The first fault that projecting A, B, C in DrawFacet's order meets:
// CentralProject of all three, PlaneToUV of all three, then MapX and MapY
// corner by corner.
[[noreturn]] void RaiseProjectionFault(const TCorner* const corners[3])
{
    int first = 99;
    FaultKind kind{};
    for (int v = 0; v < 3; ++v) {
        const TPointFlags& f = corners[v]->Flags;
        if (!f.ProjStep) continue;
        int at = f.ProjStep == StepCentral ? v : f.ProjStep == StepPlane ? 3 + v : 6 + 2 * v + (f.ProjStep - StepMapX);
        if (at < first) first = at, kind = static_cast<FaultKind>(f.ProjFault);
    }
    throw FloatFault(kind);
}

void DrawTriangle(TDraw3D& plot, const TCorner& a, const TCorner& b, const TCorner& c, TPixelTag tag)
{
    if (a.Flags.ProjStep | b.Flags.ProjStep | c.Flags.ProjStep) {
        const TCorner* const corners[3] = {&a, &b, &c};
        RaiseProjectionFault(corners);
    }
    FillTriangle(plot, a.Pixel, b.Pixel, c.Pixel, plot.ColorR, plot.ColorG, plot.ColorB, tag);
}

// The record's tag for the cells of one row.
struct TRowRecord {
    TRowRecord(TPassRecord* record, uint64_t firstTag)
        : Plane(record ? record->CellOfPixel.data() : nullptr), FirstTag(firstTag)
    {
    }
    uint64_t* Plane;   // none without a record
    uint64_t FirstTag; // the tag of the row's first cell in walk order

    TPixelTag Tag(size_t k) const { return {Plane, FirstTag + k}; }
};

// The corners and the colour of the cell drawn `i`-th in its row, as drawing
// it leaves them in the plot state. A hole, and a cell drawn where the
// formula has values, leave the state as it was: their corners may have none.
void LeaveCell(TDraw3D& plot, const TGridJob& job, const TGridRow& row, size_t i)
{
    if (row.Color[job.Chunking.Column(i)].Fault == CellHole) return;
    const TLineLayout& layout = job.Layout(row);
    TCorner c[4];
    for (int corner = 0; corner < 4; ++corner) {
        c[corner] = row.Corner(layout, i, corner);
        if (job.Holes && (c[corner].Flags.EvalText | c[corner].Flags.EvalFault)) return;
    }
    TVertex* const p[4] = {&plot.P1, &plot.P2, &plot.P3, &plot.P4};
    for (int corner = 0; corner < 4; ++corner) *p[corner] = {c[corner].X, c[corner].Y, c[corner].Z};
    const TCellColor& color = row.Color[job.Chunking.Column(i)];
    if (IsFault(color.Fault)) throw FloatFault(static_cast<FaultKind>(color.Fault - 1));
    plot.ColorR = color.R;
    plot.ColorG = color.G;
    plot.ColorB = color.B;
}

// Draws the cell drawn `i`-th in its row into the whole image, meeting its
// kept failure where drawing cell by cell would have met it, and leaves its
// corners and colour in the plot state. Returns false, with the index of the
// evaluator's text (EvaluatorTexts) in `text`, when an evaluation of one of
// its corners failed.
bool DrawCell(TDraw3D& plot, const TGridJob& job, const TGridRow& row, const TRowRecord& record, size_t i,
              int& text)
{
    const TLineLayout& layout = job.Layout(row);
    const TCorner c[4] = {row.Corner(layout, i, 0), row.Corner(layout, i, 1), row.Corner(layout, i, 2),
                          row.Corner(layout, i, 3)};
    for (const TCorner& corner : c) {
        if (!(corner.Flags.EvalText | corner.Flags.EvalFault)) continue;
        plot.X = corner.X;
        plot.Y = corner.Y;
        if (corner.Flags.EvalFault) throw FloatFault(static_cast<FaultKind>(corner.Flags.EvalFault - 1));
        text = corner.Flags.EvalText - 1;
        return false;
    }
    LeaveCell(plot, job, row, i);
    const size_t k = job.Chunking.Column(i);
    DrawTriangle(plot, c[0], c[1], c[2], record.Tag(k));
    DrawTriangle(plot, c[2], c[3], c[0], record.Tag(k));
    return true;
}

// Fills the rows of `band` with the cells drawn 0 .. end-1 of a row, none of
// which holds a failure, as drawing them one after the other would leave
// those rows. Touches nothing of the plot state but the image. With Marks,
// holes and cells outside the height range are passed over and cut cells
// drawn as their pieces, each a fan of triangles, as the row keeps them.
template <bool Marks>
void DrawBand(TDraw3D& plot, const TGridJob& job, const TGridRow& row, const TRowRecord& record, size_t end,
              TRowBand band)
{
    // Held in locals: the image's bytes could alias anything read through memory.
    const TLineLayout& layout = job.Layout(row);
    const int32_t *const A = layout.A.data(), *const B = layout.B.data(), *const C = layout.C.data();
    const TPixelPoint* const bottom = row.Bottom->Pixel.data();
    const TPixelPoint* const top = row.Top->Pixel.data();
    const TCellColor* const colors = row.Color.data();
    const TChunking chunking = job.Chunking;
    const TRowRecord rowRecord = record;
    const TCellFill fill(plot, band, job.ClipBorder);
    const auto triangle =
        job.ClipBorder ? FillTriangleClipped : static_cast<decltype(&FillTriangleClipped)>(FillTriangle);
    const int32_t width = plot.Image.Width, height = plot.Image.Height;
    // Without a record the fill is compiled without its tags.
    auto tag = [&](size_t column, auto tagged) { return tagged ? rowRecord.Tag(column) : TPixelTag{}; };
    // Whether the cell is drawn by the loop; a cut cell is drawn here.
    // Cut at the edge, a cell with a corner at or behind the eye's plane is
    // left out: its corners' pixels are mirrored through the eye, and the
    // triangles between them, once cut instead of left out, would sweep
    // across the picture. (Uncut, such a triangle lands outside it nearly
    // always, as it always has.)
    // With the eye at infinity every point lies in front of it.
    const TVector3 eye = plot.Eye, view = plot.ViewDir;
    const bool atInfinity = IsParallel(plot);
    auto inFront = [&](double x, double y, double z) {
        return atInfinity || (x - eye.X) * view.X + (y - eye.Y) * view.Y + (z - eye.Z) * view.Z < 0;
    };
    auto cellInFront = [&](size_t i) {
        const TLine &b = *row.Bottom, &t = *row.Top;
        const size_t a = static_cast<size_t>(A[i]), m = static_cast<size_t>(B[i]), c = static_cast<size_t>(C[i]);
        return inFront(b.X[a], b.Y[a], b.Z[a]) && inFront(b.X[m], b.Y[m], b.Z[m]) && inFront(t.X[m], t.Y[m], t.Z[m])
               && inFront(t.X[c], t.Y[c], t.Z[c]);
    };
    auto piecesInFront = [&](const TCutPieces& pieces) {
        for (int t = 0; t < pieces.Facets; ++t)
            for (size_t p = 0; p < pieces.Count[t]; ++p)
                if (!inFront(pieces.Space[t][p].X, pieces.Space[t][p].Y, pieces.Space[t][p].Z)) return false;
        return true;
    };
    auto plain = [&](size_t i, size_t column, TCellColor color, auto tagged) {
        if constexpr (Marks) {
            if (color.Fault == CellCut) {
                const TCutPieces& pieces = row.Pieces(chunking, i);
                if (job.ClipBorder && !piecesInFront(pieces)) return false;
                for (int t = 0; t < pieces.Facets; ++t)
                    for (size_t p = 1; p + 1 < pieces.Count[t]; ++p)
                        triangle(plot, pieces.Pixel[t][0], pieces.Pixel[t][p], pieces.Pixel[t][p + 1], color.R,
                                 color.G, color.B, tag(column, tagged), band);
            }
            return color.Fault == 0;
        }
        return true;
    };
    auto draw = [&](auto tagged) {
        for (size_t i = 0; i < end;) {
            // Every thread meets every cell: most stretches, and most cells of
            // the others, lie wholly outside its band.
            const size_t last = std::min(end, i + chunking.InStretch(i));
            const TReach reach = row.Reach[chunking.Column(i) / StretchColumns];
            if (reach.Bottom < band.First || reach.Top >= band.Last) {
                i = last;
                continue;
            }
            // Two loops, not one with the choice passed in: each stays tight.
            if (reach.Top >= std::max(band.First, 0) && reach.Bottom < std::min(band.Last, height)
                && reach.Left >= 0 && reach.Right < width) {
                for (; i < last; ++i) {
                    const size_t column = chunking.Column(i);
                    const TCellColor color = colors[column];
                    if (!plain(i, column, color, tagged)) continue;
                    fill.Inside(bottom[A[i]], bottom[B[i]], top[B[i]], top[C[i]], color.R, color.G, color.B,
                                tag(column, tagged));
                }
                continue;
            }
            for (; i < last; ++i) {
                const size_t column = chunking.Column(i);
                const TCellColor color = colors[column];
                if (!plain(i, column, color, tagged)) continue;
                const TPixelPoint a = bottom[A[i]], b = bottom[B[i]], c = top[B[i]], d = top[C[i]];
                // Most cells of a zoomed picture lie wholly outside it: those
                // are passed over before the test of the eye's plane.
                if (job.ClipBorder && (!fill.Reaches(a, b, c, d) || !cellInFront(i))) continue;
                fill(a, b, c, d, color.R, color.G, color.B, tag(column, tagged));
            }
        }
    };
    if (record.Plane)
        draw(std::true_type{});
    else
        draw(std::false_type{});
}

// A copy of the plot state for computing corners, without the image.
TDraw3D GeometryOf(TDraw3D& plot)
{
    TImage image = std::move(plot.Image);
    TDraw3D copy = plot;
    plot.Image = std::move(image);
    return copy;
}

// A block of consecutive rows in drawing order, computed in column chunks by
// whichever thread takes the next chunk.
struct TBlock {
    std::vector<TGridRow> Rows;
    size_t Count = 0;
    size_t FirstRow = 0; // in drawing order
    std::atomic<size_t> NextChunk{0};
    std::atomic<bool> Failed{false}; // the drawing ends within this block
    std::atomic<int64_t> FailAt{INT64_MAX};
};

// The threads of a pass. Each step, the threads fill bands of the rows with
// the block computed in the step before, a band at a time (all the block's
// cells before its first failure, in drawing order, so that each pixel ends
// as one thread drawing them in turn leaves it), then take column chunks of
// the next block to compute until none is left. The calling thread is thread 0.
class TPassCrew {
public:
    TPassCrew(TDraw3D& plot, const TDraw3D& geometry, const TGridJob& job, TPassRecord* record, unsigned threads)
        : plot_(plot), job_(job), cells_(job.Chunking.Cells), upwards_(job.Upwards), record_(record),
          chunks_((cells_ + job.Chunking.Chunk - 1) / job.Chunking.Chunk), bands_(threads == 1 ? 1 : 4 * threads),
          rowCount_(static_cast<size_t>(std::max(plot.Image.Height, 0)) + 1)
    {
        for (unsigned i = 0; i < threads; ++i) rowWorkers_.push_back(std::make_unique<TRowWorker>(geometry, job));
        for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this, i] { Serve(i); });
    }
    ~TPassCrew()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    // One step: draws `draw` (its cells before the first failure) and
    // computes `compute`; either may be null. `rows` is the number of rows of
    // the whole walk, for the record's tags.
    void Step(TBlock* draw, TBlock* compute, size_t rows)
    {
        draw_ = draw;
        compute_ = compute;
        rows_ = rows;
        nextBand_ = 0;
        if (compute) {
            compute->NextChunk = 0;
            compute->Failed = false;
            compute->FailAt = INT64_MAX;
        }
        if (draw) SplitBands(*draw);
        {
            std::lock_guard lock(mutex_);
            ++generation_;
            busy_ = workers_.size();
        }
        wake_.notify_all();
        Work(0);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        if (failure_) std::rethrow_exception(failure_);
    }

    void Serve(unsigned index)
    {
        const TFloatState state;
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
            }
            try {
                Work(index);
            } catch (...) {
                std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            if (--busy_ == 0) done_.notify_one();
        }
    }

    // The lowest and highest z of the corners of the cells drawn so far.
    THeights Heights() const
    {
        THeights all;
        for (const auto& worker : rowWorkers_) all.Add(worker->Heights);
        return all;
    }

private:
    void Work(unsigned index)
    {
        if (draw_)
            for (size_t band; (band = nextBand_++) < bands_.size();) Draw(*draw_, bands_[band]);
        if (compute_) Compute(*compute_, *rowWorkers_[index]);
    }

    void Draw(const TBlock& block, TRowBand band)
    {
        if (band.First >= band.Last) return;
        const int64_t failAt = block.FailAt;
        for (size_t i = 0; i < block.Count; ++i) {
            const int64_t rowBase = static_cast<int64_t>(i * cells_);
            if (rowBase >= failAt) return;
            const size_t drawn = block.FirstRow + i;
            const size_t walkRow = upwards_ ? drawn : rows_ - 1 - drawn;
            const TRowRecord record{record_, 1 + walkRow * cells_};
            const size_t end = static_cast<size_t>(std::min<int64_t>(failAt - rowBase, static_cast<int64_t>(cells_)));
            if (job_.Marks())
                DrawBand<true>(plot_, job_, block.Rows[i], record, end, band);
            else
                DrawBand<false>(plot_, job_, block.Rows[i], record, end, band);
        }
    }

    void Compute(TBlock& block, TRowWorker& worker)
    {
        for (;;) {
            const size_t chunk = block.NextChunk++;
            if (chunk >= chunks_) return;
            // The chunk's columns, as places in drawing order.
            const size_t k0 = chunk * job_.Chunking.Chunk, k1 = std::min(cells_, k0 + job_.Chunking.Chunk);
            const size_t n0 = job_.Chunking.Leftwards ? cells_ - k1 : k0;
            if (ComputeRows(worker, job_, block.Rows.data(), block.Count, n0, n0 + (k1 - k0), block.FailAt))
                block.Failed = true;
        }
    }

    // Bands holding about the same number of cells each, counted by the row
    // of each cell's first corner, so that the threads finish together
    // wherever on the picture the block lands.
    void SplitBands(const TBlock& block)
    {
        const unsigned n = static_cast<unsigned>(bands_.size());
        const int32_t height = plot_.Image.Height;
        if (n == 1) {
            bands_[0] = {0, height};
            return;
        }
        rowCount_.assign(rowCount_.size(), 0);
        size_t counted = 0;
        // Each stretch of a row counts as its cells at the middle of its reach.
        for (size_t i = 0; i < block.Count && static_cast<int64_t>(i * cells_) < block.FailAt; ++i)
            for (const TReach& reach : block.Rows[i].Reach) {
                if (reach.Top > reach.Bottom || reach.Bottom < 0 || reach.Top >= height) continue; // none drawn
                const int32_t middle = std::clamp(reach.Top / 2 + reach.Bottom / 2, 0, height - 1);
                rowCount_[static_cast<size_t>(middle)] += StretchColumns;
                counted += StretchColumns;
            }
        int32_t y = 0;
        size_t sum = 0;
        for (unsigned b = 0; b < n; ++b) {
            bands_[b].First = y;
            const size_t target = counted * (b + 1) / n;
            while (y < height && (sum < target || b + 1 == n)) sum += rowCount_[static_cast<size_t>(y++)];
            bands_[b].Last = b + 1 == n ? height : y;
        }
    }

    TDraw3D& plot_;
    const TGridJob& job_;
    const size_t cells_;
    const bool upwards_;
    TPassRecord* const record_;
    const size_t chunks_;
    std::vector<TRowBand> bands_; // a few per thread, taken in turn by whichever thread is free
    std::atomic<size_t> nextBand_{0};
    std::vector<size_t> rowCount_;
    TBlock* draw_ = nullptr;
    TBlock* compute_ = nullptr;
    size_t rows_ = 0;

    std::vector<std::unique_ptr<TRowWorker>> rowWorkers_; // one per thread
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    uint64_t generation_ = 0;
    size_t busy_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
};

// The first `count` cells of the block, in drawing order, to `drawn`: a cut
// cell as the triangles of its pieces' fans, each a cell whose P4 is its P1
// (its second triangle has no area); holes and cells outside not at all; each
// with the sides that carry every mesh-th grid line.
void HandOut(const TGridJob& job, const TBlock& block, size_t count, size_t rows, int32_t mesh,
             const std::function<void(const TDrawnCell&)>& drawn)
{
    const size_t cells = job.Chunking.Cells;
    for (size_t n = 0; n < count; ++n) {
        const TGridRow& row = block.Rows[n / cells];
        const size_t i = n % cells, column = job.Chunking.Column(i);
        const uint64_t place = block.FirstRow * cells + n;
        const size_t drawnRow = block.FirstRow + n / cells;
        const uint8_t sides = MeshSides(mesh, static_cast<int64_t>(job.Upwards ? drawnRow : rows - 1 - drawnRow),
                                        static_cast<int64_t>(column), static_cast<int64_t>(rows),
                                        static_cast<int64_t>(cells));
        const TCellColor& color = row.Color[column];
        if (color.Fault == CellCut) {
            TVector3 corner[4];
            TPixelPoint pixel[4];
            row.Corners(job.Layout(row), i, corner, pixel);
            const TCutPieces& pieces = row.Pieces(job.Chunking, i);
            for (int t = 0; t < pieces.Facets; ++t)
                for (size_t p = 1; p + 1 < pieces.Count[t]; ++p) {
                    const size_t fan[4] = {0, p, p + 1, 0};
                    TDrawnCell cell;
                    for (int c = 0; c < 4; ++c) {
                        cell.Corner[c] = pieces.Space[t][fan[c]];
                        cell.Pixel[c] = pieces.Pixel[t][fan[c]];
                    }
                    cell.Color = {color.R, color.G, color.B};
                    cell.Place = place;
                    cell.Triangle = pieces.Broken ? FirstFacet + t : t;
                    for (int c = 0; c < 3; ++c) cell.Whole[c] = pieces.Whole[t][c];
                    if (sides)
                        for (int side = 0; side < 3; ++side)
                            if (OnMeshSide(cell.Corner[side], cell.Corner[side + 1], corner, sides))
                                cell.MeshSides |= static_cast<uint8_t>(1 << side);
                    drawn(cell);
                }
            continue;
        }
        if (color.Fault) continue;
        TDrawnCell cell;
        cell.Place = place;
        for (int corner = 0; corner < 4; ++corner) {
            const TCorner c = row.Corner(job.Layout(row), i, corner);
            cell.Corner[corner] = {c.X, c.Y, c.Z};
            cell.Pixel[corner] = c.Pixel;
        }
        cell.Color = {color.R, color.G, color.B};
        cell.MeshSides = sides;
        drawn(cell);
    }
}

unsigned ThreadsFor(unsigned wanted, size_t cellsInAll)
{
    if (wanted) return std::min(wanted, 64u);
    if (cellsInAll < 20000) return 1; // a small grid is done before threads start
    return std::max(1u, std::thread::hardware_concurrency());
}

// Each thread takes a few chunks of columns at a time; a chunk holds whole
// stretches.
TChunking ChunkingFor(size_t cells, unsigned threads, bool leftwards)
{
    const size_t chunk = std::max<size_t>(64, cells / (4 * threads) + 1);
    return {cells, (chunk + StretchColumns - 1) / StretchColumns * StretchColumns, leftwards};
}

// A block holds about 32768 cells: small enough that two stay in memory on
// any grid, big enough to keep the threads' steps few.
size_t RowsPerBlock(size_t cells) { return std::clamp<size_t>(32768 / cells, 1, 64); }

// The rows of the walk in drawing order, handed out a block at a time, each
// with its start, its shape and its lines.
class TRowFeed {
public:
    TRowFeed(const TGridJob& job, const std::vector<double>& rowStarts)
        : job_(job), starts_(rowStarts), perBlock_(RowsPerBlock(job.Chunking.Cells)),
          planner_(job.DY, job.Chunking.Cells, job.Upwards)
    {
    }

    bool More() const { return next_ < starts_.size(); }

    // Fills the block with the next rows. `before` is the row drawn before
    // the block's first, for its far line; null at the start.
    void Fill(TBlock& block, const TGridRow* before)
    {
        const size_t rows = starts_.size(), cells = job_.Chunking.Cells;
        block.Count = std::min(perBlock_, rows - next_);
        block.FirstRow = next_;
        if (block.Rows.size() < block.Count) block.Rows.resize(block.Count);
        for (size_t i = 0; i < block.Count; ++i, ++next_) {
            TGridRow& row = block.Rows[i];
            row.Start = starts_[job_.Upwards ? next_ : rows - 1 - next_];
            const TRowShape shape = planner_.Next(row.Start);
            row.Drifts = shape.Drifts;
            row.ComputesNear = shape.ComputesNear;
            row.Far.Resize(job_.Layout(row));
            const TLine* near = &row.Near;
            if (row.ComputesNear)
                row.Near.Resize(job_.Layout(row));
            else if (i > 0)
                near = &block.Rows[i - 1].Far;
            else
                row.Near = before->Far; // a shared line, whose x are the layout's; the other block is written
                                        // again while this one is drawn
            row.Bottom = job_.Upwards ? near : &row.Far;
            row.Top = job_.Upwards ? &row.Far : near;
            row.Color.resize(cells);
            row.Reach.resize((cells + StretchColumns - 1) / StretchColumns);
            if (job_.Marks()) row.Cut.resize((cells + job_.Chunking.Chunk - 1) / job_.Chunking.Chunk);
        }
    }

private:
    const TGridJob& job_;
    const std::vector<double>& starts_;
    const size_t perBlock_;
    size_t next_ = 0; // in drawing order
    TRowPlanner planner_;
};

// How far the drawing has come, over the blocks drawn so far.
struct TDrawingSoFar {
    int64_t Rows = 0;
    bool Defined = false; // with marks: some cell is no hole
    bool Kept = false;    // with marks: some cell is drawn, whole or cut

    void Tally(const TGridJob& job, const TBlock& block, size_t cellsDrawn)
    {
        const size_t cells = job.Chunking.Cells;
        for (size_t n = 0; n < cellsDrawn && !Kept; ++n) {
            const uint8_t fault = block.Rows[n / cells].Color[job.Chunking.Column(n % cells)].Fault;
            Defined |= fault != CellHole;
            Kept |= fault == 0 || fault == CellCut;
        }
    }
};

TPassOutcome Fail(const TPassPlatform& platform, TPassFailure failure, std::string err,
                  std::optional<TField> field = {})
{
    if (platform.ShowError) platform.ShowError(err);
    return {TPassEnd::Error, std::move(err), field, failure};
}

// The facets of the first `count` cells of the block that were drawn cut
// along an edge, into the record.
void RecordFacets(const TGridJob& job, const TBlock& block, size_t count, size_t rows, TPassRecord& record)
{
    const size_t cells = job.Chunking.Cells;
    for (size_t r = 0; r < block.Count && r * cells < count; ++r) {
        const size_t drawn = block.FirstRow + r;
        const size_t walkRow = job.Upwards ? drawn : rows - 1 - drawn;
        for (const std::vector<TCutCell>& chunk : block.Rows[r].Cut)
            for (const TCutCell& cut : chunk) {
                if (r * cells + cut.Place >= count || !cut.Pieces.Broken) continue;
                const TCutPieces& pieces = cut.Pieces;
                TPassRecord::TCutFacets facets{1 + walkRow * cells + job.Chunking.Column(cut.Place), 0, {}};
                for (int t = 0; t < pieces.Facets; ++t)
                    if (pieces.Count[t]) std::copy_n(pieces.Whole[t], 3, facets.Corner[facets.Count++]);
                record.Facets.push_back(facets);
            }
    }
}

// The lines over the first `count` cells of the block, in drawing order.
void GatherLines(const TGridJob& job, const TBlock& block, size_t count, size_t rows, TLineGatherer& lines)
{
    const size_t cells = job.Chunking.Cells;
    for (size_t n = 0; n < count; ++n) {
        const TGridRow& row = block.Rows[n / cells];
        const size_t i = n % cells, column = job.Chunking.Column(i);
        const size_t drawn = block.FirstRow + n / cells;
        const int64_t walkRow = static_cast<int64_t>(job.Upwards ? drawn : rows - 1 - drawn);
        const TCellColor& color = row.Color[column];
        const TColor colour{color.R, color.G, color.B};
        const TLineLayout& layout = job.Layout(row);
        if (color.Fault == CellCut) {
            TVector3 corner[4];
            TPixelPoint pixel[4];
            row.Corners(layout, i, corner, pixel);
            const TCutPieces& pieces = row.Pieces(job.Chunking, i);
            for (int t = 0; t < pieces.Facets; ++t)
                lines.Facet(walkRow, static_cast<int64_t>(column), pieces.Space[t], pieces.Pixel[t], pieces.Count[t],
                            corner, colour);
            continue;
        }
        if (color.Fault) continue;
        const int32_t a = layout.A[i], b = layout.B[i], c = layout.C[i];
        const double z[4] = {row.Bottom->Z[a], row.Bottom->Z[b], row.Top->Z[b], row.Top->Z[c]};
        const TPixelPoint pixel[4] = {row.Bottom->Pixel[a], row.Bottom->Pixel[b], row.Top->Pixel[b],
                                      row.Top->Pixel[c]};
        lines.Cell(walkRow, static_cast<int64_t>(column), z, pixel, colour);
    }
}

// What follows the crew's drawing of a block (its cells before the first
// failure): the cells handed out and tallied, then what the cell-by-cell
// loop does next: the plot state as the last cell drawn left it, the
// progress row by row, and the failing cell drawn alone, to meet its failure
// where that loop would. The pass's outcome when it ends within the block.
std::optional<TPassOutcome> FinishBlock(TDraw3D& plot, const TGridJob& job,
                                        const TBlock& block, size_t rows, const TPassPlatform& platform,
                                        TDrawingSoFar& sofar, TLineGatherer* lines, int32_t mesh)
{
    const size_t cells = job.Chunking.Cells;
    const size_t cellsDrawn = std::min(static_cast<size_t>(block.FailAt), block.Count * cells);
    if (platform.Drawn) HandOut(job, block, cellsDrawn, rows, mesh, platform.Drawn);
    if (lines) GatherLines(job, block, cellsDrawn, rows, *lines);
    if (platform.Record && job.Marks()) RecordFacets(job, block, cellsDrawn, rows, *platform.Record);
    if (job.Marks() && !sofar.Kept) sofar.Tally(job, block, cellsDrawn);
    if (cellsDrawn > 0) {
        const size_t last = cellsDrawn - 1;
        LeaveCell(plot, job, block.Rows[last / cells], last % cells);
    }
    for (size_t i = 0; i < block.Count; ++i) {
        if ((i + 1) * cells > cellsDrawn) {
            const size_t walkRow = job.Upwards ? block.FirstRow + i : rows - 1 - block.FirstRow - i;
            const TRowRecord record{platform.Record, 1 + walkRow * cells};
            if (int text = 0; !DrawCell(plot, job, block.Rows[i], record, cellsDrawn - i * cells, text))
                return Fail(platform, text == BadExpressionEvalText ? TPassFailure::Formula : TPassFailure::Point,
                            EvaluatorTexts[text]);
            throw std::logic_error("a failing cell drew"); // its failure is always met
        }
        ++sofar.Rows;
        if (platform.Progress && !platform.Progress(sofar.Rows, static_cast<int64_t>(rows)))
            return TPassOutcome{TPassEnd::Cancelled, {}, {}, TPassFailure::None};
    }
    return std::nullopt;
}

// Draws the walk's rows block by block: while the crew draws one block, it
// computes the next. The pass's outcome when it ends before the last cell.
std::optional<TPassOutcome> DrawRows(TDraw3D& plot, const TGridJob& job, const std::vector<double>& rowStarts,
                                     const TPassPlatform& platform, unsigned threads, TDrawingSoFar& sofar,
                                     THeights& heights, TLineGatherer* lines, int32_t mesh)
{
    const TDraw3D geometry = GeometryOf(plot);
    const size_t rows = rowStarts.size();
    TBlock blocks[2]; // outlive the crew, whose workers write into them
    TPassCrew crew(plot, geometry, job, platform.Record, threads);
    TRowFeed feed(job, rowStarts);
    feed.Fill(blocks[0], nullptr);
    crew.Step(nullptr, &blocks[0], rows);
    for (size_t b = 0;; b ^= 1) {
        TBlock& current = blocks[b];
        TBlock& next = blocks[b ^ 1];
        const bool more = feed.More() && !current.Failed;
        if (more) feed.Fill(next, &current.Rows[current.Count - 1]);
        crew.Step(&current, more ? &next : nullptr, rows);
        if (std::optional<TPassOutcome> end = FinishBlock(plot, job, current, rows, platform, sofar, lines, mesh))
            return end;
        if (!more) break;
    }
    heights = crew.Heights();
    return std::nullopt;
}

// The record cleared for a walk of rows x cells.
void StartRecord(TPassRecord* record, const TDraw3D& plot, size_t rows, size_t cells)
{
    if (!record) return;
    record->CellOfPixel.assign(static_cast<size_t>(plot.Image.Width) * plot.Image.Height, 0);
    record->Facets.clear();
    record->Columns = static_cast<int64_t>(cells);
    record->Rows = static_cast<int64_t>(rows);
}

// The ground and the heights of a pass that drew every cell. The walk's
// positions drift from k steps by a rounding or two at most, far below a
// pixel: the ends of the plan stand for them all.
void FinishRecord(TPassRecord& record, const TWalkColumns& cols, const std::vector<double>& rowStarts, double dy,
                  const THeights& heights)
{
    record.XMin = std::min(cols.X1.front(), cols.X4.front());
    record.XMax = cols.X2.back();
    record.YMin = rowStarts.front();
    record.YMax = rowStarts.back() + dy;
    record.ZMin = heights.Lo;
    record.ZMax = heights.Hi;
}

} // namespace

void SetUpPass(TDraw3D& plot, const TSettings& s, TColor background, bool parallel)
{
    const TFloatState state;
    ClearImage(plot, background.R, background.G, background.B);
    SetWindow(plot, plot.X1, plot.X2, plot.Y1, plot.Y2);
    SetViewpoint(plot, plot.Eye, s.Alfa, s.Beta, plot.CenterDist);
    SetParallel(plot, parallel);
    SetLightDir(plot, plot.LightDir, plot.AlfaLight, plot.BetaLight);
    const TGridSteps steps = GridSteps(s);
    plot.DX = steps.DX;
    plot.DY = steps.DY;
}

TPassOutcome Plocha(TDraw3D& plot, const TFieldTexts& texts, const TPassPlatform& givenPlatform,
                    const TDrawOptions& options, const TSurfacePaint& paint)
{
    // Lines over the cells need the record of which cell drew each pixel.
    TPassRecord ownRecord;
    TPassPlatform withRecord;
    const bool ownsRecord = paint.Lines.Any() && !givenPlatform.Record;
    if (ownsRecord) {
        withRecord = givenPlatform;
        withRecord.Record = &ownRecord;
    }
    const TPassPlatform& platform = ownsRecord ? withRecord : givenPlatform;
    const TFloatState state;
    TSettings s;
    TField bad{};
    if (std::string err = ReadSettings(plot, texts, s, bad); !err.empty())
        return Fail(platform, TPassFailure::MalformedNumber, err, bad);
    if (platform.ShowViewWindow) platform.ShowViewWindow();
    SetUpPass(plot, s, options.Background, options.Parallel);
    std::vector<TParameter> parameters;
    std::string err = ParameterValues(options.Parameters, parameters);
    if (!err.empty()) return Fail(platform, TPassFailure::Parameter, err);
    const TPostfix program = CompilePostfix(plot, s.Formula, err, parameters);
    if (!err.empty()) return Fail(platform, TPassFailure::Formula, err);

    TWalkColumns cols;
    std::vector<double> rowStarts;
    double yEnd = 0;
    if (!PlanColumns(s.BoundX1, s.BoundX2, plot.DX, cols)
        || !PlanRows(s.BoundY1, s.BoundY2, plot.DY, static_cast<int64_t>(cols.X1.size()), rowStarts, yEnd))
        return Fail(platform, TPassFailure::BadWalk, ErrBadWalk);
    const size_t rows = rowStarts.size(), cells = cols.X1.size();
    StartRecord(platform.Record, plot, rows, cells);
    if (platform.Record) platform.Record->ZScale = options.ZScale.K;

    // Without a depth buffer the picture is right only if farther cells are
    // drawn first: walk away from the side the eye is on (at infinity: the
    // side the view direction points to).
    const TVector3 eyeSide = EyeSide(plot);
    const unsigned threads = ThreadsFor(platform.Threads, rows * cells);
    const TChunking chunking = ChunkingFor(cells, threads, eyeSide.X < 0);
    const TLineLayout shared = SharedLayout(cols, chunking), own = OwnLayout(chunking);
    TShade shade = ShadeOf(s.Light, s.Gloss, s.Disp, options.Unlit);
    shade.ShadowTint = paint.ShadowTint;
    const TGridJob job{.Program = &program,
                       .Data = options.Data.get(),
                       .Columns = &cols,
                       .DY = plot.DY,
                       .Chunking = chunking,
                       .Upwards = eyeSide.Y >= 0,
                       .Shared = &shared,
                       .Own = &own,
                       .Shade = shade,
                       .Sides = paint.Sides,
                       .ByHeight = paint.ByHeight ? &*paint.ByHeight : nullptr,
                       .Projection = TProjectionFilter(plot),
                       .ShadeFilter = TShadeFilter(plot, shade),
                       .Heights = platform.Record != nullptr,
                       .Holes = options.Holes || options.Data,
                       .ZRange = options.ZRange ? std::optional(Scaled(*options.ZRange, options.ZScale.K))
                                                : std::nullopt,
                       .ClipBorder = options.ClipBorder,
                       .ZScale = options.ZScale.K};
    TDrawingSoFar sofar;
    THeights heights;
    std::optional<TLineGatherer> lines;
    if (paint.Lines.Any()) lines.emplace(paint.Lines, static_cast<int64_t>(rows), static_cast<int64_t>(cells));
    const std::optional<TPassOutcome> end =
        DrawRows(plot, job, rowStarts, platform, threads, sofar, heights, lines ? &*lines : nullptr, paint.Lines.Mesh);
    if (platform.Record) // kept in drawing order
        std::sort(platform.Record->Facets.begin(), platform.Record->Facets.end(),
                  [](const auto& a, const auto& b) { return a.Tag < b.Tag; });
    if (end) return *end;
    if (job.Marks() && !sofar.Kept)
        return sofar.Defined ? Fail(platform, TPassFailure::NothingInRange, ErrNothingInRange)
                             : Fail(platform, TPassFailure::NothingDefined, ErrNothingDefined);
    if (lines)
        DrawLines(plot.Image, platform.Record->CellOfPixel, static_cast<int64_t>(cells), *lines, paint.Lines.Width);
    plot.X = cols.XEnd;
    plot.Y = yEnd;
    if (platform.Record) FinishRecord(*platform.Record, cols, rowStarts, plot.DY, heights);
    if (platform.Repaint) platform.Repaint();
    return {};
}
