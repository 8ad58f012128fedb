#pragma once
// Which line of points a row of cells computes and which it takes from the
// row drawn before it, so that a corner two rows share is evaluated once:
//
//   TRowPlanner planner(plot.DY, cells, upwards);
//   for (double start : startsInDrawingOrder) {
//       const TRowShape shape = planner.Next(start);
//       // shape.Drifts: y moves along the row, whose lines are its own
//       // shape.ComputesNear: false when the near line is the row before's far line
//   }
//
// A row's near line is the side met first in drawing order: y of P1 when
// the rows are drawn upwards, else y of P3; its far line is the other.
#include <cstddef>
#include <optional>

struct TRowShape {
    // y moves from cell to cell along the row (it comes to rest after the
    // first cells, but a line of points at one y no longer fits the row).
    bool Drifts;
    // The near line is computed with the row: false only when neither this
    // row nor the one drawn before it drifts and its far line lies at the
    // same y as this row's near line, bit for bit.
    bool ComputesNear;
};

class TRowPlanner {
public:
    // Rows of `cells` cells, y stepped by dy, drawn upwards (from the lowest
    // y) or downwards.
    TRowPlanner(double dy, size_t cells, bool upwards) : dy_(dy), cells_(cells), upwards_(upwards) {}

    // The shape of the row drawn next, the one whose first cell starts at y = start.
    TRowShape Next(double start);

private:
    struct TEnds {
        double Near, Far;
        bool Drifts;
    };
    TEnds EndsOf(double start) const;

    double dy_;
    size_t cells_;
    bool upwards_;
    std::optional<TEnds> before_; // the row drawn before, none at the start
};
