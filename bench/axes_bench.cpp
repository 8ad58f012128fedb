// The axes over a 500 x 500 picture of the default surface: alone, and as
// part of the pass.
#include <benchmark/benchmark.h>

#include "bench/default_view.h"
#include "overlay/axes.h"
#include "raster/draw.h"

namespace {

// The lines, ticks and numbers drawn and laid over a finished picture.
void BM_Axes(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(50);
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    TPassRecord record;
    TPassPlatform platform;
    platform.Record = &record;
    if (Plocha(plot, texts, platform).End != TPassEnd::Drawn) {
        state.SkipWithError("the pass failed");
        return;
    }
    const TAxesBox box = AxesBoxOf(record);
    const TImage picture = plot.Image;
    for (auto _ : state) {
        state.PauseTiming();
        plot.Image = picture;
        state.ResumeTiming();
        DrawAxes(plot, box, record);
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_Axes)->Unit(benchmark::kMillisecond);

// The whole pass with axes, one thread: against BM_Pass it shows what the
// axes add, the record of the covered pixels included.
void BM_PassWithAxes(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    TPassPlatform platform;
    platform.Threads = 1;
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    for (auto _ : state) {
        const TPassOutcome outcome = PlochaWithAxes(plot, texts, platform, true);
        if (outcome.End != TPassEnd::Drawn) {
            state.SkipWithError(outcome.Err.c_str());
            break;
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_PassWithAxes)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
