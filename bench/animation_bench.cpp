// Animations against the single pictures they are made of: 60 frames of an
// orbit of the default surface at N = 200, 500 x 500, into a lossless WebP,
// against 60 passes and 60 PNGs encoded (to /dev/null); the frames drawn one
// after another on every core against as many frames at once as there are
// cores, each on one thread; and the GIF.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "animation/animation_file.h"
#include "bench/default_view.h"
#include "document/render.h"
#include "raster/draw.h"
#include "raster/png_file.h"

namespace {

constexpr int32_t Frames = 60;

TDocument Orbit(TAnimation& animation)
{
    TDocument doc;
    doc.Fields = DefaultTexts(200);
    animation.Animated = {{"alfa", 20, 374}};
    animation.Frames = Frames;
    return doc;
}

std::string TempName(const char* extension)
{
    return (std::filesystem::temp_directory_path() / ("surface3d-bench-" + std::to_string(::getpid()) + extension))
        .string();
}

bool DrawFrame(const TDocument& doc, const TAnimation& animation, int32_t f, unsigned threads, TImage& image)
{
    TDraw3D plot{};
    SetupImage(plot, doc.Width, doc.Height);
    TPassPlatform platform;
    platform.Threads = threads;
    if (RenderDocument(plot, FrameDocument(doc, animation, f), platform).End != TPassEnd::Drawn) return false;
    image = std::move(plot.Image);
    return true;
}

// Argument: 0 WebP, 1 GIF.
void BM_Animation(benchmark::State& state)
{
    TAnimation animation;
    const TDocument doc = Orbit(animation);
    const std::string path = TempName(state.range(0) ? ".gif" : ".webp");
    for (auto _ : state) {
        const TAnimationOutcome outcome = WriteAnimation(doc, animation, path, {});
        if (!outcome.Err.empty()) {
            state.SkipWithError(outcome.Err.c_str());
            break;
        }
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(path)) + " bytes");
    std::filesystem::remove(path);
}
BENCHMARK(BM_Animation)->ArgName("gif")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PassesAndPngs(benchmark::State& state)
{
    TAnimation animation;
    const TDocument doc = Orbit(animation);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (auto _ : state)
        for (int32_t f = 0; f < Frames; ++f) {
            TImage image;
            if (!DrawFrame(doc, animation, f, 0, image) || EncodePng(image, null)) {
                state.SkipWithError("a frame failed");
                break;
            }
        }
    ::close(null);
}
BENCHMARK(BM_PassesAndPngs)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: 0 one frame at a time on every core, 1 a frame a core.
void BM_Frames(benchmark::State& state)
{
    TAnimation animation;
    const TDocument doc = Orbit(animation);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (auto _ : state) {
        if (state.range(0) == 0) {
            for (int32_t f = 0; f < Frames; ++f) {
                TImage image;
                DrawFrame(doc, animation, f, 0, image);
                benchmark::DoNotOptimize(image.Bits.data());
            }
            continue;
        }
        std::atomic<int32_t> next{0};
        std::vector<std::thread> workers;
        for (unsigned c = 0; c < cores; ++c)
            workers.emplace_back([&] {
                for (int32_t f; (f = next++) < Frames;) {
                    TImage image;
                    DrawFrame(doc, animation, f, 1, image);
                    benchmark::DoNotOptimize(image.Bits.data());
                }
            });
        for (std::thread& w : workers) w.join();
    }
}
BENCHMARK(BM_Frames)->ArgName("parallel")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
