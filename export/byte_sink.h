#pragma once
// Bytes on their way to a file descriptor, gathered into large writes: what
// the mesh writers, which make millions of small pieces, share.
//
//   TByteSink out(fd);
//   out.Put(header, 80);
//   out.Number(1.5);                      // as text, shortest
//   return out.Finish();                  // the first failure, if any
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "raster/replace_file.h"

class TByteSink {
public:
    explicit TByteSink(int fd) : fd_(fd) { buffer_.reserve(Chunk + 64); }

    void Put(const void* data, size_t length)
    {
        buffer_.append(static_cast<const char*>(data), length);
        if (buffer_.size() >= Chunk) Flush();
    }
    void Put(std::string_view text) { Put(text.data(), text.size()); }
    template <class T>
    void Value(const T& value)
    {
        Put(&value, sizeof value);
    }
    // The shortest decimal that reads back as the same double.
    void Number(double value)
    {
        char text[32];
        Put(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
    }
    std::optional<TWriteFailure> Finish()
    {
        Flush();
        if (error_) return TWriteFailure{error_, {}};
        return std::nullopt;
    }

private:
    static constexpr size_t Chunk = 1 << 20;
    void Flush()
    {
        if (!error_) error_ = WriteAll(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    int fd_;
    int error_ = 0;
    std::string buffer_;
};
