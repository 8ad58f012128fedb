#include "base/printable.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 sequence that starts at text[i], 0 if none
// does (a stray continuation byte, an overlong form, a surrogate, past
// U+10FFFF, or a sequence cut short).
size_t SequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    size_t length;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong below U+0800
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // overlong below U+10000
        if (lead == 0xF4) high = 0x8F; // past U+10FFFF
    } else
        return 0;
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

void AppendEscaped(std::string& out, uint8_t b)
{
    static constexpr char Hex[] = "0123456789abcdef";
    switch (b) {
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    default: out += {'\\', 'x', Hex[b >> 4], Hex[b & 15]};
    }
}

} // namespace

std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        const size_t length = SequenceLength(text, i);
        const bool c1 = length == 2 && b == 0xC2 && static_cast<uint8_t>(text[i + 1]) <= 0x9F;
        if (length == 0 || b < 0x20 || b == 0x7F || c1) {
            // An escape for each byte of a control or of a broken sequence.
            const size_t bytes = c1 ? 2 : 1;
            for (size_t k = 0; k < bytes; ++k) AppendEscaped(out, static_cast<uint8_t>(text[i + k]));
            i += bytes;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}
