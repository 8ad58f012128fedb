// Parameters: a formula with them draws what the same formula with the
// numbers written in draws, undeclared names fail as they always have, and
// each fault names its parameter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/options.h"
#include "document/render.h"
#include "document/settings_file.h"
#include "formula/formula.h"
#include "formula/hint.h"
#include "plot/parameters.h"
#include "test_support.h"

namespace {

// Keeps the plot beside the outcome, so that a test can compare both the pixels and the way the
// pass ended.
struct TDrawn {
    TDraw3D Plot;
    TPassOutcome Outcome;
};

// Runs a whole render pass: formula goes into the main formula field, parameters into the
// document's options, and each text in further becomes one more visible surface. Both sides of a
// comparison go through here, so they differ only in the arguments.
TDrawn Draw(const std::string& formula, const std::vector<TParameterText>& parameters,
            const std::vector<std::string>& further = {}, unsigned threads = 2)
{
    TDocument doc;
    Text(doc.Fields, TField::EditRov) = formula;
    Text(doc.Fields, TField::EditY2) = "2.50";
    doc.Options.Parameters = parameters;
    for (const std::string& f : further) doc.Surfaces.push_back({f, SurfaceColor(1), true});
    TDrawn d{NewPlot(), {}};
    TPassPlatform platform;
    platform.Threads = threads;
    d.Outcome = RenderDocument(d.Plot, doc, platform);
    return d;
}

// Compares the programs over every slot, by kind and by the bytes of the value. The bytes tell -0
// from 0, which == would call equal, and let a NaN match itself, which == would not.
bool SamePrograms(const TPostfix& a, const TPostfix& b)
{
    for (int i = 0; i < PostfixSlots; ++i)
        if (a.Slot[i].Kind != b.Slot[i].Kind || std::memcmp(&a.Slot[i].Value, &b.Slot[i].Value, sizeof(double)) != 0)
            return false;
    return true;
}

// Each case is checked twice: first the compiled programs and their error texts, then the outcome
// and pixels of a full pass. Cases that fail to compile count too, as both spellings must then
// fail with the same text.
TEST(Parameters, DrawAsTheNumbersWrittenIn)
{
    // The written form puts each value in brackets because a parameter stands for a whole number,
    // not for its digits: with a = 1, 2a has to behave as 2(1) and must not read as 21.
    const struct {
        std::string withNames;
        std::vector<TParameterText> parameters;
        std::string written;
    } cases[] = {
        {"a*sin(x)*cos(b*y)", {{"a", "1.5"}, {"b", "-0.7"}}, "(1.5)*sin(x)*cos((-0.7)*y)"},
        {"amp*exp(-x^2-y^2)", {{"amp", "-4"}}, "(-4)*exp(-x^2-y^2)"},
        {"x^e-y^e", {{"e", "3"}}, "x^(3)-y^(3)"},
        {"x^e+y", {{"e", "-2"}}, "x^(-2)+y"},         // fails at x = 0, as the number does
        {"Q*x+q*y", {{"q", "0.1"}}, "(0.1)*x+(0.1)*y"}, // either case is the name
        {"w*x", {{"w", "2.5E1"}}, "(25)*x"},          // the fields' exponent
        {"w*x", {{"w", " 1e-3 "}}, "(0.001)*x"},
        {"zero*x+y", {{"zero", "-0"}}, "(-0)*x+y"},
        {"big*x", {{"big", "123456789012345678901234567890"}}, "(123456789012345678901234567890)*x"},
        {"c-c+y^c", {{"c", "2"}, {"cc", "7"}}, "(2)-(2)+y^(2)"},
        {"fa(m)+sin(x*m)", {{"m", "3"}}, "fa((3))+sin(x*(3))"},
        {"2a", {{"a", "1"}}, "2(1)"},      // malformed as the numbers are
        {"si(x)", {{"si", "3"}}, "(3)(x)"},
    };
    for (const auto& c : cases) {
        std::vector<TParameter> values;
        ASSERT_EQ(ParameterValues(c.parameters, values), "") << c.withNames;
        std::string err1, err2;
        TDraw3D plot{};
        // Only the first call gets the values; the second compiles plain numbers and so serves as
        // the reference.
        const TPostfix named = CompilePostfix(plot, c.withNames, err1, values);
        const TPostfix written = CompilePostfix(plot, c.written, err2);
        EXPECT_EQ(err1, err2) << c.withNames;
        EXPECT_TRUE(SamePrograms(named, written)) << c.withNames;
        const TDrawn a = Draw(c.withNames, c.parameters), b = Draw(c.written, {});
        EXPECT_EQ(a.Outcome.End, b.Outcome.End) << c.withNames;
        EXPECT_EQ(a.Outcome.Err, b.Outcome.Err) << c.withNames;
        EXPECT_EQ(DifferentPixels(a.Plot.Image, b.Plot.Image), 0) << c.withNames;
    }
}

TEST(Parameters, EverySurfaceUsesThemOnAnyNumberOfThreads)
{
    const std::vector<TParameterText> parameters{{"h", "0.3"}, {"amp", "1.25"}};
    // The reference has the numbers written in and is drawn on one thread, so neither parameters
    // nor the sharing of work among threads can affect it.
    const TDrawn reference = Draw("(1.25)*x*y/4", {}, {"(0.3)+x/4"}, 1);
    ASSERT_EQ(reference.Outcome.End, TPassEnd::Drawn);
    for (unsigned threads : {1u, 2u, 3u}) {
        const TDrawn d = Draw("amp*x*y/4", parameters, {"h+x/4"}, threads);
        ASSERT_EQ(d.Outcome.End, TPassEnd::Drawn) << d.Outcome.Err;
        EXPECT_EQ(DifferentPixels(d.Plot.Image, reference.Plot.Image), 0) << threads;
    }
}

// A name the parameters do not give fails with the text it always had.
TEST(Parameters, UndeclaredNamesFailAsAlways)
{
    // The names are picked to tempt a reader that matches only part of a word: ab and aa could
    // split into a and b, and sina or sinx could start with si. Names must match as whole words.
    const std::vector<TParameterText> parameters{{"a", "1"}, {"b", "2"}, {"si", "3"}};
    std::vector<TParameter> values;
    ASSERT_EQ(ParameterValues(parameters, values), "");
    for (const char* formula : {"c*x", "ab*x", "a b", "sina", "xa", "sin(a", "e*x", "bx+a", "sinx", "aa"}) {
        std::string before, after;
        TDraw3D plot{};
        // The same formula is compiled without and then with the values; the text of the first run
        // is what the second has to repeat.
        CompilePostfix(plot, formula, before);
        CompilePostfix(plot, formula, after, values);
        EXPECT_EQ(before, ErrBadExpression) << formula;
        EXPECT_EQ(after, before) << formula;
        const TDrawn withThem = Draw(formula, parameters), without = Draw(formula, {});
        EXPECT_EQ(withThem.Outcome.Err, without.Outcome.Err) << formula;
        EXPECT_EQ(withThem.Outcome.Failure, without.Outcome.Failure) << formula;
    }
}

// The hints beside a formula's error know the parameters' names as words.
TEST(Parameters, HintsKnowTheirNames)
{
    std::vector<TParameter> values;
    ASSERT_EQ(ParameterValues({{"amp", "2"}}, values), "");
    // The formula's real trouble is the open bracket, so with amp declared the hint must not blame
    // amp. The check after it leaves the values out and expects amp to be blamed, which shows that
    // the values make the difference.
    const std::string unclosed = FormulaHint("amp*x*(y", ErrBadExpression, values);
    EXPECT_EQ(unclosed.find("'amp'"), std::string::npos) << unclosed;
    EXPECT_NE(FormulaHint("amp*x*(y", ErrBadExpression).find("'amp' at position 1 is not a known word"), std::string::npos);
    EXPECT_NE(FormulaHint("c*amp", ErrBadExpression, values).find("'c' at position 1"), std::string::npos);
    // A proposed rewrite compiles with the parameters.
    EXPECT_NE(FormulaHint("2amp", ErrBadExpressionEval, values).find("`2*amp`"), std::string::npos)
        << FormulaHint("2amp", ErrBadExpressionEval, values);
}

TEST(Parameters, FaultsNameTheParameter)
{
    // An empty fault means the parameter is accepted. The list called before holds the parameters
    // given earlier, against which a repeated name is found whatever its case, as with a after A.
    // Of the values too large, 1e400 would still fit an 80-bit extended number but no double,
    // while 1e5000 fits neither.
    const struct {
        TParameterText parameter;
        std::vector<TParameterText> before;
        const char* fault;
    } cases[] = {
        {{"x", "1"}, {}, "parameter 'x': the name is the formula's variable x"},
        {{"Y", "1"}, {}, "parameter 'Y': the name is the formula's variable Y"},
        {{"t", "1"}, {}, "parameter 't': the name is the formula's variable t"},
        {{"Pi", "1"}, {}, "parameter 'Pi': the name is the formula's Pi"},
        {{"sqrt", "1"}, {}, "parameter 'sqrt': the name is the formula's function sqrt"},
        {{"FA", "1"}, {}, "parameter 'FA': the name is the formula's function FA"},
        {{"", "1"}, {}, "parameter '': a parameter needs a name"},
        {{"a1", "1"}, {}, "parameter 'a1': a parameter's name is letters only"},
        {{"\xc3\xa1", "1"}, {}, "parameter '\xc3\xa1': a parameter's name is letters only"},
        {{"a", "1"}, {{"A", "2"}}, "parameter 'a': given twice"},
        {{"a", "1,5"}, {}, "parameter 'a': the value '1,5' is no number within the double range"},
        {{"a", "1e400"}, {}, "parameter 'a': the value '1e400' is no number within the double range"},
        {{"a", "1e5000"}, {}, "parameter 'a': the value '1e5000' is no number within the double range"},
        {{"a", "pi"}, {}, "parameter 'a': the value 'pi' is no number within the double range"},
        {{"a", "-1.5e-3"}, {}, ""},
        {{"abc", ""}, {}, ""}, // an empty value reads as 0, as an empty field does
    };
    for (const auto& c : cases) EXPECT_EQ(ParameterFault(c.parameter, c.before), c.fault) << c.parameter.Name;

    // The pass ends with the fault before it draws; the command line's option says it too.
    const TDrawn d = Draw("a*x", {{"a", "x"}});
    // The kind of failure is checked as well as the text, so a bad value is not mistaken for a
    // fault in the formula.
    EXPECT_EQ(d.Outcome.Failure, TPassFailure::Parameter);
    EXPECT_EQ(d.Outcome.Err, "parameter 'a': the value 'x' is no number within the double range");
    TDocument doc;
    const TOption* o = FindOption("param");
    ASSERT_NE(o, nullptr);
    // Read returns the fault as text. It splits at the first equals sign, so a=1=2 gives the name
    // a and the value 1=2.
    EXPECT_EQ(o->Read(doc, *o, "a"), "--param takes NAME=VALUE, as a=2.5");
    EXPECT_EQ(o->Read(doc, *o, "cos=1"), "--param: parameter 'cos': the name is the formula's function cos");
    EXPECT_EQ(o->Read(doc, *o, "a=1=2"), "--param: parameter 'a': the value '1=2' is no number within the double range");
    // None of the refused texts may leave a parameter behind in the document.
    EXPECT_TRUE(doc.Options.Parameters.empty());
}

TEST(Parameters, SettingsKeepThem)
{
    TDocument doc;
    Text(doc.Fields, TField::EditRov) = "a*sin(x)+bee";
    // The value -2e-1 is compared as typed after the round trip, so writing it back as -0.2 would
    // fail.
    doc.Options.Parameters = {{"a", "1.5"}, {"bee", "-2e-1"}};
    const TResult<std::string> written = SettingsText(doc);
    ASSERT_TRUE(written) << written.Reason();
    const std::string& json = *written;
    EXPECT_NE(json.find("\"a=1.5\""), std::string::npos) << json;
    const TResult<TSettingsRead> read = ReadSettingsText(json, "test");
    ASSERT_EQ(read.Reason(), "");
    EXPECT_EQ(read->Doc.Options.Parameters, doc.Options.Parameters);
    // Turning the second entry into A=2 makes it clash with a, since names ignore case. The reader
    // must refuse the text and name both the key and the parameter.
    std::string twice = json;
    twice.replace(twice.find("\"bee=-2e-1\""), 12, "\"A=2\"");
    EXPECT_EQ(ReadSettingsText(twice, "test").Reason(),
              "cannot open test: the key \"param\": --param: parameter 'A': given twice");
}

} // namespace
