/*
 * Sizes the picture and fills it with one colour; clearing covers only the size already set.
 */
#include <limits>
#include <stdexcept>

#include "raster/draw.h"

void SetupImage(TDraw3D& plot, int32_t W, int32_t H)
{
    TImage& image = plot.Image;
    const int32_t width = W > 0 ? W : 0;
    const int32_t height = H > 0 ? H : 0;
    // Rows are padded to whole 32-bit words, as a toolkit's 24-bit image
    // expects them.
    const int64_t bytesPerLine = (int64_t{3} * width + 3) / 4 * 4;
    // Computed in 64 bits, so the product cannot wrap before this test; a throw here leaves the
    // image's fields unchanged.
    if (bytesPerLine > std::numeric_limits<int32_t>::max())
        throw std::length_error("image too wide");
    image.Width = width;
    image.Height = height;
    image.BytesPerLine = static_cast<int32_t>(bytesPerLine);
    // Padding is filled too: a width of 5 needs 15 bytes, stored as 16.
    image.Bits.assign(static_cast<size_t>(bytesPerLine) * static_cast<size_t>(height), 255);
}

void ClearImage(TDraw3D& plot, uint8_t Red, uint8_t Green, uint8_t Blue)
{
    TImage& image = plot.Image;
    for (int32_t row = 0; row < image.Height; ++row) {
        uint8_t* pixel = image.ScanLine(row);
        // Stops at Width, so padding bytes keep their value.
        for (int32_t column = 0; column < image.Width; ++column, pixel += 3) {
            pixel[0] = Blue;
            pixel[1] = Green;
            pixel[2] = Red;
        }
    }
}
