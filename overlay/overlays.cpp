#include "overlay/overlays.h"

#include "overlay/axes.h"
#include "overlay/color_scale.h"

bool WantsOverlays(const TDrawOptions& options)
{
    return options.Axes || (options.Palette && !options.HideColorScale);
}

void DrawOverlays(TDraw3D& plot, const TDrawOptions& options, const TSceneRecord& record,
                  const std::vector<uint8_t>* uncovered)
{
    if (options.Axes) DrawAxes(plot, AxesBoxOf(record.Cells), record.Cells, uncovered);
    if (options.Palette && !options.HideColorScale && record.ColourRange)
        DrawColorScale(plot.Image, THeightColours(*options.Palette, *record.ColourRange));
}
