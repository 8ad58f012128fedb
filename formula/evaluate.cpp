// The evaluator: a stack machine over the postfix program. Every operation
// works in extended precision on double operands and its result is rounded to
// a double as it goes on the stack (formula/exact_ops.h).
#include "formula/formula.h"

#include <cstdint>

#include "base/float_state.h"
#include "formula/exact_ops.h"
#include "formula/functions.h"

using namespace exact;

const char* const EvaluatorTexts[10] = {
    ErrBadExpressionEval, ErrDivisionByZero, ErrPowerBase, ErrLogArgument, ErrTangent,
    ErrSqrtArgument, ErrArcsinArgument, ErrArccosArgument, ErrFactorialArgument, ErrPowerTooLong,
};

namespace {

double Fail(std::string& err, const char* text)
{
    err = text;
    return 0;
}

// The end marker: exactly one value must be left.
double Finish(const double* stack, int depth, std::string& err)
{
    if (depth == 0)
        return Fail(err, ErrBadExpressionEval);
    if (depth > 1)
        err = ErrBadExpressionEval;
    return stack[depth - 1];
}

} // namespace

double IntPower(double x, int32_t n)
{
    double r;
    RepeatedProduct(x, n, 0, r); // no limit: the products run out first
    return r;
}

double Factorial(int32_t n)
{
    if (n > 170)
        throw FloatFault(FaultKind::Overflow); // 171! is beyond the double range
    // Extended precision holds every product exactly up to 25!, so the
    // doubles are exact up to 22! and correctly rounded up to 25!.
    long double f = 1;
    for (int32_t i = 2; i <= n; ++i)
        f *= i;
    return Store(f);
}

double EvaluatePostfix(const TDraw3D& plot, const TPostfix& Program, std::string& Err)
{
    const TFloatState state;
    if (!Err.empty()) {
        if (Err == ErrBadExpression || Err == ErrBadNumber)
            return 0; // the program failed to compile and holds nothing to run
        Err.clear();
    }
    double stack[PostfixSlots]; // one push per slot at most
    int depth = 0;
    for (const TToken& token : Program.Slot) {
        const unsigned char kind = token.Kind;
        switch (kind) {
        case '$': stack[depth++] = token.Value; continue;
        case 'X': stack[depth++] = plot.X; continue;
        case 'Y': stack[depth++] = plot.Y; continue;
        case 'Z': stack[depth++] = plot.Z; continue;
        case 'K': stack[depth++] = plot.K; continue;
        case 'T': stack[depth++] = plot.T; continue;
        case 'R': stack[depth++] = plot.R; continue;
        case 'S': stack[depth++] = plot.S; continue;
        case 'N': stack[depth++] = plot.N; continue;
        case '%': return Finish(stack, depth, Err);
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
            if (depth < 2)
                return Fail(Err, ErrBadExpressionEval);
            --depth;
            if (const char* text = Binary(kind, stack[depth - 1], stack[depth]))
                return Fail(Err, text);
            continue;
        default: break;
        }

        // What is left is a function, which replaces its operands with its value.
        const TFunction* f = FunctionOf(kind);
        if (!f || depth < f->Arity)
            return Fail(Err, ErrBadExpressionEval);
        if (const char* text = f->Operation(stack[depth - 1]))
            return Fail(Err, text);
    }
    return Finish(stack, depth, Err); // a program without an end marker ends with its last slot
}
