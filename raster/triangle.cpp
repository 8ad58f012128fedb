#include <algorithm>
#include <limits>
#include <vector>

#include "raster/bresenham.h"
#include "raster/draw.h"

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

// Writes the colour and the tag of a fill at single pixels.
struct TCornerInk {
    TImage& image;
    TPixelTag tag;
    uint8_t red, green, blue;

    void Put(TPixelPoint p) const
    {
        uint8_t* pixel = image.ScanLine(p.PY) + 3 * static_cast<size_t>(p.PX);
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
        if (tag.Plane) tag.Plane[static_cast<size_t>(p.PY) * image.Width + p.PX] = tag.Value;
    }
};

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
        const TCornerInk ink{image, tag, Red, Green, Blue};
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

void FillCell(TDraw3D& plot, const TPixelPoint (&corner)[4], uint8_t Red, uint8_t Green, uint8_t Blue, TPixelTag tag,
              TRowBand band)
{
    const TImage& image = plot.Image;
    const int32_t xmin = std::min(std::min(corner[0].PX, corner[1].PX), std::min(corner[2].PX, corner[3].PX));
    const int32_t xmax = std::max(std::max(corner[0].PX, corner[1].PX), std::max(corner[2].PX, corner[3].PX));
    const int32_t ymin = std::min(std::min(corner[0].PY, corner[1].PY), std::min(corner[2].PY, corner[3].PY));
    const int32_t ymax = std::max(std::max(corner[0].PY, corner[1].PY), std::max(corner[2].PY, corner[3].PY));
    // A cell within a 2 x 2 box of the picture: both triangles are drawn, and
    // each covers its corners' own pixels and no other (see FillTriangle), so
    // the cell covers its four corners' pixels.
    if (xmin >= 0 && xmax < image.Width && ymin >= 0 && ymax < image.Height && xmax - xmin <= 1 && ymax - ymin <= 1) {
        const TCornerInk ink{plot.Image, tag, Red, Green, Blue};
        if (ymin >= band.First && ymax < band.Last) {
            for (TPixelPoint p : corner) ink.Put(p);
        } else {
            for (TPixelPoint p : corner)
                if (p.PY >= band.First && p.PY < band.Last) ink.Put(p);
        }
        return;
    }
    FillTriangle(plot, corner[0], corner[1], corner[2], Red, Green, Blue, tag, band);
    FillTriangle(plot, corner[2], corner[3], corner[0], Red, Green, Blue, tag, band);
}
