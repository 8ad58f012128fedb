// Pictures for print and screen against the plain pass, default view into
// 500 x 500 pixels: smooth edges at K = 2, 3, 4 (the plain pass is K = 1),
// and SVG and PDF files written whole, pass included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "bench/default_view.h"
#include "document/render.h"
#include "export/picture_file.h"
#include "raster/draw.h"

namespace {

// Arguments: N, K; one thread, so that the ratios are those of the work.
void BM_Smooth(benchmark::State& state)
{
    TDocument doc;
    doc.Fields = DefaultTexts(state.range(0));
    doc.Options.Smooth = static_cast<int32_t>(state.range(1));
    TPassPlatform platform;
    platform.Threads = 1;
    TDraw3D plot{};
    SetupImage(plot, ImageSide, ImageSide);
    for (auto _ : state) {
        const TPassOutcome outcome = RenderDocument(plot, doc, platform);
        if (outcome.End != TPassEnd::Drawn) {
            state.SkipWithError(outcome.Err.c_str());
            break;
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_Smooth)->ArgNames({"", "K"})->ArgsProduct({{1000}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);

// Arguments: N, then 0 for SVG or 1 for PDF. The file goes to the temporary
// folder; its size is reported in bytes.
void BM_VectorFile(benchmark::State& state)
{
    TDocument doc;
    doc.Fields = DefaultTexts(state.range(0));
    doc.Options.Axes = true;
    const bool pdf = state.range(1) == 1;
    const std::string path = (std::filesystem::temp_directory_path()
                              / ("surface3d-bench-" + std::to_string(::getpid()) + (pdf ? ".pdf" : ".svg")))
                                 .string();
    TPassPlatform platform;
    platform.Threads = 1;
    for (auto _ : state) {
        const TResult<TPassOutcome> drawn =
            WriteVectorPicture(pdf ? TPictureFormat::Pdf : TPictureFormat::Svg, doc, "", path, platform);
        if (!drawn || drawn->End != TPassEnd::Drawn) {
            state.SkipWithError(drawn ? drawn->Err.c_str() : drawn.Reason().c_str());
            break;
        }
    }
    // A label, not a counter: the CSV report wants the same counters in every benchmark.
    state.SetLabel(std::to_string(std::filesystem::file_size(path)) + " bytes");
    std::filesystem::remove(path);
}
BENCHMARK(BM_VectorFile)
    ->ArgNames({"", "pdf"})
    ->ArgsProduct({{100, 200, 500}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
