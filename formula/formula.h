#pragma once
// The formula engine: text -> one-byte token string -> postfix program -> value.
//
//   std::string err;
//   TPostfix prog = CompilePostfix(plot, "-4*exp(-x^2-y^2)", err);
//   plot.X = 1; plot.Y = 0;
//   double z = EvaluatePostfix(plot, prog, err);   // err empty on success
//
// Error texts are UTF-8. Arithmetic that leaves the double range throws FloatFault.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/plot_state.h"

struct TToken {
    unsigned char Kind; // '$' number, variable letter, operator, function (formula/functions.h), '%' end
    double Value;       // the number for '$', else 0
};

constexpr int PostfixSlots = 256;
struct TPostfix {
    TToken Slot[PostfixSlots];
};

// Token bytes of the normalised formula's functions, in the order of their
// rows in formula/functions.h.
enum : unsigned char {
    TokNeg = 0xC7,
    TokSin = 0xC8,
    TokCos = 0xC9,
    TokExp = 0xCA,
    TokLn = 0xCB,
    TokArctan = 0xCC,
    TokTan = 0xCD,
    TokSqr = 0xCE,
    TokSqrt = 0xCF,
    TokAbs = 0xD0,
    TokArcsin = 0xD1,
    TokArccos = 0xD2,
    TokFa = 0xD3,
};

// Compiler texts (no diacritics) and evaluator texts.
inline constexpr const char* ErrBadExpression = "Chybny vyraz";
inline constexpr const char* ErrBadNumber = "Chybne cislo";
inline constexpr const char* ErrBadExpressionEval = "Chybný výraz";
inline constexpr const char* ErrDivisionByZero = "Dělení nulou";
inline constexpr const char* ErrPowerBase = "Nepřípustný základ reálné mocniny";
inline constexpr const char* ErrLogArgument = "Nepřípustný argument logaritmu";
inline constexpr const char* ErrTangent = "Nedefinovaný tangens";
inline constexpr const char* ErrSqrtArgument = "Záporný argument odmocniny";
inline constexpr const char* ErrArcsinArgument = "Nepřípustný argument arcsin";
inline constexpr const char* ErrArccosArgument = "Nepřípustný argument arccos";
inline constexpr const char* ErrFactorialArgument = "Nepřípustný argument faktoriálu";
// An integer power whose products do not settle within a few million.
inline constexpr const char* ErrPowerTooLong = "Příliš velký exponent mocniny";
// The evaluator's texts, for keeping one as its index.
extern const char* const EvaluatorTexts[10];
// The index of ErrBadExpressionEval: the program itself is malformed, where
// every other text tells of a point at which the formula fails.
inline constexpr int BadExpressionEvalText = 0;

// A named number that a formula may use as it uses a number written in it:
// CompilePostfix puts Value where the name stands (a negative one as the
// number's minus, as "(-2.5)" compiles), so that the program is the one of
// the formula with the number written in. Names are letters, matched
// whatever their case; a formula that uses a name not given fails as it
// always has.
struct TParameter {
    std::string Name;
    double Value;
};
// Parameters of one formula: their token bytes lie below the functions'.
inline constexpr int MaxParameters = 64;
inline constexpr unsigned char FirstParameterToken = 0x80;

// Why name cannot be a parameter's (not letters, or a word of the language:
// a variable, pi, a function), or "" when it can.
std::string ParameterNameFault(std::string_view name);

// The token string, or exactly ErrBadExpression; a parameter's name becomes
// FirstParameterToken + its index in parameters.
std::string NormalizeFormula(const std::string& Formula, std::span<const TParameter> parameters = {});

// Lexer over the token string; Pos counts from 1. Value and Len are written
// only for a number ('$', or '#' for a run of digits and points that is not one).
bool ReadToken(const std::string& S, int Pos, double& Value, unsigned char& Kind, int& Len);

TPostfix CompilePostfix(const TDraw3D& plot, const std::string& Formula, std::string& Err,
                        std::span<const TParameter> parameters = {});

// Value of the program at plot.X, plot.Y (Z, K, T, R, S, N read from the plot too).
double EvaluatePostfix(const TDraw3D& plot, const TPostfix& Program, std::string& Err);

double IntPower(double x, int32_t n);
// The factorial as a double: exact integer products, 0! = 1; above 170! overflows.
double Factorial(int32_t n);
