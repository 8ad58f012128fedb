/*
 * Branches on ProjectionKind so that callers follow one path under either projection.
 */
#include "geometry/parallel.h"

#include "geometry/vector.h"
#include "geometry/viewpoint.h"

void SetParallel(TDraw3D& plot, bool parallel)
{
    plot.ProjectionKind = parallel ? ParallelProjection : CentralProjection;
}

void ProjectToPlane(const TDraw3D& plot, TVector3 P, TVector3& out)
{
    if (IsParallel(plot))
        out = P;
    else
        CentralProject(plot, P, out);
}

void TowardEye(TDraw3D& plot, TVector3 P, TVector3& out)
{
    // The two results differ in length: ViewDir ignores P, while the difference grows with its
    // distance.
    if (IsParallel(plot))
        out = plot.ViewDir;
    else
        VecDiff(plot, P, plot.Eye, out);
}
