#include <algorithm>
#include <limits>
#include <vector>

#include "raster/bresenham.h"
#include "raster/draw.h"
#include "raster/pixel_ink.h"

namespace {

// First and last outline column of one row of the triangle.
struct Span {
    int32_t left;
    int32_t right;
};

// Collects the outline's extent per row instead of drawing it, so that pixels
// already in the image can never pass for part of this triangle's outline.
struct SpanCollector {
    Span* spans; // entry 0 is the triangle's top row
    int32_t top;
    Span* current = nullptr;

    void Row(int32_t y) { current = spans + (y - top); }
    void Pixel(int32_t x)
    {
        current->left = std::min(current->left, x);
        current->right = std::max(current->right, x);
    }
};

// One buffer per thread, as tall as the tallest image seen, so the fill
// allocates only when a taller image first comes along.
Span* SpanBuffer(int32_t rows)
{
    thread_local std::vector<Span> buffer;
    if (buffer.size() < static_cast<size_t>(rows))
        buffer.resize(static_cast<size_t>(rows));
    return buffer.data();
}

} // namespace

void FillTriangle(TDraw3D& plot, TPixelPoint A, TPixelPoint B, TPixelPoint C, uint8_t Red, uint8_t Green, uint8_t Blue)
{
    FillTriangle(plot, A, B, C, Red, Green, Blue, TPixelTag{});
}

void FillTriangle(TDraw3D& plot, TPixelPoint A, TPixelPoint B, TPixelPoint C, uint8_t Red, uint8_t Green, uint8_t Blue,
                  TPixelTag tag)
{
    FillTriangle(plot, A, B, C, Red, Green, Blue, tag, TRowBand{});
}

void FillTriangle(TDraw3D& plot, TPixelPoint A, TPixelPoint B, TPixelPoint C, uint8_t Red, uint8_t Green, uint8_t Blue,
                  TPixelTag tag, TRowBand band)
{
    TImage& image = plot.Image;
    int32_t xmin = A.PX, xmax = A.PX, ymin = A.PY, ymax = A.PY;
    for (TPixelPoint p : {B, C}) {
        if (p.PX < xmin)
            xmin = p.PX;
        else if (p.PX > xmax)
            xmax = p.PX;
        if (p.PY < ymin)
            ymin = p.PY;
        else if (p.PY > ymax)
            ymax = p.PY;
    }
    // No clipping: a triangle that reaches outside the image is dropped whole.
    if (xmin < 0 || xmax >= image.Width || ymin < 0 || ymax >= image.Height)
        return;
    const int32_t first = std::max(ymin, band.First), last = std::min(ymax, band.Last - 1);
    if (first > last)
        return;

    auto write = [&](int32_t y, Span span) {
        uint8_t* pixel = image.ScanLine(y) + 3 * static_cast<size_t>(span.left);
        for (int32_t x = span.left; x <= span.right; ++x, pixel += 3) {
            pixel[0] = Blue;
            pixel[1] = Green;
            pixel[2] = Red;
        }
        if (tag.Plane) {
            // Most spans are a pixel or two: a plain loop, not a call.
            uint64_t* tags = tag.Plane + static_cast<size_t>(y) * image.Width;
            for (int32_t x = span.left; x <= span.right; ++x) tags[x] = tag.Value;
        }
    };
    if (xmax - xmin <= 1 && ymax - ymin <= 1) {
        // Within a 2 x 2 box every outline segment joins neighbouring pixels
        // and consists of its two ends, so a row's span runs from the
        // leftmost to the rightmost corner in that row; two columns wide, it
        // holds no pixel but the corners' own.
        const TPixelInk ink{image, tag, Red, Green, Blue};
        for (TPixelPoint p : {A, B, C})
            if (p.PY >= first && p.PY <= last) ink.Put(p);
        return;
    }

    Span* spans = SpanBuffer(image.Height);
    const int32_t rows = ymax - ymin + 1;
    std::fill(spans, spans + rows, Span{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()});
    // The outline is the three Bresenham segments that DrawLine would draw;
    // they are connected, so every row of the box receives at least one pixel.
    SpanCollector outline{spans, ymin};
    WalkLine(A, B, outline);
    WalkLine(B, C, outline);
    WalkLine(A, C, outline);

    for (int32_t y = first; y <= last; ++y) write(y, spans[y - ymin]);
}
