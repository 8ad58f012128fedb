#pragma once
// The functions of the formula language, one row each: the name the
// normaliser reads, the token byte it writes, the number of operands, and the
// operation both evaluators run. Every check of a token's kind derives from
// this table:
//
//   if (const TFunction* f = FunctionOf(kind))  // null: no function's token
//       const char* text = f->Operation(x);    // the error text, or null
//
// Adding a function: its token byte in formula.h (the next one after the
// last), a row here, its operation in exact_ops.h (namespace op). The
// compiler, both evaluators and the normaliser then know it; a row without
// an operation, or out of the tokens' order, does not compile.
#include <cstddef>
#include <string_view>

#include "formula/exact_ops.h"
#include "formula/formula.h"

struct TFunction {
    std::string_view Name; // upper case; empty for the unary minus, which the normaliser writes for a sign
    unsigned char Token;
    int Arity; // operands taken from the stack; the value replaces them
    const char* (*Operation)(double& x);
};

inline constexpr TFunction Functions[] = {
    {"", TokNeg, 1, exact::op::Neg},
    {"SIN", TokSin, 1, exact::op::Sin},
    {"COS", TokCos, 1, exact::op::Cos},
    {"EXP", TokExp, 1, exact::op::Exp},
    {"LN", TokLn, 1, exact::op::Ln},
    {"ARCTAN", TokArctan, 1, exact::op::Arctan},
    {"TAN", TokTan, 1, exact::op::Tan},
    {"SQR", TokSqr, 1, exact::op::Sqr},
    {"SQRT", TokSqrt, 1, exact::op::Sqrt},
    {"ABS", TokAbs, 1, exact::op::Abs},
    {"ARCSIN", TokArcsin, 1, exact::op::Arcsin},
    {"ARCCOS", TokArccos, 1, exact::op::Arccos},
    {"FA", TokFa, 1, exact::op::Fa},
};

inline constexpr unsigned char FirstFunctionToken = Functions[0].Token;
inline constexpr size_t FunctionCount = std::size(Functions);

// The tokens run on from the first without a gap, so that a token's row is
// found by subtraction, and every row takes one operand, as both evaluators
// expect of a function. (Whether a row names its operation is not asked here:
// the sanitizers' build does not let a function's address be compared in a
// constant expression; the test of the table checks it instead.)
consteval bool FunctionsWellFormed()
{
    for (size_t i = 0; i < FunctionCount; ++i)
        if (Functions[i].Token != FirstFunctionToken + i || Functions[i].Arity != 1)
            return false;
    return FirstFunctionToken + FunctionCount <= 256;
}
static_assert(FunctionsWellFormed());
static_assert(FirstParameterToken + MaxParameters <= FirstFunctionToken && FirstParameterToken > 'Z');

inline const TFunction* FunctionOf(unsigned char token)
{
    const size_t row = static_cast<size_t>(token - FirstFunctionToken);
    return row < FunctionCount ? &Functions[row] : nullptr;
}
