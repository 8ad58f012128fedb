// The whole pass behind Start, default view, N x N segments into 500 x 500
// pixels: settings, clearing, set-up, compiling, the walk and the drawing.
#include <benchmark/benchmark.h>

#include "bench/default_view.h"
#include "plot/grid_heights.h"
#include "plot/render_pass.h"
#include "raster/draw.h"

namespace {

// Arguments: N, then the thread count given to the pass (0: one per core).
void BM_Pass(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    TPassPlatform platform;
    platform.Threads = static_cast<unsigned>(state.range(1));
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    for (auto _ : state) {
        const TPassOutcome outcome = Plocha(plot, texts, platform);
        if (outcome.End != TPassEnd::Drawn) {
            state.SkipWithError(outcome.Err.c_str());
            break;
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_Pass)
    ->ArgNames({"", "threads"})
    ->ArgsProduct({GridSizes, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Colour by height over the heights drawn: the range found first
// (GridHeights), then the pass with viridis, lit as the plain pass is.
void BM_PassByHeight(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    TPassPlatform platform;
    platform.Threads = static_cast<unsigned>(state.range(1));
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    for (auto _ : state) {
        const std::optional<THeightRange> range = GridHeights(texts, platform.Threads);
        if (!range) {
            state.SkipWithError("no range");
            break;
        }
        TSurfacePaint paint;
        paint.ByHeight.emplace(*FindPalette("viridis"), *range);
        const TPassOutcome outcome = Plocha(plot, texts, platform, {}, paint);
        if (outcome.End != TPassEnd::Drawn) {
            state.SkipWithError(outcome.Err.c_str());
            break;
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
// Its two parts: the range alone, and the pass over a fixed range.
void BM_GridHeights(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(GridHeights(texts, static_cast<unsigned>(state.range(1))));
}
BENCHMARK(BM_GridHeights)
    ->ArgNames({"", "threads"})
    ->ArgsProduct({{1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PassByHeightFixedRange(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    TPassPlatform platform;
    platform.Threads = static_cast<unsigned>(state.range(1));
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    TSurfacePaint paint;
    paint.ByHeight.emplace(*FindPalette("viridis"), THeightRange{-4, 0});
    for (auto _ : state) {
        Plocha(plot, texts, platform, {}, paint);
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_PassByHeightFixedRange)
    ->ArgNames({"", "threads"})
    ->ArgsProduct({{1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_PassByHeight)
    ->ArgNames({"", "threads"})
    ->ArgsProduct({{1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Holes and a height range on the default surface, which has no hole: the
// cost of looking at every cell for them (argument 1: holes alone) and of
// cutting the dip at z = -2 (argument 2: with the range -2 .. 1), on every core.
void BM_PassCut(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    TDrawOptions options;
    options.Holes = true;
    if (state.range(1) == 2) options.ZRange = THeightRange{-2, 1};
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    for (auto _ : state) {
        const TPassOutcome outcome = Plocha(plot, texts, {}, options);
        if (outcome.End != TPassEnd::Drawn) {
            state.SkipWithError(outcome.Err.c_str());
            break;
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_PassCut)
    ->ArgNames({"", "options"})
    ->ArgsProduct({{1000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
