#pragma once
// A cell cut at the planes of a height range: which cells lie wholly inside
// or outside it, and the parts of a cut cell's two triangles P1 P2 P3 and
// P3 P4 P1 that lie between the planes, in space and as pixels.
//
//   const double z[4] = {p1.Z, p2.Z, p3.Z, p4.Z};
//   if (CutOf(z, range) == TCellCut::Cut && CutCell(plot, range, corners, pixels, pieces))
//       for (int t = 0; t < 2; ++t) ... // fill pieces.Pixel[t][0 .. pieces.Count[t]) as a fan
//
// A point where an edge crosses a plane is computed from the edge's lower
// end towards its higher one, whichever cell or triangle the edge belongs
// to: an edge that two cells share, bit for bit, gets the same point in
// both, and their pieces meet without a gap.
#include <cstddef>

#include "base/image.h"
#include "base/plot_state.h"
#include "plot/palette.h"

enum class TCellCut { Inside, Outside, Cut };

// By the heights of the cell's four corners.
TCellCut CutOf(const double (&z)[4], const THeightRange& range);

// The kept part of each triangle: a convex polygon of Count corners, or
// nothing when Count is 0 (none of it, or only a point or an edge on a plane).
struct TCutPieces {
    size_t Count[2];
    TVector3 Space[2][5];
    TPixelPoint Pixel[2][5];
};

// The pieces of the cell with corners P1 .. P4 at `corner`, placed at
// `pixel` in the picture. A corner of a piece that is a corner of the cell
// keeps the cell's pixel; a new one is projected as the pass projects
// corners. False when a new corner cannot be placed (its edge crosses the
// plane of the eye): the cell cannot be drawn cut.
bool CutCell(const TDraw3D& plot, const THeightRange& range, const TVector3 (&corner)[4],
             const TPixelPoint (&pixel)[4], TCutPieces& pieces);
