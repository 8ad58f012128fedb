// Heights drawn at K times their value (--z-scale) against the plain pass at
// N = 1000 on every core, over the default view: off, K = 2, and auto, which
// finds the heights drawn before the pass.
#include "bench/scene_loop.h"

namespace {

void BM_PassZScale(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    TDrawOptions options;
    if (state.range(1) == 1) options.ZScale = {2, false};
    if (state.range(1) == 2) options.ZScale = {1, true};
    TimeScene(state, texts, options);
}
BENCHMARK(BM_PassZScale)
    ->ArgNames({"", "scale"})
    ->ArgsProduct({{1000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
