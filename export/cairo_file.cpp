/*
 * Sends a caller's cairo drawing into the descriptor that ReplaceFile hands out, and turns what
 * fails into a TWriteFailure. cairo passes its bytes to WriteBytes, which shares one TStream with
 * the lambda, so the system's error is kept beside cairo's own status. The drawing context is
 * released first, then the surface is finished, and only then can the stream's error be final.
 */
#include "export/cairo_file.h"

#include <memory>

#include "raster/replace_file.h"

namespace {

// Where the surface's bytes go, and the system's error of the first write that failed.
struct TStream {
    int Fd;
    int Error = 0;
};

cairo_status_t WriteBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* stream = static_cast<TStream*>(closure);
    // After a failed write later bytes are refused unwritten, which keeps the first error.
    if (stream->Error == 0) stream->Error = WriteAll(stream->Fd, data, length);
    return stream->Error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

} // namespace

TResult<> WriteCairoFile(const std::string& path, const TCairoStreamSurface& surface,
                         const std::function<void(cairo_t*)>& draw)
{
    return ReplaceFile(path, [&](int fd) -> std::optional<TWriteFailure> {
        TStream stream{fd};
        std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> target(surface(WriteBytes, &stream),
                                                                            cairo_surface_destroy);
        {
            std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(target.get()), cairo_destroy);
            draw(cr.get());
            // A failed write is left to the check after the finish, which reports the system's
            // error number.
            if (const cairo_status_t status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS && !stream.Error)
                return TWriteFailure{0, cairo_status_to_string(status)};
        }
        // The surface writes its last bytes as it finishes.
        cairo_surface_finish(target.get());
        if (stream.Error) return TWriteFailure{stream.Error, {}};
        if (const cairo_status_t status = cairo_surface_status(target.get()); status != CAIRO_STATUS_SUCCESS)
            return TWriteFailure{0, cairo_status_to_string(status)};
        return std::nullopt;
    });
}
