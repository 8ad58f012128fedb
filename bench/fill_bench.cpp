// The fill alone: the two triangles of every cell of an N x N default-view
// grid whose corners are already pixels, in the pass's drawing order.
#include <benchmark/benchmark.h>

#include "bench/default_view.h"
#include "raster/draw.h"

namespace {

void BM_Fill(benchmark::State& state)
{
    const int64_t n = state.range(0);
    TDraw3D plot{};
    SetUpDefaultView(plot, n);
    const std::vector<TPixelPoint> pixels = ProjectedGrid(plot, n);
    const size_t side = static_cast<size_t>(n) + 1;
    for (auto _ : state) {
        // The eye of the default view looks from +x, +y: rows from the lowest
        // y, cells from the lowest x, are drawn back to front.
        for (size_t j = 0; j + 1 < side; ++j) {
            const TPixelPoint* lower = pixels.data() + j * side;
            const TPixelPoint* upper = lower + side;
            for (size_t i = 0; i + 1 < side; ++i) {
                FillTriangle(plot, lower[i], lower[i + 1], upper[i + 1], 143, 235, 255);
                FillTriangle(plot, upper[i + 1], upper[i], lower[i], 143, 235, 255);
            }
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_Fill)->ArgsProduct({GridSizes})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
