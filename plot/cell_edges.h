#pragma once
// A cell cut along the surface's true edge. With holes, an edge of a cell from
// a corner where the formula has a value to one where it has none is searched
// for the last point with a value; with a height range, an edge whose ends lie
// on different sides of the range (beyond its two ends, or one inside and one
// beyond) is searched for where it passes the range, and where it jumps over it
// the cell is split there. What the cell draws follows as triangles, its
// facets, before the range's planes cut them (plot/height_cut.h).
//
//   TCellEdges edges(block, options.Holes, options.ZRange); // one per thread
//   const size_t k = edges.Add(corners);   // P1 .. P4, each with its value or none
//   edges.Find();                          // the searches of every cell added, together
//   const TCellFacets facets = edges.Facets(k);
//   edges.Clear();
//
// The searches are bisections with the formula's own evaluator, EdgeSteps
// halvings each, whatever the cell or the thread: the same edge, bit for bit,
// gives the same points in every cell that has it, every run. The halving
// point of two points is their mean, the same whichever end comes first, and
// which end it replaces is decided by its value alone; so two cells that share
// an edge meet at the same points, and the two halves of a sphere, which are
// defined at the same points, share their rim.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/plot_state.h"
#include "formula/evaluate_block.h"
#include "plot/data_grid.h"
#include "plot/palette.h"

// Halvings of each search. After them a point found lies within 2^-30 of its
// edge's length of where the formula stops having a value, or of the jump:
// for an edge that spans the largest picture (16384 pixels a side, 65536
// drawn at four times the size for smooth edges), under a ten-thousandth of a
// pixel. Where the value falls as the square root of the distance to the
// edge, as on a sphere's rim, the height found lies within 2^-15 of the
// heights over the edge of where the rim is: a sphere of 2^14 pixels' radius
// still closes within a pixel. Each halving costs one evaluation per edge
// searched; a grid edge's length holds far more than 2^30 doubles unless it is
// narrower than 2^-22 of its own coordinates.
inline constexpr int EdgeSteps = 30;

// A cell's corners P1 .. P4 as the walk places them, each with its value
// (its Z) or none.
struct TCellCorners {
    TVector3 P[4];
    bool Defined[4];
};

// A corner of a facet: a corner of the cell (0 .. 3), or a point found on
// one of its edges (-1).
struct TFacetPoint {
    TVector3 P;
    int Corner;
};

// At most four: the drawn part's polygons have, together, at most the four
// corners and two points a cut edge, and a polygon of m points is m - 2 facets.
inline constexpr int MaxFacets = 4;

// What a cell draws, in drawing order: each facet a triangle in space, whose
// corners turn around its ground as the cell's P1 P2 P3 do.
struct TCellFacets {
    int Count = 0;
    TFacetPoint Corner[MaxFacets][3];
    // Some edge of the cell is cut. Otherwise the facets are the cell's
    // triangles P1 P2 P3 and P3 P4 P1 (a cell with four values) or none.
    bool Broken = false;
};

// The facets of a cell that no edge cuts.
TCellFacets WholeCellFacets(const TCellCorners& cell);

class TCellEdges {
public:
    // data: the heights come from it instead of the program (plot/data_grid.h).
    // zScale: the heights found along the edges are drawn at that many
    // times their value, as the corners (plot/z_scale.h); range is as drawn.
    TCellEdges(const TBlockProgram& program, bool holes, std::optional<THeightRange> range,
               const TDataGrid* data = nullptr, double zScale = 1);

    // Whether any edge of the cell is searched: without, its facets are
    // WholeCellFacets. With data, a cell with a node without data is not
    // searched: it is a hole whole.
    bool Cut(const TCellCorners& cell) const;
    // Queues the searches along the cell's edges; returns the cell's number
    // among those added since Clear.
    size_t Add(const TCellCorners& cell);
    // Runs every search queued.
    void Find();
    // After Find: what cell k draws. A part of the cell that the searches
    // split off from the rest is a polygon of its corners and the points
    // found, drawn as a fan from its first point; a part holding a corner
    // without a value is not drawn.
    TCellFacets Facets(size_t k) const;
    void Clear();

private:
    enum class TSide : uint8_t { None, Below, Inside, Above };
    enum class TKind : uint8_t { Hole, Across, Into };
    // One edge's search: End[0] on the side of the edge's first corner,
    // End[1] on its second's, each with its value and side.
    struct TSearch {
        TVector3 End[2];
        TSide Side[2];
        TKind Kind;
        uint8_t Beyond = 0; // Into: the end that lies beyond the range
        bool Done = false;
        bool Jump = false; // a jump was found (range searches)
    };
    struct TCell {
        TCellCorners Corners;
        int32_t Search[4];  // per edge P1 P2, P2 P3, P3 P4, P4 P1: its search, or -1
        int32_t Back[4][2]; // per edge and end: the search back from a point found beyond the range, or -1
    };

    TSide SideOf(bool defined, double z) const;
    static void Step(TSearch& s, const TVector3& mid, TSide side);
    // Whether the search ends the drawn part on its edge (a hole's edge, a jump).
    static bool Ends(const TSearch& s);
    // Halves searches_[first ..] EdgeSteps times, together, and settles them.
    void Halve(size_t first);

    const TBlockProgram& program_;
    const TDataGrid* data_;
    TBlockStack stack_;
    bool holes_;
    std::optional<THeightRange> range_;
    double zScale_;
    std::vector<TSearch> searches_;
    std::vector<TCell> cells_;
    size_t pending_ = 0, pendingCells_ = 0; // searches and cells added since the last Find
    std::vector<uint32_t> active_;
};
