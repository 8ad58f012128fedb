#include "raster/replace_file.h"

#include <fcntl.h>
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

// The new file, under a hidden name in the target's folder (a rename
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

} // namespace

int WriteAll(int fd, const void* data, size_t length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

std::string ReplaceFile(const std::string& path,
                        const std::function<std::optional<TWriteFailure>(int fd)>& write)
{
    // Through a symbolic link to the file it names, as writing in place would.
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    if (ec) target = path;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    TTempFile temp;
    if (int error = temp.Create(folder)) return CannotWrite(path, error);
    // A replaced file keeps its permissions.
    struct stat earlier;
    if (::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)) ::fchmod(temp.Fd, earlier.st_mode & 07777);

    if (const std::optional<TWriteFailure> failure = write(temp.Fd))
        return failure->Error ? CannotWrite(path, failure->Error) : CannotWrite(path, failure->Text);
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
