#include "raster/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string CannotWrite(const std::string& path, const std::string& cause) { return "cannot write " + path + ": " + cause; }
std::string CannotWrite(const std::string& path, int error)
{
    return CannotWrite(path, std::generic_category().message(error));
}

// The new picture, under a hidden name in the target's folder (a rename
// across file systems would copy), removed again unless it was put in place.
class TTempFile {
public:
    // Returns 0 or the system's error number.
    int Create(const fs::path& folder)
    {
        static std::atomic<unsigned> serial = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = folder / (".surface3d-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp");
            // 0666 as for any new file: the umask decides.
            Fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (Fd >= 0) return 0;
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }
    int Close()
    {
        const int rc = ::close(Fd);
        Fd = -1;
        // Some file systems report a failed write only here.
        return rc == 0 ? 0 : errno;
    }
    // Returns 0 or the system's error number.
    int MoveTo(const fs::path& target)
    {
        if (::rename(name_.c_str(), target.c_str()) != 0) return errno;
        name_.clear();
        return 0;
    }
    ~TTempFile()
    {
        if (Fd >= 0) ::close(Fd);
        if (!name_.empty()) ::unlink(name_.c_str());
    }

    int Fd = -1;

private:
    fs::path name_;
};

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
    while (length > 0) {
        const ssize_t n = ::write(encoding->Fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            encoding->Error = errno;
            png_error(png, "write failed");
        }
        data += n;
        length -= static_cast<size_t>(n);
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

bool Encode(const TImage& image, TEncoding& encoding)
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
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png); // the image keeps blue, green, red
    for (int32_t row = 0; row < image.Height; ++row)
        png_write_row(png, const_cast<png_bytep>(image.ScanLine(row)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string WritePng(const TImage& image, const std::string& path)
{
    // Through a symbolic link to the file it names, as writing in place would.
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    if (ec) target = path;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    TTempFile temp;
    if (int error = temp.Create(folder)) return CannotWrite(path, error);
    // A replaced picture keeps its permissions.
    struct stat earlier;
    if (::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)) ::fchmod(temp.Fd, earlier.st_mode & 07777);

    TEncoding encoding{temp.Fd, 0, {}};
    if (!Encode(image, encoding))
        return encoding.Error ? CannotWrite(path, encoding.Error) : CannotWrite(path, encoding.PngText);
    if (::fsync(temp.Fd) != 0) return CannotWrite(path, errno);
    if (int error = temp.Close()) return CannotWrite(path, error);
    if (int error = temp.MoveTo(target)) return CannotWrite(path, error);
    // The rename itself reaches the disk with the folder.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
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
