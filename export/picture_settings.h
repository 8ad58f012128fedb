#pragma once
// The settings a picture file keeps, in every format the program writes:
// PNG (a text chunk, document/settings_file.h), SVG (a <metadata> element,
// the root's first child) and PDF (the document's Subject), and the same
// reader for a settings file itself.
//
//   TSettingsRead read = ReadSettingsOrPicture("hill.svg");   // or .pdf, .png, .json
//   if (read.Error.empty()) doc = read.Doc;
//   std::string metadata = SvgMetadata(json);   // what WriteSvg puts after <svg ...>
//
// A file is told by its first bytes, not its name: "%PDF-" is a PDF, a "<"
// (after blanks) an SVG, the PNG signature a PNG, anything else a settings
// file. A picture whose settings are missing is refused with the same words
// as a PNG without them.
#include <string>
#include <string_view>

#include "document/settings_file.h"

TSettingsRead ReadSettingsOrPicture(const std::string& path);

// The readers of the two vector formats over bytes in memory (as fuzzing
// feeds them); source names the file in messages.
TSettingsRead ReadSettingsSvg(std::string_view bytes, const std::string& source);
TSettingsRead ReadSettingsPdf(std::string_view bytes, const std::string& source);
// The same over a file, read only as far as the settings.
TSettingsRead ReadSettingsSvgFile(const std::string& path);
TSettingsRead ReadSettingsPdfFile(const std::string& path);

// The <metadata> element that holds settings text in an SVG: the text
// (EscapeNoncharacters) escaped for XML.
std::string SvgMetadata(const std::string& settings);

// The settings text with each Unicode noncharacter (U+FDD0 to U+FDEF, and the
// last two code points of every plane) written as a JSON escape: the same
// JSON, which an XML text and cairo's PDF strings can hold (XML has no
// U+FFFE or U+FFFF even as a reference; cairo refuses them all). They can
// stand only inside JSON strings, where a text is kept as typed.
std::string EscapeNoncharacters(const std::string& settings);
