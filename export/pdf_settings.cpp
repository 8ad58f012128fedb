// Settings in a PDF: the document's Subject in its information dictionary
// (cairo 1.16 offers the standard entries only).
#include "export/pdf_subject.h"
#include "export/picture_settings.h"

namespace {

TSettingsRead Settled(TPdfSubject found, const std::string& text, const std::string& source)
{
    if (found == TPdfSubject::Unreadable) return SettingsFailure(source, "not a PDF file that can be read");
    if (found == TPdfSubject::Missing) return SettingsFailure(source, NoSettingsCause);
    if (text.size() > MaxSettingsBytes) return SettingsFailure(source, "the settings it holds are too large");
    return ReadSettingsText(text, source);
}

} // namespace

TSettingsRead ReadSettingsPdf(std::string_view bytes, const std::string& source)
{
    std::string text;
    const TPdfSubject found = ReadPdfSubject(source, bytes.data() ? bytes.data() : "", bytes.size(), text);
    return Settled(found, text, source);
}

TSettingsRead ReadSettingsPdfFile(const std::string& path)
{
    std::string text;
    const TPdfSubject found = ReadPdfSubject(path, nullptr, 0, text);
    return Settled(found, text, path);
}
