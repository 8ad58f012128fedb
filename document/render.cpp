#include "document/render.h"

#include "overlay/axes.h"

TPassOutcome RenderDocument(TDraw3D& plot, const TDocument& doc, TPassPlatform platform)
{
    return PlochaWithAxes(plot, doc.Fields, std::move(platform), doc.Axes);
}
