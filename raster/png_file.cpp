#include "raster/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct TFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<FILE, TFileCloser>;

} // namespace

std::string WritePng(const TImage& image, const std::string& path)
{
    TFile file(std::fopen(path.c_str(), "wb"));
    if (!file) return "cannot write " + path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "cannot write " + path;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png); // the image keeps blue, green, red
    for (int32_t row = 0; row < image.Height; ++row)
        png_write_row(png, const_cast<png_bytep>(image.ScanLine(row)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0) return "cannot write " + path;
    return "";
}

std::string ReadPng(const std::string& path, TImage& image)
{
    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&decoded, path.c_str())) return "cannot read " + path;
    decoded.format = PNG_FORMAT_BGR;
    image.Width = static_cast<int32_t>(decoded.width);
    image.Height = static_cast<int32_t>(decoded.height);
    image.BytesPerLine = (3 * image.Width + 3) & ~3;
    image.Bits.assign(static_cast<size_t>(image.BytesPerLine) * static_cast<size_t>(image.Height), 0);
    if (!png_image_finish_read(&decoded, nullptr, image.Bits.data(), image.BytesPerLine, nullptr)) {
        png_image_free(&decoded);
        return "cannot decode " + path;
    }
    return "";
}
