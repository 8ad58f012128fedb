#pragma once
// SVG and PDF files of a vector picture, written by cairo, one unit (a CSS
// pixel in SVG, a point in PDF) a pixel of the raster picture:
//
//   std::string err = WriteSvg(picture, plot, axes ? &box : nullptr, "surface.svg");
//   std::string err = WritePdf(picture, plot, nullptr, "surface.pdf");   // "" or "cannot write …"
//
// Both replace the target whole or not at all, as PNG files do.
#include <string>

#include "export/vector_picture.h"

std::string WriteSvg(const TVectorPicture& picture, const TDraw3D& plot, const TAxesBox* axes,
                     const std::string& path);
std::string WritePdf(const TVectorPicture& picture, const TDraw3D& plot, const TAxesBox* axes,
                     const std::string& path);
