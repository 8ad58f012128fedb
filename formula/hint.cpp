#include "formula/hint.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string_view>

#include "base/printable.h"
#include "formula/formula.h"

namespace {

constexpr std::string_view Operators = "+-*/^";
constexpr std::string_view VariableLetters = "KNRSTXYZ";
constexpr std::string_view FunctionNames[] = {"ABS", "SIN", "SQR", "SQRT", "COS", "ARCTAN",
                                              "ARCSIN", "ARCCOS", "EXP", "LN", "TAN", "FA"};

// Words of other languages and their spelling here.
struct TAlias {
    std::string_view Word, Instead;
};
constexpr TAlias Aliases[] = {
    {"LOG", "ln for the natural logarithm"},
    {"LG", "ln(x)/ln(10) for the common logarithm"},
    {"LOG10", "ln(x)/ln(10) for the common logarithm"},
    {"ATAN", "arctan"},
    {"ATN", "arctan"},
    {"ARCTG", "arctan"},
    {"ASIN", "arcsin"},
    {"ACOS", "arccos"},
    {"TG", "tan"},
    {"E", "exp(1) for e"},
    {"POW", "x^y for a power"},
    {"FACT", "fa for the factorial"},
    {"SQUARE", "sqr"},
};

bool IsIn(std::string_view set, char c) { return c != 0 && set.find(c) != std::string_view::npos; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsFunction(std::string_view w)
{
    for (std::string_view f : FunctionNames)
        if (w == f) return true;
    return false;
}

std::string At(size_t i) { return " at position " + std::to_string(i + 1); }
// What was typed, quoted and printable: a hint quotes the formula's own bytes.
std::string Quoted(std::string_view s)
{
    std::string q(1, '\'');
    q += Printable(s);
    return q += '\'';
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

std::string NumberHint(const std::string& s, size_t i, size_t& end)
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
            const std::string plain = WithoutExponent(run, std::stol(s.substr(j + 1, k - j - 1)));
            if (!plain.empty())
                return Quoted(s.substr(i, k - i)) + At(i) + ": numbers have no exponent here; write " + plain;
        }
    }
    if (points > 1) return Quoted(run) + At(i) + " has more than one decimal point";
    if (run == ".") return "the point" + At(i) + " belongs inside a number, as in 0.5";
    if (run.front() == '.') return Quoted(run) + At(i) + ": write 0" + std::string(run);
    if (run.back() == '.') return Quoted(run) + At(i) + ": write " + std::string(run.substr(0, run.size() - 1));
    return {};
}

std::string WordHint(const std::string& s, size_t i, size_t& end)
{
    size_t j = i;
    std::string word;
    while (j < s.size() && IsLetter(s[j])) word += Upper(s[j++]);
    end = j;
    const char next = j < s.size() ? s[j] : 0;
    const std::string typed = s.substr(i, j - i);
    if (word.size() == 1 && IsIn(VariableLetters, word[0])) return {};
    if (word == "PI") return {};
    if (IsFunction(word)) {
        if (next == '(') return {};
        return Quoted(typed) + At(i) + " needs its argument in parentheses, as in " + typed + "(x)";
    }
    for (const TAlias& a : Aliases)
        if (word == a.Word) return Quoted(typed) + At(i) + " is not a known word: write " + std::string(a.Instead);
    // A function name run together with its argument: "sinx".
    for (std::string_view f : FunctionNames)
        if (word.size() > f.size() && word.compare(0, f.size(), f) == 0
            && !IsFunction(std::string_view(word).substr(0, f.size() + 1)))
            return Quoted(typed) + At(i) + " is not a known word: write " + typed.substr(0, f.size()) + "("
                   + typed.substr(f.size()) + ")";
    // Variables side by side: "xy".
    bool variables = true;
    for (char c : word) variables = variables && IsIn(VariableLetters, c);
    if (variables) {
        std::string product;
        for (char c : typed) {
            if (!product.empty()) product += '*';
            product += c;
        }
        return Quoted(typed) + At(i) + " is not a known word: a product needs its *, as in " + product;
    }
    return Quoted(typed) + At(i) + " is not a known word (functions: sin cos tan arctan arcsin arccos exp ln "
                                    "sqrt sqr abs fa; variables x and y; the constant pi)";
}

