#pragma once
// SVG and PDF files of a vector picture, SVG written as text here
// (export/svg_canvas.h) and PDF by cairo, one unit (a CSS
// pixel in SVG, a point in PDF) a pixel of the raster picture, each keeping
// the settings text that drew it (picture_settings.h reads it back):
//
//   TResult<> written = WriteSvg(picture, plot, axes ? &box : nullptr, json, "surface.svg");
//   written = WritePdf(picture, plot, nullptr, json, "surface.pdf");   // or its Reason(): "cannot write …"
//
// An empty settings text keeps none. Both replace the target whole or not at
// all, as PNG files do, and hold no time, name or path: the same picture
// writes the same bytes.
#include <string>

#include "base/result.h"

#include "export/vector_picture.h"

TResult<> WriteSvg(const TVectorPicture& picture, const TDraw3D& plot, const TAxesBox* axes,
                   const std::string& settings, const std::string& path);
TResult<> WritePdf(const TVectorPicture& picture, const TDraw3D& plot, const TAxesBox* axes,
                   const std::string& settings, const std::string& path);
