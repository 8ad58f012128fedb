#pragma once
// One surface closed into a solid for 3D printing: the surface on top, its
// shadow on the plane z = base underneath, and a wall straight down from
// every edge where the surface ends (its rim, a hole's edge, a height range's
// cut) to the base. The result is watertight: every edge lies in exactly two
// triangles, which pass it in opposite directions, and they all face out.
//
//   TMeshSurface surface = mesh.Surfaces[0];
//   TResult<> closed = CloseSolid(surface, -1.5, mesh.Step);   // or closed.Reason(): why it cannot close
//
// Corners closer than a 2^-24 of the grid's step, across the plane, are one
// corner: the walk places the corners two cells share a rounding apart now
// and then, and a cut edge's points then differ by as little.
#include <string>

#include "base/result.h"
#include "export/mesh.h"

// The walls' and the base's colour.
inline constexpr TColor SolidColor{190, 190, 190};

// Replaces surface by the solid; on failure (a base above the surface's
// lowest point, a surface that covers a place twice) leaves it as it was and
// says why.
TResult<> CloseSolid(TMeshSurface& surface, double base, double step);

// Whether the triangles close a volume: every edge in exactly two of them, in
// opposite directions; and the volume they enclose (negative when they face in).
bool Watertight(const TMeshSurface& surface);
double Volume(const TMeshSurface& surface);
