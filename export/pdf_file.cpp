#include <cairo-pdf.h>

#include "export/cairo_file.h"
#include "export/picture_settings.h"
#include "export/vector_files.h"

TResult<> WritePdf(const TVectorPicture& picture, const TDraw3D& plot, const TAxesBox* axes,
                   const std::string& settings, const std::string& path)
{
    return WriteCairoFile(
        path,
        [&](cairo_write_func_t write, void* closure) {
            cairo_surface_t* pdf =
                cairo_pdf_surface_create_for_stream(write, closure, plot.Image.Width, plot.Image.Height);
            // No date: cairo would write the time of writing, which is no
            // part of the picture and makes every file of the same settings
            // differ; a date that is not one leaves it out.
            cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATE_DATE, "");
            cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, "surface3d");
            if (!settings.empty())
                cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_SUBJECT, EscapeNoncharacters(settings).c_str());
            return pdf;
        },
        [&](cairo_t* cr) {
            TCairoCanvas canvas(cr);
            picture.Draw(canvas, plot, axes);
        });
}
