/*
 * Turns option texts into members of a TDocument and back, so that the command line, the windows
 * and the files that keep settings share one description of each option. A row of the table pairs
 * a reader, which returns "" on success or the message to show, with a writer whose text the
 * reader takes back. Readers work on the document in the order they are called, and some depend on
 * an earlier one: the surface options change the last surface added, and the data option empties
 * fields that later options may fill. Lookups by name or letter hand out pointers into the table,
 * and OptionTexts hides whether an option is single or repeatable.
 */
#include "document/options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/number_text.h"
#include "document/smooth_pass.h"
#include "plot/walk.h"

namespace {

// Stores the text as typed and accepts anything, so a field that holds no number is reported only
// when a pass reads it. The row must have its Field set, which FieldRow does; on a row with
// nullopt there the dereference would be undefined.
std::string ReadField(TDocument& doc, const TOption& self, const std::string& text)
{
    Text(doc.Fields, *self.Field) = text;
    return "";
}

// Gives back the very text ReadField stored, so a field such as 1.50 survives a round trip without
// being reformatted.
std::string WriteField(const TDocument& doc, const TOption& self) { return Text(doc.Fields, *self.Field); }

// Takes exactly true or false, in lower case; an empty text is refused too, so whoever reads a
// bare flag has to pass "true" for it. The flag keeps its value when the text is refused, which
// lets ReadSurfacePalette and ReadFlagRow pass the document's own member.
std::string ReadFlag(bool& flag, const TOption& self, const std::string& text)
{
    if (text != "true" && text != "false") return std::string("--") + self.Name + " is true or false";
    flag = text == "true";
    return "";
}

constexpr int32_t MaxPixels = 16384; // a side of the picture

// One side of WxH: blanks, a sign, digits, as scanf's %d reads them, but a
// value past MaxPixels stays past it instead of wrapping around.
bool ReadSide(const char*& p, int32_t& side)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // The sign is kept rather than refused here, so "-640" reads as -640 and ReadSize turns it
    // down with its check for sides of 0 or less.
    const bool negative = *p == '-';
    // Skips one sign at most: in "+-5" the digit check below meets the '-' and fails.
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    int32_t value = 0;
    // Capping after each digit keeps the product far inside int32_t however long the number is:
    // 163840 runs through 1, 16, 163, 1638 and 16384, then stops at 16385, and a further digit
    // gives at most 163859 before it is capped again. The result, MaxPixels + 1, is what ReadSize
    // recognises as too large.
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), MaxPixels + 1);
    side = negative ? -value : value;
    return true;
}

// Shared by ReadSize for a text it refuses and by MissingValueText for a size with no text at all,
// so both state the same limit.
std::string SizeUsage() { return "--size takes WxH, each 1 to " + std::to_string(MaxPixels); }

// Reads both sides into locals and stores them only when the whole text is sound, so a refused
// size leaves the document's width and height as they were.
std::string ReadSize(TDocument& doc, const TOption&, const std::string& text)
{
    const char* p = text.c_str();
    int32_t w = 0, h = 0;
    // The order of the tests matters: each ReadSide moves p on, and the 'x' is looked at and
    // stepped over only after the width was read. For "640x480" p stops at the 'x', then at the
    // end. Comparing p with the text's size refuses anything left over, as in "640x480px". Blanks
    // may stand before either number but not before the 'x', so "640x 480" passes and "640 x480"
    // does not.
    if (!ReadSide(p, w) || *p++ != 'x' || !ReadSide(p, h) || p != text.c_str() + text.size() || w <= 0 || h <= 0 ||
        w > MaxPixels || h > MaxPixels)
        return SizeUsage();
    doc.Width = w;
    doc.Height = h;
    return "";
}

std::string WriteSize(const TDocument& doc, const TOption&)
{
    return std::to_string(doc.Width) + "x" + std::to_string(doc.Height);
}

std::string ReadSmooth(TDocument& doc, const TOption&, const std::string& text)
{
    // A single character is compared with '0' + MaxSmooth, which works only while MaxSmooth is one
    // digit; a limit of 10 or more would need a real number parser here and in the assignment
    // below.
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + MaxSmooth)
        return "--smooth takes 1 (off), 2, 3 or " + std::to_string(MaxSmooth);
    doc.Options.Smooth = text[0] - '0';
    return "";
}

