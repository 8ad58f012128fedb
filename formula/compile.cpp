// The compiler: shunting-yard over the token string into a postfix program of
// at most 255 tokens, so that the last slot always holds the end marker.
#include "formula/formula.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "base/float_state.h"
#include "base/float_fault.h"
#include "formula/functions.h"

namespace {

constexpr double Pi = std::bit_cast<double>(uint64_t{0x400921FB54442D18});
constexpr int MaxProgram = PostfixSlots - 1;
constexpr int MaxOperators = PostfixSlots - 1;

bool IsNumberChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

bool IsVariable(unsigned char c)
{
    switch (c) {
    case 'K': case 'N': case 'R': case 'S': case 'T': case 'X': case 'Y': case 'Z': return true;
    default: return false;
    }
}

// A function written by its name (the unary minus is a sign).
bool IsFunction(unsigned char c)
{
    const TFunction* f = FunctionOf(c);
    return f && !f->Name.empty();
}

bool IsBinary(unsigned char c)
{
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '^';
}

// Whether the operator on top of the stack is applied before the one just read.
// Functions bind tightest, all three binary levels group from the left, and a
// unary minus takes the whole product or power after it but yields to "+" and "-".
bool PopsBefore(unsigned char read, unsigned char top)
{
    if (IsFunction(top))
        return true;
    switch (read) {
    case '+': case '-': return IsBinary(top) || top == TokNeg;
    case TokNeg: return IsBinary(top);
    case '*': case '/': return top == '*' || top == '/' || top == '^';
    case '^': return top == '^';
    default: return false; // a function waits only for functions
    }
}

// Whether a run of digits and points holds a digit other than 0 before its
// point, i.e. whether a value out of the conversion's range is huge, not tiny.
bool IsAtLeastOne(const char* first, const char* last)
{
    for (; first != last && *first != '.'; ++first)
        if (*first != '0')
            return true;
    return false;
}

// Fills the program; the failure text, or nullptr.
const char* Compile(const std::string& tokens, TPostfix& program, std::span<const TParameter> parameters)
{
    // Positions are ints: a longer text cannot even be addressed.
    if (tokens.size() >= static_cast<std::size_t>(INT_MAX))
        return ErrBadExpression;
    TToken stack[MaxOperators];
    int depth = 0;
    int out = 0;
    auto emit = [&](TToken t) {
        if (out == MaxProgram)
            return false;
        program.Slot[out++] = t;
        return true;
    };
    auto popToProgram = [&]() { return emit({stack[--depth].Kind, 0}); };

    int pos = 1;
    double value = 0;
    unsigned char kind = 0;
    int len = 0;
    while (ReadToken(tokens, pos, value, kind, len)) {
        int step = 1;
        if (kind == '#') {
            return ErrBadNumber;
        } else if (kind == '$') {
            if (!emit({'$', value}))
                return ErrBadExpression;
            step = len;
        } else if (IsVariable(kind)) {
            if (!emit({kind, 0}))
                return ErrBadExpression;
        } else if (kind >= FirstParameterToken && kind - FirstParameterToken < static_cast<int>(parameters.size())) {
            // The program of the number written in: its magnitude, then the
            // sign's minus, as "(-2.5)" compiles.
            const double number = parameters[kind - FirstParameterToken].Value;
            if (!emit({'$', std::fabs(number)}) || (std::signbit(number) && !emit({TokNeg, 0})))
                return ErrBadExpression;
        } else if (kind == 'P') {
            if (!emit({'$', Pi}))
                return ErrBadExpression;
        } else if (kind == ')') {
            while (depth > 0 && stack[depth - 1].Kind != '(')
                if (!popToProgram())
                    return ErrBadExpression;
            if (depth == 0)
                return ErrBadExpression;
            --depth; // the "(" goes nowhere
        } else {
            if (kind != '(') // an opening parenthesis applies nothing before it
                while (depth > 0 && PopsBefore(kind, stack[depth - 1].Kind))
                    if (!popToProgram())
                        return ErrBadExpression;
            if (depth == MaxOperators)
                return ErrBadExpression;
            stack[depth++] = {kind, 0};
        }
        pos += step;
    }
    while (depth > 0 && stack[depth - 1].Kind != '(')
        if (!popToProgram())
            return ErrBadExpression;
    return depth > 0 ? ErrBadExpression : nullptr;
}

} // namespace

// number := ( digit | "." )+   -- with at most one point, else "#"
// any other token is its one byte
bool ReadToken(const std::string& S, int Pos, double& Value, unsigned char& Kind, int& Len)
{
    const TFloatState state;
    if (Pos < 1 || static_cast<std::size_t>(Pos) > S.size())
        return false;
    const char* first = S.data() + (Pos - 1);
    if (!IsNumberChar(static_cast<unsigned char>(*first))) {
        Kind = static_cast<unsigned char>(*first);
        return true;
    }
    const char* end = S.data() + S.size();
    const char* last = first;
    while (last != end && IsNumberChar(static_cast<unsigned char>(*last)))
        ++last;
    Len = static_cast<int>(last - first);

    // Read into extended precision first and round to double when stored, as
    // the runtime's conversion does; from_chars ignores the locale's separator.
    long double v = 0;
    const auto [stop, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::invalid_argument || stop != last) {
        Kind = '#';
        Value = 0;
        return true;
    }
    if (ec == std::errc::result_out_of_range) {
        if (IsAtLeastOne(first, last))
            throw FloatFault(FaultKind::Overflow);
        v = 0; // far below the smallest denormal
    }
    Kind = '$';
    Value = Store(v);
    return true;
}

// program := the tokens in postfix order, then "%" in every remaining slot
TPostfix CompilePostfix(const TDraw3D& /*plot*/, const std::string& Formula, std::string& Err,
                        std::span<const TParameter> parameters)
{
    const TFloatState state;
    TPostfix program;
    for (TToken& slot : program.Slot)
        slot = {'%', 0};
    const std::string tokens = NormalizeFormula(Formula, parameters);
    if (tokens == ErrBadExpression) {
        Err = ErrBadExpression;
        return program;
    }
    const char* failure = Compile(tokens, program, parameters);
    if (failure)
        Err = failure;
    else
        Err.clear();
    return program;
}
