#pragma once
// The picture's title, centred above everything, in the font and colour of
// the axes but larger; the axes' and the colour scale's titles are written by
// those (overlay/axes.h, overlay/color_scale.h). Every title is written as
// typed, its control bytes and broken UTF-8 as escapes (base/printable.h).
//
//   DrawTitle(plot.Image, "Heights over the field");  // into the picture
//   DrawTitleOnto(canvas, width, title);              // as text, 1 unit a pixel
//
// A title wider than the picture runs past its edges; Fit leaves the rows
// TitleRoom for it.
#include <cstdint>
#include <string>

#include "base/image.h"
#include "overlay/canvas.h"
#include "plot/draw_options.h"

inline constexpr double TitleSize = 16;      // pixels from baseline to baseline, the picture's title
inline constexpr double TitleLetterSize = 13; // the axes' and the scale's titles, as the axes' letters
inline constexpr double TitleGap = 8;        // from the picture's top to the title's ink
// The rows the picture's title takes at the top, its gap below it included.
inline constexpr int32_t TitleRoom = static_cast<int32_t>(2 * TitleGap + TitleSize);

void DrawTitle(TImage& image, const std::string& title);
void DrawTitleOnto(TCanvas& canvas, int32_t width, const std::string& title);
// Whether the axes' titles stand beside them: they take more room than the letters.
inline bool HasAxisTitles(const TTitles& titles)
{
    return !titles.X.empty() || !titles.Y.empty() || !titles.Z.empty();
}
