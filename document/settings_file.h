#pragma once
// Settings files: a document as JSON, one key per row of the option table
// (its name), each value the row's text (a JSON string) or, for a flag, a
// JSON boolean. The same text rides in every PNG the program writes, so a
// picture opens as the settings that drew it.
//
//   TResult<std::string> json = SettingsText(doc);               // table order, or why it cannot
//   TResult<TSettingsRead> read = ReadSettingsFile("hill.json");  // or "hill.png"
//   if (read) doc = read->Doc;                                    // read->Warnings: keys skipped
//   TResult<> written = WriteSettingsFile(doc, "hill.json");      // through the atomic write
//
// Reading is forgiving where that is safe: a key it does not know is a
// warning and skipped, a missing key keeps its default. It is strict where it
// is not: a value of the wrong type, a duplicate key, malformed JSON (invalid
// UTF-8 included) or a newer major version is an error that names the key or
// the cause and the file, and the document read is then not to be used.
//
// Reading is bounded before anything is held: a text past a limit below is
// refused with a message that names the file and the limit.
#include <string>
#include <string_view>
#include <vector>

#include "base/input_file.h"
#include "base/result.h"
#include "document/document.h"

// The file's format name and version: a reader takes any minor version of
// its own major one (later minors only add keys).
inline constexpr const char* SettingsFormat = "surface3d settings";
inline constexpr int SettingsMajor = 1, SettingsMinor = 0;
// The keyword of the PNG text that holds the settings.
inline constexpr const char* SettingsPngKeyword = "surface3d";
// A settings file is a few hundred bytes, some kilobytes with long formulas:
// a larger text, in a file or a picture, is refused unread, and settings
// that would write a larger one are not written (SettingsText).
inline constexpr size_t MaxSettingsBytes = 1 << 20;
// A file of ours has one key for each option, some thirty; a later version
// adds a few. More are refused as they come, before the ordered map (which
// inserts each key in linear time) takes seconds, or warnings fill a box.
inline constexpr size_t MaxSettingsKeys = 256;
// A file of ours nests two deep (lists of surfaces); deeper is refused.
inline constexpr int MaxSettingsDepth = 16;

// Why a picture that keeps no settings cannot be opened, in every format.
inline constexpr const char* NoSettingsCause = "the picture holds no settings (it was not drawn by surface3d)";

struct TSettingsRead {
    TDocument Doc;                  // the defaults, with what the file gives
    std::vector<std::string> Keys;  // the option names the file gives, in its order
    std::vector<std::string> Warnings;
};

// The document as JSON, with a newline at its end; a failure when a text is
// not valid UTF-8 (JSON holds nothing else) or the text would be longer than
// MaxSettingsBytes.
TResult<std::string> SettingsText(const TDocument& doc);
// The JSON text of a file, or of a picture that keeps it: one JSON value and
// nothing after it but white space. source names it in messages.
TResult<TSettingsRead> ReadSettingsText(std::string_view text, const std::string& source);
// A settings file, or a PNG that keeps its settings, opened once and told
// apart by the PNG's signature: a regular file, a pipe, a FIFO.
TResult<TSettingsRead> ReadSettingsFile(const std::string& path);
// The same from a file already open, read from its start.
TResult<TSettingsRead> ReadSettingsFile(TInputFile& file, const std::string& source);
// A PNG in memory (as fuzzing feeds it).
TResult<TSettingsRead> ReadSettingsPng(std::string_view bytes, const std::string& source);
// A read that failed: "cannot open SOURCE: CAUSE", both printable (a cause
// may quote the file).
TFailure SettingsFailure(const std::string& source, const std::string& cause);
TResult<> WriteSettingsFile(const TDocument& doc, const std::string& path);