// "#rrggbb", or "R,G,B" with each 0 to 255.
bool ReadColor(const std::string& text, TColor& color)
{
    unsigned r = 0, g = 0, b = 0;
    int consumed = 0;
    // Both tests are needed. "#12345" still yields three numbers (12, 34 and the lone 5), and only
    // its size of 6 refuses it; a text with more after the sixth digit is likewise caught by its
    // size.
    const bool hex = std::sscanf(text.c_str(), "#%2x%2x%2x%n", &r, &g, &b, &consumed) == 3 && text.size() == 7;
    // sscanf's %u would itself skip blanks and take a sign, so those characters are refused
    // separately. The count from %n must equal the text's length, which turns down trailing text:
    // "255,128,0" consumes 9 of 9 characters, "255,128,0x" 9 of 10. consumed is compared only
    // after all three numbers were read, since %n is not reached otherwise.
    if (!hex && (std::sscanf(text.c_str(), "%u,%u,%u%n", &r, &g, &b, &consumed) != 3
                 || consumed != static_cast<int>(text.size()) || text.find_first_of("+- ") != std::string::npos))
        return false;
    // Has to come before the casts: 256,0,0 would otherwise wrap round to a red of 0. color is
    // written only past this point, so callers may pass a member of the document directly.
    if (r > 255 || g > 255 || b > 255) return false;
    color = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    return true;
}

std::string ColorText(TColor c)
{
    // Eight characters hold the '#', six hex digits and the terminating zero. ReadColor takes the
    // result back as the same colour.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.R, c.G, c.B);
    return text;
}

// One text per further surface.
template <class Entry>
std::vector<std::string> Entries(const TDocument& doc, Entry entry)
{
    // The texts stand in the order of doc.Surfaces, hidden surfaces included, so the i-th text of
    // each surface option belongs to the same surface.
    std::vector<std::string> texts;
    for (const TSceneSurface& s : doc.Surfaces) texts.push_back(entry(s));
    return texts;
}

// Appends a surface that the surface options read after it will change, until the next --surface.
// The formula is not compiled here, so a mistake in it shows only later.
std::string ReadSurface(TDocument& doc, const TOption&, const std::string& text)
{
    if (!RoomForAnother(doc.Surfaces.size()))
        return "at most " + std::to_string(MaxSurfaces) + " surfaces, -f's formula included";
    // The size is read before the surface is added, so the first further surface takes
    // SurfaceColor(1), the second SurfaceColor(2). A --surface-color after it replaces this
    // default.
    doc.Surfaces.push_back({text, SurfaceColor(static_cast<int>(doc.Surfaces.size()) + 1), true});
    return "";
}

// Colours the surface added last, so the option is an error before the first --surface. If it is
// given twice for one surface, the later colour stays.
std::string ReadSurfaceColor(TDocument& doc, const TOption&, const std::string& text)
{
    if (doc.Surfaces.empty()) return "--surface-color follows the --surface it colours";
    if (!ReadColor(text, doc.Surfaces.back().Color)) return "--surface-color takes #RRGGBB or R,G,B";
    return "";
}

// The option says hidden where the member says visible, so the value is read into a local and
// stored inverted: "true" sets Visible to false. A refused text leaves Visible alone.
std::string ReadSurfaceHidden(TDocument& doc, const TOption& self, const std::string& text)
{
    if (doc.Surfaces.empty()) return "--surface-hidden follows the --surface it hides";
    bool hidden = false;
    if (std::string err = ReadFlag(hidden, self, text); !err.empty()) return err;
    doc.Surfaces.back().Visible = !hidden;
    return "";
}

// Unlike the hidden flag this one has the same sense as its member, so ReadFlag writes ByHeight
// directly. Like the other surface options it acts on the surface added last.
std::string ReadSurfacePalette(TDocument& doc, const TOption& self, const std::string& text)
{
    if (doc.Surfaces.empty()) return "--surface-palette follows the --surface it colours";
    return ReadFlag(doc.Surfaces.back().ByHeight, self, text);
}

// NAME=VALUE: one more parameter of the formulas, sound (plot/parameters.h).
std::string ReadParameter(TDocument& doc, const TOption&, const std::string& text)
{
    // Splits at the first '=', so a name can never hold one: "a=b=c" gives the name a and the
    // value b=c, which is left to ParameterFault to judge.
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return "--param takes NAME=VALUE, as a=2.5";
    TParameterText parameter{text.substr(0, eq), text.substr(eq + 1)};
    // Checked against the parameters already in the document, so the outcome can depend on the
    // order in which they are read. Only a parameter without a fault is added, and its value is
    // kept as text.
    if (std::string fault = ParameterFault(parameter, doc.Options.Parameters); !fault.empty())
        return "--param: " + fault;
    doc.Options.Parameters.push_back(std::move(parameter));
    return "";
}

