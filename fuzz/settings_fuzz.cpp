// Any bytes -> the settings reader, as a JSON text and as a PNG, an SVG and a
// PDF that may keep one. Every outcome must be a document or a one-line message that names the
// source; nothing may crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/settings_file.h"
#include "export/picture_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const TSettingsRead& read : {ReadSettingsText(bytes, "f"), ReadSettingsPng(bytes, "f"),
                                      ReadSettingsSvg(bytes, "f"), ReadSettingsPdf(bytes, "f")}) {
        if (!read.Error.empty() && read.Error.rfind("cannot open f: ", 0) != 0) std::abort();
        if (read.Error.find('\n') != std::string::npos) std::abort();
        if (read.Error.empty()) {
            // What was read writes back as settings that read the same.
            std::string err;
            const std::string text = SettingsText(read.Doc, err);
            if (err.empty() && !ReadSettingsText(text, "again").Error.empty()) std::abort();
        }
    }
    return 0;
}
