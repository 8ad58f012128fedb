#include "plot/render_pass.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

#include "formula/formula.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "base/float_fault.h"
#include "plot/grid_rows.h"
#include "plot/walk.h"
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
        const TCorner& c = *corners[v];
        if (!c.ProjStep) continue;
        int at = c.ProjStep == StepCentral ? v : c.ProjStep == StepPlane ? 3 + v : 6 + 2 * v + (c.ProjStep - StepMapX);
        if (at < first) first = at, kind = c.ProjFault;
    }
    throw FloatFault(kind);
}

void DrawTriangle(TDraw3D& plot, const TCorner& a, const TCorner& b, const TCorner& c, TPixelTag tag)
{
    if (a.ProjStep | b.ProjStep | c.ProjStep) {
        const TCorner* const corners[3] = {&a, &b, &c};
        RaiseProjectionFault(corners);
    }
    FillTriangle(plot, a.Pixel, b.Pixel, c.Pixel, plot.ColorR, plot.ColorG, plot.ColorB, tag);
}

// The record's tag for the cells of one row, and its z range.
struct TRowRecord {
    TPassRecord* Record;
    uint64_t FirstTag; // the tag of the row's first cell in walk order

    TPixelTag Tag(size_t k) const
    {
        return Record ? TPixelTag{Record->CellOfPixel.data(), FirstTag + k} : TPixelTag{};
    }
    void Corners(const TCorner* const c[4]) const
    {
        if (!Record) return;
        for (int n = 0; n < 4; ++n) {
            Record->ZMin = std::min(Record->ZMin, c[n]->Z);
            Record->ZMax = std::max(Record->ZMax, c[n]->Z);
        }
    }
};

