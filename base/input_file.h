#pragma once
// A file opened once and read from its start, whatever it is: a regular
// file, a pipe, a FIFO, /dev/stdin, or bytes already in memory (as fuzzing
// feeds them). Its first bytes may be looked at to tell its format; the
// reader that format calls for then reads them again, from the start.
//
//   TInputFile file("hill.png");
//   if (!file.Error().empty()) return file.Error();     // "No such file or directory"
//   if (file.Peek(8) == PngSignature) ...               // fewer bytes at the end of a short file
//   char block[4096];
//   size_t n = file.Read(block, sizeof block);          // 0 at the end, or on an error (Error() says)
//   file.Skip(length);                                  // a seek, or bytes read and dropped from a pipe
//
// Opening a FIFO waits for its writer, as reading it would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TInputFile {
public:
    explicit TInputFile(const std::string& path);
    static TInputFile Memory(std::string_view bytes);
    TInputFile(TInputFile&& other) noexcept;
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile();

    // "" or the system's cause of the last failure.
    const std::string& Error() const { return error_; }
    // The bytes in memory, or null for a file.
    const std::string_view* Bytes() const { return memory_ ? &bytes_ : nullptr; }
    // A regular file: its size is known and any part of it can be read again.
    bool Regular() const { return regular_; }
    uint64_t Size() const { return size_; }
    int Descriptor() const { return fd_; }

    // Up to n bytes from the start, read once and kept for Read.
    std::string_view Peek(size_t n);
    size_t Read(char* into, size_t n);
    // Past n bytes; false when the file ends first or fails.
    bool Skip(uint64_t n);
    // Bytes read or skipped so far.
    uint64_t Offset() const { return offset_; }

private:
    TInputFile() = default;
    size_t ReadFd(char* into, size_t n);

    int fd_ = -1;
    bool memory_ = false, regular_ = false;
    uint64_t size_ = 0, offset_ = 0;
    std::string_view bytes_;
    std::string head_; // what Peek read, handed out again first
    std::string error_;
};

// A size for a message: "1 MiB", "64 KiB" or "100 bytes".
std::string SizeText(uint64_t bytes);
