#pragma once
// The axes box in the picture: the box over the domain and the z range that a
// pass drew, its edges sorted into those in front of everything and those
// that the surface may hide, and each edge cut to what the picture shows.
//
//   const TAxesBox box{{-2, 2}, {-2, 2}, {record.ZMin, record.ZMax}};
//   const TBoxEdges edges = BoxEdges(plot, box);           // after the pass
//   for (const TBoxEdge& edge : edges.All)
//       if (std::optional<TPictureSegment> seen = VisiblePart(plot, edge)) ...
//
// Points go through the pass's own CentralProject, PlaneToUV and window
// mapping, left unrounded for smooth lines. Picture coordinates are those of
// a drawing library: pixel (c, r) covers [c, c + 1) x [r, r + 1), so the point
// that MapX and MapY round to (c, r) lies at (c + 0.5, r + 0.5).
#include <array>
#include <optional>

#include "base/plot_state.h"

struct TRange {
    double Lo, Hi; // Lo <= Hi
};
struct TAxesBox {
    TRange X, Y, Z; // Z as drawn
    // The heights were drawn at this many times their value: the z axis's
    // numbers are Z's divided by it (TDrawOptions::ZScale).
    double ZScale = 1;
};

struct TPicturePoint {
    double X, Y;
};
struct TPictureSegment {
    TPicturePoint A, B;
};

struct TBoxEdge {
    int Axis;       // 0, 1, 2: the edge runs along x, y or z
    TVector3 From;  // the end at the low value of the axis
    double To;      // the value of the axis at the other end
    bool Near;      // on a face turned to the eye: nothing inside the box hides it
    TVector3 Outward; // level, away from the box across this edge: where its ticks point
};

struct TBoxEdges {
    std::array<TBoxEdge, 12> All;
    // The edges that carry the ticks: the x and y edges at the bottom on the
    // eye's side, and the vertical edge that shows farthest left (-1 when no
    // corner of the bottom lies in front of the eye).
    int TickX, TickY, TickZ;
};

// The box after a pass (the eye and the projection are those of plot).
TBoxEdges BoxEdges(const TDraw3D& plot, const TAxesBox& box);

// Where P shows in the picture; nothing for a point at or behind the plane of
// the eye, or one that projects beyond the range of a double.
std::optional<TPicturePoint> PictureOf(const TDraw3D& plot, TVector3 P);

// The part of an edge that lies in front of the eye and inside the picture
// (with a margin of two pixels), or nothing.
std::optional<TPictureSegment> VisiblePart(const TDraw3D& plot, const TBoxEdge& edge);

// The point of an edge at the value v of its axis.
TVector3 PointOn(const TBoxEdge& edge, double v);
