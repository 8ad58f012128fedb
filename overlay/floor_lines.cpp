/*
 * Projects pieces of level lines onto the horizontal plane at one height and strokes them, each in
 * its level's colour. The canvas function strokes with the width and caps already set on the
 * canvas. The picture function runs it on a transparent layer, then blends that layer into the
 * pixels as far as the background shows there, so the surface must be drawn and recorded first.
 */
#include "overlay/floor_lines.h"

#include <memory>

#include "base/float_state.h"
#include "overlay/axes_box.h"
#include "overlay/coverage.h"
#include "plot/surface_lines.h"

TColor FloorLineColor(const TDrawOptions& options, const std::optional<THeightRange>& range, double level)
{
    // A palette without a range falls through to the fixed contour colour or the default.
    if (options.Palette && range) return THeightColours(*options.Palette, *range).At(level).Front;
    return options.ContourColor ? *options.ContourColor : LevelLineColor;
}

void DrawFloorLinesOnto(TCanvas& canvas, const TDraw3D& plot, const std::vector<TLevelPiece>& pieces, double floor,
                        const std::function<TColor(double level)>& colour)
{
    const TFloatState state;
    for (const TLevelPiece& piece : pieces) {
        const std::optional<TPicturePoint> a = PictureOf(plot, {piece.A.X, piece.A.Y, floor}),
                                           b = PictureOf(plot, {piece.B.X, piece.B.Y, floor});
        // A piece with one end that cannot be projected is dropped whole, not cut at the eye as
        // box edges are.
        if (!a || !b) continue;
        canvas.SetColor(colour(piece.Level));
        canvas.MoveTo(a->X, a->Y);
        canvas.LineTo(b->X, b->Y);
        canvas.Stroke();
    }
}

void DrawFloorLines(TDraw3D& plot, const TDrawOptions& options, const TSceneRecord& record,
                    const std::vector<uint8_t>* uncovered)
{
    TImage& image = plot.Image;
    const size_t size = static_cast<size_t>(image.Width) * image.Height;
    // Both masks are indexed by the picture's pixels below, so another size would read past their
    // ends.
    if (record.Floor.empty() || image.Width <= 0 || image.Height <= 0 || record.Cells.CellOfPixel.size() != size
        || (uncovered && uncovered->size() != size))
        return;
    // In colour: the levels' colours differ with a palette.
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.Width, image.Height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return;
    TCairoCanvas canvas(cr.get());
    canvas.SetLineWidth(options.LineWidth);
    canvas.SetLineCap(CAIRO_LINE_CAP_ROUND);
    DrawFloorLinesOnto(canvas, plot, record.Floor, record.Cells.ZMin,
                       [&](double level) { return FloorLineColor(options, record.ColourRange, level); });
    // Pending drawing must reach the memory before its bytes are read directly.
    cairo_surface_flush(surface.get());
    const uint8_t* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int32_t r = 0; r < image.Height; ++r) {
        uint8_t* px = image.ScanLine(r);
        const auto* line = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(r) * stride);
        const size_t row = static_cast<size_t>(r) * image.Width;
        for (int32_t c = 0; c < image.Width; ++c, px += 3) {
            const uint32_t argb = line[c], a = argb >> 24;
            // This also keeps the division by a in channel from dividing by zero.
            if (a == 0) continue;
            // Under the surface: only as much as the background shows.
            const unsigned share = uncovered ? (a * (*uncovered)[row + c] + 127u) / 255u
                                   : record.Cells.CellOfPixel[row + c] == 0 ? a
                                                                            : 0;
            // A line's coverage of 128 over a background showing 128 gives (128 * 128 + 127) / 255
            // = 64.
            if (share == 0) continue;
            // cairo's pixels are premultiplied by their coverage.
            auto channel = [&](int shift) { return static_cast<uint8_t>((((argb >> shift) & 255u) * 255u + a / 2) / a); };
            // Blend weights the colour itself, so the premultiplying is undone first: a stored 64
            // at a = 128 becomes (64 * 255 + 64) / 128 = 128.
            px[0] = Blend(px[0], channel(0), share);
            px[1] = Blend(px[1], channel(8), share);
            px[2] = Blend(px[2], channel(16), share);
        }
    }
}
