/*
 * Checks the step that turns a typed formula into the token string: letters become capitals, each
 * function name shrinks to one byte, and a unary minus gets a token of its own. Two tables list
 * formulas with their expected tokens and formulas that must give the error text. A last test
 * walks the function table itself, so that names, tokens and lookup cannot drift apart. The token
 * strings are defined ahead of the table built from them, because globals in one file are
 * initialised in order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "formula/formula.h"
#include "formula/functions.h"

namespace {

std::string Tok(unsigned char code)
{
    return std::string(1, static_cast<char>(code));
}

const std::string Neg = Tok(TokNeg);
const std::string Sin = Tok(TokSin);
const std::string Cos = Tok(TokCos);
const std::string Exp = Tok(TokExp);
const std::string Ln = Tok(TokLn);
const std::string Arctan = Tok(TokArctan);
const std::string Tan = Tok(TokTan);
const std::string Sqr = Tok(TokSqr);
const std::string Sqrt = Tok(TokSqrt);
const std::string Abs = Tok(TokAbs);
const std::string Arcsin = Tok(TokArcsin);
const std::string Arccos = Tok(TokArccos);
const std::string Fa = Tok(TokFa);

struct TAccepted {
    std::string Formula;
    std::string Tokens;
};

// A minus is unary at the start or after an opening bracket: in -4*exp(-x^2-y^2) the first two
// become the token and the third stays a minus. A plus in those places is dropped, so a lone plus
// leaves an empty string. Acceptance does not mean that the formula can be evaluated, as x+ and
// the empty brackets show.
const TAccepted Accepted[] = {
    {"sin(x)", Sin + "(X)"},
    {"-4*exp(-x^2-y^2)", Neg + "4*" + Exp + "(" + Neg + "X^2-Y^2)"},
    {"arccos(x)+abs(y)", Arccos + "(X)+" + Abs + "(Y)"},
    {"sqrt(s)*sqr(t)", Sqrt + "(S)*" + Sqr + "(T)"},
    {"cos(x)-ln(y)", Cos + "(X)-" + Ln + "(Y)"},
    {"arctan(x)/tan(y)", Arctan + "(X)/" + Tan + "(Y)"},
    {"arcsin(x)^fa(3)", Arcsin + "(X)^" + Fa + "(3)"},
    {"SiN(X)+CoS(y)", Sin + "(X)+" + Cos + "(Y)"},
    {"s*n", "S*N"},
    {"s+r", "S+R"},
    {"k+t+r+s+n+z", "K+T+R+S+N+Z"},
    {"Pi*x", "P*X"},
    {"pi", "P"},
    {"pi(x)", "P(X)"}, // nothing has to follow PI
    {"2pi", "2P"},
    {"2x", "2X"},
    {"x(y)", "X(Y)"},
    {"1,5*x", "1.5*X"},
    {"0.25", "0.25"},
    {"+x", "X"},
    {"(+x)", "(X)"},
    {"x+(+y)", "X+(Y)"},
    {"x-(-y)", "X-(" + Neg + "Y)"},
    {"-x", Neg + "X"},
    {"-(-x)", Neg + "(" + Neg + "X)"},
    {"x-y", "X-Y"},
    {"2*(-x)", "2*(" + Neg + "X)"},
    {"x^(-2)", "X^(" + Neg + "2)"},
    {"-sin(x)", Neg + Sin + "(X)"},
    {"sin(-x)", Sin + "(" + Neg + "X)"},
    {"sqr(sqrt(x))", Sqr + "(" + Sqrt + "(X))"},
    {"1.2.3", "1.2.3"},
    {"1..2", "1..2"},
    {")x(", ")X("},
    {"x+", "X+"},
    {"*x", "*X"},
    {"()", "()"},
    {"sin()", Sin + "()"},
    {"+", ""},
    {"-", Neg},
};

TEST(NormalizeFormula, AcceptedFormulaBecomesTokenString)
{
    for (const TAccepted& c : Accepted)
        EXPECT_EQ(NormalizeFormula(c.Formula), c.Tokens) << c.Formula;
}

// The signed operand needs brackets: 2*-x is refused while 2*(-x) is accepted above. A typed p is
// refused too, although P is what pi becomes. The last entry gives its length because a plain
// literal would end at the zero byte and leave just x.
const std::string Rejected[] = {
    "",
    "x + y",
    " x",
    "x\t",
    "x;y",
    "x=1",
    "1e5",
    "2.5E-3",
    "e",
    "a",
    "p",
    "b",
    "i",
    "o",
    "q",
    "f",
    "l",
    ".5",
    "5.",
    ",5",
    "x.y",
    "2*-x",
    "x^-2",
    "x--y",
    "x+*y",
    "x*(y+)",
    "xy",
    "sinx",
    "sin x",
    "sin (x)",
    "sin",
    "sin+x",
    "sinh(x)",
    "xsin(x)",
    "pix",
    "exp1",
    "((x)",
    "x)",
    "(x",
    "x^2$",
    "#1",
    "%",
    "\xC8(x)",        // a token byte typed in is not a function
    "x\xE1",          // a letter outside ASCII
    "\xC3\xA1",       // the same letter in UTF-8
    std::string("x\0y", 3),
};

// The error comes back through the same string as the tokens, so comparing with the error text is
// how a refusal is told apart.
TEST(NormalizeFormula, RejectedFormulaGivesErrorText)
{
    for (const std::string& formula : Rejected)
        EXPECT_EQ(NormalizeFormula(formula), ErrBadExpression) << formula;
}

// 5000 nested brackets would show a limit on depth or length, and the minus inside must still be
// seen as unary.
TEST(NormalizeFormula, LongBalancedTextIsRewrittenWhole)
{
    const std::string open(5000, '(');
    const std::string close(5000, ')');
    EXPECT_EQ(NormalizeFormula(open + "-x" + close), open + Neg + "X" + close);
}

// The language's functions as its users know them: the table holds exactly
// these names, the normaliser writes each one's token for them, and only the
// table's tokens name a function.
TEST(Functions, TableAndNormaliserAgree)
{
    for (const TFunction& f : Functions) EXPECT_NE(f.Operation, nullptr) << f.Name;
    const std::set<std::string> names = {"sin", "cos", "tan", "arctan", "arcsin", "arccos",
                                         "exp", "ln",  "sqrt", "sqr",   "abs",    "fa"};
    std::set<std::string> named;
    for (const TFunction& f : Functions) {
        if (f.Name.empty()) { // the unary minus
            EXPECT_EQ(NormalizeFormula("-x"), Tok(f.Token) + "X");
            continue;
        }
        std::string lower(f.Name);
        // Works for capital letters only, which the names in the table therefore have to be.
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        named.insert(lower);
        EXPECT_EQ(NormalizeFormula(lower + "(x)"), Tok(f.Token) + "(X)") << lower;
        EXPECT_EQ(NormalizeFormula(std::string(f.Name) + "(2*y)"), Tok(f.Token) + "(2*Y)") << f.Name;
        EXPECT_EQ(NormalizeFormula(lower + "x"), ErrBadExpression) << lower; // a name needs its "("
        // Compares addresses, so two named rows with the same token would fail here.
        EXPECT_EQ(FunctionOf(f.Token), &f) << lower;
    }
    // Catches a name missing from the table as well as one added to it without a change here.
    EXPECT_EQ(named, names);
    // Tries every value a byte can hold; the tokens must form one unbroken run from the first, one
    // for each row.
    for (int token = 0; token < 256; ++token) {
        const bool isRow = FunctionOf(static_cast<unsigned char>(token)) != nullptr;
        EXPECT_EQ(isRow, token >= FirstFunctionToken && token < FirstFunctionToken + int{FunctionCount}) << token;
    }
}

} // namespace
