#include "geometry/parallel.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "raster/draw.h"

void DrawFacet(TDraw3D& plot, TVertex A, TVertex B, TVertex C, uint8_t Red, uint8_t Green, uint8_t Blue)
{
    // The order of the steps decides which fault a bad facet reports: a vertex
    // level with the eye faults in its projection even when an earlier vertex
    // would fail to map.
    ProjectToPlane(plot, A, A);
    ProjectToPlane(plot, B, B);
    ProjectToPlane(plot, C, C);
    TPlanePoint a, b, c;
    PlaneToUV(plot, A, a);
    PlaneToUV(plot, B, b);
    PlaneToUV(plot, C, c);
    TPixelPoint pa, pb, pc;
    pa.PX = MapX(plot, a.U);
    pa.PY = MapY(plot, a.V);
    pb.PX = MapX(plot, b.U);
    pb.PY = MapY(plot, b.V);
    pc.PX = MapX(plot, c.U);
    pc.PY = MapY(plot, c.V);
    FillTriangle(plot, pa, pb, pc, Red, Green, Blue);
}
