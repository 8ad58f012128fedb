#pragma once
// Several surfaces over one cell of the ground, as a vector file paints them:
// the scene hands out the cells of all its surfaces at one cell of the grid
// together, and in front of which is decided here. Each of the cell's two
// triangles is cut along every line where two surfaces cross over it, so
// that in each piece the surfaces lie in one order; each piece is then
// painted far to near as seen from the eye, and the triangle on the far
// side of the cell's diagonal before the near one. A surface cut at a height
// range paints, in each piece, only what its cut cell keeps of it. Where a
// cell is cut along the edge where its formula has values or jumps, whose
// facets are not the cell's triangles, the ground is cut instead along every
// facet's edges and along the crossings, and the pieces go far to near.
//
//   std::vector<TGroundPiece> pieces = SharedGroundPieces(plot, cells, filled);
//   for (const TGroundPiece& p : pieces) /* fill p.Corners in p.Color, in this order */;
//
// Across cells, the walk's order already paints the far ones first, for all
// surfaces alike: a ray from the eye meets the cells of the ground in the
// same order whichever surface it meets over them.
#include <array>
#include <optional>
#include <vector>

#include "overlay/axes_box.h"
#include "plot/render_pass.h"

struct TGroundPiece {
    std::vector<TPicturePoint> Corners; // a convex polygon in the picture
    TColor Color;
};

// cells: the surfaces' cells over one cell of the ground (one place in the
// walk: whole cells, or the pieces of cut ones); filled[i]: which of
// cells[i]'s triangles P1 P2 P3 and P3 P4 P1 the raster fills. A piece with
// a corner at or behind the eye's plane is left out.
std::vector<TGroundPiece> SharedGroundPieces(const TDraw3D& plot, const std::vector<TDrawnCell>& cells,
                                             const std::vector<std::array<bool, 2>>& filled);
