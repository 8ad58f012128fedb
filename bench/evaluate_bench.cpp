// Nanoseconds per evaluation: the compiled formula against the same formula
// written in C++, in extended precision (what the evaluator's arithmetic costs
// at best) and in plain doubles.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>

#include "formula/evaluate_block.h"
#include "formula/formula.h"

namespace {

struct TPoint {
    double X, Y;
};

// A 64 x 64 grid over the default bounds: the points change from one
// evaluation to the next as in a pass, and a mask wraps the index.
constexpr size_t PointsPerSide = 64;
constexpr size_t PointMask = PointsPerSide * PointsPerSide - 1;

const std::array<TPoint, PointsPerSide * PointsPerSide>& Points()
{
    static const auto points = [] {
        std::array<TPoint, PointsPerSide * PointsPerSide> grid{};
        const double step = 4.0 / (PointsPerSide - 1);
        for (size_t j = 0; j < PointsPerSide; ++j)
            for (size_t i = 0; i < PointsPerSide; ++i)
                grid[j * PointsPerSide + i] = {-2 + step * static_cast<double>(i), -2 + step * static_cast<double>(j)};
        return grid;
    }();
    return points;
}

// The formula's program, or false with the benchmark skipped on its error.
bool Compiled(benchmark::State& state, const TDraw3D& plot, const char* formula, TPostfix& program)
{
    std::string err;
    program = CompilePostfix(plot, formula, err);
    if (!err.empty()) state.SkipWithError(err.c_str());
    return err.empty();
}

void BM_Evaluate(benchmark::State& state, const char* formula)
{
    TDraw3D plot{};
    TPostfix program;
    if (!Compiled(state, plot, formula, program)) return;
    std::string err;
    const auto& points = Points();
    size_t i = 0;
    for (auto _ : state) {
        const TPoint p = points[i++ & PointMask];
        plot.X = p.X;
        plot.Y = p.Y;
        benchmark::DoNotOptimize(EvaluatePostfix(plot, program, err));
    }
    if (!err.empty()) state.SkipWithError(err.c_str());
}
BENCHMARK_CAPTURE(BM_Evaluate, exp, "-4*exp(-x^2-y^2)");
BENCHMARK_CAPTURE(BM_Evaluate, sincos, "sin(x)*cos(y)+sqrt(abs(x*y))");
BENCHMARK_CAPTURE(BM_Evaluate, cubic, "x^3-3*x*y^2");

// The block evaluator, a block of points per iteration; its items are the
// points, so that the time of one point is the inverse of items per second.
void BM_EvaluateBlock(benchmark::State& state, const char* formula)
{
    TDraw3D plot{};
    TPostfix program;
    if (!Compiled(state, plot, formula, program)) return;
    const TBlockProgram block(plot, program);
    TBlockStack stack(block);
    const auto& points = Points();
    std::array<double, PointsPerSide * PointsPerSide> xs{}, ys{};
    for (size_t i = 0; i < points.size(); ++i) {
        xs[i] = points[i].X;
        ys[i] = points[i].Y;
    }
    double z[BlockPoints];
    TPointEnd ends[BlockPoints];
    size_t i = 0;
    for (auto _ : state) {
        EvaluateBlock(block, stack, &xs[i], &ys[i], BlockPoints, z, ends);
        benchmark::DoNotOptimize(z);
        benchmark::DoNotOptimize(ends);
        i = (i + BlockPoints) & PointMask;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BlockPoints));
}
BENCHMARK_CAPTURE(BM_EvaluateBlock, exp, "-4*exp(-x^2-y^2)");
BENCHMARK_CAPTURE(BM_EvaluateBlock, sincos, "sin(x)*cos(y)+sqrt(abs(x*y))");
BENCHMARK_CAPTURE(BM_EvaluateBlock, cubic, "x^3-3*x*y^2");

// The formulas in C++: T is the type the arithmetic is carried in, from
// double operands to a double result, as the evaluator takes and gives them.
template <class T>
double Exp(double x, double y)
{
    const T X = x, Y = y;
    return static_cast<double>(-4 * std::exp(-(X * X) - Y * Y));
}

template <class T>
double SinCos(double x, double y)
{
    const T X = x, Y = y;
    return static_cast<double>(std::sin(X) * std::cos(Y) + std::sqrt(std::fabs(X * Y)));
}

template <class T>
double Cubic(double x, double y)
{
    const T X = x, Y = y;
    return static_cast<double>(X * X * X - 3 * X * Y * Y);
}

template <double (*F)(double, double)>
void BM_Cpp(benchmark::State& state)
{
    const auto& points = Points();
    size_t i = 0;
    for (auto _ : state) {
        TPoint p = points[i++ & PointMask];
        // Hides the point's origin so that nothing is hoisted out of the loop.
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(F(p.X, p.Y));
    }
}
BENCHMARK(BM_Cpp<Exp<long double>>)->Name("BM_LongDouble/exp");
BENCHMARK(BM_Cpp<SinCos<long double>>)->Name("BM_LongDouble/sincos");
BENCHMARK(BM_Cpp<Cubic<long double>>)->Name("BM_LongDouble/cubic");
BENCHMARK(BM_Cpp<Exp<double>>)->Name("BM_Double/exp");
BENCHMARK(BM_Cpp<SinCos<double>>)->Name("BM_Double/sincos");
BENCHMARK(BM_Cpp<Cubic<double>>)->Name("BM_Double/cubic");

} // namespace
