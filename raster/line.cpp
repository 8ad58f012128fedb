#include "raster/bresenham.h"
#include "raster/draw.h"

namespace {

// Writes the walk's pixels straight into the rows of the image.
struct Painter {
    TImage& image;
    uint8_t red, green, blue;
    uint8_t* row = nullptr;

    void Row(int32_t y) { row = image.ScanLine(y); }
    void Pixel(int32_t x)
    {
        uint8_t* pixel = row + 3 * static_cast<size_t>(x);
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
    }
};

bool Inside(const TImage& image, TPixelPoint p)
{
    return p.PX >= 0 && p.PX < image.Width && p.PY >= 0 && p.PY < image.Height;
}

} // namespace

void DrawLine(TDraw3D& plot, TPixelPoint A, TPixelPoint B, uint8_t Red, uint8_t Green, uint8_t Blue)
{
    // No clipping: a segment that leaves the image is dropped whole.
    if (!Inside(plot.Image, A) || !Inside(plot.Image, B))
        return;
    Painter painter{plot.Image, Red, Green, Blue};
    WalkLine(A, B, painter);
}
