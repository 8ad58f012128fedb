#include <cairo-svg.h>

#include "export/cairo_file.h"
#include "export/vector_files.h"

std::string WriteSvg(const TVectorPicture& picture, const TDraw3D& plot, const TAxesBox* axes,
                     const std::string& path)
{
    const double width = plot.Image.Width, height = plot.Image.Height;
    return WriteCairoFile(
        path,
        [&](cairo_write_func_t write, void* closure) {
            cairo_surface_t* svg = cairo_svg_surface_create_for_stream(write, closure, width, height);
            // Pixels, not points: the file shows at the raster picture's size.
            cairo_svg_surface_set_document_unit(svg, CAIRO_SVG_UNIT_PX);
            return svg;
        },
        [&](cairo_t* cr) { picture.Draw(cr, plot, axes); });
}
