// Two surfaces in one picture against one: the default surface, and with it
// a second dip of the same kind that crosses it, N x N segments each into
// 500 x 500 pixels, on every core.
#include <benchmark/benchmark.h>

#include "bench/default_view.h"
#include "raster/draw.h"
#include "scene/scene.h"

namespace {

// Arguments: N, then the number of surfaces (1 or 2).
void BM_Scene(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    std::vector<TSceneSurface> further;
    if (state.range(1) == 2) further.push_back({"-3*exp(-(x-1)^2-(y+1)^2)", SurfaceColor(1), true});
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    for (auto _ : state) {
        const TPassOutcome outcome = DrawScene(plot, texts, further, {});
        if (outcome.End != TPassEnd::Drawn) {
            state.SkipWithError(outcome.Err.c_str());
            break;
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_Scene)
    ->ArgNames({"", "surfaces"})
    ->ArgsProduct({{1000, 2000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
