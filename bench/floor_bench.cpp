// The floor a pass is measured against: the default grid with the formula
// written in C++ in doubles, each grid point evaluated and projected once,
// and the triangle fill, on one thread, with no shading and no fault checks.
// Corners are kept for two rows only, as a pass keeps memory to a row.
#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <cmath>

#include "bench/default_view.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "raster/draw.h"

namespace {

// CentralProject, PlaneToUV, MapX and MapY in plain doubles, inline: the
// line from the eye E through P meets the plane N . Q = 0 at Q = E + t (P - E).
struct TDoubleProjection {
    const TDraw3D& plot;
    double s = -(plot.ViewDir.X * plot.Eye.X + plot.ViewDir.Y * plot.Eye.Y + plot.ViewDir.Z * plot.Eye.Z);

    TPixelPoint operator()(double x, double y, double z) const
    {
        const TVector3& E = plot.Eye;
        const TVector3& N = plot.ViewDir;
        const double ex = x - E.X, ey = y - E.Y, ez = z - E.Z;
        const double t = s / (ex * N.X + ey * N.Y + ez * N.Z);
        const double qx = ex * t + E.X, qy = ey * t + E.Y, qz = ez * t + E.Z;
        const double u = plot.ProjXU * qx + plot.ProjYU * qy + plot.ProjZU * qz;
        const double v = plot.ProjXV * qx + plot.ProjYV * qy + plot.ProjZV * qz;
        // Nearest, ties to even, as MapX and MapY round; a point far outside
        // gives INT_MIN, whose triangle the fill drops.
        return {_mm_cvtsd_si32(_mm_set_sd(plot.ScaleX * u + plot.OffsetX)),
                _mm_cvtsd_si32(_mm_set_sd(plot.OffsetY - plot.ScaleY * v))};
    }
};

// The core's own projection, in extended precision with its fault checks.
struct TCoreProjection {
    const TDraw3D& plot;

    TPixelPoint operator()(double x, double y, double z) const
    {
        TVector3 onPlane;
        CentralProject(plot, {x, y, z}, onPlane);
        TPlanePoint uv;
        PlaneToUV(plot, onPlane, uv);
        return {MapX(plot, uv.U), MapY(plot, uv.V)};
    }
};

template <class Projection>
void Floor(benchmark::State& state)
{
    const int64_t n = state.range(0);
    TDraw3D plot{};
    SetUpDefaultView(plot, n);
    const Projection project{plot};
    const size_t side = static_cast<size_t>(n) + 1;
    const double step = 4.0 / static_cast<double>(n);
    std::vector<TPixelPoint> rows[2] = {std::vector<TPixelPoint>(side), std::vector<TPixelPoint>(side)};
    auto computeRow = [&](size_t j, TPixelPoint* out) {
        const double y = -2 + step * static_cast<double>(j);
        for (size_t i = 0; i < side; ++i) {
            const double x = -2 + step * static_cast<double>(i);
            out[i] = project(x, y, -4 * std::exp(-x * x - y * y));
        }
    };
    for (auto _ : state) {
        ClearImage(plot, 255, 255, 230);
        computeRow(0, rows[0].data());
        for (size_t j = 0; j + 1 < side; ++j) {
            const TPixelPoint* lower = rows[j & 1].data();
            TPixelPoint* upper = rows[(j + 1) & 1].data();
            computeRow(j + 1, upper);
            for (size_t i = 0; i + 1 < side; ++i) {
                FillTriangle(plot, lower[i], lower[i + 1], upper[i + 1], 143, 235, 255);
                FillTriangle(plot, upper[i + 1], upper[i], lower[i], 143, 235, 255);
            }
        }
        benchmark::DoNotOptimize(plot.Image.Bits.data());
    }
}

void BM_Floor(benchmark::State& state)
{
    Floor<TDoubleProjection>(state);
}
BENCHMARK(BM_Floor)->ArgsProduct({GridSizes})->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor with the projection the pass uses, to tell its share of the gap.
void BM_FloorCoreProjection(benchmark::State& state)
{
    Floor<TCoreProjection>(state);
}
BENCHMARK(BM_FloorCoreProjection)->ArgsProduct({GridSizes})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
