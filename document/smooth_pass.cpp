#include "document/smooth_pass.h"

#include <exception>
#include <utility>

#include "geometry/window.h"
#include "raster/average_down.h"
#include "raster/draw.h"

namespace {

// The large scene's record brought down to the picture's size, with how much
// of each pixel shows the background (0 to 255) when `uncovered` is set. A
// record the scene did not fill (it ended early) stays empty.
void ReduceRecord(const TSceneRecord& big, int32_t k, int32_t width, int32_t height, TSceneRecord& record,
                  std::vector<uint8_t>* uncovered)
{
    const size_t bigWidth = static_cast<size_t>(width) * k;
    const size_t bigSize = bigWidth * static_cast<size_t>(height) * k;
    if (big.Cells.CellOfPixel.size() != bigSize || big.SurfaceOfPixel.size() != bigSize) return;
    record.Cells = big.Cells;
    record.ColourRange = big.ColourRange;
    record.Lines = big.Lines;
    record.Floor = big.Floor;
    const size_t size = static_cast<size_t>(width) * height;
    record.Cells.CellOfPixel.assign(size, 0);
    record.SurfaceOfPixel.assign(size, 0);
    if (uncovered) uncovered->assign(size, 0);
    const unsigned count = static_cast<unsigned>(k * k);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            const size_t first = static_cast<size_t>(y) * k * bigWidth + static_cast<size_t>(x) * k;
            const size_t centre = first + (k / 2) * bigWidth + k / 2;
            record.Cells.CellOfPixel[at] = big.Cells.CellOfPixel[centre];
            record.SurfaceOfPixel[at] = big.SurfaceOfPixel[centre];
            if (!uncovered) continue;
            unsigned background = 0;
            for (int32_t r = 0; r < k; ++r)
                for (int32_t c = 0; c < k; ++c) background += big.Cells.CellOfPixel[first + r * bigWidth + c] == 0;
            (*uncovered)[at] = static_cast<uint8_t>((255 * background + count / 2) / count);
        }
}

} // namespace

TPassOutcome SmoothScene(TDraw3D& plot, const TFieldTexts& texts, const std::vector<TSceneSurface>& further,
                         const TDrawOptions& options, TPassPlatform platform, int32_t k, TSceneRecord* record,
                         std::vector<uint8_t>* uncovered)
{
    const int32_t width = plot.Image.Width, height = plot.Image.Height;
    TDraw3D big{};
    SetupImage(big, width * k, height * k);
    TSceneRecord bigRecord;
    TDrawOptions bigOptions = options; // lines as wide in the picture as without smooth edges
    bigOptions.LineWidth *= k;
    const bool recorded = record || uncovered;
    platform.Record = nullptr; // the scene records into bigRecord
    platform.Drawn = nullptr;
    const std::function<void()> repaint = std::move(platform.Repaint);
    platform.Repaint = nullptr;

    // What the large scene drew, brought down into plot, whichever way it ends.
    auto bringDown = [&] {
        if (big.ScaleX == 0) return; // ended before its set-up: the picture is untouched
        TImage image = std::move(plot.Image);
        TImage bigImage = std::move(big.Image);
        plot = big;
        plot.Image = std::move(image);
        AverageDown(bigImage, k, plot.Image);
        SetWindow(plot, plot.X1, plot.X2, plot.Y1, plot.Y2); // onto the picture's own pixels
        if (!recorded) return;
        TSceneRecord reduced;
        ReduceRecord(bigRecord, k, width, height, reduced, uncovered);
        if (record) *record = std::move(reduced);
    };
    TPassOutcome outcome;
    try {
        outcome = DrawScene(big, texts, further, bigOptions, platform, recorded ? &bigRecord : nullptr);
    } catch (...) {
        bringDown();
        throw;
    }
    bringDown();
    if (outcome.End == TPassEnd::Drawn && repaint) repaint();
    return outcome;
}

