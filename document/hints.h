#pragma once
// Hints beside a pass's error texts, for both front ends: the text stays
// exactly as it is, and each hint says in English where the trouble lies and
// what to write instead. The windows show them below the error box's text,
// the command line as "surface3d-render: hint: ..." lines after it.
//
//   TPassOutcome outcome = RenderDocument(plot, doc, platform);
//   for (const std::string& hint : PassHints(doc, outcome, plot)) ...
//   catch (const FloatFault& fault) { ... FaultHints(doc, fault, plot) ... }
#include <string>
#include <vector>

#include "base/float_fault.h"
#include "document/document.h"
#include "plot/render_pass.h"

// plot is the one the pass drew into: after an evaluator's text it holds the
// point where the text arose.
std::vector<std::string> PassHints(const TDocument& doc, const TPassOutcome& outcome, const TDraw3D& plot);
std::vector<std::string> FaultHints(const TDocument& doc, const FloatFault& fault, const TDraw3D& plot);

// "the field 'Perspective: Horizont. angle' (--alfa)"
std::string FieldHintName(TField field);
