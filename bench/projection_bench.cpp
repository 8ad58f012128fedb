// The parallel projection (--projection parallel) against the perspective
// pass at N = 1000 on every core, over the default view.
#include "bench/scene_loop.h"

namespace {

void BM_PassProjection(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    TDrawOptions options;
    options.Parallel = state.range(1) != 0;
    TimeScene(state, texts, options);
}
BENCHMARK(BM_PassProjection)
    ->ArgNames({"", "parallel"})
    ->ArgsProduct({{1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
