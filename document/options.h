#pragma once
// The options of a document, one row each: the row's name is the command
// line's --NAME and the settings file's key, its help is the line of --help
// (and so of the manual page), and its reader and writer turn the member of
// TDocument it stands for into text and back. A new option is a member of
// TDocument and a row here.
//
//   TDocument doc;
//   const TOption* o = FindOption("alfa");
//   std::string err = o->Read(doc, *o, "135");   // "" or what is wrong
//   std::string text = o->Write(doc, *o);        // "135"
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

enum class TOptionKind {
    Text, // any text, read later as the field it fills
    Flag, // on or off; "true" or "false" as text, a bare --NAME on the command line
    Size, // WxH in pixels
};

struct TOption {
    const char* Name;
    char Short;              // the one-letter form (-f), or 0
    TOptionKind Kind;
    const char* Value;       // what its value looks like in --help: "TEXT", "WxH"; null for a flag
    const char* Help;        // what it does, with its units and sensible values
    const char* Label;       // where the windows show it: the panel's label of its field, or a menu
                             // item; null when they do not
    std::optional<TField> Field; // the control-panel field it fills, if any
    std::string (*Read)(TDocument& doc, const TOption& self, const std::string& text);
    // The text of a single value; null for a list option.
    std::string (*Write)(const TDocument& doc, const TOption& self);
    // A list option: each use adds an entry to a list or sets one of its last
    // entry. Its texts, one per entry (any text, an empty one or one with a
    // line break included); null for a single value.
    std::vector<std::string> (*Entries)(const TDocument& doc) = nullptr;
};

std::span<const TOption> Options();
// The row named name (without the leading dashes), or its short letter; null
// when there is none.
const TOption* FindOption(std::string_view name);
const TOption* FindOption(char shortName);
// What is wrong when o is given without its value, as the command line says it.
std::string MissingValueText(const TOption& o);
// What the document holds for o: its entries, or its one value's text.
std::vector<std::string> OptionTexts(const TDocument& doc, const TOption& o);