// The first thing the normaliser or the compiler rejects, in the order of
// the text.
std::string ExpressionHint(const std::string& s)
{
    if (s.empty()) return "the formula is empty";
    if (const size_t blank = s.find_first_of(" \t"); blank != std::string::npos) {
        std::string joined;
        for (char c : s)
            if (c != ' ' && c != '\t') joined += c;
        return "the space" + At(blank) + " is not allowed: write " + joined;
    }
    int depth = 0;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        size_t end = i + 1;
        std::string hint;
        if (IsDigit(c) || c == '.' || c == ',') {
            if (c == ',') {
                ++i;
                continue; // a decimal comma reads as a point
            }
            hint = NumberHint(s, i, end);
        } else if (IsLetter(c)) {
            hint = WordHint(s, i, end);
        } else if (IsIn(Operators, c)) {
            const char next = i + 1 < s.size() ? s[i + 1] : 0;
            if (c == '*' && next == '*') {
                hint = "'**'" + At(i) + ": write ^ for a power";
            } else if ((next == '-' || next == '+') && i + 2 <= s.size()) {
                const size_t operandEnd = OperandEnd(s, i + 2);
                hint = Quoted(s.substr(i, 2)) + At(i) + ": a sign after an operator "
                       + "needs parentheses; write " + s.substr(0, i + 1) + "(" + s.substr(i + 1, operandEnd - i - 1)
                       + ")" + s.substr(operandEnd);
            } else if (IsIn(Operators, next) || next == ')') {
                hint = Quoted(std::string(1, next)) + At(i + 1) + " cannot follow " + Quoted(std::string(1, c));
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) hint = "the ')'" + At(i) + " closes no '('";
        } else {
            hint = Quoted(std::string(1, c)) + At(i) + " is not part of the formula language";
            if (c == '[' || c == '{') hint += "; write (";
            if (c == ']' || c == '}') hint += "; write )";
        }
        if (!hint.empty()) return hint;
        i = end;
    }
    if (depth > 0) return depth == 1 ? "one '(' is not closed: add a ')'" : std::to_string(depth) + " '(' are not closed";
    return {};
}

// Two operands side by side, which the evaluator finds with a value left over.
std::string ProductHint(const std::string& s)
{
    auto endsOperand = [](char c) { return IsDigit(c) || IsLetter(c) || c == ')' || c == '.'; };
    for (size_t i = 1; i < s.size(); ++i) {
        const char a = s[i - 1], b = s[i];
        const bool numberThenOperand = (IsDigit(a) || a == '.') && (IsLetter(b) || b == '(');
        const bool closeThenOperand = a == ')' && (IsDigit(b) || IsLetter(b) || b == '(');
        const bool letterThenOpen = IsLetter(a) && b == '(' && !IsFunction([&] {
            size_t k = i;
            while (k > 0 && IsLetter(s[k - 1])) --k;
            std::string w = s.substr(k, i - k);
            for (char& c : w) c = Upper(c);
            return w;
        }());
        const bool letterThenNumber = IsLetter(a) && IsDigit(b);
        if (endsOperand(a) && (numberThenOperand || closeThenOperand || letterThenOpen || letterThenNumber))
            return "nothing joins " + Quoted(s.substr(0, i)) + " and what follows" + At(i)
                   + ": a product needs its *, as in " + s.substr(0, i) + "*" + s.substr(i);
    }
    if (IsIn(Operators, s.back())) return "the formula ends with " + Quoted(std::string(1, s.back()));
    if (IsIn("*/^", s.front())) return "the formula starts with " + Quoted(std::string(1, s.front()));
    if (s.find("()") != std::string::npos) return "'()'" + At(s.find("()")) + " holds nothing";
    return {};
}

} // namespace

std::string FormulaHint(const std::string& formula, const std::string& err)
{
    if (err == ErrBadExpression || err == ErrBadNumber) return ExpressionHint(formula);
    if (err == ErrBadExpressionEval) return ProductHint(formula);
    return {};
}
