/*
 * Shrinks a picture by a whole factor, one output row at a time: the k source rows beneath it are
 * summed channel by channel, then divided once.
 */
#include "raster/average_down.h"

#include <vector>

void AverageDown(const TImage& big, int32_t k, TImage& small)
{
    const size_t values = 3 * static_cast<size_t>(small.Width);
    const uint32_t count = static_cast<uint32_t>(k * k);
    std::vector<uint32_t> sums(values);
    for (int32_t row = 0; row < small.Height; ++row) {
        sums.assign(values, 0);
        for (int32_t r = 0; r < k; ++r) {
            const uint8_t* in = big.ScanLine(row * k + r);
            // The k pixels of one row that fall into each pixel, all three channels.
            for (size_t v = 0; v < values; v += 3)
                for (int32_t c = 0; c < k; ++c, in += 3) {
                    sums[v] += in[0];
                    sums[v + 1] += in[1];
                    sums[v + 2] += in[2];
                }
        }
        uint8_t* out = small.ScanLine(row);
        // Adding half of count rounds halves up: with k = 2, a sum of 10 gives (10 + 2) / 4 = 3.
        for (size_t v = 0; v < values; ++v) out[v] = static_cast<uint8_t>((sums[v] + count / 2) / count);
    }
}
