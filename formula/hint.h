#pragma once
// A short English hint beside the formula's error texts, which stay as they
// are: where the trouble lies (positions count from 1) and what to write
// instead. Empty when there is nothing useful to say.
//
//   FormulaHint("sin(x) * cos(y)", ErrBadExpression)
//   // "the space at position 7 is not allowed: write sin(x)*cos(y)"
//   FormulaHint("log(x)", ErrBadExpression)
//   // "'log' at position 1 is not a known word: write ln for the natural logarithm"
#include <span>
#include <string>

#include "formula/formula.h"

// err is the text the compiler or the evaluator gave for this formula, with
// these parameters (whose names are then words it knows).
std::string FormulaHint(const std::string& formula, const std::string& err,
                        std::span<const TParameter> parameters = {});
