// Level and mesh lines over the default surface at N x N, on every core,
// against BM_Pass/N/threads:0: the cells' lines gathered while the pass hands
// them out, then drawn where the record shows their cells.
#include "bench/scene_loop.h"

namespace {

// Argument 2: 1 ten levels across the heights drawn (found first, as for a
// palette), 2 ten levels given, 3 the mesh along every tenth grid line, 4
// along every grid line.
void BM_PassLines(benchmark::State& state)
{
    const TFieldTexts texts = DefaultTexts(state.range(0));
    TDrawOptions options;
    switch (state.range(1)) {
    case 1: options.Contours.Count = 10; break;
    case 2: options.Contours.Levels = {-3.6, -3.2, -2.8, -2.4, -2, -1.6, -1.2, -0.8, -0.4, -0.2}; break;
    case 3: options.Mesh = 10; break;
    default: options.Mesh = 1; break;
    }
    TimeScene(state, texts, options);
}
BENCHMARK(BM_PassLines)
    ->ArgNames({"", "lines"})
    ->ArgsProduct({{1000}, {1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
