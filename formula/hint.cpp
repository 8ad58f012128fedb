#include "formula/hint.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "base/float_fault.h"
#include "base/printable.h"
#include "formula/formula.h"

namespace {

constexpr std::string_view Operators = "+-*/^";
constexpr std::string_view VariableLetters = "KNRSTXYZ";
constexpr std::string_view FunctionNames[] = {"ABS", "SIN", "SQR", "SQRT", "COS", "ARCTAN",
                                              "ARCSIN", "ARCCOS", "EXP", "LN", "TAN", "FA"};

// What is wrong, and the formula with that one thing put right, when there
// is a mechanical way to; the hint proposes the rewrite only once it compiles.
struct TFinding {
    std::string Text;
    std::optional<std::string> Rewrite;
};

// Words of other languages and their spelling here: Instead replaces the
// word, or is empty where no word does (Note says what to write instead).
struct TAlias {
    std::string_view Word, Instead, Note;
};
constexpr TAlias Aliases[] = {
    {"LOG", "ln", "ln is the natural logarithm"},
    {"LG", "", "ln(x)/ln(10) is the common logarithm"},
    {"LOG10", "", "ln(x)/ln(10) is the common logarithm"},
    {"ATAN", "arctan", ""},
    {"ATN", "arctan", ""},
    {"ARCTG", "arctan", ""},
    {"ASIN", "arcsin", ""},
    {"ACOS", "arccos", ""},
    {"TG", "tan", ""},
    {"E", "exp(1)", "e is exp(1)"},
    {"POW", "", "x^y is a power"},
    {"FACT", "fa", "fa is the factorial"},
    {"SQUARE", "sqr", ""},
};

bool IsIn(std::string_view set, char c) { return c != 0 && set.find(c) != std::string_view::npos; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsFunction(std::string_view w)
{
    for (std::string_view f : FunctionNames)
        if (w == f) return true;
    return false;
}
bool EndsOperand(char c) { return IsDigit(c) || IsLetter(c) || c == ')' || c == '.'; }
bool StartsOperand(char c) { return IsDigit(c) || IsLetter(c) || c == '(' || c == '.'; }

std::string At(size_t i) { return " at position " + std::to_string(i + 1); }
// What was typed, quoted and printable: a hint quotes the formula's own bytes.
std::string Quoted(std::string_view s)
{
    std::string q(1, '\'');
    q += Printable(s);
    return q += '\'';
}

// s with [from, to) replaced by what.
std::string Replaced(const std::string& s, size_t from, size_t to, std::string_view what)
{
    return s.substr(0, from) + std::string(what) + s.substr(to);
}

// The upper-case word of letters that ends just before end.
std::string WordBefore(const std::string& s, size_t end)
{
    size_t k = end;
    while (k > 0 && IsLetter(s[k - 1])) --k;
    std::string w = s.substr(k, end - k);
    for (char& c : w) c = Upper(c);
    return w;
}

// The end of the operand that starts at i: a number, a word with its
// parenthesised argument, or a parenthesised group.
size_t OperandEnd(const std::string& s, size_t i)
{
    if (i < s.size() && s[i] == '(') {
        int depth = 0;
        for (size_t j = i; j < s.size(); ++j) {
            depth += s[j] == '(' ? 1 : s[j] == ')' ? -1 : 0;
            if (depth == 0) return j + 1;
        }
        return s.size();
    }
    size_t j = i;
    while (j < s.size() && (IsDigit(s[j]) || s[j] == '.' || IsLetter(s[j]))) ++j;
    if (j > i && j < s.size() && s[j] == '(' && IsLetter(s[j - 1])) return OperandEnd(s, j);
    return j;
}

// A number written with an exponent, as plain decimals: "1e3" -> "1000".
std::string WithoutExponent(std::string_view mantissa, long exponent)
{
    std::string digits;
    long point = -1;
    for (char c : mantissa) {
        if (c == '.') point = static_cast<long>(digits.size());
        else digits += c;
    }
    if (point < 0) point = static_cast<long>(digits.size());
    point += exponent;
    if (point > 40 || point < -40) return {}; // too long to be worth writing out
    if (point <= 0) {
        digits = std::string(static_cast<size_t>(1 - point), '0') + digits;
        point = 1;
    }
    while (static_cast<long>(digits.size()) < point) digits += '0';
    std::string out = digits.substr(0, static_cast<size_t>(point));
    std::string frac = digits.substr(static_cast<size_t>(point));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    const size_t lead = std::min(out.find_first_not_of('0'), out.size() - 1);
    out = out.substr(lead);
    return frac.empty() ? out : out + "." + frac;
}

TFinding NumberHint(const std::string& s, size_t i, size_t& end)
{
    size_t j = i, points = 0;
    while (j < s.size() && (IsDigit(s[j]) || s[j] == '.')) points += s[j++] == '.';
    end = j;
    const std::string_view run(s.data() + i, j - i);
    if (j < s.size() && Upper(s[j]) == 'E') {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        const size_t digits = k;
        while (k < s.size() && IsDigit(s[k])) ++k;
        if (k > digits && points <= 1 && run != ".") {
            // Past a few digits the exponent is too long to read, let alone write out.
            const std::string plain =
                k - digits <= 6 ? WithoutExponent(run, std::stol(s.substr(j + 1, k - j - 1))) : std::string();
            const std::string text = Quoted(s.substr(i, k - i)) + At(i) + ": numbers have no exponent here";
            if (plain.empty()) return {text, {}};
            return {text, Replaced(s, i, k, plain)};
        }
    }
    if (points > 1) return {Quoted(run) + At(i) + " has more than one decimal point", {}};
    if (run == ".") return {"the point" + At(i) + " belongs inside a number, as in 0.5", {}};
    if (run.front() == '.') return {Quoted(run) + At(i) + " needs a digit before its point", Replaced(s, i, i, "0")};
    if (run.back() == '.') return {Quoted(run) + At(i) + " needs a digit after its point", Replaced(s, j - 1, j, "")};
    return {};
}

TFinding WordHint(const std::string& s, size_t i, size_t& end, std::span<const TParameter> parameters)
{
    size_t j = i;
    std::string word;
    while (j < s.size() && IsLetter(s[j])) word += Upper(s[j++]);
    end = j;
    const char next = j < s.size() ? s[j] : 0;
    const std::string typed = s.substr(i, j - i);
    if (word.size() == 1 && IsIn(VariableLetters, word[0])) return {};
    if (word == "PI") return {};
    for (const TParameter& p : parameters) {
        std::string name;
        for (char c : p.Name) name += Upper(c);
        if (word == name) return {};
    }
    if (IsFunction(word)) {
        if (next == '(') return {};
        return {Quoted(typed) + At(i) + " needs its argument in parentheses, as in " + typed + "(x)", {}};
    }
    for (const TAlias& a : Aliases) {
        if (word != a.Word) continue;
        std::string text = Quoted(typed) + At(i) + " is not a known word";
        if (!a.Note.empty()) text += ": " + std::string(a.Note);
        if (!a.Instead.empty()) return {text, Replaced(s, i, j, a.Instead)};
        // The common logarithm of its parenthesised argument.
        if ((word == "LG" || word == "LOG10") && next == '(') {
            const size_t argumentEnd = OperandEnd(s, j);
            return {text, Replaced(s, i, argumentEnd, "(ln" + s.substr(j, argumentEnd - j) + "/ln(10))")};
        }
        return {text, {}};
    }
    // A function name run together with its argument: "sinx".
    for (std::string_view f : FunctionNames)
        if (word.size() > f.size() && word.compare(0, f.size(), f) == 0
            && !IsFunction(std::string_view(word).substr(0, f.size() + 1)))
            return {Quoted(typed) + At(i) + " is not a known word: a function's argument goes in parentheses",
                    Replaced(s, i, j, typed.substr(0, f.size()) + "(" + typed.substr(f.size()) + ")")};
    // Variables side by side: "xy".
    bool variables = true;
    for (char c : word) variables = variables && IsIn(VariableLetters, c);
    if (variables) {
        std::string product;
        for (char c : typed) {
            if (!product.empty()) product += '*';
            product += c;
        }
        return {Quoted(typed) + At(i) + " is not a known word: a product needs its *", Replaced(s, i, j, product)};
    }
    return {Quoted(typed) + At(i) + " is not a known word (functions: sin cos tan arctan arcsin arccos exp ln "
                                     "sqrt sqr abs fa; variables x and y; the constant pi)",
            {}};
}

// The first run of blanks: between a function and its argument it becomes
// parentheses, between two operands a *, anywhere else it goes.
TFinding BlankHint(const std::string& s, size_t blank)
{
    size_t after = blank;
    while (after < s.size() && IsBlank(s[after])) ++after;
    const std::string text = "the space" + At(blank) + " is not allowed";
    const char before = blank > 0 ? s[blank - 1] : 0, next = after < s.size() ? s[after] : 0;
    const bool function = IsLetter(before) && IsFunction(WordBefore(s, blank));
    if (function && next != '(' && StartsOperand(next)) {
        const size_t argumentEnd = OperandEnd(s, after);
        return {text + ": a function's argument goes in parentheses",
                s.substr(0, blank) + "(" + s.substr(after, argumentEnd - after) + ")" + s.substr(argumentEnd)};
    }
    if (!function && EndsOperand(before) && StartsOperand(next))
        return {text + ": a product needs its *", Replaced(s, blank, after, "*")};
    return {text, Replaced(s, blank, after, "")};
}

// The first thing the normaliser or the compiler rejects, in the order of
// the text.
TFinding ExpressionHint(const std::string& s, std::span<const TParameter> parameters)
{
    if (s.empty()) return {"the formula is empty", {}};
    if (const size_t blank = s.find_first_of(" \t"); blank != std::string::npos) return BlankHint(s, blank);
    int depth = 0;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        size_t end = i + 1;
        TFinding hint;
        if (IsDigit(c) || c == '.' || c == ',') {
            if (c == ',') {
                ++i;
                continue; // a decimal comma reads as a point
            }
            hint = NumberHint(s, i, end);
        } else if (IsLetter(c)) {
            hint = WordHint(s, i, end, parameters);
        } else if (IsIn(Operators, c)) {
            const char next = i + 1 < s.size() ? s[i + 1] : 0;
            if (c == '*' && next == '*') {
                hint = {"'**'" + At(i) + ": ^ is a power", Replaced(s, i, i + 2, "^")};
            } else if ((next == '-' || next == '+') && i + 2 <= s.size()) {
                const size_t operandEnd = OperandEnd(s, i + 2);
                hint = {Quoted(s.substr(i, 2)) + At(i) + ": a sign after an operator needs parentheses",
                        s.substr(0, i + 1) + "(" + s.substr(i + 1, operandEnd - i - 1) + ")" + s.substr(operandEnd)};
            } else if (IsIn(Operators, next) || next == ')') {
                hint = {Quoted(std::string(1, next)) + At(i + 1) + " cannot follow " + Quoted(std::string(1, c)), {}};
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) hint = {"the ')'" + At(i) + " closes no '('", {}};
        } else {
            hint.Text = Quoted(std::string(1, c)) + At(i) + " is not part of the formula language";
            if (c == '[' || c == '{') hint.Rewrite = Replaced(s, i, i + 1, "(");
            if (c == ']' || c == '}') hint.Rewrite = Replaced(s, i, i + 1, ")");
        }
        if (!hint.Text.empty()) return hint;
        i = end;
    }
    if (depth > 0)
        return {depth == 1 ? "one '(' is not closed" : std::to_string(depth) + " '(' are not closed",
                s + std::string(static_cast<size_t>(depth), ')')};
    return {};
}

// Two operands side by side, which the evaluator finds with a value left over.
TFinding ProductHint(const std::string& s)
{
    for (size_t i = 1; i < s.size(); ++i) {
        const char a = s[i - 1], b = s[i];
        const bool numberThenOperand = (IsDigit(a) || a == '.') && (IsLetter(b) || b == '(');
        const bool closeThenOperand = a == ')' && (IsDigit(b) || IsLetter(b) || b == '(');
        const bool letterThenOpen = IsLetter(a) && b == '(' && !IsFunction(WordBefore(s, i));
        const bool letterThenNumber = IsLetter(a) && IsDigit(b);
        if (EndsOperand(a) && (numberThenOperand || closeThenOperand || letterThenOpen || letterThenNumber))
            return {"nothing joins " + Quoted(s.substr(0, i)) + " and what follows" + At(i) + ": a product needs its *",
                    Replaced(s, i, i, "*")};
    }
    if (IsIn(Operators, s.back())) return {"the formula ends with " + Quoted(std::string(1, s.back())), {}};
    if (IsIn("*/^", s.front())) return {"the formula starts with " + Quoted(std::string(1, s.front())), {}};
    if (s.find("()") != std::string::npos) return {"'()'" + At(s.find("()")) + " holds nothing", {}};
    return {};
}

// What the compiler or, for a value left over, the evaluator rejects first:
// the evaluator's other texts tell of a point, not of the formula.
TFinding FirstFinding(const std::string& formula, std::span<const TParameter> parameters)
{
    TDraw3D plot{};
    std::string err;
    const TPostfix program = CompilePostfix(plot, formula, err, parameters);
    if (err == ErrBadExpression || err == ErrBadNumber) return ExpressionHint(formula, parameters);
    if (!err.empty()) return {};
    plot.X = 1;
    plot.Y = 1;
    try {
        EvaluatePostfix(plot, program, err);
    } catch (const FloatFault&) {
        return {};
    }
    return err == ErrBadExpressionEval ? ProductHint(formula) : TFinding{};
}

// Rewrites put right one fault at a time; past this many the hint proposes none.
constexpr int MaxRewrites = 32;

// The rewrite carried on until it compiles, or none.
std::optional<std::string> Proposal(std::optional<std::string> rewrite, std::span<const TParameter> parameters)
{
    for (int step = 0; rewrite && step < MaxRewrites; ++step) {
        TFinding next = FirstFinding(*rewrite, parameters);
        if (next.Text.empty()) return rewrite;
        rewrite = std::move(next.Rewrite);
    }
    return std::nullopt;
}

// The finding's text, with the formula it proposes in backticks.
std::string Proposed(TFinding finding, std::span<const TParameter> parameters)
{
    if (const std::optional<std::string> proposal = Proposal(std::move(finding.Rewrite), parameters))
        return finding.Text + "; write `" + Printable(*proposal) + "`";
    return finding.Text;
}

} // namespace

std::string FormulaHint(const std::string& formula, const std::string& err, std::span<const TParameter> parameters)
{
    if (err == ErrBadExpression || err == ErrBadNumber) return Proposed(ExpressionHint(formula, parameters), parameters);
    if (err == ErrBadExpressionEval) return Proposed(ProductHint(formula), parameters);
    return {};
}
