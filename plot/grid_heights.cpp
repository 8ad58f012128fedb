#include "plot/grid_heights.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "base/float_fault.h"
#include "base/float_state.h"
#include "formula/formula.h"
#include "plot/grid_rows.h"
#include "plot/render_pass.h"
#include "plot/row_plan.h"
#include "raster/draw.h"

namespace {

constexpr size_t BandRows = 16; // rows a thread takes at a time

// The heights of rows [first, last): the first computes both its lines, each
// later one its near line only where it does not share the far line of the
// row before (as the pass decides).
bool BandHeights(TRowWorker& worker, const TGridJob& job, const std::vector<double>& starts, size_t first,
                 size_t last, TGridRow& row, THeights& heights)
{
    TRowPlanner planner(job.DY, job.Chunking.Cells, job.Upwards);
    for (size_t r = first; r < last; ++r) {
        row.Start = starts[r];
        const TRowShape shape = planner.Next(row.Start);
        row.Drifts = shape.Drifts;
        row.ComputesNear = shape.ComputesNear;
        // With holes a cell needs all its corners: a near line the row does
        // not compute is the far line of the row before.
        if (job.Holes && !row.ComputesNear) std::swap(row.Near, row.Far);
        row.Near.Resize(job.Layout(row));
        row.Far.Resize(job.Layout(row));
        row.Bottom = &row.Near;
        row.Top = &row.Far;
        if (!RowHeights(worker, job, row, heights)) return false;
    }
    return true;
}

} // namespace

std::optional<THeightRange> GridHeights(const TFieldTexts& texts, unsigned threads, bool holes,
                                        std::span<const TParameter> parameters,
                                        const TDataGrid* data)
{
    const TFloatState state;
    TDraw3D plot{};
    SetupImage(plot, 1, 1);
    TSettings s;
    TField bad{};
    std::string err;
    if (!ReadSettings(plot, texts, s, bad).empty()) return std::nullopt;
    try {
        SetUpPass(plot, s);
    } catch (const FloatFault&) {
        return std::nullopt;
    }
    const TPostfix program = CompilePostfix(plot, s.Formula, err, parameters);
    if (!err.empty()) return std::nullopt;
    TWalkColumns cols;
    std::vector<double> starts;
    double yEnd = 0;
    if (!PlanColumns(s.BoundX1, s.BoundX2, plot.DX, cols)
        || !PlanRows(s.BoundY1, s.BoundY2, plot.DY, static_cast<int64_t>(cols.X1.size()), starts, yEnd))
        return std::nullopt;

    // Rows walked upwards, each a chunk of its own: the same points as the
    // pass's in any order, and the range does not depend on the order.
    const size_t cells = cols.X1.size();
    const TChunking chunking{cells, (cells + StretchColumns - 1) / StretchColumns * StretchColumns, false};
    const TLineLayout shared = SharedLayout(cols, chunking), own = OwnLayout(chunking);
    const TShade shade = ShadeOf(0, 0, 0);
    const TGridJob job{.Program = &program,
                       .Data = data,
                       .Columns = &cols,
                       .DY = plot.DY,
                       .Chunking = chunking,
                       .Upwards = true,
                       .Shared = &shared,
                       .Own = &own,
                       .Shade = shade,
                       .Projection = TProjectionFilter(plot),
                       .ShadeFilter = TShadeFilter(plot, shade),
                       .Holes = holes || data};
    const size_t bands = (starts.size() + BandRows - 1) / BandRows;
    const unsigned workers = static_cast<unsigned>(std::clamp<size_t>(
        threads ? threads : (starts.size() * cells < 20000 ? 1 : std::thread::hardware_concurrency()), 1,
        std::min<size_t>(bands, 64)));

    std::atomic<size_t> nextBand{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    THeights all;
    auto work = [&] {
        const TFloatState threadState;
        TRowWorker worker(plot, job);
        TGridRow row;
        THeights heights;
        for (size_t band; !failed && (band = nextBand++) < bands;) {
            const size_t first = band * BandRows, last = std::min(starts.size(), first + BandRows);
            if (!BandHeights(worker, job, starts, first, last, row, heights)) failed = true;
        }
        std::lock_guard lock(mutex);
        all.Add(heights);
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < workers; ++i) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    if (failed || all.Lo > all.Hi) return std::nullopt;
    return THeightRange{all.Lo + 0.0, all.Hi + 0.0};
}
