#include "document/settings_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/printable.h"
#include "document/options.h"
#include "raster/png_file.h"
#include "raster/replace_file.h"

namespace {

using TJson = nlohmann::ordered_json;

// How a kind of option's text stands in the file: one codec per kind, so a
// new kind of option is one row here and its rows in the option table.
struct TKindCodec {
    TOptionKind Kind;
    const char* Wants; // what the key takes, for the message about a wrong type
    TJson (*ToJson)(const std::string& text);
    std::optional<std::string> (*FromJson)(const TJson& value);
};

std::optional<std::string> StringText(const TJson& value)
{
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

const std::array Codecs{
    // Texts exactly as typed: a malformed number stays malformed.
    TKindCodec{TOptionKind::Text, "a text", [](const std::string& text) { return TJson(text); }, StringText},
    TKindCodec{TOptionKind::Flag, "true or false", [](const std::string& text) { return TJson(text == "true"); },
               [](const TJson& value) -> std::optional<std::string> {
                   if (!value.is_boolean()) return std::nullopt;
                   return value.get<bool>() ? "true" : "false";
               }},
    // "WxH", as on the command line.
    TKindCodec{TOptionKind::Size, "a text such as \"500x500\"", [](const std::string& text) { return TJson(text); },
               StringText},
};

const TKindCodec& CodecOf(TOptionKind kind)
{
    for (const TKindCodec& c : Codecs)
        if (c.Kind == kind) return c;
    std::abort(); // every kind has its codec
}

// A key as it stands in the file, quoted and escaped, so that a message
// stays one printable line whatever the key holds.
std::string Quoted(const std::string& key) { return TJson(key).dump(-1, ' ', true, TJson::error_handler_t::replace); }

std::string VersionText() { return std::to_string(SettingsMajor) + "." + std::to_string(SettingsMinor); }

// nlohmann's text without its prefix and without the bytes it last read
// (which may be anything): "line 3, column 7: syntax error ...".
std::string ParseCause(const std::string& what)
{
    std::string cause = what;
    if (size_t at = cause.find("parse error at "); at != std::string::npos) cause = cause.substr(at + 15);
    if (size_t at = cause.find("; last read"); at != std::string::npos) cause.erase(at);
    return "not a settings file: " + cause;
}

// Digits, a dot and digits: "1.0" -> {1, 0}; nullopt for anything else
// (signs, blanks, more than nine digits a part).
std::optional<std::pair<int, int>> ParseVersion(std::string_view text)
{
    const auto number = [&](int& into) {
        size_t digits = 0;
        into = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') into = into * 10 + (text[digits++] - '0');
        text.remove_prefix(digits);
        return digits >= 1 && digits <= 9;
    };
    int major = 0, minor = 0;
    if (!number(major) || text.empty() || text[0] != '.') return std::nullopt;
    text.remove_prefix(1);
    if (!number(minor) || !text.empty()) return std::nullopt;
    return std::make_pair(major, minor);
}

// Thrown from the parser's callback to stop it at a limit.
struct TPastLimit {
    std::string Cause;
};

// The text of each number that stands as a top-level key's value, as the file
// writes it: the parsed double may not print back as written
// (0.1000000000000000000001 parses as 0.1, 1E5 prints back as 100000.0).
class TNumberTexts : public nlohmann::json_sax<TJson> {
public:
    std::map<std::string, std::string> Texts;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t& text) override
    {
        if (depth_ == 1) Texts[key_] = text;
        return true;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++depth_, true; }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override { return ++depth_, true; }
    bool end_array() override { return --depth_, true; }
    bool key(string_t& key) override
    {
        if (depth_ == 1) key_ = key;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    int depth_ = 0;
    std::string key_;
};

// A control-panel field that reads its text as a number takes a JSON number too.
bool TakesNumber(const TOption& o) { return o.Field && *o.Field != TField::EditRov; }

// A JSON number as the field's text: as the file writes it where it was read
// so, else as nlohmann prints it back (an integer exactly).
std::string NumberText(const TJson& value, const std::map<std::string, std::string>& written, const std::string& key)
{
    if (value.is_number_float())
        if (const auto text = written.find(key); text != written.end()) return text->second;
    return value.dump();
}

} // namespace

TResult<std::string> SettingsText(const TDocument& doc)
{
    TJson json;
    json["format"] = SettingsFormat;
    json["version"] = VersionText();
    for (const TOption& o : Options()) {
        if (!o.Entries) {
            json[o.Name] = CodecOf(o.Kind).ToJson(o.Write(doc, o));
            continue;
        }
        TJson list = TJson::array();
        for (const std::string& entry : o.Entries(doc)) list.push_back(CodecOf(o.Kind).ToJson(entry));
        json[o.Name] = list;
    }
    std::string text;
    try {
        text = json.dump(2) + "\n";
    } catch (const TJson::type_error&) {
        for (const TOption& o : Options())
            for (const std::string& optionText : OptionTexts(doc, o)) try {
                    (void)TJson(optionText).dump();
                } catch (const TJson::type_error&) {
                    return Failure("the text of --" + std::string(o.Name) + " is not valid UTF-8");
                }
        return Failure("the settings are not valid UTF-8");
    }
    // What no reader would take is not written.
    if (text.size() > MaxSettingsBytes)
        return Failure("the settings are longer than " + SizeText(MaxSettingsBytes) + ", more than a reader takes");
    return text;
}

namespace {

// The text as a JSON object of our format, in a version this one reads.
TResult<TJson> ParseSettings(std::string_view text, const std::string& source)
{
    // Duplicate keys at the top, nesting deeper than a file of ours has and
    // more keys than it has are caught while parsing; nlohmann would keep the
    // last duplicate.
    std::set<std::string> seen;
    std::string duplicate;
    size_t keys = 0;
    const TJson::parser_callback_t watch = [&](int depth, TJson::parse_event_t event, TJson& parsed) {
        if (event == TJson::parse_event_t::key && ++keys > MaxSettingsKeys)
            throw TPastLimit{"not a settings file: more than " + std::to_string(MaxSettingsKeys) + " keys"};
        if (event == TJson::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second &&
            duplicate.empty())
            duplicate = parsed.get<std::string>();
        if ((event == TJson::parse_event_t::object_start || event == TJson::parse_event_t::array_start) &&
            depth >= MaxSettingsDepth)
            throw TPastLimit{"not a settings file: nested deeper than " + std::to_string(MaxSettingsDepth)};
        return true;
    };
    TJson json;
    try {
        json = TJson::parse(text.begin(), text.end(), watch);
    } catch (const TJson::exception& e) {
        return SettingsFailure(source, ParseCause(e.what()));
    } catch (const TPastLimit& limit) {
        return SettingsFailure(source, limit.Cause);
    }
    // The parser takes a NUL byte for the end of the text: only white space
    // may follow the value, and a NUL is none.
    if (text.find('\0') != std::string_view::npos)
        return SettingsFailure(source, "not a settings file: a NUL byte follows the JSON value");
    if (!json.is_object()) return SettingsFailure(source, "not a settings file: not a JSON object");
    if (!duplicate.empty()) return SettingsFailure(source, "the key " + Quoted(duplicate) + " stands twice");
    const auto format = json.find("format");
    if (format == json.end() || *format != SettingsFormat)
        return SettingsFailure(source, std::string("not a settings file: \"format\" is not \"") + SettingsFormat + "\"");
    const auto versionKey = json.find("version");
    const std::optional<std::pair<int, int>> version =
        versionKey != json.end() && versionKey->is_string() ? ParseVersion(versionKey->get<std::string>())
                                                            : std::nullopt;
    if (!version) return SettingsFailure(source, "\"version\" is not a text such as \"" + VersionText() + "\"");
    if (version->first > SettingsMajor)
        return SettingsFailure(source, "written by a newer surface3d (settings version " + versionKey->get<std::string>() +
                                  "; this one reads " + std::to_string(SettingsMajor) + ".x)");
    if (version->first < SettingsMajor)
        return SettingsFailure(source, "settings version " + versionKey->get<std::string>() + " is not known");
    return json;
}

} // namespace

TResult<TSettingsRead> ReadSettingsText(std::string_view text, const std::string& source)
{
    const TResult<TJson> parsed = ParseSettings(text, source);
    if (!parsed) return Failure(parsed.Reason());
    const TJson& json = *parsed;
    TSettingsRead read;
    // Lists are read after the rest, element by element across them in the
    // table's order, as their options would follow each other on the command
    // line: the first surface, its colour, whether it is hidden, the next.
    std::vector<std::pair<const TOption*, const TJson*>> lists;
    std::optional<TNumberTexts> numberTexts;
    for (const auto& [key, value] : json.items()) {
        if (key == "format" || key == "version") continue;
        const TOption* option = FindOption(std::string_view(key));
        if (!option) {
            read.Warnings.push_back(Printable(source) + ": unknown key " + Quoted(key) + " skipped");
            continue;
        }
        if (option->Entries) {
            if (!value.is_array())
                return SettingsFailure(source, "the key " + Quoted(key) + " holds " + std::string(value.type_name()) +
                                          " where it takes a list");
            lists.emplace_back(option, &value);
            read.Keys.push_back(option->Name);
            continue;
        }
        const TKindCodec& codec = CodecOf(option->Kind);
        std::optional<std::string> optionText = codec.FromJson(value);
        if (!optionText && value.is_number() && TakesNumber(*option)) {
            if (!numberTexts) {
                // Read a second time, for the texts: the first read has found it well-formed and shallow.
                numberTexts.emplace();
                TJson::sax_parse(text.begin(), text.end(), &*numberTexts);
            }
            optionText = NumberText(value, numberTexts->Texts, key);
        }
        if (!optionText)
            return SettingsFailure(source, "the key " + Quoted(key) + " holds " + std::string(value.type_name()) +
                                      " where it takes " + codec.Wants);
        if (std::string err = option->Read(read.Doc, *option, *optionText); !err.empty())
            return SettingsFailure(source, "the key " + Quoted(key) + ": " + err);
        read.Keys.push_back(option->Name);
    }
    std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t longest = 0;
    for (const auto& list : lists) longest = std::max(longest, list.second->size());
    for (size_t i = 0; i < longest; ++i)
        for (const auto& [option, list] : lists) {
            if (i >= list->size()) continue;
            const TKindCodec& codec = CodecOf(option->Kind);
            const std::optional<std::string> optionText = codec.FromJson((*list)[i]);
            const std::string key = Quoted(option->Name);
            if (!optionText)
                return SettingsFailure(source, "the key " + key + " holds " + std::string((*list)[i].type_name()) +
                                          " in its list where it takes " + codec.Wants);
            if (std::string err = option->Read(read.Doc, *option, *optionText); !err.empty())
                return SettingsFailure(source, "the key " + key + ": " + err);
        }
    return read;
}

namespace {

TResult<TSettingsRead> ReadPng(TInputFile& file, const std::string& source)
{
    std::optional<std::string> text;
    if (std::string err = FindPngText(file, SettingsPngKeyword, MaxSettingsBytes, text); !err.empty())
        return SettingsFailure(source, err);
    if (!text) return SettingsFailure(source, NoSettingsCause);
    return ReadSettingsText(*text, source);
}

} // namespace

TResult<TSettingsRead> ReadSettingsPng(std::string_view bytes, const std::string& source)
{
    TInputFile file = TInputFile::Memory(bytes);
    return ReadPng(file, source);
}

TResult<TSettingsRead> ReadSettingsFile(const std::string& path)
{
    TInputFile file(path);
    if (!file.Error().empty()) return SettingsFailure(path, file.Error());
    return ReadSettingsFile(file, path);
}

TResult<TSettingsRead> ReadSettingsFile(TInputFile& file, const std::string& source)
{
    static constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";
    // A picture may be large: only its chunks before the pixels are read.
    if (file.Peek(8) == std::string_view(PngSignature, 8)) return ReadPng(file, source);
    const std::string tooLarge = "larger than " + SizeText(MaxSettingsBytes) + ", too large for settings";
    if (file.Regular() && file.Size() > MaxSettingsBytes) return SettingsFailure(source, tooLarge);
    // A pipe tells no size: it is read up to the limit and no further.
    std::string text(MaxSettingsBytes + 1, '\0');
    text.resize(file.Read(text.data(), text.size()));
    if (!file.Error().empty()) return SettingsFailure(source, file.Error());
    if (text.size() > MaxSettingsBytes) return SettingsFailure(source, tooLarge);
    return ReadSettingsText(text, source);
}

TFailure SettingsFailure(const std::string& source, const std::string& cause)
{
    return Failure("cannot open " + Printable(source) + ": " + Printable(cause));
}

TResult<> WriteSettingsFile(const TDocument& doc, const std::string& path)
{
    const TResult<std::string> text = SettingsText(doc);
    if (!text) return CannotWrite(path, {0, text.Reason()});
    return ReplaceFile(path, [&](int fd) -> std::optional<TWriteFailure> {
        if (const int error = WriteAll(fd, text->data(), text->size())) return TWriteFailure{error, {}};
        return std::nullopt;
    });
}
