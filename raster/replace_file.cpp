#include "raster/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/printable.h"
#include "base/signal_cleanup.h"

namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

// As many links as the kernel follows on one path before it gives ELOOP.
constexpr int MaxLinks = 40;

// Where a path leads once the symbolic links of its last component are
// followed.
struct TTarget {
    std::string Path; // no longer a link
    bool Exists = false;
    mode_t Mode = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
};

int Resolve(const std::string& path, TTarget& target)
{
    if (path.empty()) return ENOENT;
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            // open(2) would create a file here, but not under a name that ends
            // in a slash.
            if (current.back() == '/') return EISDIR;
            target = {current, false, 0, 0, 0};
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = {current, true, st.st_mode, st.st_uid, st.st_gid};
            return 0;
        }
        if (links == MaxLinks) return ELOOP;
        std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) == link.size()) return EAGAIN; // changed under us
        link.resize(static_cast<size_t>(n));
        // A relative link is read from the folder that holds it.
        const size_t slash = current.rfind('/');
        current = link.front() == '/' || slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
    }
}

// The new file under a hidden name in the target's folder (a rename across
// file systems would copy), removed again unless it was put in place. The
// name is short and fixed in length, so it fits wherever the target's fits.
class TTempFile {
public:
    ~TTempFile()
    {
        if (Fd >= 0) ::close(Fd);
        if (created_) ::unlinkat(folder_, name_, 0);
        created_ = false;
        if (folder_ >= 0) ::close(folder_);
    }

    // Each returns 0 or the system's error number.
    int OpenFolder(const std::string& folder)
    {
        folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder one may write but not list still takes the file; it only
        // cannot be flushed.
        if (folder_ < 0 && errno == EACCES) folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return folder_ >= 0 ? 0 : errno;
    }
    int Create()
    {
        static std::atomic<unsigned> serial = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::snprintf(name_, sizeof name_, ".surface3d-%ld-%u.tmp", static_cast<long>(::getpid()), serial++);
            // Named to the handler before it exists: a signal may come at any
            // point after the open.
            created_ = true;
            // 0666 as for any new file: the umask decides.
            Fd = ::openat(folder_, name_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (Fd >= 0) return 0;
            created_ = false;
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
    int MoveTo(const std::string& name)
    {
        if (::renameat(folder_, name_, folder_, name.c_str()) != 0) return errno;
        created_ = false;
        // The rename itself reaches the disk with the folder (not possible
        // through an O_PATH descriptor, and then left out).
        ::fsync(folder_);
        return 0;
    }

    int Fd = -1;

private:
    static void Remove(const void* self)
    {
        const auto* temp = static_cast<const TTempFile*>(self);
        if (temp->created_) ::unlinkat(temp->folder_, temp->name_, 0);
    }

    int folder_ = -1;
    char name_[64] = {};
    volatile bool created_ = false;
    TSignalCleanup cleanup_{Remove, this};
};

TResult<> WriteBeside(const std::string& path, const TTarget& target, const TFileWriter& write)
{
    const size_t slash = target.Path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.Path.substr(0, slash);
    const std::string name = target.Path.substr(slash + 1); // npos + 1 == 0

    TTempFile temp;
    if (int error = temp.OpenFolder(folder)) return CannotWrite(path, {error, {}});
    if (int error = temp.Create()) return CannotWrite(path, {error, {}});
    if (target.Exists) {
        // A replaced file keeps its owner and group where this user may give
        // them (root saving over a user's file must not take it from them),
        // and then its permissions (a change of owner clears set-user-ID).
        (void)::fchown(temp.Fd, target.Owner, target.Group);
        ::fchmod(temp.Fd, target.Mode & 07777);
    }
    if (const std::optional<TWriteFailure> failure = write(temp.Fd)) return CannotWrite(path, *failure);
    if (::fsync(temp.Fd) != 0) return CannotWrite(path, {errno, {}});
    if (int error = temp.Close()) return CannotWrite(path, {error, {}});
    if (int error = temp.MoveTo(name)) return CannotWrite(path, {error, {}});
    return {};
}

TResult<> WriteInPlace(const std::string& path, const TFileWriter& write)
{
    // A pipe's open waits for its reader, as any writer's does.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return CannotWrite(path, {errno, {}});
    std::optional<TWriteFailure> failure = write(fd);
    if (::close(fd) != 0 && !failure) failure = TWriteFailure{errno, {}};
    if (failure) return CannotWrite(path, *failure);
    return {};
}

} // namespace

TResult<> ReplaceFile(const std::string& path, const TFileWriter& write)
{
    // What the system reaches through every link decides first: the links
    // under /proc (/dev/stdout) name a pipe or a terminal as "pipe:[N]", no
    // path that Resolve could follow.
    if (struct stat reached; ::stat(path.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode))
        return WriteInPlace(path, write);
    TTarget target;
    if (int error = Resolve(path, target)) return CannotWrite(path, {error, {}});
    if (target.Exists && !S_ISREG(target.Mode)) return WriteInPlace(path, write);
    // The rename would replace a file that this user may not write; open(2)
    // decides as it would for writing in place (root may, a read-only file
    // system refuses).
    if (target.Exists && ::faccessat(AT_FDCWD, target.Path.c_str(), W_OK, AT_EACCESS) != 0)
        return CannotWrite(path, {errno, {}});
    return WriteBeside(path, target, write);
}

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

TFailure CannotWrite(const std::string& name, const TWriteFailure& failure)
{
    return Failure("cannot write " + Printable(name) + ": " + (failure.Error ? ErrorText(failure.Error) : failure.Text));
}
