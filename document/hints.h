#pragma once
// Hints beside a pass's error texts, for both front ends: the text stays
// exactly as it is, and each hint says in English where the trouble lies and
// what to write instead. The windows show them below the error box's text,
// the command line as "surface3d-render: hint: ..." lines after it.
//
//   TPassOutcome outcome = RenderDocument(plot, doc, platform);
//   for (const std::string& hint : PassHints(doc, outcome, plot)) ...
//   catch (const FloatFault& fault) { ... FaultHints(doc, fault, plot) ... }
//   for (const std::string& warning : SettingsWarnings(doc.Fields)) ...
#include <string>
#include <vector>

#include "base/float_fault.h"
#include "document/document.h"
#include "plot/render_pass.h"

// plot is the one the pass drew into: after an evaluator's text it holds the
// point where the text arose.
std::vector<std::string> PassHints(const TDocument& doc, const TPassOutcome& outcome, const TDraw3D& plot);
std::vector<std::string> FaultHints(const TDocument& doc, const FloatFault& fault, const TDraw3D& plot);

// Fields that draw, but not what they seem to ask for (reversed bounds, a
// count of segments with a fraction, a light angle past what the help
// states): the picture is drawn as they read, and each of these says so.
// The command line prints them as "surface3d-render: warning: ..." lines.
std::vector<std::string> SettingsWarnings(const TFieldTexts& fields);

// "the field 'Perspective: Horizont. angle' (--alfa)"
std::string FieldHintName(TField field);
