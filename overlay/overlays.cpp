/*
 * Draws the floor lines, axes, colour scale and title over a finished picture in a fixed order, so
 * a later one lands on top where they meet.
 */
#include "overlay/overlays.h"

#include "overlay/axes.h"
#include "overlay/color_scale.h"
#include "overlay/floor_lines.h"
#include "overlay/titles.h"

bool WantsOverlays(const TDrawOptions& options)
{
    return options.Axes || (options.Palette && !options.HideColorScale) || !options.Titles.Picture.empty()
           || (options.ContoursFloor && options.Contours.On());
}

void DrawOverlays(TDraw3D& plot, const TDrawOptions& options, const TSceneRecord& record,
                  const std::vector<uint8_t>* uncovered)
{
    DrawFloorLines(plot, options, record, uncovered);
    if (options.Axes) DrawAxes(plot, AxesBoxOf(record.Cells), record.Cells, uncovered, options.Titles);
    // Without a recorded ColourRange there are no heights to label, so the scale is left out even
    // when WantsOverlays answered true.
    if (options.Palette && !options.HideColorScale && record.ColourRange)
        DrawColorScale(plot.Image, THeightColours(*options.Palette, *record.ColourRange), options.Titles.ColorScale);
    DrawTitle(plot.Image, options.Titles.Picture);
}