// The palettes by name, and "sides" for none.
std::string ReadPalette(TDocument& doc, const TOption&, const std::string& text)
{
    // The null pointer stands for colouring by side and is what the palette row's writer turns
    // back into "sides". Code that uses Options.Palette has to test for null first.
    if (text == "sides") {
        doc.Options.Palette = nullptr;
        return "";
    }
    const TPalette* palette = FindPalette(text);
    if (!palette) {
        std::string names = "sides";
        // Builds the list from Palettes, so a new palette appears in the message by itself. The
        // names are joined by commas with " or " before the last: two palettes A and B would read
        // "sides, A or B".
        for (size_t i = 0; i < Palettes.size(); ++i)
            names += std::string(i + 1 < Palettes.size() ? ", " : " or ") + Palettes[i].Name;
        return "--palette takes " + names;
    }
    // The document keeps the pointer, not a copy of the palette, so what FindPalette returns has
    // to outlive the document.
    doc.Options.Palette = palette;
    return "";
}

// A range of heights, "FROM,TO" with FROM below TO, or an empty text for
// none; `usage` is what the message says it takes.
std::string ReadRange(std::optional<THeightRange>& range, const std::string& text, const char* usage)
{
    // An empty text is a valid value that clears the range. RangeText writes "" for no range, so
    // that state survives a round trip.
    if (text.empty()) {
        range.reset();
        return "";
    }
    const size_t comma = text.find(',');
    THeightRange read{};
    // The comma is tested first because the substr calls rely on it. Writing !(Lo < Hi) rather
    // than Lo >= Hi also refuses a NaN at either end; "5,5" fails as well, since the range would
    // be empty. The numbers go into a local, so the earlier range stays when any test fails.
    if (comma == std::string::npos || !ReadDouble(std::string_view(text).substr(0, comma), read.Lo)
        || !ReadDouble(std::string_view(text).substr(comma + 1), read.Hi) || !(read.Lo < read.Hi))
        return usage;
    range = read;
    return "";
}

std::string RangeText(const std::optional<THeightRange>& range)
{
    return range ? DoubleText(range->Lo) + "," + DoubleText(range->Hi) : "";
}

// A whole number from lo to hi, digits only.
bool ReadWhole(const std::string& text, int32_t lo, int32_t hi, int32_t& value)
{
    // At most nine digits keep std::stoi from throwing, since 999999999 still fits in int32_t. The
    // length counts leading zeros, so 0000000001 is refused although its value is 1. Signs, blanks
    // and points fail the digit test. value is left untouched on failure.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int32_t read = std::stoi(text);
    if (read < lo || read > hi) return false;
    value = read;
    return true;
}

// A count of round levels (digits alone), or the levels themselves separated
// by commas (one level with a point or a comma, as 3.0 or 3,); empty for none.
std::string ReadContours(TDocument& doc, const TOption&, const std::string& text)
{
    const std::string usage = "--contours takes N, a count of levels from 1 to " + std::to_string(MaxContours)
                              + ", or the levels' heights separated by commas, as -1,0,0.5";
    // Built apart from the document and assigned whole, so a count replaces levels set earlier and
    // levels replace a count, and a refused text changes nothing.
    TContours read;
    if (text.empty()) {
        doc.Options.Contours = read;
        return "";
    }
    // Digits alone mean a count, so "3" asks for three levels, while "3," or "3.0" falls through
    // to the list and means the one height 3. "0" is refused as a count; the empty text is the way
    // to ask for none.
    if (text.find_first_not_of("0123456789") == std::string::npos) {
        if (!ReadWhole(text, 1, MaxContours, read.Count)) return usage;
        doc.Options.Contours = read;
        return "";
    }
    std::string_view rest = text;
    // Drops one trailing comma, the mark of a single whole-number level: "3," becomes "3". The
    // text is not empty here, so back() is valid.
    if (rest.back() == ',') rest.remove_suffix(1);
    for (;;) {
        // Without a further comma find gives npos, and substr(0, npos) then takes the rest as the
        // last level, after which the loop ends.
        const size_t comma = rest.find(',');
        double level = 0;
        if (!ReadDouble(rest.substr(0, comma), level)) return usage;
        read.Levels.push_back(level == 0 ? 0.0 : level); // -0 is the level 0
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Sorting must come first because std::unique removes only neighbours that are equal: "1,0,1"
    // becomes 0,1,1 and then 0,1. The list is therefore written back in rising order, not in the
    // order typed.
    std::sort(read.Levels.begin(), read.Levels.end());
    read.Levels.erase(std::unique(read.Levels.begin(), read.Levels.end()), read.Levels.end());
    // Counted after the duplicates are gone, so a longer list passes when it holds no more than
    // MaxContours different heights.
    if (read.Levels.size() > static_cast<size_t>(MaxContours)) return usage;
    doc.Options.Contours = read;
    return "";
}

std::string WriteContours(const TDocument& doc, const TOption&)
{
    const TContours& c = doc.Options.Contours;
    // A count above 0 takes precedence over levels. With neither, the text stays empty, which
    // ReadContours reads as none.
    if (c.Count > 0) return std::to_string(c.Count);
    std::string text;
    for (double level : c.Levels) text += (text.empty() ? "" : ",") + DoubleText(level);
    // One level keeps a comma, so that a whole number reads back as a level, not a count.
    if (c.Levels.size() == 1) text += ",";
    return text;
}

// The member of TDrawOptions a row stands for: a pointer to member, so that
// one pair of reader and writer serves every row of its kind.
template <auto Member>
std::string ReadFlagRow(TDocument& doc, const TOption& self, const std::string& text)
{
    // Member is a template argument, so each instance is a plain function bound to one member and
    // needs no lookup by name when it runs.
    return ReadFlag(doc.Options.*Member, self, text);
}

template <auto Member>
std::string WriteFlagRow(const TDocument& doc, const TOption&)
{
    return doc.Options.*Member ? "true" : "false";
}

// Only the writer is shared for ranges. Each range row brings its own small reader, because the
// message passed to ReadRange names the option.
template <auto Member>
std::string WriteRangeRow(const TDocument& doc, const TOption&)
{
    return RangeText(doc.Options.*Member);
}

// Makes a row for a bool of TDrawOptions; the null after the kind is the name of a value, which a
// flag does not have. Reader and writer come from the same Member, so they cannot drift apart.
template <bool TDrawOptions::*Member>
constexpr TOption FlagRow(const char* name, const char* help, const char* label)
{
    return {name, 0, TOptionKind::Flag, nullptr, help, label, std::nullopt, ReadFlagRow<Member>, WriteFlagRow<Member>};
}

// A title of the picture: any text, kept as typed.
template <std::string TTitles::*Member>
constexpr TOption TitleRow(const char* name, const char* help)
{
    return {name, 0, TOptionKind::Text, "TEXT", help, "the view window's context menu: Titles", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                // No text is refused and nothing is escaped here; an empty one means no title.
                doc.Options.Titles.*Member = text;
                return "";
            },
            [](const TDocument& doc, const TOption&) { return doc.Options.Titles.*Member; }};
}

