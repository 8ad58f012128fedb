// Settings in a PDF: the document's Subject in its information dictionary
// (cairo 1.16 offers the standard entries only).
#include "export/pdf_subject.h"
#include "export/picture_settings.h"

// text has two uses: the Subject when one is found, and otherwise the cause of the failure, which
// may be empty for a file that cannot be read.
TResult<TSettingsRead> ReadSettingsPdf(TInputFile& file, const std::string& source)
{
    std::string text;
    switch (ReadPdfSubject(file, text)) {
    case TPdfSubject::Unreadable:
        return SettingsFailure(source, text.empty() ? "not a PDF file that can be read" : text);
    case TPdfSubject::PastLimit: return SettingsFailure(source, text);
    case TPdfSubject::Missing: return SettingsFailure(source, NoSettingsCause);
    case TPdfSubject::Found: break;
    }
    // Checked before the text is parsed; exactly MaxKeptSettingsBytes is still accepted.
    if (text.size() > MaxKeptSettingsBytes)
        return SettingsFailure(source, "the settings it holds are longer than " + SizeText(MaxKeptSettingsBytes));
    return ReadSettingsText(text, source);
}

// Wraps the bytes as a file in memory, so that both overloads share the same limits and messages.
TResult<TSettingsRead> ReadSettingsPdf(std::string_view bytes, const std::string& source)
{
    TInputFile file = TInputFile::Memory(bytes);
    return ReadSettingsPdf(file, source);
}
