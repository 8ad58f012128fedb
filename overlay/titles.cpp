/*
 * Sets the title on a coverage layer of the picture's size, then blends that layer into the pixels
 * in AxesColor.
 */
#include "overlay/titles.h"

#include "base/float_state.h"
#include "base/printable.h"
#include "overlay/axes.h"
#include "overlay/coverage.h"

void DrawTitleOnto(TCanvas& canvas, int32_t width, const std::string& title)
{
    if (title.empty() || !HasLabelFont()) return;
    const TFloatState state;
    canvas.Save();
    SetUpAxesCanvas(canvas);
    canvas.SetColor(AxesColor);
    canvas.SetFontSize(TitleSize);
    const std::string shown = Printable(title);
    const cairo_text_extents_t ink = canvas.Extents(shown);
    // Subtracting the bearings places the ink rather than the pen: at width 400, ink.width 100 and
    // x_bearing 2, the pen starts at 148 and the ink at 150.
    canvas.Text(shown, (width - ink.width) / 2 - ink.x_bearing, TitleGap - ink.y_bearing);
    canvas.Restore();
}

void DrawTitle(TImage& image, const std::string& title)
{
    if (title.empty() || image.Width <= 0 || image.Height <= 0) return;
    const TCoverage layer(image.Width, image.Height);
    if (!layer.Ok()) return;
    TCairoCanvas canvas(layer.Cr());
    DrawTitleOnto(canvas, image.Width, title);
    BlendCoverage(image, layer, AxesColor);
}
