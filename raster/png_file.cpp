#include "raster/png_file.h"

#include <png.h>

#include <vector>

#include "base/printable.h"
#include "raster/replace_file.h"

namespace {

// What stopped the encoder: the system's error number from a write, or else
// libpng's own text.
struct TEncoding {
    int Fd;
    int Error = 0;
    std::string PngText;
};

void WriteBytes(png_structp png, png_bytep data, size_t length)
{
    auto* encoding = static_cast<TEncoding*>(png_get_io_ptr(png));
    if (const int error = WriteAll(encoding->Fd, data, length)) {
        encoding->Error = error;
        png_error(png, "write failed");
    }
}

void FlushNothing(png_structp) {} // fsync follows the whole picture

// libpng would print these on stderr; the caller reports the error instead.
[[noreturn]] void OnPngError(png_structp png, png_const_charp text)
{
    auto* encoding = static_cast<TEncoding*>(png_get_error_ptr(png));
    if (encoding->Error == 0) encoding->PngText = text;
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// The texts as libpng takes them, pointing into `texts`. They go before the
// pixels, so that a reader finds them without decoding these.
std::vector<png_text> Chunks(const std::vector<TPngText>& texts)
{
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        chunks[i].compression = PNG_ITXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<png_charp>(texts[i].Keyword.c_str());
        chunks[i].text = const_cast<png_charp>(texts[i].Text.c_str());
        chunks[i].itxt_length = texts[i].Text.size();
    }
    return chunks;
}

// A longjmp out of libpng runs no destructor, so everything this function
// holds across its setjmp is made by its caller.
bool Encode(const TImage& image, std::span<const uint8_t> bgra, const std::vector<png_text>& chunks,
            TEncoding& encoding)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        encoding.Error = ENOMEM;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &encoding, WriteBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
                 bgra.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!chunks.empty()) png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
    png_write_info(png, info);
    png_set_bgr(png); // the image keeps blue, green, red
    const size_t bgraLine = 4 * static_cast<size_t>(image.Width);
    for (int32_t row = 0; row < image.Height; ++row)
        png_write_row(png, const_cast<png_bytep>(bgra.empty() ? image.ScanLine(row)
                                                              : bgra.data() + static_cast<size_t>(row) * bgraLine));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The image's pixels with their alpha beside each, blue, green, red, alpha.
std::vector<uint8_t> Interleaved(const TImage& image, std::span<const uint8_t> alpha)
{
    std::vector<uint8_t> bgra;
    bgra.reserve(4 * alpha.size());
    for (int32_t row = 0; row < image.Height; ++row) {
        const uint8_t* px = image.ScanLine(row);
        const uint8_t* a = alpha.data() + static_cast<size_t>(row) * static_cast<size_t>(image.Width);
        for (int32_t c = 0; c < image.Width; ++c, px += 3) bgra.insert(bgra.end(), {px[0], px[1], px[2], a[c]});
    }
    return bgra;
}

} // namespace

std::optional<TWriteFailure> EncodePng(const TImage& image, int fd, const std::vector<TPngText>& texts,
                                       std::span<const uint8_t> alpha)
{
    TEncoding encoding{fd, 0, {}};
    const std::vector<png_text> chunks = Chunks(texts);
    const std::vector<uint8_t> bgra = alpha.empty() ? std::vector<uint8_t>() : Interleaved(image, alpha);
    if (!Encode(image, bgra, chunks, encoding)) return TWriteFailure{encoding.Error, encoding.PngText};
    return std::nullopt;
}

TResult<> WritePng(const TImage& image, const std::string& path, const std::vector<TPngText>& texts,
                   std::span<const uint8_t> alpha)
{
    return ReplaceFile(path, [&](int fd) { return EncodePng(image, fd, texts, alpha); });
}

std::string ReadPng(const std::string& path, TImage& image)
{
    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&decoded, path.c_str())) return "cannot read " + Printable(path);
    decoded.format = PNG_FORMAT_BGR;
    image.Width = static_cast<int32_t>(decoded.width);
    image.Height = static_cast<int32_t>(decoded.height);
    image.BytesPerLine = (3 * image.Width + 3) & ~3;
    image.Bits.assign(static_cast<size_t>(image.BytesPerLine) * static_cast<size_t>(image.Height), 0);
    if (!png_image_finish_read(&decoded, nullptr, image.Bits.data(), image.BytesPerLine, nullptr)) {
        png_image_free(&decoded);
        return "cannot decode " + Printable(path);
    }
    return "";
}
