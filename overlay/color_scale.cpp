#include "overlay/color_scale.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/float_state.h"
#include "base/printable.h"
#include "overlay/axes.h"
#include "overlay/coverage.h"
#include "overlay/ticks.h"
#include "overlay/titles.h"

namespace {

constexpr int32_t BarWidth = 12; // pixels
constexpr int32_t EdgeGap = 10;  // from the numbers to the picture's edge
constexpr double BarShare = 0.6; // of the picture's height
constexpr int32_t LeastHeight = 70;
// From the foot of the scale's title to the top of the bar: room for the
// half of the top number that stands above it.
constexpr double TitleLift = AxesLabelSize;

struct TBar {
    int32_t Left, Top, Height; // pixels
    std::vector<TTick> Ticks;
    double TextLeft;
};

// Where the bar goes in a picture of width x height, its numbers measured
// in the canvas's font; nothing when it does not fit.
std::optional<TBar> BarOf(TCanvas& canvas, int32_t width, int32_t height, const THeightColours& colours)
{
    if (height < LeastHeight) return std::nullopt;
    TBar bar;
    const THeightRange range = colours.Range();
    bar.Ticks = RoundTicks(range.Lo, range.Hi);
    double widest = 0;
    if (HasLabelFont()) {
        canvas.SetFontSize(AxesLabelSize);
        for (const TTick& tick : bar.Ticks) widest = std::max(widest, canvas.Extents(tick.Text).width);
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

// The outline, the ticks and the numbers, and the title above the bar, in
// the canvas's current colour; a long title keeps to the picture's right edge.
void DrawMarks(TCanvas& canvas, const TBar& bar, const THeightRange& range, int32_t width, const std::string& title)
{
    canvas.Rectangle(bar.Left - 0.5, bar.Top - 0.5, BarWidth + 1, bar.Height + 1);
    canvas.Stroke();
    const double right = bar.Left + BarWidth + 0.5;
    for (const TTick& tick : bar.Ticks) {
        const double y = std::clamp(RowOf(bar, range, tick.Value), bar.Top + 0.5, bar.Top + bar.Height - 0.5);
        canvas.MoveTo(right - 0.5, y);
        canvas.LineTo(right + AxesTickLength, y);
        canvas.Stroke();
        if (!HasLabelFont()) continue;
        const cairo_text_extents_t ink = canvas.Extents(tick.Text);
        canvas.Text(tick.Text, bar.TextLeft - ink.x_bearing, y - ink.height / 2 - ink.y_bearing);
    }
    if (title.empty() || !HasLabelFont()) return;
    const std::string shown = Printable(title);
    canvas.SetFontSize(TitleLetterSize);
    const cairo_text_extents_t ink = canvas.Extents(shown);
    const double left = std::min(bar.Left + BarWidth / 2.0 - ink.width / 2, width - EdgeGap - ink.width);
    canvas.Text(shown, left - ink.x_bearing, bar.Top - TitleLift - ink.height - ink.y_bearing);
}

} // namespace

void DrawColorScale(TImage& image, const THeightColours& colours, const std::string& title)
{
    const TFloatState state;
    if (image.Width <= 0 || image.Height <= 0) return;
    const TCoverage marks(image.Width, image.Height);
    if (!marks.Ok()) return;
    SetUpAxesContext(marks.Cr());
    TCairoCanvas canvas(marks.Cr());
    const std::optional<TBar> bar = BarOf(canvas, image.Width, image.Height, colours);
    if (!bar) return;
    const THeightRange range = colours.Range();
    for (int32_t r = bar->Top; r < bar->Top + bar->Height; ++r) {
        const TColor c = colours.At(HeightAtRow(*bar, range, r)).Front;
        uint8_t* px = image.ScanLine(r) + 3 * static_cast<size_t>(bar->Left);
        for (int32_t i = 0; i < BarWidth; ++i, px += 3) px[0] = c.B, px[1] = c.G, px[2] = c.R;
    }
    DrawMarks(canvas, *bar, range, image.Width, title);
    BlendCoverage(image, marks, AxesColor);
}

int32_t ColorScaleRoom(int32_t width, int32_t height, const THeightColours& colours)
{
    const TFloatState state;
    const TCoverage measure(1, 1);
    SetUpAxesContext(measure.Cr()); // the numbers measured in the font they are drawn in
    TCairoCanvas canvas(measure.Cr());
    const std::optional<TBar> bar = BarOf(canvas, width, height, colours);
    return bar ? width - bar->Left + EdgeGap : 0;
}

std::optional<TScaleArea> ColorScaleArea(int32_t width, int32_t height, const THeightColours& colours)
{
    const TFloatState state;
    const TCoverage measure(1, 1);
    SetUpAxesContext(measure.Cr());
    TCairoCanvas canvas(measure.Cr());
    const std::optional<TBar> bar = BarOf(canvas, width, height, colours);
    if (!bar) return std::nullopt;
    // The numbers at the ends stand half their height beyond the bar.
    const auto half = static_cast<int32_t>(std::ceil(AxesLabelSize / 2));
    return TScaleArea{bar->Left, std::max(bar->Top - half, 0), std::min(bar->Top + bar->Height + half, height)};
}

void DrawColorScaleOnto(TCanvas& canvas, int32_t width, int32_t height, const THeightColours& colours,
                        const std::string& title)
{
    const TFloatState state;
    canvas.Save();
    SetUpAxesCanvas(canvas);
    if (const std::optional<TBar> bar = BarOf(canvas, width, height, colours)) {
        const THeightRange range = colours.Range();
        // Each row's rectangle reaches down to the foot of the bar and the
        // next covers all of it but its own row: no seam between the rows.
        for (int32_t r = bar->Top; r < bar->Top + bar->Height; ++r) {
            canvas.SetColor(colours.At(HeightAtRow(*bar, range, r)).Front);
            canvas.Rectangle(bar->Left, r, BarWidth, bar->Top + bar->Height - r);
            canvas.Fill();
        }
        canvas.SetColor(AxesColor);
        DrawMarks(canvas, *bar, range, width, title);
    }
    canvas.Restore();
}
