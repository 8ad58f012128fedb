// Hints beside the error texts: a table of formulas, the text the program
// gives for each (unchanged) and the hint that goes with it; then whole
// passes, with the field, the point or the setting each hint names.
#include <gtest/gtest.h>

#include <string>

#include <utility>
#include <vector>

#include "document/hints.h"
#include "document/render.h"
#include "formula/formula.h"
#include "formula/hint.h"
#include "raster/draw.h"

namespace {

// One row feeds both tests of the fixture below. The pointers hold exact, complete texts: they are
// compared with std::string, so content counts, and a changed word in a hint fails its row.
struct TCase {
    const char* Formula;
    const char* Err;  // what compiling and evaluating at (1, 1) gives
    const char* Hint; // "" for none
};

// The text a pass would show for the formula: the compiler's, else the
// evaluator's at one point.
std::string ErrOf(const std::string& formula)
{
    // One plot serves both steps: it is passed to the compiler and then carries X and Y to the
    // evaluator. It is made anew for each formula, so nothing is left over from an earlier row.
    TDraw3D plot{};
    std::string err;
    const TPostfix program = CompilePostfix(plot, formula, err);
    // A formula that does not compile ends here, so its program is not evaluated and the
    // compiler's text is not overwritten.
    if (!err.empty()) return err;
    // The point decides which formulas fail in their domain: ln(x-1) compiles, but at x = 1 its
    // argument is 0, which gives ErrLogArgument.
    plot.X = 1;
    plot.Y = 1;
    // The value itself is dropped. err is still empty at this call, so an empty result means that
    // both steps went through.
    EvaluatePostfix(plot, program, err);
    return err;
}

// The empty fixture only ties the tests to TCase rows; gtest runs each TEST_P of this name once
// for each row of the table.
class HintTest : public testing::TestWithParam<TCase> {};

// The hint is asked for with the text the program really gave, not the one in the table. Both
// checks are EXPECT, so a wrong text does not hide what the hint was.
TEST_P(HintTest, TextStaysAndHintFollows)
{
    const TCase& c = GetParam();
    const std::string err = ErrOf(c.Formula);
    EXPECT_EQ(err, c.Err);
    EXPECT_EQ(FormulaHint(c.Formula, err), c.Hint);
}

// A proposal is a formula that compiles and leaves no value over: what it
// would give at (1, 1) is a value, or a text of the domain.
TEST_P(HintTest, EveryProposalCompiles)
{
    const std::string hint = GetParam().Hint;
    // The search leaves out the backtick on purpose of the check below: a hint that says "write"
    // without a quoted formula then fails instead of being passed over.
    const size_t write = hint.find("write ");
    // Rows with an empty hint or one without a proposal stop here and pass. This must precede the
    // checks below: compare throws when its start is npos, and back() needs a non-empty string.
    if (write == std::string::npos) return;
    ASSERT_EQ(hint.compare(write, 7, "write `"), 0) << hint;
    // The proposal has to close the hint, since the cut below takes the last character for the
    // closing backtick. Hence ASSERT here and above: with another shape the cut would yield a
    // wrong formula.
    ASSERT_EQ(hint.back(), '`') << hint;
    // Seven characters go in front (the word, the space and the backtick) and one at the end. For
    // a hint ending in "write `x^2`" the tail is 11 characters long, and 11 - 8 = 3 leaves x^2.
    const std::string proposal = hint.substr(write + 7, hint.size() - write - 8);
    const std::string err = ErrOf(proposal);
    // Three texts are ruled out one by one instead of asking for an empty err, so that a proposal
    // may still fail in its domain at (1, 1).
    EXPECT_NE(err, ErrBadExpression) << proposal;
    EXPECT_NE(err, ErrBadNumber) << proposal;
    EXPECT_NE(err, ErrBadExpressionEval) << proposal;
}

// Positions in the hints count from 1: in "sin(x) * cos(y)" the first space is the 7th character.
// A hint names one place, but its proposal mends the whole formula, here both spaces. A new row is
// run by both tests, so a proposal added to it has to compile too.
INSTANTIATE_TEST_SUITE_P(
    Formulas, HintTest,
    testing::Values(
        TCase{"sin(x) * cos(y)", ErrBadExpression, "the space at position 7 is not allowed; write `sin(x)*cos(y)`"},
        TCase{"sin (x)", ErrBadExpression, "the space at position 4 is not allowed; write `sin(x)`"},
        TCase{"log(x)", ErrBadExpression, "'log' at position 1 is not a known word: ln is the natural logarithm; write `ln(x)`"},
        TCase{"2*atan(y)", ErrBadExpression, "'atan' at position 3 is not a known word; write `2*arctan(y)`"},
        TCase{"x+e", ErrBadExpression, "'e' at position 3 is not a known word: e is exp(1); write `x+exp(1)`"},
        TCase{"1e3*x", ErrBadExpression, "'1e3' at position 1: numbers have no exponent here; write `1000*x`"},
        TCase{"x*2.5E-3", ErrBadExpression, "'2.5E-3' at position 3: numbers have no exponent here; write `x*0.0025`"},
        TCase{".5*x", ErrBadExpression, "'.5' at position 1 needs a digit before its point; write `0.5*x`"},
        TCase{"x*5.", ErrBadExpression, "'5.' at position 3 needs a digit after its point; write `x*5`"},
        TCase{"x^-1", ErrBadExpression, "'^-' at position 2: a sign after an operator needs parentheses; write `x^(-1)`"},
        TCase{"2*-sin(x)+y", ErrBadExpression,
              "'*-' at position 2: a sign after an operator needs parentheses; write `2*(-sin(x))+y`"},
        TCase{"x**2", ErrBadExpression, "'**' at position 2: ^ is a power; write `x^2`"},
        TCase{"x*(y+)", ErrBadExpression, "')' at position 6 cannot follow '+'"},
        TCase{"sinx", ErrBadExpression, "'sinx' at position 1 is not a known word: a function's argument goes in parentheses; "
                                       "write `sin(x)`"},
        TCase{"sin+x", ErrBadExpression, "'sin' at position 1 needs its argument in parentheses, as in sin(x)"},
        TCase{"xy", ErrBadExpression, "'xy' at position 1 is not a known word: a product needs its *; write `x*y`"},
        TCase{"x;y", ErrBadExpression, "';' at position 2 is not part of the formula language"},
        TCase{"((x)", ErrBadExpression, "one '(' is not closed; write `((x))`"},
        TCase{")x(", ErrBadExpression, "the ')' at position 1 closes no '('"},
        TCase{"foo(x)", ErrBadExpression,
              "'foo' at position 1 is not a known word (functions: sin cos tan arctan arcsin arccos exp ln sqrt sqr "
              "abs fa; variables x and y; the constant pi)"},
        TCase{"1.2.3", ErrBadNumber, "'1.2.3' at position 1 has more than one decimal point"},
        TCase{"2x", ErrBadExpressionEval, "nothing joins '2' and what follows at position 2: a product needs its *; write `2*x`"},
        TCase{"(x+1)(y-1)", ErrBadExpressionEval,
              "nothing joins '(x+1)' and what follows at position 6: a product needs its *; write `(x+1)*(y-1)`"},
        // Spaces and words that read as the function's argument or as a product, as typed.
        TCase{"sin x", ErrBadExpression,
              "the space at position 4 is not allowed: a function's argument goes in parentheses; write `sin(x)`"},
        TCase{"x y", ErrBadExpression, "the space at position 2 is not allowed: a product needs its *; write `x*y`"},
        TCase{"2 x", ErrBadExpression, "the space at position 2 is not allowed: a product needs its *; write `2*x`"},
        TCase{"sin x * cos y", ErrBadExpression,
              "the space at position 4 is not allowed: a function's argument goes in parentheses; write "
              "`sin(x)*cos(y)`"},
        TCase{"sinxy", ErrBadExpression,
              "'sinxy' at position 1 is not a known word: a function's argument goes in parentheses; write `sin(x*y)`"},
        TCase{"lg(x)", ErrBadExpression,
              "'lg' at position 1 is not a known word: ln(x)/ln(10) is the common logarithm; write `(ln(x)/ln(10))`"},
        TCase{"x[y+1]", ErrBadExpression, "'[' at position 2 is not part of the formula language; write `x*(y+1)`"},
        TCase{"pow(x,2)", ErrBadExpression, "'pow' at position 1 is not a known word: x^y is a power"},
        TCase{"1e99999999999999999999*x", ErrBadExpression, "'1e99999999999999999999' at position 1: numbers have no exponent here"},
        // Nothing to say: a formula that is right, and texts of the domain.
        TCase{"-4*exp(-x^2-y^2)", "", ""},
        TCase{"1,5*x", "", ""},
        TCase{"ln(x-1)", ErrLogArgument, ""}));

} // namespace

