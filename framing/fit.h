#pragma once
// Fit: the window on the picture plane that shows everything a pass draws,
// with a small margin, at the current angles. When the eye is inside the box
// around the surface, or so near it that the view would be torn apart, the eye
// first moves out along its direction until the whole box is well in front.
//
//   TResult<TFraming> fit = FitWindow(doc);   // at doc's size, with its axes or without
//   if (fit) ApplyFraming(doc, *fit);         // EditY2 by its proportion rule; else fit.Reason()
//
// What is drawn is every corner of every cell the walk would draw that has a
// value, and with holes the points where the drawn part of a cell ends on its
// edges, for the panel's formula and each visible further surface (its
// height held within the height range, when one is set); with axes, the box
// around them and the numbers beside its edges.
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "document/document.h"

struct TFraming {
    std::string X1, X2, Y1;        // the texts for EditX1, EditX2, EditY1
    std::optional<std::string> D;  // the text for EditD, when the eye moved out
};

// A failure, with the reason, when the settings cannot be read, a visible
// formula does not compile or faults, the walk cannot be planned, no corner
// has a value, or the surface reaches too far to be written into the window
// fields.
TResult<TFraming> FitWindow(const TDocument& doc);

// The framing written into the document's fields, EditY2 by its proportion
// rule for the document's picture size.
void ApplyFraming(TDocument& doc, const TFraming& framing);

// A number as a short text, rounded to a multiple of 10^exponent in the given
// direction (-1 down, +1 up, 0 to nearest), in fixed notation.
std::string RoundedText(double value, int exponent, int direction);
