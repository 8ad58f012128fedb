/*
 * Checks how a formula's text becomes a postfix program, first one token at a time through
 * ReadToken, then whole formulas through CompilePostfix. Tables of cases drive most tests: a token
 * is a kind byte with a value, '$' marks a number, and '%' fills the slots after the program's
 * end. Bad formulas are expected to come back as a text in err, while a number too large for a
 * double leaves both functions as a thrown FloatFault. The limits on tokens and on waiting
 * operators are tested on both sides, at the last size that fits and at the first that does not.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "base/float_fault.h"

namespace {

// Given by its bits because ExpectProgram compares numbers bit for bit, and a rounded decimal
// could miss by the last bit.
const double Pi = std::bit_cast<double>(uint64_t{0x400921FB54442D18});

TToken Num(double v)
{
    return {'$', v};
}

// The value is 0 and not left open: ExpectProgram compares the value of operator and variable
// slots too.
TToken Op(unsigned char kind)
{
    return {kind, 0};
}

std::string Repeat(const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// The program must fill the first slots exactly and leave end markers behind.
void ExpectProgram(const TPostfix& program, const std::vector<TToken>& expected, const std::string& formula)
{
    // One slot fewer than there are, since the last must stay free for an end marker.
    ASSERT_LE(expected.size(), static_cast<size_t>(PostfixSlots - 1)) << formula;
    // Runs over every slot and not just the program's length, so tokens left behind after the end
    // are found as well.
    for (size_t i = 0; i < static_cast<size_t>(PostfixSlots); ++i) {
        const TToken want = i < expected.size() ? expected[i] : Op('%');
        EXPECT_EQ(program.Slot[i].Kind, want.Kind) << formula << " slot " << i;
        // Comparing bits tells 0 from -0, which == would take as equal.
        EXPECT_EQ(std::bit_cast<uint64_t>(program.Slot[i].Value), std::bit_cast<uint64_t>(want.Value))
            << formula << " slot " << i;
    }
}

struct TReadCase {
    std::string S;
    // Counts from 1: in "12.5*X" the X is at 6, while 0, negative places and 7 find nothing.
    int Pos;
    bool Found;
    unsigned char Kind;
    double Value; // for a number
    int Len;      // for a number
};

// Reading starts wherever Pos points, even inside a number: at 3 the text left is ".5*X", which
// gives 0.5 with length 2. A run with two points is still taken whole, but as kind '#' with value
// 0: "1.2.3)" gives length 5 and stops before the bracket.
const TReadCase ReadCases[] = {
    {"12.5*X", 1, true, '$', 12.5, 4},
    {"12.5*X", 3, true, '$', 0.5, 2}, // a run may start with its point
    {"12.5*X", 5, true, '*', 0, 0},
    {"12.5*X", 6, true, 'X', 0, 0},
    {"12.5*X", 7, false, 0, 0, 0},
    {"12.5*X", 0, false, 0, 0, 0},
    {"12.5*X", -3, false, 0, 0, 0},
    {"", 1, false, 0, 0, 0},
    {"007", 1, true, '$', 7, 3},
    {"0.1", 1, true, '$', 0.1, 3},
    {"1.2.3)", 1, true, '#', 0, 5},
    {"1..2", 1, true, '#', 0, 4},
    {"\xCA(", 1, true, TokExp, 0, 0},
};

TEST(ReadToken, ReadsOneToken)
{
    for (const TReadCase& c : ReadCases) {
        // Values no case expects, so that an output ReadToken did not touch can be told from one
        // it set.
        double value = -7;
        unsigned char kind = '?';
        int len = -7;
        const bool found = ReadToken(c.S, c.Pos, value, kind, len);
        EXPECT_EQ(found, c.Found) << c.S << " at " << c.Pos;
        if (!c.Found) {
            EXPECT_EQ(kind, '?') << c.S << " at " << c.Pos;
            continue;
        }
        EXPECT_EQ(kind, c.Kind) << c.S << " at " << c.Pos;
        const bool number = c.Kind == '$' || c.Kind == '#';
        // Value and Len are left alone unless a number was read.
        EXPECT_EQ(value, number ? c.Value : -7) << c.S << " at " << c.Pos;
        EXPECT_EQ(len, number ? c.Len : -7) << c.S << " at " << c.Pos;
    }
}

TEST(ReadToken, NumberBeyondDoubleRangeOverflowsWhenStored)
{
    // Both have 309 digits. The first is the largest double, 1.7976931348623157e308; the second
    // lies more than half a step above it, so it cannot round back down and must overflow.
    const std::string justInRange = "17976931348623157" + std::string(292, '0');
    const std::string justBeyond = "17976931348623159" + std::string(292, '0');
    double value = 0;
    unsigned char kind = 0;
    int len = 0;
    ASSERT_TRUE(ReadToken(justInRange, 1, value, kind, len));
    EXPECT_EQ(value, 1.7976931348623157e308);
    for (const std::string& s : {justBeyond, std::string(400, '9'), std::string(10000, '1') + ".5"}) {
        try {
            ReadToken(s, 1, value, kind, len);
            ADD_FAILURE() << s.size() << " digits read without a fault";
        } catch (const FloatFault& f) {
            // The kind is checked too, so a fault of another sort does not pass for an overflow.
            EXPECT_EQ(f.Kind(), FaultKind::Overflow);
        }
    }
}

TEST(ReadToken, NumberBelowDoubleRangeIsZero)
{
    // The first is 1e-401, far below the smallest positive double of about 4.9e-324. The result
    // must be plain +0 and no fault, with the whole run of digits counted in the length.
    for (const std::string& s : {"0." + std::string(400, '0') + "1", "0." + std::string(6000, '0') + "1"}) {
        double value = -7;
        unsigned char kind = 0;
        int len = 0;
        ASSERT_TRUE(ReadToken(s, 1, value, kind, len));
        EXPECT_EQ(kind, '$');
        EXPECT_EQ(std::bit_cast<uint64_t>(value), 0u);
        EXPECT_EQ(len, static_cast<int>(s.size()));
    }
}

struct TProgramCase {
    std::string Formula;
    std::vector<TToken> Program;
};

// Powers group from the left: 2^3^2 is (2^3)^2 = 64, not 512. A leading minus waits for the powers
// and products after it, so -2^2 is -(2^2) = -4, but it is applied before a following plus.
// Incomplete formulas such as "x+", "2x" and "()" compile without an error here, and their
// programs are pinned just as they come out.
const TProgramCase Programs[] = {
    {"-4*exp(-x^2-y^2)",
     {Num(4), Op('X'), Num(2), Op('^'), Op(TokNeg), Op('Y'), Num(2), Op('^'), Op('-'), Op(TokExp), Op('*'),
      Op(TokNeg)}},
    {"pi", {Num(Pi)}},
    {"2^3^2", {Num(2), Num(3), Op('^'), Num(2), Op('^')}},
    {"8/4/2", {Num(8), Num(4), Op('/'), Num(2), Op('/')}},
    {"x-y+z", {Op('X'), Op('Y'), Op('-'), Op('Z'), Op('+')}},
    {"-2^2", {Num(2), Num(2), Op('^'), Op(TokNeg)}},
    {"(-2)^2", {Num(2), Op(TokNeg), Num(2), Op('^')}},
    {"-x*y+z", {Op('X'), Op('Y'), Op('*'), Op(TokNeg), Op('Z'), Op('+')}},
    {"-x+y", {Op('X'), Op(TokNeg), Op('Y'), Op('+')}},
    {"x+y*z^k", {Op('X'), Op('Y'), Op('Z'), Op('K'), Op('^'), Op('*'), Op('+')}},
    {"x^y*z", {Op('X'), Op('Y'), Op('^'), Op('Z'), Op('*')}},
    {"sin(cos(x))", {Op('X'), Op(TokCos), Op(TokSin)}},
    {"sin(x)^2", {Op('X'), Op(TokSin), Num(2), Op('^')}},
    {"-sin(x)", {Op('X'), Op(TokSin), Op(TokNeg)}},
    {"fa(t)*r-s/n", {Op('T'), Op(TokFa), Op('R'), Op('*'), Op('S'), Op('N'), Op('/'), Op('-')}},
    {"abs(x)+sqr(y)+sqrt(z)+ln(k)+tan(t)+arctan(r)+arcsin(s)+arccos(n)",
     {Op('X'), Op(TokAbs), Op('Y'), Op(TokSqr), Op('+'), Op('Z'), Op(TokSqrt), Op('+'), Op('K'), Op(TokLn),
      Op('+'), Op('T'), Op(TokTan), Op('+'), Op('R'), Op(TokArctan), Op('+'), Op('S'), Op(TokArcsin), Op('+'),
      Op('N'), Op(TokArccos), Op('+')}},
    {"1,5*x", {Num(1.5), Op('X'), Op('*')}},
    {"0.1", {Num(0.1)}},
    {"123456789012345678901234567890", {Num(1.2345678901234568e29)}},
    {"2x", {Num(2), Op('X')}},
    {"x(y)", {Op('X'), Op('Y')}},
    {"2pi", {Num(2), Num(Pi)}},
    {"x+", {Op('X'), Op('+')}},
    {"*x", {Op('X'), Op('*')}},
    {"()", {}},
    {"sin()", {Op(TokSin)}},
    {"+", {}},
    {Repeat("(", 255) + "x" + Repeat(")", 255), {Op('X')}}, // the operator stack full to its last entry
};

TEST(CompilePostfix, FormulaCompilesToProgram)
{
    const TDraw3D plot{};
    for (const TProgramCase& c : Programs) {
        // Filled beforehand to show that a successful compile clears the text.
        std::string err = "left over";
        const TPostfix program = CompilePostfix(plot, c.Formula, err);
        EXPECT_EQ(err, "") << c.Formula;
        ExpectProgram(program, c.Program, c.Formula);
    }
}

TEST(CompilePostfix, ProgramOf255TokensKeepsEndMarkerInLastSlot)
{
    const TDraw3D plot{};
    std::string err;
    // 128 operands and 127 pluses make 255 tokens, in slots 0 to 254. Slot 253 holds the last x,
    // 254 the last plus, and 255 is left for the end marker.
    const TPostfix program = CompilePostfix(plot, std::string("x") + Repeat("+x", 127), err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(program.Slot[253].Kind, 'X');
    EXPECT_EQ(program.Slot[254].Kind, '+');
    EXPECT_EQ(program.Slot[255].Kind, '%');
}

struct TFailureCase {
    std::string Formula;
    const char* Err;
};

// In ")x(" and "(x))+((y)" the brackets agree in number but one closes before it opens, so
// counting alone would not catch them. In the sin( case each level brings a function and a
// bracket, so 128 levels make 256 waiting entries, one more than the 255 brackets that compile.
const TFailureCase Failures[] = {
    {"1.2.3", ErrBadNumber},
    {"1..2", ErrBadNumber},
    {"x+1.2.3*y", ErrBadNumber},
    {")x(", ErrBadExpression},
    {"(x))+((y)", ErrBadExpression},
    {"((x)", ErrBadExpression},
    {"", ErrBadExpression},
    {"sin x", ErrBadExpression},
    {"-x" + Repeat("+x", 127), ErrBadExpression},          // 256 tokens
    {"1" + Repeat("+1", 128), ErrBadExpression},           // 257 tokens
    {Repeat("(", 256) + "x" + Repeat(")", 256), ErrBadExpression}, // 256 operators waiting
    {Repeat("sin(", 128) + "x" + Repeat(")", 128), ErrBadExpression},
    {Repeat("(", 5000) + "x" + Repeat(")", 5000), ErrBadExpression},
    {Repeat("x+", 5000) + "x", ErrBadExpression},
};

TEST(CompilePostfix, FailureGivesCompilerText)
{
    const TDraw3D plot{};
    for (const TFailureCase& c : Failures) {
        std::string err;
        CompilePostfix(plot, c.Formula, err);
        // Cut to 40 characters because some of these formulas are thousands long.
        EXPECT_EQ(err, c.Err) << c.Formula.substr(0, 40);
    }
}

TEST(CompilePostfix, NumberTooLargeForDoubleOverflows)
{
    const TDraw3D plot{};
    std::string err;
    try {
        // The oversized number comes second, so the fault is raised in mid-formula and has to pass
        // out through the compiler instead of turning into an err text.
        CompilePostfix(plot, "x+" + std::string(400, '7'), err);
        ADD_FAILURE() << "400 digits compiled";
    } catch (const FloatFault& f) {
        EXPECT_EQ(f.Kind(), FaultKind::Overflow);
    }
}

} // namespace
