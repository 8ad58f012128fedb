// Two surfaces in one picture against one: the default surface, and with it
// a second dip of the same kind that crosses it, N x N segments each into
// 500 x 500 pixels, on every core; and a sphere from two halves.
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
        const TPassOutcome outcome = DrawScene(plot, texts, further, {}, {});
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

// A sphere from two halves with holes, N x N segments each over the window
// of the README's picture, on every core (argument 1); and the same two
// surfaces with the root's argument taken as its size, defined everywhere
// (argument 0): what the walk costs without the cells cut along the rim.
void BM_Sphere(benchmark::State& state)
{
    TFieldTexts texts = DefaultTexts(state.range(0));
    const bool rim = state.range(1) == 1;
    Text(texts, TField::EditRov) = rim ? "sqrt(4-x^2-y^2)" : "sqrt(abs(4-x^2-y^2))";
    Text(texts, TField::EditX1) = "-2.6";
    Text(texts, TField::EditX2) = "2.6";
    Text(texts, TField::EditY1) = "-2.6";
    Text(texts, TField::EditY2) = "2.6";
    const std::vector<TSceneSurface> further{
        {rim ? "-sqrt(4-x^2-y^2)" : "-sqrt(abs(4-x^2-y^2))", SurfaceColor(1), true}};
    TDrawOptions options;
    options.Holes = true;
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    for (auto _ : state) {
        const TPassOutcome outcome = DrawScene(plot, texts, further, options, {});
        if (outcome.End != TPassEnd::Drawn) {
            state.SkipWithError(outcome.Err.c_str());
            break;
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_Sphere)
    ->ArgNames({"", "rim"})
    ->ArgsProduct({{1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
