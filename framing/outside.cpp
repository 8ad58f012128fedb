/*
 * Counts the pixels that record a cell and, only when these are few, projects the box's corners to
 * tell a small surface in full view from one cut off.
 */
#include "framing/outside.h"

#include <algorithm>
#include <cstdint>

#include "base/float_state.h"
#include "framing/surface_box.h"
#include "overlay/axes.h"

bool SurfaceOutside(const TDraw3D& plot, const TPassRecord& record)
{
    const TFloatState state;
    const int64_t pixels = int64_t{plot.Image.Width} * plot.Image.Height;
    if (pixels <= 0 || record.CellOfPixel.size() != static_cast<size_t>(pixels)) return false;
    const auto drawn = static_cast<double>(
        std::count_if(record.CellOfPixel.begin(), record.CellOfPixel.end(), [](uint64_t cell) { return cell != 0; }));
    if (drawn == 0) return true;
    if (drawn >= SliverShare * static_cast<double>(pixels)) return false;
    // One corner without a picture point, or past an edge, is enough; a corner exactly on the edge
    // still counts as inside.
    for (const TVector3& corner : BoxCorners(AxesBoxOf(record))) {
        const std::optional<TPicturePoint> p = PictureOf(plot, corner);
        if (!p || p->X < 0 || p->Y < 0 || p->X > plot.Image.Width || p->Y > plot.Image.Height) return true;
    }
    return false;
}
