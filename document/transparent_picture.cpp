#include "document/transparent_picture.h"

#include <algorithm>

TPassOutcome RenderTransparent(TDraw3D& plot, const TDocument& doc, const TPassPlatform& platform,
                               std::vector<uint8_t>& alpha)
{
    TDocument over = doc;
    over.Options.Transparent = false;
    over.Options.Background = {0, 0, 0};
    TDraw3D black = plot;
    TPassPlatform first = platform;
    first.Record = nullptr;
    first.Repaint = nullptr;
    const TPassOutcome dark = RenderDocument(black, over, first);
    if (dark.End != TPassEnd::Drawn) return dark;
    over.Options.Background = {255, 255, 255};
    const TPassOutcome outcome = RenderDocument(plot, over, platform);
    if (outcome.End != TPassEnd::Drawn) return outcome;
    // A pixel that covers a share a of the background, in colour c, is
    // a c + (1 - a) b over background b: black gives a c, white a c + (1 - a)
    // 255, so their difference is (1 - a) 255 in every channel, and c is the
    // black one divided by a.
    TImage& image = plot.Image;
    alpha.assign(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height), 0);
    for (int32_t r = 0; r < image.Height; ++r) {
        const uint8_t* k = black.Image.ScanLine(r);
        uint8_t* w = image.ScanLine(r);
        for (int32_t c = 0; c < image.Width; ++c, k += 3, w += 3) {
            // The largest difference: rounding may leave the channels one apart.
            const int shown = std::max({w[0] - k[0], w[1] - k[1], w[2] - k[2], 0});
            const int a = 255 - shown;
            alpha[static_cast<size_t>(r) * static_cast<size_t>(image.Width) + static_cast<size_t>(c)] =
                static_cast<uint8_t>(a);
            for (int ch = 0; ch < 3; ++ch)
                w[ch] = static_cast<uint8_t>(a == 0 ? 0 : std::min(255, (k[ch] * 255 + a / 2) / a));
        }
    }
    return outcome;
}
