#pragma once
// The picture with the eye at infinity along its direction: the parallel
// projection beside the central one, chosen by plot.ProjectionKind after
// SetViewpoint. Every place that follows a point to its pixel, or asks which
// way the eye lies, asks here, so that both projections take the same path.
//
// The picture plane, its matrix and the window are the central projection's:
// the plane passes through the origin, where the central projection draws
// at the scale 1 whatever the eye's distance, so the parallel picture has the
// size the central one has at the depth of the origin, and the distance of
// the eye plays no part in it.
#include "base/plot_state.h"

inline constexpr uint8_t CentralProjection = 2; // what SetViewpoint sets
inline constexpr uint8_t ParallelProjection = 1;

void SetParallel(TDraw3D& plot, bool parallel);
inline bool IsParallel(const TDraw3D& plot) { return plot.ProjectionKind == ParallelProjection; }

// A point whose coordinates' signs tell from which side the eye looks at
// the origin: the eye, or the view direction when the eye lies at infinity.
inline TVector3 EyeSide(const TDraw3D& plot) { return IsParallel(plot) ? plot.ViewDir : plot.Eye; }

// Where P lands on the picture plane for PlaneToUV: CentralProject's point,
// or with the eye at infinity P itself. The matrix's rows are perpendicular
// to the view direction, so the U and V of P are those of its shadow on the
// plane along that direction, and the parallel chain is PlaneToUV, MapX and
// MapY alone: an affine map in extended precision, with no division.
void ProjectToPlane(const TDraw3D& plot, TVector3 P, TVector3& out);

// The direction from P toward the eye: Eye - P, or the view direction itself
// when the eye lies at infinity. Rounded as VecDiff rounds.
void TowardEye(TDraw3D& plot, TVector3 P, TVector3& out);
