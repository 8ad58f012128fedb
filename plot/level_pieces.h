#pragma once
// The pieces of level lines across a cell the pass drew, in space: across
// each of its triangles, the straight line between the two points where the
// triangle's edges pass the level, each point placed along its edge from the
// edge's lower end, so that the triangles that share an edge find the same
// point, bit for bit, and the pieces meet.
//
//   ForEachLevelPiece(cell, true, cell.Triangle == -1, levels,
//                     [&](TVector3 a, TVector3 b, double level) { ... });
//
// Vector files stroke them over their cell; floor contours lay them on the
// plane under the surface.
#include <algorithm>
#include <utility>
#include <vector>

#include "plot/render_pass.h"

struct TLevelPiece {
    TVector3 A, B;
    double Level;
};

// Where the edge a-b passes the level, from its lower end.
inline TVector3 LevelCrossing(TVector3 a, TVector3 b, double level)
{
    if (a.Z > b.Z) std::swap(a, b);
    const double t = (level - a.Z) / (b.Z - a.Z);
    return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y), level};
}

// Calls piece(a, b, level) for each level (ascending) across the triangle
// P1 P2 P3 when `first` and P3 P4 P1 when `second`.
template <class Piece>
void ForEachLevelPiece(const TDrawnCell& cell, bool first, bool second, const std::vector<double>& levels,
                       Piece&& piece)
{
    const int triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int t = 0; t < 2; ++t) {
        if (!(t == 0 ? first : second)) continue;
        const TVector3 p[3] = {cell.Corner[triangles[t][0]], cell.Corner[triangles[t][1]],
                               cell.Corner[triangles[t][2]]};
        const double lo = std::min({p[0].Z, p[1].Z, p[2].Z}), hi = std::max({p[0].Z, p[1].Z, p[2].Z});
        for (auto at = std::upper_bound(levels.begin(), levels.end(), lo); at != levels.end() && *at <= hi; ++at) {
            TVector3 ends[2];
            int found = 0;
            for (int e = 0; e < 3 && found < 2; ++e) {
                const TVector3 a = p[e], b = p[(e + 1) % 3];
                if ((a.Z >= *at) != (b.Z >= *at)) ends[found++] = LevelCrossing(a, b, *at);
            }
            if (found == 2) piece(ends[0], ends[1], *at);
        }
    }
}
