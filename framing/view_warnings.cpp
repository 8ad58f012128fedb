/*
 * Checks a drawn pass for three framing troubles and returns pointers to the constant warnings
 * that apply. ViewWarnings first turns away records whose size does not match the picture and
 * surfaces outside it, then tests the eye against the box, and only then the colour scale and the
 * axes. The scale test reads the pass's record of cells; the axes test projects the box's corners.
 */
#include "framing/view_warnings.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/float_state.h"
#include "framing/outside.h"
#include "framing/surface_box.h"
#include "geometry/parallel.h"
#include "overlay/axes.h"
#include "overlay/color_scale.h"
#include "scene/scene.h"

namespace {

bool Inside(double v, TRange range) { return range.Lo <= v && v <= range.Hi; }

// The range the palette lays over the heights, as Fit reckons it: the
// heights drawn, back at their own scale, or the colour range given.
THeightRange PaletteRange(const TPassRecord& record, const TDocument& doc)
{
    if (doc.Options.ColorRange) return *doc.Options.ColorRange;
    const double k = HeightScale(doc.Fields, doc.Surfaces, doc.Options, 0);
    THeightRange range{record.ZMin / k, record.ZMax / k};
    // With k = 2, drawn heights -4 to 6 become -2 to 3, and a ZRange of -1 to 5 then makes them -1
    // to 3.
    if (doc.Options.ZRange)
        range = {std::clamp(range.Lo, doc.Options.ZRange->Lo, doc.Options.ZRange->Hi),
                 std::clamp(range.Hi, doc.Options.ZRange->Lo, doc.Options.ZRange->Hi)};
    return range;
}

bool ScaleCoversSurface(const TDraw3D& plot, const TPassRecord& record, const TDocument& doc)
{
    const int32_t width = plot.Image.Width, height = plot.Image.Height;
    const std::optional<TScaleArea> area =
        ColorScaleArea(width, height, THeightColours(*doc.Options.Palette, PaletteRange(record, doc)));
    if (!area) return false;
    for (int32_t r = area->Top; r < area->Bottom; ++r) {
        // The search runs from the scale's left edge to the picture's right edge; 0 counts as a
        // pixel without surface.
        const uint64_t* row = record.CellOfPixel.data() + static_cast<size_t>(r) * static_cast<size_t>(width);
        if (std::any_of(row + area->Left, row + width, [](uint64_t cell) { return cell != 0; })) return true;
    }
    return false;
}

bool BoxBeyondPicture(const TDraw3D& plot, const TAxesBox& box)
{
    for (const TVector3& corner : BoxCorners(box)) {
        const std::optional<TPicturePoint> p = PictureOf(plot, corner);
        // A corner without a picture point counts as beyond; one exactly on the border, such as X
        // equal to Width, does not.
        if (!p || p->X < 0 || p->Y < 0 || p->X > plot.Image.Width || p->Y > plot.Image.Height) return true;
    }
    return false;
}

} // namespace

std::vector<const TViewWarning*> ViewWarnings(const TDraw3D& plot, const TPassRecord& record, const TDocument& doc)
{
    const TFloatState state;
    const int64_t pixels = int64_t{plot.Image.Width} * plot.Image.Height;
    // The size match lets ScaleCoversSurface index whole rows; the product is 64-bit since 65536 x
    // 65536 overflows int32.
    if (pixels <= 0 || record.CellOfPixel.size() != static_cast<size_t>(pixels) || SurfaceOutside(plot, record))
        return {};
    const TAxesBox box = AxesBoxOf(record);
    // From inside the box every other trouble follows: say only this one.
    // An eye at infinity is never inside it.
    if (!IsParallel(plot) && Inside(plot.Eye.X, box.X) && Inside(plot.Eye.Y, box.Y) && Inside(plot.Eye.Z, box.Z)) return {&EyeInsideBox};
    std::vector<const TViewWarning*> warnings;
    if (doc.Options.Palette && !doc.Options.HideColorScale && ScaleCoversSurface(plot, record, doc))
        warnings.push_back(&ScaleOverSurface);
    if (doc.Options.Axes && BoxBeyondPicture(plot, box)) warnings.push_back(&AxesBeyondPicture);
    return warnings;
}
