// A data surface from a 10,000 x 10,000 GeoTIFF against the formula pass on
// the same grid, into a 1000 x 1000 picture on every core. The GeoTIFF holds
// the default formula's heights at the nodes of the default bounds; it is
// made here with GDAL on the first run and kept in the temporary folder
// (surface3d-terrain-10000.tif), so later runs, and the renderer's peak memory
// measured on it (docs/speed.md), read the same file.
#include <benchmark/benchmark.h>

#include <gdal.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/default_view.h"
#include "document/data_file.h"
#include "plot/render_pass.h"
#include "raster/draw.h"

namespace {

namespace fs = std::filesystem;

constexpr int Side = 10000;
constexpr int32_t Picture = 1000;

std::string TerrainPath() { return (fs::temp_directory_path() / "surface3d-terrain-10000.tif").string(); }

// The default formula, -4 exp(-x^2 - y^2), at Side x Side nodes over -2 .. 2
// in both, as 32-bit floats, the rows running south as in elevation models.
bool MakeTerrain(const std::string& path)
{
    if (fs::exists(path)) return true;
    GDALAllRegister();
    const std::string part = path + ".part";
    GDALDatasetH set = GDALCreate(GDALGetDriverByName("GTiff"), part.c_str(), Side, Side, 1, GDT_Float32, nullptr);
    if (!set) return false;
    const double step = 4.0 / (Side - 1);
    double transform[6] = {-2 - step / 2, step, 0, 2 + step / 2, 0, -step};
    GDALSetGeoTransform(set, transform);
    GDALRasterBandH band = GDALGetRasterBand(set, 1);
    std::vector<float> row(Side);
    bool written = true;
    for (int r = 0; r < Side && written; ++r) {
        const double y = 2 - r * step;
        for (int c = 0; c < Side; ++c) {
            const double x = -2 + c * step;
            row[static_cast<size_t>(c)] = static_cast<float>(-4 * std::exp(-x * x - y * y));
        }
        written = GDALRasterIO(band, GF_Write, 0, r, Side, 1, row.data(), Side, 1, GDT_Float32, 0, 0) == CE_None;
    }
    GDALClose(set);
    if (written) fs::rename(part, path);
    return written;
}

// The document of the data surface, read once.
const TDocument* Terrain()
{
    static const TDocument* doc = []() -> const TDocument* {
        static TDocument d;
        if (!MakeTerrain(TerrainPath())) return nullptr;
        d.Fields = DefaultTexts(Side - 1);
        d.Data = TerrainPath();
        std::string warning;
        return LoadData(d, warning).empty() ? static_cast<const TDocument*>(&d) : nullptr;
    }();
    return doc;
}

// Reading the GeoTIFF into a grid (after the first run made it).
void BM_DataRead(benchmark::State& state)
{
    if (!MakeTerrain(TerrainPath())) return state.SkipWithError("cannot make the GeoTIFF");
    for (auto _ : state) {
        TDocument doc;
        doc.Data = TerrainPath();
        std::string warning;
        if (!LoadData(doc, warning).empty()) return state.SkipWithError("cannot read the GeoTIFF");
        benchmark::DoNotOptimize(doc.Options.Data.get());
    }
}
BENCHMARK(BM_DataRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Argument: 0 the formula, 1 the formula with holes (as a data surface is
// always drawn), 2 the heights from the GeoTIFF.
void BM_DataPass(benchmark::State& state)
{
    const TDocument* terrain = Terrain();
    if (!terrain) return state.SkipWithError("cannot make or read the GeoTIFF");
    TFieldTexts texts = DefaultTexts(Side - 1);
    TDrawOptions options;
    if (state.range(0) == 1) options.Holes = true;
    if (state.range(0) == 2) {
        texts = terrain->Fields;
        options = terrain->Options;
    }
    TDraw3D plot{};
    SetupImage(plot, Picture, Picture);
    for (auto _ : state) {
        const TPassOutcome outcome = Plocha(plot, texts, {}, options);
        if (outcome.End != TPassEnd::Drawn) return state.SkipWithError(outcome.Err.c_str());
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}
BENCHMARK(BM_DataPass)
    ->ArgNames({"source"})
    ->Args({0})
    ->Args({1})
    ->Args({2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
