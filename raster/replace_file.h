#pragma once
// Writes a file the user named whole or not at all, whatever its format: the
// one routine behind every file writer (PNG, SVG, PDF).
//
//   TResult<> written = ReplaceFile("surface.svg", [&](int fd) -> std::optional<TWriteFailure> {
//       if (int error = WriteAll(fd, bytes.data(), bytes.size())) return TWriteFailure{error, {}};
//       return std::nullopt;
//   });  // or written.Reason(): "cannot write surface.svg: No space left on device"
//
// What the name leads to decides how:
// - a regular file, or none yet: the writer fills a new hidden file in the
//   same folder, which goes to the disk and only then is renamed over the
//   target; a failure leaves an earlier file as it was and removes the new
//   one, and so does SIGINT, SIGTERM, SIGHUP or SIGQUIT (base/signal_cleanup.h)
//   before the signal ends the program. An earlier file keeps its owner (as
//   far as this user may give it) and its permissions; one that this user may
//   not write is refused as writing in place would be ("Permission denied";
//   root may).
// - a pipe, a terminal, a device: written directly, as the user meant, also
//   through the links under /proc that name them (/dev/stdout).
// - a symbolic link: whatever it leads to, as above; a dangling link creates
//   the file it names, a loop fails ("Too many levels of symbolic links").
// Messages name the path as given, printable (base/printable.h).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

// Why a writer stopped: the system's error number, or else a text of its own.
struct TWriteFailure {
    int Error = 0;     // 0: Text says why
    std::string Text;
};
using TFileWriter = std::function<std::optional<TWriteFailure>(int fd)>;

TResult<> ReplaceFile(const std::string& path, const TFileWriter& write);
// Writes all `length` bytes to fd, again after an interruption; 0 or errno.
int WriteAll(int fd, const void* data, size_t length);
// "cannot write NAME: CAUSE", for a file written some other way (standard output).
TFailure CannotWrite(const std::string& name, const TWriteFailure& failure);
