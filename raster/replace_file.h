#pragma once
// Writes a file whole or not at all, whatever its format:
//
//   std::string err = ReplaceFile("surface.svg", [&](int fd) -> std::optional<TWriteFailure> {
//       if (int error = WriteAll(fd, bytes.data(), bytes.size())) return TWriteFailure{error, {}};
//       return std::nullopt;
//   });  // "" or "cannot write surface.svg: No space left on device"
//
// The writer fills a new file beside the target; it is flushed to the disk
// and only then renamed over the target, so a failure at any point leaves an
// earlier file at the target as it was and removes the new one. A symbolic
// link is followed to the file it names, and a replaced file keeps its
// permissions.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Why a writer stopped: the system's error number, or else a text of its own.
struct TWriteFailure {
    int Error = 0;     // 0: Text says why
    std::string Text;
};

std::string ReplaceFile(const std::string& path,
                        const std::function<std::optional<TWriteFailure>(int fd)>& write);
// Writes all `length` bytes to fd, again after an interruption; 0 or errno.
int WriteAll(int fd, const void* data, size_t length);
