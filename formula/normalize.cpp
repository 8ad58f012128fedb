// The normaliser: checks the typed formula locally and rewrites it into the
// one-byte token string that the compiler reads.
#include "formula/formula.h"

#include <cstddef>
#include <span>
#include <string_view>

#include "formula/functions.h"

namespace {

constexpr std::string_view VariableLetters = "KNRSTXYZ";
constexpr std::string_view Pi = "PI";
constexpr std::string_view Operators = "+-*/^";
// What may not follow an operator: an operand has to come first.
constexpr std::string_view AfterOperatorBanned = ")+-*/^";

// A set of characters, NUL in none.
struct TCharSet {
    bool Has[256] = {};
    constexpr bool operator()(char c) const { return c != '\0' && Has[static_cast<unsigned char>(c)]; }
    constexpr void Add(std::string_view chars, bool firstOnly)
    {
        for (char c : firstOnly ? chars.substr(0, 1) : chars) Has[static_cast<unsigned char>(c)] = true;
    }
};

// The letters of the words (variables, PI and the functions' names), or
// only those a word starts with: a letter such as B, that only ever stands
// inside a function name, starts none.
consteval TCharSet WordLettersOf(bool starts)
{
    TCharSet set;
    set.Add(VariableLetters, false);
    set.Add(Pi, starts);
    for (const TFunction& f : Functions) set.Add(f.Name, starts);
    return set;
}
constexpr TCharSet WordLetters = WordLettersOf(false);
constexpr TCharSet WordStarts = WordLettersOf(true);

consteval TCharSet FormulaCharsOf()
{
    TCharSet set = WordLetters;
    set.Add("()*+-./0123456789^", false);
    return set;
}
constexpr TCharSet FormulaChars = FormulaCharsOf();

bool IsIn(std::string_view set, char c)
{
    return set.find(c) != std::string_view::npos; // a NUL byte is in no set
}

bool IsNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// word := variable | "PI" | function-name "("
// The token byte of an accepted word, or 0 when the word is not allowed.
unsigned char WordToken(std::string_view word, char next)
{
    if (word.size() == 1)
        return IsIn(VariableLetters, word[0]) ? static_cast<unsigned char>(word[0]) : 0;
    if (word == Pi)
        return 'P';
    for (const TFunction& f : Functions)
        if (!f.Name.empty() && word == f.Name)
            return next == '(' ? f.Token : 0;
    return 0;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether an upper-case run of letters is the name, in either case.
bool SameName(std::string_view run, std::string_view name)
{
    if (run.size() != name.size()) return false;
    for (std::size_t i = 0; i < run.size(); ++i)
        if (run[i] != Upper(name[i])) return false;
    return true;
}

// The index of the parameter whose name is the run, or -1.
int ParameterOf(std::string_view run, std::span<const TParameter> parameters)
{
    for (std::size_t i = 0; i < parameters.size() && i < MaxParameters; ++i)
        if (SameName(run, parameters[i].Name)) return static_cast<int>(i);
    return -1;
}

} // namespace

std::string ParameterNameFault(std::string_view name)
{
    if (name.empty()) return "a parameter needs a name";
    for (char c : name)
        if (!IsLetter(c)) return "a parameter's name is letters only";
    std::string upper;
    for (char c : name) upper += Upper(c);
    if (upper.size() == 1 && IsIn(VariableLetters, upper[0]))
        return "the name is the formula's variable " + std::string(name);
    if (upper == Pi) return "the name is the formula's " + std::string(name);
    for (const TFunction& f : Functions)
        if (!f.Name.empty() && upper == f.Name) return "the name is the formula's function " + std::string(name);
    return "";
}

// formula := { number-char | "(" | ")" | operator | word | parameter }
// Only local rules are checked here; the order of operands and operators is
// the compiler's and the evaluator's business.
std::string NormalizeFormula(const std::string& Formula, std::span<const TParameter> parameters)
{
    // Without parameters every letter is the language's; with them, a letter
    // outside its words may still be part of a parameter's name, which the
    // walk below decides.
    const bool named = !parameters.empty();
    std::string s = Formula;
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c == ',')
            c = '.'; // a decimal comma reads as a point
        if (!FormulaChars(c) && !(named && IsLetter(c)))
            return ErrBadExpression;
    }
    if (s.empty())
        return ErrBadExpression;

    std::string out;
    out.reserve(s.size());
    std::size_t opened = 0;
    std::size_t closed = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const char prev = i > 0 ? s[i - 1] : '\0';
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        // A sign at the start or right after "(" has no left operand: it is unary.
        const bool unaryPlace = i == 0 || prev == '(';
        if (named && IsLetter(c)) {
            // A run of letters is a parameter's name whole or not at all.
            std::size_t end = i;
            while (end < s.size() && IsLetter(s[end]))
                ++end;
            const int parameter = ParameterOf(std::string_view(s).substr(i, end - i), parameters);
            if (parameter >= 0) {
                out += static_cast<char>(FirstParameterToken + parameter);
                i = end;
                continue;
            }
            if (!FormulaChars(c))
                return ErrBadExpression;
        }
        if (WordStarts(c)) {
            std::size_t end = i;
            while (end < s.size() && WordLetters(s[end]))
                ++end;
            const char after = end < s.size() ? s[end] : '\0';
            const unsigned char token = WordToken(std::string_view(s).substr(i, end - i), after);
            if (token == 0)
                return ErrBadExpression;
            out += static_cast<char>(token);
            i = end;
            continue;
        }
        if (c == '.') {
            if (!IsNumberChar(prev) || !IsNumberChar(next))
                return ErrBadExpression;
        } else if (IsIn(Operators, c)) {
            if (IsIn(AfterOperatorBanned, next))
                return ErrBadExpression;
        } else if (c == '(') {
            ++opened;
        } else if (c == ')') {
            ++closed;
        } else if (!(c >= '0' && c <= '9')) {
            return ErrBadExpression; // a letter that starts no word (B, I, O, Q) outside one
        }
        if (c == '-' && unaryPlace)
            out += static_cast<char>(TokNeg);
        else if (!(c == '+' && unaryPlace))
            out += c;
        ++i;
    }
    if (opened != closed)
        return ErrBadExpression;
    return out;
}
