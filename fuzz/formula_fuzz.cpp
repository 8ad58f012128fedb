// Formula text -> compiled program -> values at points that sit on the edges
// of the functions' domains and of the double range. Every outcome must be a
// finite value, one of the engine's texts, or a FloatFault, and the block
// evaluator must give the same outcome at every point, bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "formula/evaluate_block.h"
#include "formula/formula.h"
#include "base/float_fault.h"

namespace {

constexpr double Points[] = {0.0, -0.0, 1e-300, 1e300, -2.0, 0.5, 1e-15};
constexpr int PointCount = sizeof Points / sizeof Points[0];

bool IsEvaluatorText(const std::string& err)
{
    for (const char* t : {ErrBadExpressionEval, ErrDivisionByZero, ErrPowerBase, ErrLogArgument, ErrTangent,
                          ErrSqrtArgument, ErrArcsinArgument, ErrArccosArgument, ErrFactorialArgument, ErrPowerTooLong})
        if (err == t) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string formula(reinterpret_cast<const char*>(data), size);
    TDraw3D plot{};
    std::string err;
    TPostfix program;
    try {
        program = CompilePostfix(plot, formula, err);
    } catch (const FloatFault&) {
        return 0; // a number literal beyond the double range
    }
    if (!err.empty()) {
        if (err != ErrBadExpression && err != ErrBadNumber) __builtin_trap();
        return 0;
    }
    // Every variable takes a different point, so that each point meets each
    // variable across the loop.
    for (int i = 0; i < PointCount; ++i) {
        plot.X = Points[i];
        plot.Y = Points[(i + 1) % PointCount];
        plot.Z = Points[(i + 2) % PointCount];
        plot.K = Points[(i + 3) % PointCount];
        plot.T = Points[(i + 4) % PointCount];
        plot.R = Points[(i + 5) % PointCount];
        plot.S = Points[(i + 6) % PointCount];
        plot.N = Points[i];
        err.clear();
        try {
            const double z = EvaluatePostfix(plot, program, err);
            if (err.empty() ? z - z != 0 : !IsEvaluatorText(err)) __builtin_trap(); // NaN or inf got out
        } catch (const FloatFault&) {
        }
    }

    // The block evaluator reads Z, K, T, R, S, N once, so each point takes
    // the last point's values of these.
    double xs[PointCount], ys[PointCount];
    for (int i = 0; i < PointCount; ++i) {
        xs[i] = Points[i];
        ys[i] = Points[(i + 1) % PointCount];
    }
    const TBlockProgram block(plot, program);
    TBlockStack stack(block);
    double zs[PointCount];
    TPointEnd ends[PointCount];
    const size_t points = PointCount;
    for (size_t done = 0; done < points;)
        done += EvaluateBlock(block, stack, xs + done, ys + done, points - done, zs + done, ends + done);
    for (int i = 0; i < PointCount; ++i) {
        plot.X = xs[i];
        plot.Y = ys[i];
        err.clear();
        TPointEnd end{0, 0};
        double z = 0;
        try {
            z = EvaluatePostfix(plot, program, err);
            if (!err.empty()) z = 0;
            for (uint8_t t = 0; t < std::size(EvaluatorTexts); ++t)
                if (err == EvaluatorTexts[t]) end.Text = static_cast<uint8_t>(t + 1);
        } catch (const FloatFault& f) {
            end.Fault = static_cast<uint8_t>(1 + static_cast<int>(f.Kind()));
        }
        if (ends[i].Text != end.Text || ends[i].Fault != end.Fault || std::memcmp(&zs[i], &z, sizeof z) != 0)
            __builtin_trap();
    }
    return 0;
}
