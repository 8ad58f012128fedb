#include "overlay/color_scale.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/float_state.h"
#include "overlay/axes.h"
#include "overlay/coverage.h"
#include "overlay/ticks.h"

namespace {

constexpr int32_t BarWidth = 12; // pixels
constexpr int32_t EdgeGap = 10;  // from the numbers to the picture's edge
constexpr double BarShare = 0.6; // of the picture's height
constexpr int32_t LeastHeight = 70;

struct TBar {
    int32_t Left, Top, Height; // pixels
    std::vector<TTick> Ticks;
    double TextLeft;
};

// Where the bar goes in a picture of width x height, its numbers measured
// with cr's font; nothing when it does not fit.
std::optional<TBar> BarOf(cairo_t* cr, int32_t width, int32_t height, const THeightColours& colours)
{
    if (height < LeastHeight) return std::nullopt;
    TBar bar;
    const THeightRange range = colours.Range();
    bar.Ticks = RoundTicks(range.Lo, range.Hi);
    double widest = 0;
    if (HasLabelFont()) {
        cairo_set_font_size(cr, AxesLabelSize);
        for (const TTick& tick : bar.Ticks) {
            cairo_text_extents_t ink;
            cairo_text_extents(cr, tick.Text.c_str(), &ink);
            widest = std::max(widest, ink.width);
        }
    }
    bar.Height = static_cast<int32_t>(std::lround(height * BarShare));
    bar.Top = (height - bar.Height) / 2;
    bar.Left = width - EdgeGap - static_cast<int32_t>(std::ceil(widest + AxesLabelGap + AxesTickLength)) - BarWidth;
    if (bar.Left < width / 2) return std::nullopt;
    bar.TextLeft = bar.Left + BarWidth + AxesTickLength + AxesLabelGap;
    return bar;
}

// The height at the middle of the bar's row r.
double HeightAtRow(const TBar& bar, const THeightRange& range, int32_t r)
{
    const long double share = (r - bar.Top + 0.5L) / bar.Height;
    return static_cast<double>(range.Hi - share * (static_cast<long double>(range.Hi) - range.Lo));
}

// The row of the picture at a tick's value, at a pixel's middle so that its
// line stays one pixel thin.
double RowOf(const TBar& bar, const THeightRange& range, double value)
{
    const long double span = static_cast<long double>(range.Hi) - range.Lo;
    const long double share = span > 0 ? (static_cast<long double>(range.Hi) - value) / span : 0.5L;
    return std::floor(static_cast<double>(bar.Top + share * bar.Height)) + 0.5;
}

// The outline, the ticks and the numbers onto cr in its current source.
void DrawMarks(cairo_t* cr, const TBar& bar, const THeightRange& range)
{
    cairo_rectangle(cr, bar.Left - 0.5, bar.Top - 0.5, BarWidth + 1, bar.Height + 1);
    cairo_stroke(cr);
    const double right = bar.Left + BarWidth + 0.5;
    for (const TTick& tick : bar.Ticks) {
        const double y = std::clamp(RowOf(bar, range, tick.Value), bar.Top + 0.5, bar.Top + bar.Height - 0.5);
        cairo_move_to(cr, right - 0.5, y);
        cairo_line_to(cr, right + AxesTickLength, y);
        cairo_stroke(cr);
        if (!HasLabelFont()) continue;
        cairo_text_extents_t ink;
        cairo_text_extents(cr, tick.Text.c_str(), &ink);
        cairo_move_to(cr, bar.TextLeft - ink.x_bearing, y - ink.height / 2 - ink.y_bearing);
        cairo_show_text(cr, tick.Text.c_str());
    }
}

} // namespace

void DrawColorScale(TImage& image, const THeightColours& colours)
{
    const TFloatState state;
    if (image.Width <= 0 || image.Height <= 0) return;
    const TCoverage marks(image.Width, image.Height);
    if (!marks.Ok()) return;
    SetUpAxesContext(marks.Cr());
    const std::optional<TBar> bar = BarOf(marks.Cr(), image.Width, image.Height, colours);
    if (!bar) return;
    const THeightRange range = colours.Range();
    for (int32_t r = bar->Top; r < bar->Top + bar->Height; ++r) {
        const TColor c = colours.At(HeightAtRow(*bar, range, r)).Front;
        uint8_t* px = image.ScanLine(r) + 3 * static_cast<size_t>(bar->Left);
        for (int32_t i = 0; i < BarWidth; ++i, px += 3) px[0] = c.B, px[1] = c.G, px[2] = c.R;
    }
    DrawMarks(marks.Cr(), *bar, range);
    for (int32_t r = 0; r < image.Height; ++r) {
        uint8_t* px = image.ScanLine(r);
        const uint8_t* cover = marks.Row(r);
        for (int32_t c = 0; c < image.Width; ++c, px += 3) {
            if (cover[c] == 0) continue;
            px[0] = Blend(px[0], AxesColor.B, cover[c]);
            px[1] = Blend(px[1], AxesColor.G, cover[c]);
            px[2] = Blend(px[2], AxesColor.R, cover[c]);
        }
    }
}

int32_t ColorScaleRoom(int32_t width, int32_t height, const THeightColours& colours)
{
    const TFloatState state;
    const TCoverage measure(1, 1);
    SetUpAxesContext(measure.Cr()); // the numbers measured in the font they are drawn in
    const std::optional<TBar> bar = BarOf(measure.Cr(), width, height, colours);
    return bar ? width - bar->Left + EdgeGap : 0;
}

void DrawColorScaleOnto(cairo_t* cr, int32_t width, int32_t height, const THeightColours& colours)
{
    const TFloatState state;
    cairo_save(cr);
    SetUpAxesContext(cr);
    if (const std::optional<TBar> bar = BarOf(cr, width, height, colours)) {
        const THeightRange range = colours.Range();
        // Each row's rectangle reaches down to the foot of the bar and the
        // next covers all of it but its own row: no seam between the rows.
        for (int32_t r = bar->Top; r < bar->Top + bar->Height; ++r) {
            const TColor c = colours.At(HeightAtRow(*bar, range, r)).Front;
            cairo_set_source_rgb(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0);
            cairo_rectangle(cr, bar->Left, r, BarWidth, bar->Top + bar->Height - r);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, AxesColor.R / 255.0, AxesColor.G / 255.0, AxesColor.B / 255.0);
        DrawMarks(cr, *bar, range);
    }
    cairo_restore(cr);
}
