// Cells cut at the picture's edge (--clip-border) at N = 1000 on every core:
// the default view, where every cell lies inside, and the window zoomed to its
// middle quarter, where the cells along the edge are cut; each with the option
// off and on.
#include "bench/scene_loop.h"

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
    TimeScene(state, texts, options);
}
BENCHMARK(BM_PassClip)
    ->ArgNames({"", "zoomed", "clip"})
    ->ArgsProduct({{1000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
