#include "document/options.h"

#include <array>
#include <cstdio>

namespace {

std::string ReadField(TDocument& doc, const TOption& self, const std::string& text)
{
    Text(doc.Fields, *self.Field) = text;
    return "";
}

std::string WriteField(const TDocument& doc, const TOption& self) { return Text(doc.Fields, *self.Field); }

std::string ReadFlag(bool& flag, const TOption& self, const std::string& text)
{
    if (text != "true" && text != "false") return std::string("--") + self.Name + " is true or false";
    flag = text == "true";
    return "";
}

constexpr int32_t MaxPixels = 16384; // a side of the picture

std::string ReadSize(TDocument& doc, const TOption&, const std::string& text)
{
    int32_t w = 0, h = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &consumed) != 2 || consumed != static_cast<int>(text.size()) ||
        w <= 0 || h <= 0 || w > MaxPixels || h > MaxPixels)
        return "--size takes WxH, each 1 to " + std::to_string(MaxPixels);
    doc.Width = w;
    doc.Height = h;
    return "";
}

std::string WriteSize(const TDocument& doc, const TOption&)
{
    return std::to_string(doc.Width) + "x" + std::to_string(doc.Height);
}

constexpr TOption FieldRow(const char* name, char shortName, TField field)
{
    return {name, shortName, TOptionKind::Text, "TEXT", nullptr, field, ReadField, WriteField};
}

const std::array Table{
    FieldRow("formula", 'f', TField::EditRov),
    FieldRow("alfa", 0, TField::EditAlfa),
    FieldRow("beta", 0, TField::EditBeta),
    FieldRow("dist", 0, TField::EditD),
    FieldRow("x1", 0, TField::EditX1),
    FieldRow("x2", 0, TField::EditX2),
    FieldRow("y1", 0, TField::EditY1),
    FieldRow("y2", 0, TField::EditY2),
    FieldRow("segments-x", 0, TField::EditSegmX),
    FieldRow("segments-y", 0, TField::EditSegmY),
    FieldRow("bound-x1", 0, TField::EditBoundX1),
    FieldRow("bound-x2", 0, TField::EditBoundX2),
    FieldRow("bound-y1", 0, TField::EditBoundY1),
    FieldRow("bound-y2", 0, TField::EditBoundY2),
    FieldRow("light-alfa", 0, TField::EditAlfaLight),
    FieldRow("light-beta", 0, TField::EditBetaLight),
    FieldRow("light", 0, TField::EditLight),
    FieldRow("shine", 0, TField::EditGloss),
    FieldRow("disp", 0, TField::EditDisp),
    TOption{"size", 0, TOptionKind::Size, "WxH", "picture size in pixels, default 500x500", std::nullopt, ReadSize,
            WriteSize},
    TOption{"axes", 0, TOptionKind::Flag, nullptr, "draw the axes box with its scales over the surface", std::nullopt,
            [](TDocument& doc, const TOption& self, const std::string& text) { return ReadFlag(doc.Axes, self, text); },
            [](const TDocument& doc, const TOption&) { return std::string(doc.Axes ? "true" : "false"); }},
};

} // namespace

std::span<const TOption> Options() { return Table; }

const TOption* FindOption(std::string_view name)
{
    for (const TOption& o : Table)
        if (name == o.Name) return &o;
    return nullptr;
}

const TOption* FindOption(char shortName)
{
    for (const TOption& o : Table)
        if (shortName != 0 && o.Short == shortName) return &o;
    return nullptr;
}
