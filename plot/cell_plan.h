#pragma once
// Where the corners of a cell named in a pass record lie. The pass keeps no
// corners; the walk is replayed from the settings and steps the pass used,
// which gives exactly the positions it drew.
//
//   TCellPlan plan;
//   if (plan.Make(settings, drawn.DX, drawn.DY, record)) {
//       const TCellSpot spot = plan.Spot(record.CellOfPixel[pixel]);
//       // P1 = (spot.X1, spot.Y1), P2 = (spot.X2, spot.Y1), P3 = (spot.X2, spot.Y3), P4 = (spot.X4, spot.Y3)
//   }
#include <cstdint>
#include <vector>

#include "plot/render_pass.h"
#include "plot/walk.h"

struct TCellSpot {
    double X1, X2, X4; // of P1, of P2 and P3, of P4
    double Y1, Y3;     // of P1 and P2, of P3 and P4
};

class TCellPlan {
public:
    // False when the walk cannot be planned or its grid is not the record's.
    bool Make(const TSettings& s, double DX, double DY, const TPassRecord& record);
    // tag: a nonzero entry of the record's CellOfPixel.
    TCellSpot Spot(uint64_t tag) const;

private:
    TWalkColumns columns_;
    std::vector<double> rowStarts_;
    uint64_t columnCount_ = 0;
    double dy_ = 0;
};