// Makes the row of a panel field. Setting Field does two jobs: ReadField and WriteField use it to
// find the text, and FieldHintName searches the rows for it to name the field by label and option
// in a hint. A second row for the same field would never be found there, since the first match is
// returned.
constexpr TOption FieldRow(const char* name, char shortName, TField field, const char* label, const char* help)
{
    return {name, shortName, TOptionKind::Text, "TEXT", help, label, field, ReadField, WriteField};
}

// The order counts when options are applied row by row: data stands before data-checksum and the
// segments, which its reader empties, and surface before the options that change the last surface.
// The texts of the four surface rows belong together by index and have to be read back surface by
// surface. The hints look up the rows holes and z-range by name and print their labels, so those
// two must keep their names and a label. A null label marks an option for which no window control
// is named.
const std::array Table{
    FieldRow("formula", 'f', TField::EditRov, "f(x,y)=",
             "the formula z = f(x, y): x, y, numbers with a decimal point, + - * / ^, parentheses, pi and the "
             "functions sin cos tan arctan arcsin arccos exp ln sqrt sqr abs fa, written without spaces"),
    TOption{"data", 0, TOptionKind::Text, "FILE",
            "draw the heights a file holds instead of the formula, on the file's own grid: a text matrix, a row a "
            "line, values separated by white space, commas or semicolons, an optional first row of x and first "
            "column of y (the corner between them ignored), empty or nan where there is no data (a hole); or rows "
            "of x, y and z in any order, one for each node of a regular grid (a first line of three words, or two "
            "first lines of three numbers, say so); or a raster GDAL reads, such as a GeoTIFF elevation model (its "
            "geotransform gives x and y, its no-data value holes); sets the bounds and segments to the file's, "
            "and --segments-x/-y after it ask for fewer cells: every k-th node, a regular subsample; empty for none",
            nullptr, std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                // Only the name is kept; LoadData opens the file later, so a missing file is no
                // error here.
                doc.Data = text;
                // The checksum belonged to the file named before. With none, LoadData records the
                // new file's without a warning; a --data-checksum read after this one gives it
                // something to compare.
                doc.DataChecksum.clear();
                // The file's own segments, unless asked for fewer after this.
                if (!text.empty()) Text(doc.Fields, TField::EditSegmX) = Text(doc.Fields, TField::EditSegmY) = "";
                return "";
            },
            [](const TDocument& doc, const TOption&) { return doc.Data; }},
    TOption{"data-checksum", 0, TOptionKind::Text, "HEX",
            "the checksum the data file had when the settings were written: a warning says when it changed",
            nullptr, std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                // Kept unchecked and compared as text with what ChecksumText writes, sixteen
                // lower-case hex digits with leading zeros. The same number in capitals or without
                // its zeros would count as a change.
                doc.DataChecksum = text;
                return "";
            },
            [](const TDocument& doc, const TOption&) { return doc.DataChecksum; }},
    FieldRow("alfa", 0, TField::EditAlfa, "Perspective: Horizont. angle",
             "horizontal angle of the eye in degrees, turned from the x axis towards the y axis; 0 < alfa < 360 "
             "(0 itself divides by zero)"),
    FieldRow("beta", 0, TField::EditBeta, "Perspective: Vertical angle",
             "vertical angle of the eye above the ground in degrees; 1 to 89 looks down on the surface (0 divides "
             "by zero)"),
    FieldRow("dist", 0, TField::EditD, "Perspective: Center Dist.",
             "distance of the eye from the origin, in the units of x, y and z; the picture plane passes through the "
             "origin, so a nearer eye gives a stronger perspective, not a larger picture"),
    FieldRow("x1", 0, TField::EditX1, "Scale: x = (left)",
             "left edge of the window on the picture plane, in the units of x, y and z; the window fills the picture"),
    FieldRow("x2", 0, TField::EditX2, "Scale: x = (right)", "right edge of the window on the picture plane"),
    FieldRow("y1", 0, TField::EditY1, "Scale: y = (bottom)", "bottom edge of the window on the picture plane"),
    FieldRow("y2", 0, TField::EditY2, "Scale: y = (top)",
             "top edge of the window on the picture plane; the panel computes it from the other three edges in the "
             "picture's proportions, to two decimals"),
    FieldRow("segments-x", 0, TField::EditSegmX, "No. of Segments. (x)",
             "number of grid cells along x, 1 or more; more draws a finer surface and takes longer"),
    FieldRow("segments-y", 0, TField::EditSegmY, "No. of Segments. (y)",
             "number of grid cells along y, 1 or more"),
    FieldRow("bound-x1", 0, TField::EditBoundX1, "Function Limits: x = (from)", "lower x of the domain drawn"),
    FieldRow("bound-x2", 0, TField::EditBoundX2, "Function Limits: x = (to)",
             "upper x of the domain; the walk may draw one more column just past it"),
    FieldRow("bound-y1", 0, TField::EditBoundY1, "Function Limits: y = (from)", "lower y of the domain drawn"),
    FieldRow("bound-y2", 0, TField::EditBoundY2, "Function Limits: y = (to)",
             "upper y of the domain; the walk may draw one more row just past it"),
    FieldRow("light-alfa", 0, TField::EditAlfaLight, "Light: Horizont. angle",
             "horizontal angle of the light in degrees, measured as that of the eye"),
    FieldRow("light-beta", 0, TField::EditBetaLight, "Light: Vertical angle",
             "vertical angle of the light in degrees, -89 to 89; below 0 the light comes from underneath; "
             "an angle beyond is drawn as given, with a warning"),
    FieldRow("light", 0, TField::EditLight, "Light",
             "brightness of lit cells: a cell facing the light squarely gets (Light + 10) / 50 times its colour, "
             "so 50 gives 1.2 times; 0 to about 150"),
    FieldRow("shine", 0, TField::EditGloss, "Shine",
             "how fast the light falls off as a cell turns away from it: the cosine of the angle is raised to the "
             "power (Shine + 10) / 40, so 50 gives 1.5; 0 to about 200"),
    FieldRow("disp", 0, TField::EditDisp, "Disp",
             "diffuse light added to every colour channel, 0 to 255: unlit cells are grey at this level and lit "
             "cells get it on top"),
    TOption{"size", 0, TOptionKind::Size, "WxH", "picture size in pixels, default 500x500", nullptr, std::nullopt,
            ReadSize, WriteSize},
    FlagRow<&TDrawOptions::ClipBorder>("clip-border",
            "draw the cells that cross the picture's edge cut to it, so that a zoomed picture ends in straight "
            "edges; by default a cell reaching past the edge is left out",
            "the view window's context menu: Cut at the Border"),
    TOption{"z-scale", 0, TOptionKind::Text, "K|auto",
            "draw every height at K times its value (K above 0; 1, the default, draws them as they are), so that "
            "heights out of proportion with the ground stand in it; auto chooses K so that the heights drawn span "
            "three quarters of the domain's longer side; the tooltip, the axes' numbers, the colour scale, "
            "--z-range, --color-range and --contours keep the heights themselves",
            "the view window's context menu: Heights in Proportion (auto)", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                // The word auto is tried before the number. For it K is set to 1 and the Auto flag
                // tells the two apart; a plain number clears the flag again. The test k > 0
                // refuses 0, negative numbers and NaN, and ZScale then stays as it was.
                double k = 0;
                if (text == "auto")
                    doc.Options.ZScale = {1, true};
                else if (ReadDouble(text, k) && k > 0)
                    doc.Options.ZScale = {k, false};
                else
                    return "--z-scale takes a number above 0, or auto";
                return "";
            },
            [](const TDocument& doc, const TOption&) {
                // Auto has to be tested first, since K holds 1 in that state and would be written
                // as an ordinary scale.
                return doc.Options.ZScale.Auto ? std::string("auto") : DoubleText(doc.Options.ZScale.K);
            }},
    TOption{"projection", 0, TOptionKind::Text, "KIND",
            "perspective (the default) draws the surface as the eye sees it from the distance Dist; parallel "
            "draws it with the eye at infinity along its direction, so that parallel edges stay parallel: the "
            "window fields frame it as before, at the size the perspective picture has at the origin's depth, and "
            "Dist plays no part",
            "the view window's context menu: Projection: Perspective, Parallel", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                // With other words refused here, the single comparison below is enough to settle
                // the flag.
                if (text != "perspective" && text != "parallel") return "--projection takes perspective or parallel";
                doc.Options.Parallel = text == "parallel";
                return "";
            },
            [](const TDocument& doc, const TOption&) {
                return std::string(doc.Options.Parallel ? "parallel" : "perspective");
            }},
    FlagRow<&TDrawOptions::Axes>("axes",
            "draw the box around the surface with its scales (ticks at round steps and their numbers) over it",
            "the view window's context menu: Axes"),
    TOption{"smooth", 0, TOptionKind::Text, "K",
            "smooth edges: the picture is drawn at K x K its size and each K x K block averaged into one pixel, "
            "so that edges and the outline show the shades between their colours; K is 2, 3 or 4, 1 (the "
            "default) is off",
            "the view window's context menu: Smooth Edges", std::nullopt, ReadSmooth,
            [](const TDocument& doc, const TOption&) { return std::to_string(doc.Options.Smooth); }},
    TOption{"palette", 0, TOptionKind::Text, "NAME",
            "colour the surface by height: viridis, cividis (viridis for readers with colour-vision deficiency), "
            "diverging (blue below zero, white at zero, red above, for signed functions) or grey; each cell takes "
            "the colour at the mean of its corners' heights on its front, darkened to three fifths on its back, "
            "and the light shades it as it shades the side colours; sides, the default, keeps the two side colours",
            "the view window's context menu: Colour", std::nullopt, ReadPalette,
            [](const TDocument& doc, const TOption&) {
                // A null palette is written as "sides", the word ReadPalette turns back into null.
                return std::string(doc.Options.Palette ? doc.Options.Palette->Name : "sides");
            }},
    TOption{"color-range", 0, TOptionKind::Text, "FROM,TO",
            "the heights at the ends of the --palette, FROM below TO, heights beyond them in the end colours; "
            "by default the lowest and highest height drawn (with diverging, zero stays in the middle and the end "
            "farther from zero reaches the palette's end)",
            "the view window's context menu: Colour: Colour Range", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) {
                return ReadRange(doc.Options.ColorRange, text,
                                 "--color-range takes FROM,TO, two numbers with FROM below TO");
            },
            WriteRangeRow<&TDrawOptions::ColorRange>},
    FlagRow<&TDrawOptions::Unlit>("unlit",
            "draw each side of a cell in its colour as it is, without the light, Shine and Disp, so that colours "
            "read true against the colour scale",
            "the view window's context menu: Colour: Unlit"),
    FlagRow<&TDrawOptions::HideColorScale>("hide-color-scale",
            "leave out the colour scale that --palette draws at the picture's right edge",
            "the view window's context menu: Colour: Colour Scale"),
    FlagRow<&TDrawOptions::Holes>("holes",
            "leave holes where a formula is undefined (outside a function's domain, a division by zero, an "
            "overflow) and draw the rest, each cell cut along the edge where its values end, as sqrt(4-x^2-y^2) its "
            "half sphere up to the rim; a grid with nothing defined is an error",
            "the view window's context menu: Leave holes where undefined"),
    TOption{"z-range", 0, TOptionKind::Text, "FROM,TO",
            "draw only what lies between the heights FROM and TO, each cell cut along the planes z = FROM and "
            "z = TO and split where its values leap over the range, as -5,5 keeps 1/x from its walls; empty for no "
            "range",
            "the view window's context menu: Height Range", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) {
                return ReadRange(doc.Options.ZRange, text, "--z-range takes FROM,TO: two numbers, FROM below TO, as in -5,5");
            },
            WriteRangeRow<&TDrawOptions::ZRange>},
    TOption{"background", 0, TOptionKind::Text, "COLOR",
            "the colour behind the surface, #RRGGBB or R,G,B; by default #ffffe6, the view window's cream; "
            "transparent leaves it out of the picture file (a PNG with an alpha channel, SVG and PDF without a "
            "background), not possible for animations",
            "the view window's context menu: Background Colour, Transparent Background", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                // Set on each read, so a colour given after transparent makes the background
                // opaque again. Choosing transparent leaves the Background colour in place.
                doc.Options.Transparent = text == "transparent";
                if (doc.Options.Transparent) return "";
                return ReadColor(text, doc.Options.Background) ? ""
                                                               : "--background takes #RRGGBB, R,G,B or transparent";
            },
            [](const TDocument& doc, const TOption&) {
                // Background still holds a colour while Transparent is set, so the flag decides
                // first which of the two is written.
                return doc.Options.Transparent ? std::string("transparent") : ColorText(doc.Options.Background);
            }},
    TOption{"solid", 0, TOptionKind::Text, "BASE",
            "for a 3D file (.stl, .obj, .glb): close the surface into a watertight solid down to the plane z = BASE, "
            "for 3D printing, with walls under its rim and the edges of its holes; BASE at or below the surface's "
            "lowest point, one surface only; empty for none",
            "the view window's context menu: 3D Solid Base", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                // An empty text means no solid, which differs from a base of 0: "0" stores a
                // height, and the optional keeps the two apart.
                if (text.empty()) {
                    doc.Solid.reset();
                    return "";
                }
                double base = 0;
                if (!ReadDouble(text, base)) return "--solid takes a number, the height of the base";
                doc.Solid = base;
                return "";
            },
            [](const TDocument& doc, const TOption&) { return doc.Solid ? DoubleText(*doc.Solid) : std::string(); }},
    TOption{"contours", 0, TOptionKind::Text, "N|L1,L2,...",
            "level lines over the surface: N of them (1 to 1000) at round heights across the heights drawn, or at "
            "the heights given, separated by commas (one height with a comma after it, as 0,); each cell's pieces "
            "of them are hidden with the cell; empty for none",
            "the view window's context menu: Lines", std::nullopt, ReadContours, WriteContours},
    FlagRow<&TDrawOptions::ContoursFloor>("contours-floor",
            "lay the --contours level lines also on the plane under the surface, at its lowest height drawn, where "
            "the surface does not hide them: in the palette's colour for their level with --palette, else in the level "
            "lines' colour",
            "the view window's context menu: Lines"),
    TOption{"contour-color", 0, TOptionKind::Text, "COLOR",
            "the colour of the level lines, #RRGGBB or R,G,B; by default a dark grey, or with --palette each "
            "cell's own colour darkened; empty for the default",
            "the view window's context menu: Lines", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                // Clearing the colour brings back the default for level lines, which depends on
                // whether a palette is set and so cannot be written as one fixed colour.
                if (text.empty()) {
                    doc.Options.ContourColor.reset();
                    return "";
                }
                // The optional may hold no colour to write into, so the text is read into a local
                // and stored once it is sound.
                TColor color{};
                if (!ReadColor(text, color)) return "--contour-color takes #RRGGBB or R,G,B, or nothing";
                doc.Options.ContourColor = color;
                return "";
            },
            [](const TDocument& doc, const TOption&) {
                return doc.Options.ContourColor ? ColorText(*doc.Options.ContourColor) : std::string();
            }},
    TOption{"mesh", 0, TOptionKind::Text, "K",
            "mesh lines over the surface along every K-th grid line in both directions (1: every line), each in "
            "its cell's colour darkened and hidden with its cell; 0, the default, is off",
            "the view window's context menu: Lines", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                // ReadWhole writes Mesh itself and only on success, so a refused text keeps the
                // earlier spacing. 0 is within the range here because it switches the lines off,
                // while --line-width starts at 1.
                return ReadWhole(text, 0, static_cast<int32_t>(MaxWalkLines), doc.Options.Mesh) ? ""
                                                                            : "--mesh takes K, a whole number, 0 for none";
            },
            [](const TDocument& doc, const TOption&) { return std::to_string(doc.Options.Mesh); }},
    TOption{"line-width", 0, TOptionKind::Text, "W",
            "the width of level and mesh lines in pixels, 1 (the default) to 16",
            "the view window's context menu: Lines", std::nullopt,
            [](TDocument& doc, const TOption&, const std::string& text) -> std::string {
                return ReadWhole(text, 1, MaxLineWidth, doc.Options.LineWidth)
                           ? ""
                           : "--line-width takes W, a whole number from 1 to " + std::to_string(MaxLineWidth);
            },
            [](const TDocument& doc, const TOption&) { return std::to_string(doc.Options.LineWidth); }},
    TitleRow<&TTitles::X>("x-label",
            "the title of the x axis, written beside its numbers in place of the letter x (with --axes): any text, "
            "as typed; empty for none"),
    TitleRow<&TTitles::Y>("y-label", "the title of the y axis, as --x-label's"),
    TitleRow<&TTitles::Z>("z-label", "the title of the vertical axis, running up beside its numbers, as --x-label's"),
    TitleRow<&TTitles::ColorScale>("color-scale-label",
            "the title of the colour scale, written above it (with --palette); empty for none"),
    TitleRow<&TTitles::Picture>("title",
            "the picture's title, centred above it; any text, as typed (control characters are written as escapes "
            "such as \\n); empty for none"),
    TOption{"surface", 0, TOptionKind::Text, "FORMULA",
            "one more surface, drawn with the one of -f; repeat for up to 7",
            "the Surfaces window (the view window's context menu: Surfaces)", std::nullopt, ReadSurface, nullptr,
            [](const TDocument& doc) { return Entries(doc, [](const TSceneSurface& s) { return s.Formula; }); }},
    TOption{"surface-color", 0, TOptionKind::Text, "COLOR",
            "front colour of the --surface before it, #RRGGBB or R,G,B", "the Surfaces window: its colour swatch",
            std::nullopt, ReadSurfaceColor, nullptr,
            [](const TDocument& doc) {
                return Entries(doc, [](const TSceneSurface& s) { return ColorText(s.Color); });
            }},
    TOption{"surface-hidden", 0, TOptionKind::Flag, nullptr, "the --surface before it is kept but not drawn",
            "the Surfaces window: its Visible box", std::nullopt, ReadSurfaceHidden, nullptr,
            [](const TDocument& doc) {
                // Inverted as in ReadSurfaceHidden: a visible surface gives "false" for hidden.
                return Entries(doc, [](const TSceneSurface& s) { return std::string(s.Visible ? "false" : "true"); });
            }},
    TOption{"surface-palette", 0, TOptionKind::Flag, nullptr,
            "the --surface before it is coloured by height with the --palette, as -f's surface is, instead of in "
            "its own colour",
            "the Surfaces window: its By Height box", std::nullopt, ReadSurfacePalette, nullptr,
            [](const TDocument& doc) {
                return Entries(doc, [](const TSceneSurface& s) { return std::string(s.ByHeight ? "true" : "false"); });
            }},
    TOption{"param", 0, TOptionKind::Text, "NAME=VALUE",
            "a parameter every formula may use as it uses a number: NAME is letters, not x, y, pi or a function's "
            "name (either case is the same name), VALUE a number as the fields read it, as in --param a=2.5 with "
            "-f 'a*sin(x)'; repeat for more",
            "the Parameters window (the view window's context menu: Parameters)", std::nullopt, ReadParameter,
            nullptr,
            [](const TDocument& doc) {
                // Written in the order the parameters were added, with the value's text as typed.
                // A name holds no '=', so ReadParameter splits each text at the same place again.
                std::vector<std::string> texts;
                for (const TParameterText& p : doc.Options.Parameters) texts.push_back(p.Name + "=" + p.Value);
                return texts;
            }},
};

} // namespace

