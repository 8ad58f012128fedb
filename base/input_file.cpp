/*
 * Reads a file, a pipe or a block of memory through one forward-moving offset. Peek pulls the
 * opening bytes into head_, and Read hands those out before turning to the descriptor, so looking
 * ahead loses nothing even on a pipe. Failures are kept as text in error_, after which ReadFd
 * reads no more.
 */
#include "base/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

TInputFile::TInputFile(const std::string& path)
{
    do fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    struct stat info;
    if (::fstat(fd_, &info) != 0) {
        error_ = std::strerror(errno);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        // A directory opens read-only without complaint, so it is refused here.
        error_ = std::strerror(EISDIR);
        return;
    }
    regular_ = S_ISREG(info.st_mode);
    size_ = regular_ ? static_cast<uint64_t>(info.st_size) : 0;
}

TInputFile TInputFile::Memory(std::string_view bytes)
{
    // Only a view is kept: the caller's bytes must outlive the object.
    TInputFile file;
    file.memory_ = file.regular_ = true;
    file.bytes_ = bytes;
    file.size_ = bytes.size();
    return file;
}

TInputFile::TInputFile(TInputFile&& other) noexcept
    : fd_(other.fd_), memory_(other.memory_), regular_(other.regular_), size_(other.size_), offset_(other.offset_),
      bytes_(other.bytes_), head_(std::move(other.head_)), error_(std::move(other.error_))
{
    // Leaves one owner, so the descriptor is closed once.
    other.fd_ = -1;
}

TInputFile::~TInputFile()
{
    if (fd_ >= 0) ::close(fd_);
}

size_t TInputFile::ReadFd(char* into, size_t n)
{
    size_t done = 0;
    while (done < n && fd_ >= 0 && error_.empty()) {
        const ssize_t got = ::read(fd_, into + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error_ = std::strerror(errno);
        // Zero is the end; a short read just goes round again, as pipes often deliver less than
        // asked.
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

std::string_view TInputFile::Peek(size_t n)
{
    if (memory_) return bytes_.substr(0, n);
    // Only before anything was read: the head is what the file starts with.
    if (offset_ == 0 && head_.size() < n) {
        const size_t had = head_.size();
        head_.resize(n);
        // Trimmed to what arrived: 8 bytes held, 64 wanted and 12 more read leave 20.
        head_.resize(had + ReadFd(head_.data() + had, n - had));
    }
    return std::string_view(head_).substr(0, n);
}

size_t TInputFile::Read(char* into, size_t n)
{
    size_t done = 0;
    if (memory_) {
        done = std::min<uint64_t>(n, size_ - offset_);
        std::memcpy(into, bytes_.data() + offset_, done);
    } else {
        if (offset_ < head_.size()) {
            done = std::min<uint64_t>(n, head_.size() - offset_);
            std::memcpy(into, head_.data() + offset_, done);
        }
        done += ReadFd(into + done, n - done);
    }
    offset_ += done;
    return done;
}

bool TInputFile::Skip(uint64_t n)
{
    if (regular_) {
        // Stops at the end: size 100, offset 90 and n 25 give 100, and false. The inner min
        // prevents unsigned wrap-around if reading went past the recorded size.
        const uint64_t to = offset_ + std::min<uint64_t>(n, size_ - std::min(offset_, size_));
        // Within head_ no seek is needed, as the descriptor already stands at its end.
        if (!memory_ && to > head_.size() && ::lseek(fd_, static_cast<off_t>(to), SEEK_SET) < 0) {
            error_ = std::strerror(errno);
            return false;
        }
        const bool whole = to - offset_ == n;
        offset_ = to;
        return whole;
    }
    char block[1 << 16];
    while (n > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(n, sizeof block));
        if (Read(block, want) != want) return false;
        n -= want;
    }
    return true;
}

std::string SizeText(uint64_t bytes)
{
    // Only exact multiples get the larger unit: 1536 stays "1536 bytes".
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1 << 10) && bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}
