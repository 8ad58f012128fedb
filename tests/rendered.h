#pragma once
// A document drawn as the front ends draw it, with the record of its cells
// and the range its palette was laid over.
#include <optional>

#include "document/render.h"
#include "test_support.h"

struct TRendered {
    TPassOutcome Outcome;
    TDraw3D Plot;
    TPassRecord Record;
    std::optional<THeightRange> ColourRange;
};

inline TRendered Rendered(const TDocument& doc)
{
    TRendered r{{}, NewPlot(doc.Width, doc.Height), {}, {}};
    TPassPlatform platform;
    platform.Record = &r.Record;
    r.Outcome = RenderDocument(r.Plot, doc, platform, nullptr, &r.ColourRange);
    return r;
}