// The span points into the table, which lives until the program ends, so callers may keep it and
// pointers to its rows.
std::span<const TOption> Options() { return Table; }

const TOption* FindOption(std::string_view name)
{
    // Compares whole names, case included, without the leading "--". An unknown name gives null,
    // which a caller taking names from outside has to test for.
    for (const TOption& o : Table)
        if (name == o.Name) return &o;
    return nullptr;
}

const TOption* FindOption(char shortName)
{
    // Rows without a short name hold 0 there. The test for 0 keeps a search for the zero character
    // from finding the first of those rows, which is data.
    for (const TOption& o : Table)
        if (shortName != 0 && o.Short == shortName) return &o;
    return nullptr;
}

// Used when an option stands without its text. Only a size has a wording of its own; other kinds
// share the general one.
std::string MissingValueText(const TOption& o)
{
    return o.Kind == TOptionKind::Size ? SizeUsage() : "--" + std::string(o.Name) + " takes a text";
}

std::vector<std::string> OptionTexts(const TDocument& doc, const TOption& o)
{
    // Entries must be tested first, because the repeatable rows have a null Write. They give one
    // text per surface or parameter and none when there are none; any other row gives exactly one
    // text, which may be empty.
    return o.Entries ? o.Entries(doc) : std::vector<std::string>{o.Write(doc, o)};
}
