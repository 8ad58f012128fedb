#pragma once
// Small helpers shared by the pass tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "plot/settings.h"
#include "raster/draw.h"

inline TFieldTexts Texts(std::initializer_list<std::pair<TField, const char*>> changes)
{
    TFieldTexts texts = DefaultFieldTexts();
    Text(texts, TField::EditY2) = "2.50"; // the proportional top edge
    for (const auto& [field, text] : changes) Text(texts, field) = text;
    return texts;
}

inline TDraw3D NewPlot(int32_t w = 500, int32_t h = 500)
{
    TDraw3D plot{};
    SetupImage(plot, w, h);
    return plot;
}

// Number of pixels whose colours differ; images of equal size.
inline int64_t DifferentPixels(const TImage& a, const TImage& b)
{
    int64_t n = 0;
    for (int32_t r = 0; r < a.Height; ++r)
        for (int32_t c = 0; c < a.Width; ++c) n += std::memcmp(a.ScanLine(r) + 3 * c, b.ScanLine(r) + 3 * c, 3) != 0;
    return n;
}

inline bool IsBackground(const uint8_t* px) { return px[0] == 230 && px[1] == 255 && px[2] == 255; }
