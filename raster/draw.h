#pragma once
// Drawing into plot.Image. Colours are passed red, green, blue and stored
// blue, green, red.
#include <cstdint>

#include "base/plot_state.h"

// Sizes the image to W x H, every byte 255 (white).
void SetupImage(TDraw3D& plot, int32_t W, int32_t H);
void ClearImage(TDraw3D& plot, uint8_t Red, uint8_t Green, uint8_t Blue);
// Bresenham segment, both ends included; nothing when an end lies outside.
void DrawLine(TDraw3D& plot, TPixelPoint A, TPixelPoint B, uint8_t Red, uint8_t Green, uint8_t Blue);
// The triangle with its outline; nothing unless all three corners lie inside.
void FillTriangle(TDraw3D& plot, TPixelPoint A, TPixelPoint B, TPixelPoint C, uint8_t Red, uint8_t Green, uint8_t Blue);
// A value written, beside the colour, into a plane of one entry per pixel
// (Width entries a row, no padding) for every pixel the fill covers.
struct TPixelTag {
    uint64_t* Plane = nullptr; // none: the picture alone
    uint64_t Value = 0;
};
void FillTriangle(TDraw3D& plot, TPixelPoint A, TPixelPoint B, TPixelPoint C, uint8_t Red, uint8_t Green, uint8_t Blue,
                  TPixelTag tag);
// The rows First .. Last - 1 of the image, the share of one thread when
// several fill the same triangles in the same order, each into its own rows.
struct TRowBand {
    int32_t First = 0;
    int32_t Last = INT32_MAX;
};
// The same fill, writing only the rows of `band`: the pixels of those rows
// come out as the whole fill leaves them.
void FillTriangle(TDraw3D& plot, TPixelPoint A, TPixelPoint B, TPixelPoint C, uint8_t Red, uint8_t Green, uint8_t Blue,
                  TPixelTag tag, TRowBand band);
// The same fill cut to the picture: a triangle that reaches past its edge
// writes the pixels of the whole fill that lie within it, so that cells
// crossing the edge end in a straight line there.
void FillTriangleClipped(TDraw3D& plot, TPixelPoint A, TPixelPoint B, TPixelPoint C, uint8_t Red, uint8_t Green,
                         uint8_t Blue, TPixelTag tag, TRowBand band);
// Projects A, B, C from the eye, maps them to pixels and fills the triangle.
void DrawFacet(TDraw3D& plot, TVertex A, TVertex B, TVertex C, uint8_t Red, uint8_t Green, uint8_t Blue);
