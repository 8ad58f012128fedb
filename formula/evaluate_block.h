#pragma once
// The evaluator over a block of points: each instruction of the program runs
// over every point of the block before the next one starts, so that the
// interpreting is paid once per block and +, -, * run on vectors.
//
//   const TBlockProgram block(plot, program); // once per pass; Z, K, T, R, S, N from plot
//   TBlockStack stack(block);                 // one per thread
//   double z[BlockPoints];
//   TPointEnd ends[BlockPoints];
//   size_t done = EvaluateBlock(block, stack, xs, ys, count, z, ends);
//
// z[i] and ends[i] are what EvaluatePostfix gives at (xs[i], ys[i]) with an
// empty error: the value bit for bit, or (with a z of 0) the text that ended
// it or the FloatFault it threw.
// The first `done` points are decided: all of them, unless an integer power
// gave up on its products (which takes millions of them) at point done - 1;
// the rest can then be evaluated by a further call if they are needed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formula/formula.h"

constexpr size_t BlockPoints = 128;

// How the evaluation of a point ended: both 0 when it has its value.
struct TPointEnd {
    uint8_t Text;  // 0, or 1 + index into EvaluatorTexts
    uint8_t Fault; // 0, or 1 + FaultKind
};

// The values of one array number for every point of a block, aligned for vectors.
struct alignas(32) TBlockArray {
    double V[BlockPoints];
};

// One operation over the block: the program's token with its operands
// resolved to arrays (the points' x and y, constants, stack places).
struct TBlockStep {
    unsigned char Kind; // a token, or one of the block's own kinds
    uint16_t Out, A, B; // array numbers
    int32_t Exponent;   // for an integer power by a constant
};

class TBlockProgram {
public:
    TBlockProgram(const TDraw3D& plot, const TPostfix& program);

    std::vector<TBlockStep> Steps;
    std::vector<TBlockArray> Constants;
    uint16_t Result;               // the array that holds the values at the end
    uint8_t EndText;               // 0, or 1 + index of the text every point ends with
    uint16_t Places;               // stack places used
    bool Vectors;                  // the processor has AVX2 and FMA
};

class TBlockStack {
public:
    explicit TBlockStack(const TBlockProgram& program);
    std::vector<TBlockArray> Arrays; // x, y, a spare, then the stack places
};

size_t EvaluateBlock(const TBlockProgram& program, TBlockStack& stack, const double* xs, const double* ys,
                     size_t count, double* z, TPointEnd* ends);
