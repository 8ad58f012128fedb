#include <cairo-pdf.h>

#include "export/cairo_file.h"
#include "export/vector_files.h"

std::string WritePdf(const TVectorPicture& picture, const TDraw3D& plot, const TAxesBox* axes,
                     const std::string& path)
{
    return WriteCairoFile(
        path,
        [&](cairo_write_func_t write, void* closure) {
            return cairo_pdf_surface_create_for_stream(write, closure, plot.Image.Width, plot.Image.Height);
        },
        [&](cairo_t* cr) { picture.Draw(cr, plot, axes); });
}
