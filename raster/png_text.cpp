#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "raster/png_file.h"

namespace {

// Where the bytes come from, and what stopped the reading.
struct TSource {
    std::FILE* File = nullptr;
    std::string_view Bytes;
    std::string Error;
};

void ReadBytes(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<TSource*>(png_get_io_ptr(png));
    if (source->File) {
        if (std::fread(data, 1, length, source->File) == length) return;
        source->Error = std::ferror(source->File) ? std::strerror(errno) : "the picture ends too early";
    } else if (source->Bytes.size() >= length) {
        std::memcpy(data, source->Bytes.data(), length);
        source->Bytes.remove_prefix(length);
        return;
    } else {
        source->Error = "the picture ends too early";
    }
    png_error(png, "read failed");
}

// libpng would print these on stderr; the caller reports the error instead.
[[noreturn]] void OnPngError(png_structp png, png_const_charp text)
{
    auto* source = static_cast<TSource*>(png_get_error_ptr(png));
    if (source->Error.empty()) source->Error = text;
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

std::string Find(TSource& source, const char* keyword, size_t maxText, std::optional<std::string>& text)
{
    text.reset();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::strerror(ENOMEM);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        text.reset();
        return source.Error;
    }
    png_set_read_fn(png, &source, ReadBytes);
    // A text chunk is refused before it is held whole when it runs past the
    // limit (with room for its keyword and header); a damaged one is skipped
    // (libpng checks every chunk's CRC).
    png_set_chunk_malloc_max(png, maxText + 1024);
    // Up to the first pixel chunk: the texts of interest stand before it.
    png_read_info(png, info);
    png_textp chunks = nullptr;
    const int count = png_get_text(png, info, &chunks, nullptr);
    std::string error;
    for (int i = 0; i < count && error.empty(); ++i) {
        if (std::strcmp(chunks[i].key, keyword) != 0) continue;
        const size_t length = chunks[i].compression > 0 ? chunks[i].itxt_length : chunks[i].text_length;
        if (text)
            error = std::string("the picture holds more than one text ") + keyword;
        else if (length > maxText)
            error = std::string("the text ") + keyword + " is too long";
        else
            text.emplace(chunks[i].text, length);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!error.empty()) text.reset();
    return error;
}

} // namespace

std::string FindPngText(std::FILE* file, const char* keyword, size_t maxText, std::optional<std::string>& text)
{
    TSource source;
    source.File = file;
    return Find(source, keyword, maxText, text);
}

std::string FindPngText(std::string_view bytes, const char* keyword, size_t maxText, std::optional<std::string>& text)
{
    TSource source;
    source.Bytes = bytes;
    return Find(source, keyword, maxText, text);
}
