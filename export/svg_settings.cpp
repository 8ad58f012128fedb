// Settings in an SVG: written as the text of a <metadata> element, the
// root's first child; read back with libxml2's streaming reader, which stops
// at that child, so that a large picture is not parsed whole, and is handed
// no more than MaxSvgHeadBytes of the file.
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "export/picture_settings.h"
#include "export/xml_text.h"

namespace {

constexpr const char* MetadataId = "surface3d-settings";

using TReader = std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)>;

// Options that keep the reader to the file itself: no network, no messages
// on the terminal, no entities substituted.
constexpr int ReaderOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void Quiet(void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {}

bool Named(xmlTextReaderPtr reader, const char* name)
{
    const xmlChar* local = xmlTextReaderConstLocalName(reader);
    return local && std::strcmp(reinterpret_cast<const char*>(local), name) == 0;
}

// The settings text of the metadata element, the root's first child; nothing
// when the file has none, or the cause when it cannot be read that far.
std::string ReadSettings(xmlTextReaderPtr reader, std::optional<std::string>& text)
{
    if (!reader) return "not an SVG file that can be read";
    xmlTextReaderSetErrorHandler(reader, Quiet, nullptr);
    std::string gathered;
    enum { Root, FirstChild, Inside } at = Root;
    for (;;) {
        const int step = xmlTextReaderRead(reader);
        if (step == 0) return "";
        if (step < 0) return "not an SVG file that can be read";
        const int type = xmlTextReaderNodeType(reader);
        // A file of ours has no document type, and so no entities to expand.
        if (type == XML_READER_TYPE_DOCUMENT_TYPE) return "";
        if (at == Root) {
            if (type != XML_READER_TYPE_ELEMENT) continue;
            if (!Named(reader, "svg") || xmlTextReaderIsEmptyElement(reader) == 1) return "";
            at = FirstChild;
        } else if (at == FirstChild) {
            if (type == XML_READER_TYPE_END_ELEMENT) return "";
            if (type != XML_READER_TYPE_ELEMENT) continue;
            if (!Named(reader, "metadata") || xmlTextReaderIsEmptyElement(reader) == 1) return "";
            std::unique_ptr<xmlChar, void (*)(void*)> id(xmlTextReaderGetAttribute(reader, BAD_CAST "id"), xmlFree);
            if (!id || std::strcmp(reinterpret_cast<const char*>(id.get()), MetadataId) != 0) return "";
            at = Inside;
        } else {
            if (type == XML_READER_TYPE_END_ELEMENT) {
                text = std::move(gathered);
                return "";
            }
            if (type != XML_READER_TYPE_TEXT) return ""; // no element of ours lies inside
            const xmlChar* value = xmlTextReaderConstValue(reader);
            if (value) gathered += reinterpret_cast<const char*>(value);
            if (gathered.size() > MaxKeptSettingsBytes)
                return "the settings it holds are longer than " + SizeText(MaxKeptSettingsBytes);
        }
    }
}

TResult<TSettingsRead> Settled(const std::string& err, const std::optional<std::string>& text, const std::string& source)
{
    if (!err.empty()) return SettingsFailure(source, err);
    if (!text) return SettingsFailure(source, NoSettingsCause);
    return ReadSettingsText(*text, source);
}

} // namespace

std::string SvgMetadata(const std::string& settings)
{
    std::string out = std::string("\n<metadata id=\"") + MetadataId + "\">";
    AppendXmlText(out, EscapeNoncharacters(settings));
    return out + "</metadata>";
}

TResult<TSettingsRead> ReadSettingsSvg(TInputFile& file, const std::string& source)
{
    struct TFeed {
        TInputFile& File;
        bool Past = false;
    } feed{file};
    const auto read = [](void* context, char* buffer, int length) -> int {
        TFeed& fed = *static_cast<TFeed*>(context);
        const uint64_t left = MaxSvgHeadBytes - std::min(fed.File.Offset(), MaxSvgHeadBytes);
        if (left == 0) {
            fed.Past = true;
            return -1;
        }
        const size_t got = fed.File.Read(buffer, static_cast<size_t>(std::min<uint64_t>(left, length)));
        return fed.File.Error().empty() ? static_cast<int>(got) : -1;
    };
    TReader reader(xmlReaderForIO(read, nullptr, &feed, nullptr, nullptr, ReaderOptions), xmlFreeTextReader);
    std::optional<std::string> text;
    std::string err = ReadSettings(reader.get(), text);
    if (err.empty() && text) return Settled(err, text, source);
    if (feed.Past) err = "its settings do not end within its first " + SizeText(MaxSvgHeadBytes);
    if (!file.Error().empty()) err = file.Error();
    return Settled(err, text, source);
}

TResult<TSettingsRead> ReadSettingsSvg(std::string_view bytes, const std::string& source)
{
    TInputFile file = TInputFile::Memory(bytes);
    return ReadSettingsSvg(file, source);
}
