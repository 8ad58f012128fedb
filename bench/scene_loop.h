#pragma once
// The loop of the benchmarks that time a whole scene: the texts drawn with
// the options into a picture of ImageSide squared, again and again.
#include <benchmark/benchmark.h>

#include "bench/default_view.h"
#include "raster/draw.h"
#include "scene/scene.h"

inline void TimeScene(benchmark::State& state, const TFieldTexts& texts, const TDrawOptions& options)
{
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
