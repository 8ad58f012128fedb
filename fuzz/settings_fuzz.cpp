// Any bytes -> the settings reader: as a JSON text and as a PNG, an SVG and
// a PDF that may keep one, and wrapped so that they reach further in: as the
// settings chunk of a PNG (plain and compressed) and as the document
// information of a PDF. Every outcome must be a document or a one-line
// message that names the source; nothing may crash, leak, read out of bounds
// or hold more than the readers' limits.
#include <zlib.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/settings_file.h"
#include "export/picture_settings.h"

namespace {

std::string BigEndian(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string Chunk(const std::string& type, std::string_view data)
{
    const std::string typed = type + std::string(data);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return BigEndian(static_cast<uint32_t>(data.size())) + typed + BigEndian(static_cast<uint32_t>(crc));
}

// The bytes as the text of the settings chunk (compressed: as its zlib data).
std::string Png(std::string_view bytes, bool compressed)
{
    const std::string head = std::string("surface3d\0", 10) + (compressed ? std::string("\1\0\0\0", 4) : std::string(4, '\0'));
    return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", BigEndian(1) + BigEndian(1) + std::string("\x08\x02\0\0\0", 5)) +
           Chunk("iTXt", head + std::string(bytes)) + Chunk("IDAT", "");
}

// The bytes as the body of object 2, the document information.
std::string Pdf(std::string_view bytes)
{
    std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const size_t info = pdf.size();
    pdf += "2 0 obj\n" + std::string(bytes) + "\nendobj\n";
    const size_t xref = pdf.size();
    char entries[64];
    std::snprintf(entries, sizeof entries, "%010zu 00000 n \n%010zu 00000 n \n", size_t{9}, info);
    return pdf + "xref\n0 3\n0000000000 65535 f \n" + entries + "trailer\n<< /Size 3 /Root 1 0 R /Info 2 0 R >>\n" +
           "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const TResult<TSettingsRead>& read :
         {ReadSettingsText(bytes, "f"), ReadSettingsPng(bytes, "f"), ReadSettingsSvg(bytes, "f"),
          ReadSettingsPdf(bytes, "f"), ReadSettingsPng(Png(bytes, false), "f"), ReadSettingsPng(Png(bytes, true), "f"),
          ReadSettingsPdf(Pdf(bytes), "f")}) {
        if (!read.Reason().empty() && read.Reason().rfind("cannot open f: ", 0) != 0) std::abort();
        if (read.Reason().find('\n') != std::string::npos) std::abort();
        if (read) {
            // What was read writes back as settings that read the same.
            const TResult<std::string> text = SettingsText(read->Doc);
            if (text && !ReadSettingsText(*text, "again")) std::abort();
        }
    }
    return 0;
}
