// Cells cut at the picture's edge (--clip-border) at N = 1000 on every core:
// the default view, where every cell lies inside, and the window zoomed to its
// middle quarter, where the cells along the edge are cut; each with the option
// off and on.
#include <benchmark/benchmark.h>

#include "bench/default_view.h"
#include "raster/draw.h"
#include "scene/scene.h"

namespace {

void BM_PassClip(benchmark::State& state)
{
    TFieldTexts texts = DefaultTexts(state.range(0));
    if (state.range(1)) {
        Text(texts, TField::EditX1) = "-1.5";
        Text(texts, TField::EditX2) = "1";
        Text(texts, TField::EditY1) = "-2";
        Text(texts, TField::EditY2) = "0.5";
    }
    TDrawOptions options;
    options.ClipBorder = state.range(2) != 0;
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    for (auto _ : state) {
        const TPassOutcome outcome = DrawScene(plot, texts, {}, options, {});
        if (outcome.End != TPassEnd::Drawn) {
            state.SkipWithError(outcome.Err.c_str());
            break;
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_PassClip)
    ->ArgNames({"", "zoomed", "clip"})
    ->ArgsProduct({{1000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
