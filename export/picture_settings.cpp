/*
 * Picks the settings reader for a file from its first bytes, and rewrites settings text so that
 * noncharacters become JSON escapes. The two parts are independent: the first hands the open file
 * on to a reader, the second is a single pass over UTF-8 that copies everything else byte for
 * byte.
 */
#include "export/picture_settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

TResult<TSettingsRead> ReadSettingsOrPicture(const std::string& path)
{
    TInputFile file(path);
    if (!file.Error().empty()) return SettingsFailure(path, file.Error());
    const std::string_view head = file.Peek(64);
    if (!file.Error().empty()) return SettingsFailure(path, file.Error());
    if (head.substr(0, 5) == "%PDF-") return ReadSettingsPdf(file, path);
    // Only the peeked bytes are searched, so a file that starts with 64 blanks goes to the
    // settings file reader even if a "<" follows.
    size_t at = head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; // a byte-order mark
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) ++at;
    if (at < head.size() && head[at] == '<') return ReadSettingsSvg(file, path);
    return ReadSettingsFile(file, path);
}

namespace {

// The mask drops the plane and the lowest bit, so 0xFFFE, 0xFFFF and 0x1FFFF all match.
bool Noncharacter(uint32_t code) { return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE; }

void AppendEscape(std::string& out, uint32_t unit)
{
    char escape[16]; // a UTF-16 unit takes four digits; room for any unsigned value all the same
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
    out += escape;
}

} // namespace

std::string EscapeNoncharacters(const std::string& settings)
{
    std::string out;
    out.reserve(settings.size());
    for (size_t i = 0; i < settings.size();) {
        const auto lead = static_cast<unsigned char>(settings[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text is copied as it stands, which also keeps the
        // loop below within the string.
        if (length < 3 || i + length > settings.size()) { // no noncharacter is shorter than three bytes
            out.append(settings, i, std::min(length, settings.size() - i));
            i += length;
            continue;
        }
        uint32_t code = lead & (length == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(settings[i + k]) & 0x3F);
        if (!Noncharacter(code))
            out.append(settings, i, length);
        else if (code <= 0xFFFF)
            AppendEscape(out, code);
        else {
            // Beyond the first plane JSON writes a surrogate pair.
            AppendEscape(out, 0xD800 + ((code - 0x10000) >> 10));
            // U+1FFFE leaves 0xFFFE after the subtraction: the top ten bits give d83f, the low ten
            // dffe.
            AppendEscape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        i += length;
    }
    return out;
}
