#include "export/picture_settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

TSettingsRead ReadSettingsOrPicture(const std::string& path)
{
    // The first bytes tell the format; a file that cannot be opened is left
    // to the settings reader, which says why.
    char head[64] = {};
    size_t length = 0;
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
        if (file) length = std::fread(head, 1, sizeof head, file.get());
    }
    if (length >= 5 && std::memcmp(head, "%PDF-", 5) == 0) return ReadSettingsPdfFile(path);
    size_t at = length >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0; // a byte-order mark
    while (at < length && std::strchr(" \t\r\n", head[at]) && head[at] != '\0') ++at;
    if (at < length && head[at] == '<') return ReadSettingsSvgFile(path);
    return ReadSettingsFile(path);
}

namespace {

bool Noncharacter(uint32_t code) { return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE; }

void AppendEscape(std::string& out, uint32_t unit)
{
    char escape[7];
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
            AppendEscape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        i += length;
    }
    return out;
}
