#pragma once
// A file that a cairo surface writes as a stream, replaced whole or not at all
// (ReplaceFile): what the SVG and PDF writers share.
//
//   TResult<> written = WriteCairoFile(path, [](cairo_write_func_t write, void* to) {
//       return cairo_svg_surface_create_for_stream(write, to, 500, 500);
//   }, [&](cairo_t* cr) { /* draw */ });   // or its Reason(): "cannot write PATH: CAUSE"
#include <functional>
#include <string>

#include <cairo.h>

#include "base/result.h"

using TCairoStreamSurface = std::function<cairo_surface_t*(cairo_write_func_t write, void* closure)>;

TResult<> WriteCairoFile(const std::string& path, const TCairoStreamSurface& surface,
                         const std::function<void(cairo_t*)>& draw);