namespace {

// The hints after a pass over the default texts with these changed.
struct TPassCase {
    // Applied in order, so a field listed twice would keep its last text.
    std::vector<std::pair<TField, const char*>> Changes;
    const char* Err;
    // Compared as a whole list, so number and order count as well as wording.
    std::vector<std::string> Hints;
};

// A fixture of its own, because a parameterised fixture has a single row type and these rows are
// TPassCase.
class PassHintTest : public testing::TestWithParam<TPassCase> {};

// What holes, and at a pole the height range, would draw.
const std::string Holes = "--holes (the view window's context menu: Leave holes where undefined) draws the surface wherever the formula "
                   "has a value, each cell cut along the edge where the values end";
// Begins with "; " because it is appended to Holes within one string: a pole lengthens that hint
// and does not add an entry to the list.
const std::string Pole = "; at a pole such as this one, add --z-range FROM,TO (the view window's context menu: Height "
                         "Range): the surface on either side ends within the range, with no wall across the pole";

// A pass can fail in two ways, by an outcome that carries a text or by a thrown FloatFault. Both
// are brought to the same pair, err and hints, so the table need not tell which way a row takes.
TEST_P(PassHintTest, TextStaysAndHintsFollow)
{
    const TPassCase& c = GetParam();
    TDocument doc;
    // Set before the row's changes, so a row that names this field would override it.
    Text(doc.Fields, TField::EditY2) = "2.50";
    for (const auto& [field, text] : c.Changes) Text(doc.Fields, field) = text;
    // Declared outside the try block because the handler hands the same plot, as the broken-off
    // pass left it, to FaultHints.
    TDraw3D plot{};
    SetupImage(plot, 100, 100);
    std::string err;
    std::vector<std::string> hints;
    try {
        const TPassOutcome outcome = RenderDocument(plot, doc, {});
        err = outcome.Err;
        hints = PassHints(doc, outcome, plot);
    } catch (const FloatFault& fault) {
        // The fault's own text has no final point; it is added here to match the table, as in
        // "Floating point overflow."
        err = std::string(fault.what()) + ".";
        hints = FaultHints(doc, fault, plot);
    }
    EXPECT_EQ(err, c.Err);
    EXPECT_EQ(hints, c.Hints);
}

// The points follow from the walk. With x from 0 to 1 in 4 segments the step is 0.25, so one
// column too many lies at 1.25, where 1-x is -0.25. From -2 in steps of 0.08, exp(1000*x) still
// fits a double at 0.64 but not at 0.72, as the exponent's limit is near 709.8. From -1 in steps
// of 0.5 the walk meets 0 exactly, while the default steps reach only 6.9e-16, which counts as a
// division by zero too. The last row changes nothing and expects neither text nor hints.
INSTANTIATE_TEST_SUITE_P(
    Passes, PassHintTest,
    testing::Values(
        TPassCase{{{TField::EditAlfa, "abc"}},
                  "Chybné číslo: 'abc'",
                  {"it stands in the field 'Perspective: Horizont. angle' (--alfa); write a decimal number, as in -3.5 "
                   "or 1.5"}},
        TPassCase{{{TField::EditBoundX1, "1,5"}},
                  "Chybné číslo: '1,5'",
                  {"it stands in the field 'Function Limits: x = (from)' (--bound-x1); write a decimal number with a "
                   "point, not a comma, as in 1.5"}},
        TPassCase{{{TField::EditRov, "sin(x) * cos(y)"}},
                  ErrBadExpression,
                  {"the space at position 7 is not allowed; write `sin(x)*cos(y)`"}},
        TPassCase{{{TField::EditRov, "sqrt(1-x)"}, {TField::EditBoundX1, "0"}, {TField::EditBoundX2, "1"},
                   {TField::EditSegmX, "4"}},
                  ErrSqrtArgument,
                  {"it arose at x = 1.25, y = -2, one segment past the bound x = 1: the walk draws one more column "
                   "when its last step lands on the bound or just below it",
                   Holes}},
        TPassCase{{{TField::EditRov, "sqrt(1-y)"}, {TField::EditBoundY1, "0"}, {TField::EditBoundY2, "1"}},
                  ErrSqrtArgument,
                  {"it arose at x = -1.92, y = 1.0000000000000004, just past the bound y = 1: the steps are added one "
                   "by one, and their rounding carries the last cell's edge over the bound",
                   Holes}},
        TPassCase{{{TField::EditRov, "ln(x+2)"}}, ErrLogArgument, {"it arose at x = -2, y = -2", Holes}},
        TPassCase{{{TField::EditRov, "exp(1000*x)"}}, "Floating point overflow.",
                  {"it arose at x = 0.7200000000000006, y = -2", Holes}},
        // A pole on the grid: the height range too.
        TPassCase{{{TField::EditRov, "1/x"}, {TField::EditBoundX1, "-1"}, {TField::EditBoundX2, "1"},
                   {TField::EditSegmX, "4"}},
                  ErrDivisionByZero,
                  {"it arose at x = 0, y = -2", Holes + Pole}},
        TPassCase{{{TField::EditSegmY, "0"}},
                  "Floating point division by zero.",
                  {"the field 'No. of Segments. (y)' (--segments-y) holds 0; write 1 or more"}},
        TPassCase{{{TField::EditAlfa, "0"}},
                  "Floating point division by zero.",
                  {"an angle of 0 puts the eye on an axis, where the projection divides by zero; write 0.1 instead, "
                   "in the field 'Perspective: Horizont. angle' (--alfa)"}},
        TPassCase{{{TField::EditSegmX, "-5"}},
                  ErrBadWalk,
                  {"each upper bound must lie above its lower bound, and the field 'No. of Segments. (x)' "
                   "(--segments-x) and the field 'No. of Segments. (y)' (--segments-y) must be 1 or more"}},
        TPassCase{{{TField::EditRov, "1/x"}}, ErrDivisionByZero,
                  {"it arose at x = 6.938893903907228e-16, y = -2",
                   Holes + Pole}},
        TPassCase{{}, "", {}}));

} // namespace
