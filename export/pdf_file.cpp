#include <cairo-pdf.h>

#include <cmath>

#include "export/cairo_file.h"
#include "export/picture_settings.h"
#include "export/vector_files.h"

namespace {

// cairo writes each place of a path with up to three decimals (it keeps them
// in 1/256 of a unit), and those digits are most of a PDF's bytes even
// compressed. Places on an eighth of a pixel repeat far more often: about a
// third less, and a place moves by 1/16 of a pixel at most, well inside the
// half pixel by which each polygon is widened against seams.
class TPdfCanvas final : public TCairoCanvas {
public:
    using TCairoCanvas::TCairoCanvas;
    void MoveTo(double x, double y) override { TCairoCanvas::MoveTo(Eighth(x), Eighth(y)); }
    void LineTo(double x, double y) override { TCairoCanvas::LineTo(Eighth(x), Eighth(y)); }

private:
    // A place far outside the picture stays as it is, so that nothing overflows.
    static double Eighth(double v) { return std::fabs(v) < 1e15 ? std::nearbyint(v * 8) / 8 : v; }
};

} // namespace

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
            TPdfCanvas canvas(cr);
            picture.Draw(canvas, plot, axes);
        });
}
