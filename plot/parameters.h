#pragma once
// The parameters a document declares beside its formulas, as typed: a name
// and the text of its value. Every formula of the picture may use each.
//
//   std::vector<TParameter> values;
//   std::string err = ParameterValues({{"a", "2.5"}, {"b", "-1"}}, values);
//   // err "" and values {{"a", 2.5}, {"b", -1}}; CompilePostfix(plot, "a*sin(b*x)", err, values)
#include <string>
#include <vector>

#include "formula/formula.h"

struct TParameterText {
    std::string Name;
    std::string Value;
    friend bool operator==(const TParameterText&, const TParameterText&) = default;
};

// What is wrong with the parameter (its name not free, or taken by an
// earlier one of `before`, its value malformed or beyond the double range),
// starting with its name; "" when it is sound. The value reads as the
// fields read a number (ReadNumber), rounded to a double as a number written
// in a formula is.
std::string ParameterFault(const TParameterText& parameter, const std::vector<TParameterText>& before);

// Whether two names are one parameter's: names are letters, which a formula
// reads in either case.
bool SameParameterName(const std::string& a, const std::string& b);

// The values of texts, in their order, or the first one's fault (values then empty).
std::string ParameterValues(const std::vector<TParameterText>& texts, std::vector<TParameter>& values);