// Draws the cells of one row in the given column order, meeting each kept
// failure where drawing cell by cell would have met it. Returns false, with
// err set, at the first corner whose evaluation failed.
bool DrawRow(TDraw3D& plot, const TWalkColumns& cols, const TGridRow& row, bool leftwards, const TRowRecord& record,
             std::string& err)
{
    const size_t cells = row.Y1.size();
    for (size_t i = 0; i < cells; ++i) {
        const size_t k = leftwards ? cells - 1 - i : i;
        const TCorner* const c[4] = {&row.C1[k], &row.C2[k], &row.C3[k], &row.C4[k]};
        const double xs[4] = {cols.X1[k], cols.X2[k], cols.X2[k], cols.X4[k]};
        const double ys[4] = {row.Y1[k], row.Y1[k], row.Y3[k], row.Y3[k]};
        for (int n = 0; n < 4; ++n) {
            if (!(c[n]->EvalText | c[n]->EvalFault)) continue;
            plot.X = xs[n];
            plot.Y = ys[n];
            if (c[n]->EvalFault) throw FloatFault(static_cast<FaultKind>(c[n]->EvalFault - 1));
            err = EvaluatorTexts[c[n]->EvalText - 1];
            return false;
        }
        plot.P1 = {xs[0], ys[0], c[0]->Z};
        plot.P2 = {xs[1], ys[1], c[1]->Z};
        plot.P3 = {xs[2], ys[2], c[2]->Z};
        plot.P4 = {xs[3], ys[3], c[3]->Z};
        const TCellColor& color = row.Color[k];
        if (color.Fault) throw FloatFault(static_cast<FaultKind>(color.Fault - 1));
        plot.ColorR = color.R;
        plot.ColorG = color.G;
        plot.ColorB = color.B;
        record.Corners(c);
        DrawTriangle(plot, *c[0], *c[1], *c[2], record.Tag(k));
        DrawTriangle(plot, *c[2], *c[3], *c[0], record.Tag(k));
    }
    return true;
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
// whichever thread takes the next chunk, while the block before it is drawn.
struct TBlock {
    std::vector<TGridRow> Rows;
    size_t Count = 0;
    const TGridRow* Before = nullptr;
    std::atomic<size_t> NextChunk{0};
    std::atomic<bool> Failed{false}; // the drawing ends within this block
    std::atomic<int64_t> FailAt{INT64_MAX};
};

class TBlockPipeline {
public:
    TBlockPipeline(const TDraw3D& geometry, const TGridJob& job, size_t cells, bool upwards, unsigned threads)
        : geometry_(geometry), job_(job), cells_(cells), upwards_(upwards), workers_(threads - 1),
          chunkSize_(std::max<size_t>(64, cells / (4 * threads) + 1)), chunks_((cells + chunkSize_ - 1) / chunkSize_)
    {
    }
    // A pass that ends early leaves the workers no further chunk.
    ~TBlockPipeline()
    {
        if (active_) active_->NextChunk = chunks_;
        Join();
    }

    // Starts computing `block` on the workers; Finish completes it on the caller.
    void Start(TBlock& block)
    {
        active_ = &block;
        block.NextChunk = 0;
        block.Failed = false;
        block.FailAt = INT64_MAX;
        for (unsigned i = 0; i < workers_; ++i)
            threads_.emplace_back([this, &block] {
                try {
                    RunChunks(block);
                } catch (...) {
                    failure_ = std::current_exception();
                }
            });
    }
    void Finish(TBlock& block)
    {
        RunChunks(block);
        Join();
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    void RunChunks(TBlock& block)
    {
        TDraw3D eval = geometry_;
        for (;;) {
            const size_t chunk = block.NextChunk++;
            if (chunk >= chunks_) return;
            const size_t k0 = chunk * chunkSize_;
            if (ComputeRows(eval, job_, block.Rows.data(), block.Count, block.Before, upwards_, k0,
                            std::min(cells_, k0 + chunkSize_), block.FailAt))
                block.Failed = true;
        }
    }
    void Join()
    {
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    const TDraw3D& geometry_;
    const TGridJob& job_;
    const size_t cells_;
    const bool upwards_;
    const unsigned workers_;
    const size_t chunkSize_;
    const size_t chunks_;
    TBlock* active_ = nullptr;
    std::vector<std::thread> threads_;
    std::exception_ptr failure_;
};

unsigned ThreadsFor(unsigned wanted, size_t cellsInAll)
{
    if (wanted) return std::min(wanted, 64u);
    if (cellsInAll < 20000) return 1; // a small grid is done before threads start
    return std::max(1u, std::thread::hardware_concurrency());
}

TPassOutcome Fail(const TPassPlatform& platform, std::string err, std::optional<TField> field = {})
{
    if (platform.ShowError) platform.ShowError(err);
    return {TPassEnd::Error, std::move(err), field};
}

} // namespace

void SetUpPass(TDraw3D& plot, const TSettings& s)
{
    ClearImage(plot, BackgroundColor.R, BackgroundColor.G, BackgroundColor.B);
    SetWindow(plot, plot.X1, plot.X2, plot.Y1, plot.Y2);
    SetViewpoint(plot, plot.Eye, s.Alfa, s.Beta, plot.CenterDist);
    SetLightDir(plot, plot.LightDir, plot.AlfaLight, plot.BetaLight);
    plot.DX = Store(Quotient(static_cast<long double>(s.BoundX2) - s.BoundX1, s.SegmX));
    plot.DY = Store(Quotient(static_cast<long double>(s.BoundY2) - s.BoundY1, s.SegmY));
}

TPassOutcome Plocha(TDraw3D& plot, const TFieldTexts& texts, const TPassPlatform& platform)
{
    TSettings s;
    TField bad{};
    if (std::string err = ReadSettings(plot, texts, s, bad); !err.empty()) return Fail(platform, err, bad);
    if (platform.ShowViewWindow) platform.ShowViewWindow();
    SetUpPass(plot, s);
    std::string err;
    const TPostfix program = CompilePostfix(plot, s.Formula, err);
    if (!err.empty()) return Fail(platform, err);

    TWalkColumns cols;
    std::vector<double> rowStarts;
    double yEnd = 0;
    if (!PlanColumns(s.BoundX1, s.BoundX2, plot.DX, cols)
        || !PlanRows(s.BoundY1, s.BoundY2, plot.DY, static_cast<int64_t>(cols.X1.size()), rowStarts, yEnd))
        return Fail(platform, ErrBadWalk);

    // Without a depth buffer the picture is right only if farther cells are
    // drawn first: walk away from the side the eye is on.
    const bool leftwards = plot.Eye.X < 0;
    const bool upwards = plot.Eye.Y >= 0;
    const size_t rows = rowStarts.size(), cells = cols.X1.size();
    if (TPassRecord* record = platform.Record) {
        record->CellOfPixel.assign(static_cast<size_t>(plot.Image.Width) * plot.Image.Height, 0);
        record->Columns = static_cast<int64_t>(cells);
        record->Rows = static_cast<int64_t>(rows);
        record->ZMin = std::numeric_limits<double>::max();
        record->ZMax = std::numeric_limits<double>::lowest();
    }
    const TGridJob job{&program, &cols, plot.DY, leftwards, ShadeOf(s.Light, s.Gloss, s.Disp)};
    const TDraw3D geometry = GeometryOf(plot);
    // A block holds about 32768 cells, so that the drawing of one overlaps
    // the computing of the next many times over a big grid.
    const size_t rowsPerBlock = std::clamp<size_t>(32768 / cells, 1, 64);
    TBlock blocks[2]; // outlives the pipeline, whose workers write into it
    TBlockPipeline pipeline(geometry, job, cells, upwards, ThreadsFor(platform.Threads, rows * cells));
    size_t nextRow = 0; // in drawing order
    auto prepare = [&](TBlock& block, const TGridRow* before) {
        block.Count = std::min(rowsPerBlock, rows - nextRow);
        block.Before = before;
        if (block.Rows.size() < block.Count) block.Rows.resize(block.Count);
        for (size_t i = 0; i < block.Count; ++i, ++nextRow) {
            TGridRow& row = block.Rows[i];
            row.Resize(cells);
            row.Start = rowStarts[upwards ? nextRow : rows - 1 - nextRow];
        }
    };
    prepare(blocks[0], nullptr);
    pipeline.Start(blocks[0]);
    pipeline.Finish(blocks[0]);
    int64_t drawn = 0;
    for (size_t b = 0;; b ^= 1) {
        TBlock& current = blocks[b];
        TBlock& next = blocks[b ^ 1];
        const bool more = nextRow < rows && !current.Failed;
        if (more) {
            prepare(next, &current.Rows[current.Count - 1]);
            pipeline.Start(next);
        }
        for (size_t i = 0; i < current.Count; ++i) {
            const size_t walkRow = upwards ? static_cast<size_t>(drawn) : rows - 1 - static_cast<size_t>(drawn);
            const TRowRecord record{platform.Record, 1 + walkRow * cells};
            if (!DrawRow(plot, cols, current.Rows[i], leftwards, record, err)) return Fail(platform, err);
            ++drawn;
            if (platform.Progress && !platform.Progress(drawn, static_cast<int64_t>(rows)))
                return {TPassEnd::Cancelled, {}, {}};
        }
        if (!more) break;
        pipeline.Finish(next);
    }
    plot.X = cols.XEnd;
    plot.Y = yEnd;
    if (platform.Repaint) platform.Repaint();
    return {};
}
