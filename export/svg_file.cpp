#include <cairo-svg.h>

#include "export/cairo_file.h"
#include "export/picture_settings.h"
#include "export/vector_files.h"

namespace {

// cairo has no place for metadata in an SVG: the stream it writes gets the
// element inserted after the root's start tag, as it goes to the file.
struct TMetadataStream {
    cairo_write_func_t Write;
    void* Closure;
    std::string Metadata;
    std::string Head;  // what came before the root's start tag was complete
    bool Done = false;
};

// cairo's header is a few hundred bytes; a stream that shows no root within
// this many goes out unchanged.
constexpr size_t MaxHead = 4096;

cairo_status_t WriteWithMetadata(void* closure, const unsigned char* data, unsigned int length)
{
    auto* stream = static_cast<TMetadataStream*>(closure);
    if (stream->Done) return stream->Write(stream->Closure, data, length);
    stream->Head.append(reinterpret_cast<const char*>(data), length);
    const size_t root = stream->Head.find("<svg");
    const size_t end = root == std::string::npos ? root : stream->Head.find('>', root);
    if (end == std::string::npos && stream->Head.size() < MaxHead) return CAIRO_STATUS_SUCCESS;
    stream->Done = true;
    if (end != std::string::npos) stream->Head.insert(end + 1, stream->Metadata);
    const std::string head = std::move(stream->Head);
    return stream->Write(stream->Closure, reinterpret_cast<const unsigned char*>(head.data()),
                         static_cast<unsigned int>(head.size()));
}

} // namespace

TResult<> WriteSvg(const TVectorPicture& picture, const TDraw3D& plot, const TAxesBox* axes,
                   const std::string& settings, const std::string& path)
{
    const double width = plot.Image.Width, height = plot.Image.Height;
    TMetadataStream stream{nullptr, nullptr, settings.empty() ? std::string() : SvgMetadata(settings), {}};
    return WriteCairoFile(
        path,
        [&](cairo_write_func_t write, void* closure) {
            stream.Write = write;
            stream.Closure = closure;
            cairo_surface_t* svg = cairo_svg_surface_create_for_stream(WriteWithMetadata, &stream, width, height);
            // Pixels, not points: the file shows at the raster picture's size.
            cairo_svg_surface_set_document_unit(svg, CAIRO_SVG_UNIT_PX);
            return svg;
        },
        [&](cairo_t* cr) { picture.Draw(cr, plot, axes); });
}
