#pragma once
// A cell cut at the planes of a height range: which cells lie wholly inside
// or outside it, and the parts of a cut cell's facets (its two triangles
// P1 P2 P3 and P3 P4 P1, or those of its part that plot/cell_edges.h finds)
// that lie between the planes, in space and as pixels.
//
//   const double z[4] = {p1.Z, p2.Z, p3.Z, p4.Z};
//   if (CutOf(z, range) == TCellCut::Cut && CutFacets(plot, range, WholeCellFacets(corners), pixels, pieces))
//       for (int t = 0; t < pieces.Facets; ++t) ... // fill pieces.Pixel[t][0 .. pieces.Count[t]) as a fan
//
// A point where an edge crosses a plane is computed from the edge's lower
// end towards its higher one, whichever cell or triangle the edge belongs
// to: an edge that two cells share, bit for bit, gets the same point in
// both, and their pieces meet without a gap.
#include <cstddef>

#include <optional>

#include "base/image.h"
#include "base/plot_state.h"
#include "plot/cell_edges.h"
#include "plot/palette.h"

enum class TCellCut { Inside, Outside, Cut };

// By the heights of the cell's four corners.
TCellCut CutOf(const double (&z)[4], const THeightRange& range);

// The kept part of each facet: a convex polygon of Count corners, or nothing
// when Count is 0 (none of it, or only a point or an edge on a plane); and
// the facet whole, the triangle its piece lies in.
struct TCutPieces {
    int Facets = 0;
    bool Broken = false; // the facets are not the cell's two triangles (TCellFacets::Broken)
    size_t Count[MaxFacets];
    TVector3 Space[MaxFacets][5];
    TPixelPoint Pixel[MaxFacets][5];
    TVector3 Whole[MaxFacets][3];
};

// The pieces of a cell's facets: each cut at the range's planes, or whole
// without a range. A corner of a piece that is a corner of the cell keeps
// the cell's pixel (`pixel`, P1 .. P4); a new one is projected as the pass
// projects corners. False when a new corner cannot be placed (it lies in the
// plane of the eye or behind it): the cell cannot be drawn so.
bool CutFacets(const TDraw3D& plot, const std::optional<THeightRange>& range, const TCellFacets& facets,
               const TPixelPoint (&pixel)[4], TCutPieces& pieces);
