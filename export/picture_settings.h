#pragma once
// The settings a picture file keeps, in every format the program writes:
// PNG (a text chunk, document/settings_file.h), SVG (a <metadata> element,
// the root's first child) and PDF (the document's Subject), and the same
// reader for a settings file itself.
//
//   TResult<TSettingsRead> read = ReadSettingsOrPicture("hill.svg");   // or .pdf, .png, .json
//   if (read) doc = read->Doc;
//   std::string metadata = SvgMetadata(json);   // what WriteSvg puts after <svg ...>
//
// A file is opened once and told by its first bytes, not its name: "%PDF-"
// is a PDF, a "<" (after blanks) an SVG, the PNG signature a PNG, anything
// else a settings file; a pipe or a FIFO is read as a file is. A picture
// whose settings are missing is refused with the same words as a PNG
// without them.
//
// Each reader stops at a limit before it holds more: the settings text
// (MaxSettingsBytes, and MaxKeptSettingsBytes as SVG and PDF keep it), the
// bytes before it (MaxPngHeadBytes, MaxSvgHeadBytes), and for a PDF what
// qpdf reads and inflates to find it (pdf_subject.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "base/input_file.h"
#include "document/settings_file.h"

// SVG and PDF files keep the settings with each noncharacter escaped
// (EscapeNoncharacters): four bytes become two six-byte escapes.
inline constexpr size_t MaxKeptSettingsBytes = 3 * MaxSettingsBytes;
// An SVG of ours has its settings right after the root's start tag, each
// byte written as at most five ('&' as "&amp;"); the reader reads no further
// than that and a margin for the start and libxml2's reading ahead.
inline constexpr uint64_t MaxSvgHeadBytes = 6 * MaxSettingsBytes;

TResult<TSettingsRead> ReadSettingsOrPicture(const std::string& path);

// The readers of the two vector formats over a file already open, read from
// its start only as far as the settings; source names it in messages.
TResult<TSettingsRead> ReadSettingsSvg(TInputFile& file, const std::string& source);
TResult<TSettingsRead> ReadSettingsPdf(TInputFile& file, const std::string& source);
// The same over bytes in memory (as fuzzing feeds them).
TResult<TSettingsRead> ReadSettingsSvg(std::string_view bytes, const std::string& source);
TResult<TSettingsRead> ReadSettingsPdf(std::string_view bytes, const std::string& source);

// The <metadata> element that holds settings text in an SVG: the text
// (EscapeNoncharacters) escaped for XML.
std::string SvgMetadata(const std::string& settings);

// The settings text with each Unicode noncharacter (U+FDD0 to U+FDEF, and the
// last two code points of every plane) written as a JSON escape: the same
// JSON, which an XML text and cairo's PDF strings can hold (XML has no
// U+FFFE or U+FFFF even as a reference; cairo refuses them all). They can
// stand only inside JSON strings, where a text is kept as typed.
std::string EscapeNoncharacters(const std::string& settings);
