// Settings files and the settings a PNG keeps: what is written reads back
// the same, a hand-written file reads as its author meant, an older file
// opens, and hostile files are refused with a message and nothing else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/options.h"
#include "document/settings_file.h"
#include "raster/draw.h"
#include "raster/png_file.h"
#include "slurp.h"

namespace {

namespace fs = std::filesystem;

// Writes the bytes in binary mode over whatever the path held. The stream is a temporary that is
// destroyed at the end of the statement, so the file is flushed and closed before a test reads it
// back. Failures are not reported here; they show up in the read that follows.
void Put(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// Compares two documents through the texts of each entry in Options(), so an option added to that
// list is compared without a change here. State of a document that no option expresses goes
// unnoticed.
bool Same(const TDocument& a, const TDocument& b)
{
    for (const TOption& o : Options())
        if (OptionTexts(a, o) != OptionTexts(b, o)) return false;
    return true;
}

// A gtest ASSERT needs a void function, so a failed conversion is recorded with EXPECT and the
// test goes on with an empty text.
std::string Json(const TDocument& doc)
{
    const TResult<std::string> text = SettingsText(doc);
    EXPECT_EQ(text.Reason(), "");
    return text ? *text : std::string();
}

// A document that strains the writer: quotes, a backslash, a tab and a line break that JSON must
// escape, a letter outside ASCII, outer blanks, an empty field, and the smallest and largest
// picture side (1 and 16384). The three surfaces differ in formula, colour and visibility, and the
// middle one has an empty formula, so dropping an empty list entry would shift the third one's
// properties.
TDocument Unusual()
{
    TDocument doc;
    Text(doc.Fields, TField::EditRov) = "  sin(x) * \"cos\"(y)\\ ";
    Text(doc.Fields, TField::EditX1) = "1,5";   // malformed, kept so
    Text(doc.Fields, TField::EditY2) = "";
    Text(doc.Fields, TField::EditDisp) = "ž\t\n";
    doc.Width = 1;
    doc.Height = 16384;
    doc.Options.Axes = true;
    doc.Surfaces = {{"x/2", {1, 2, 3}, false}, {"", SurfaceColor(2), true}, {"y\"", SurfaceColor(3), true}};
    doc.Options.Smooth = 4;
    doc.Options.Holes = true;
    doc.Options.ZRange = THeightRange{-0.1, 1e300}; // a number that reads back only in full
    return doc;
}

// A list whose only entry is empty, and an entry with a line break: each
// stays one entry.
TDocument OddLists(const char* formula)
{
    TDocument doc;
    doc.Surfaces = {{formula, SurfaceColor(1), true}};
    return doc;
}

// Gives each test an empty directory of its own under the system's temporary one. The process id
// in the name keeps test programs running at the same time apart; tests within one process run in
// turn and reuse the name, which works because TearDown removes the directory with all it holds.
class SettingsFile : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-settings-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
};

} // namespace

// Takes each document through a file and back. The same path is used four times, so this also
// shows that a write replaces the file already there.
TEST_F(SettingsFile, WhatIsWrittenReadsBackTheSame)
{
    for (const TDocument& doc : {TDocument{}, Unusual(), OddLists(""), OddLists("x\ny")}) {
        ASSERT_EQ(WriteSettingsFile(doc, Path("s.json")).Reason(), "");
        const TResult<TSettingsRead> read = ReadSettingsFile(Path("s.json"));
        EXPECT_EQ(read.Reason(), "");
        EXPECT_TRUE(read->Warnings.empty());
        EXPECT_TRUE(Same(read->Doc, doc));
        // As many keys as options: the writer puts down defaults too, so a saved file does not
        // depend on what the defaults are when it is opened.
        EXPECT_EQ(read->Keys.size(), Options().size());
        // Writing the document that was read must give the file byte for byte, so opening and
        // saving again changes nothing.
        EXPECT_EQ(Json(read->Doc), Slurp(Path("s.json")));
    }
}

TEST_F(SettingsFile, TheDefaultsAsWritten)
{
    const std::string text = Json(TDocument{});
    // 89 is the length of the expected beginning: 2 characters for the brace and its line break,
    // 34 for the format line, 20 for the version and 33 for the formula. A change to any of these
    // lines changes the count as well.
    EXPECT_EQ(text.substr(0, 89), "{\n  \"format\": \"surface3d settings\",\n  \"version\": \"1.0\",\n  \"formula\": "
                                  "\"-4*exp(-x^2-y^2)\",\n");
    // One unbroken run from the size to the closing brace, so a key added, removed or moved in
    // this stretch fails the test. It also fixes the forms: flags are JSON booleans, lists are
    // arrays even when empty, and numbers such as the z-scale are texts.
    EXPECT_NE(text.find("\n  \"size\": \"500x500\",\n  \"clip-border\": false,\n  \"z-scale\": \"1\",\n"
                        "  \"projection\": \"perspective\",\n  \"axes\": false,\n  \"smooth\": \"1\",\n  \"palette\": \"sides\",\n"
                        "  \"color-range\": \"\",\n  \"unlit\": false,\n  \"hide-color-scale\": false,\n  \"holes\": false,\n"
                        "  \"z-range\": \"\",\n  \"background\": \"#ffffe6\",\n  \"solid\": \"\",\n  \"contours\": \"\",\n"
                        "  \"contours-floor\": false,\n  \"contour-color\": \"\",\n  \"mesh\": \"0\",\n  \"line-width\": \"1\",\n  \"x-label\": \"\",\n"
                        "  \"y-label\": \"\",\n  \"z-label\": \"\",\n  \"color-scale-label\": \"\",\n  \"title\": \"\",\n"
                        "  \"surface\": [],\n"
                        "  \"surface-color\": [],\n  \"surface-hidden\": [],\n  \"surface-palette\": [],\n  \"param\": []\n}\n"),
              std::string::npos)
        << text;
}

TEST(SettingsText, AHandWrittenFileReadsAsMeant)
{
    // SURFACE3D_TEST_DATA must be a string literal defined by the build, because it is joined to
    // the file name at compile time.
    const TResult<TSettingsRead> read = ReadSettingsFile(SURFACE3D_TEST_DATA "/settings-hand-written.json");
    ASSERT_EQ(read.Reason(), "");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditRov), "2*exp(-x^2-y^2)");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditAlfa), "225");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditSegmY), "120");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditAlfaLight), "250");
    // Fields are compared as texts, not as numbers: "2.5" would fail here.
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditY2), "2.50");
    EXPECT_EQ(read->Doc.Width, 320);
    EXPECT_EQ(read->Doc.Height, 240);
    EXPECT_TRUE(read->Doc.Options.Axes);
}

TEST(SettingsText, AFileFromBeforeAnOptionOpensWithItsDefault)
{
    // Written before the size and the axes were options; a later minor
    // version may add keys this one does not know.
    const TResult<TSettingsRead> read = ReadSettingsText(
        R"({"format": "surface3d settings", "version": "1.7", "alfa": "40", "sparkle": 12})", "old.json");
    ASSERT_EQ(read.Reason(), "");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditAlfa), "40");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditBeta), "30");
    EXPECT_EQ(read->Doc.Width, 500);
    EXPECT_FALSE(read->Doc.Options.Axes);
    // Keys holds the options the file itself set. The format, the version and the unknown key are
    // not among them, and neither are options left at their defaults.
    EXPECT_EQ(read->Keys, std::vector<std::string>{"alfa"});
    EXPECT_EQ(read->Warnings, std::vector<std::string>{"old.json: unknown key \"sparkle\" skipped"});
}

// The name holds a line break and an escape character. The warning must spell both out as \n and
// \x1b, so that it stays on one line and sends no control codes to a terminal.
TEST(SettingsText, AWarningNamesTheFilePrintable)
{
    const TResult<TSettingsRead> read =
        ReadSettingsText(R"({"format": "surface3d settings", "version": "1.0", "sparkle": 12})", "new\nline\x1b.json");
    EXPECT_EQ(read->Warnings, std::vector<std::string>{"new\\nline\\x1b.json: unknown key \"sparkle\" skipped"});
}

TEST(SettingsText, HostileTextsAreRefusedWithTheirCause)
{
    // An object left open after a comma, so that a case adds only its own keys and the closing
    // brace. It is 51 characters long, which the columns in the messages count from: in the
    // invalid UTF-8 case, 12 characters of key, colon and quote and the x follow, putting the bad
    // byte at column 65.
    const std::string head = R"({"format": "surface3d settings", "version": "1.0", )";
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Cause; // what the message says after "cannot open f.json: "
    };
    // The garbage case gives its length, 7, because its fourth byte is zero and would otherwise
    // end the string. The deeply nested case has 100000 brackets and must be refused for its
    // depth, past 16, rather than followed to the bottom.
    const TCase cases[] = {
        {"empty", "", "not a settings file: line 1, column 1: syntax error while parsing value - unexpected end of "
                      "input; expected '[', '{', or a literal"},
        {"garbage", std::string("\x89\x01\xff\0 zz", 7), "not a settings file: line 1, column 1: syntax error while "
                                                          "parsing value - invalid literal"},
        {"invalid UTF-8", head + "\"formula\": \"x\xff\"}",
         "not a settings file: line 1, column 65: syntax error while parsing value - invalid string: ill-formed "
         "UTF-8 byte"},
        {"not an object", "[1, 2]", "not a settings file: not a JSON object"},
        {"no format", R"({"version": "1.0"})", "not a settings file: \"format\" is not \"surface3d settings\""},
        {"another format", R"({"format": "other", "version": "1.0"})",
         "not a settings file: \"format\" is not \"surface3d settings\""},
        {"no version", R"({"format": "surface3d settings"})", "\"version\" is not a text such as \"1.0\""},
        {"version a number", R"({"format": "surface3d settings", "version": 1.0})",
         "\"version\" is not a text such as \"1.0\""},
        {"version malformed", R"({"format": "surface3d settings", "version": "1.0x"})",
         "\"version\" is not a text such as \"1.0\""},
        {"future version", R"({"format": "surface3d settings", "version": "2.0", "alfa": "1"})",
         "written by a newer surface3d (settings version 2.0; this one reads 1.x)"},
        {"number for a formula", head + R"("formula": 135})",
         "the key \"formula\" holds number where it takes a text"},
        {"number for a colour", head + R"("background": 255})",
         "the key \"background\" holds number where it takes a text"},
        {"text for a flag", head + R"("axes": "true"})", "the key \"axes\" holds string where it takes true or false"},
        {"null", head + R"("formula": null})", "the key \"formula\" holds null where it takes a text"},
        {"size as an object", head + R"("size": {"width": 5}})",
         "the key \"size\" holds object where it takes a text such as \"500x500\""},
        {"size out of range", head + R"("size": "0x5"})", "the key \"size\": --size takes WxH, each 1 to 16384"},
        {"duplicate key", head + R"("alfa": "1", "alfa": "2"})", "the key \"alfa\" stands twice"},
        {"deep nesting", head + "\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "not a settings file: nested deeper than 16"},
        {"cut short", head + R"("alfa": "1)",
         "not a settings file: line 1, column 62: syntax error while parsing value - invalid string: missing "
         "closing quote"},
    };
    for (const TCase& c : cases) {
        const TResult<TSettingsRead> read = ReadSettingsText(c.Text, "f.json");
        // The whole message is compared, so a text refused for another reason than the one its
        // case is about fails too.
        EXPECT_EQ(read.Reason(), "cannot open f.json: " + c.Cause) << c.Name;
    }
}

// A field that reads its text as a number takes a JSON number: the text is
// the number as the file writes it.
TEST(SettingsText, AFieldTakesAJsonNumberAsItsText)
{
    const std::string head = R"({"format": "surface3d settings", "version": "1.0", )";
    const struct {
        std::string Json; // the value of "dist"
        std::string Text;
    } cases[] = {
        {"12", "12"},
        {"-3", "-3"},
        {"1.5", "1.5"},
        {"12.0", "12.0"},
        {"1E5", "1E5"},
        {"-2.5e-3", "-2.5e-3"},
        {"0.1000000000000000000001", "0.1000000000000000000001"}, // parses as the double 0.1
        {"18446744073709551616", "18446744073709551616"},         // past the integers nlohmann holds
    };
    for (const auto& c : cases) {
        // The value goes in without quotes, so the parser meets a JSON number. Turning it into a
        // double and back would lose "12.0", "1E5" and the long fraction, hence the comparison
        // with the characters as written.
        const TResult<TSettingsRead> read = ReadSettingsText(head + R"("dist": )" + c.Json + "}", "f.json");
        ASSERT_EQ(read.Reason(), "") << c.Json;
        EXPECT_EQ(Text(read->Doc.Fields, TField::EditD), c.Text) << c.Json;
    }
    // Every number field, and a number beside texts in the same file.
    const TResult<TSettingsRead> read = ReadSettingsText(
        head + R"("alfa": 135, "segments-x": 30, "bound-y2": 2.25, "light-beta": "-30", "formula": "x*y"})", "f");
    ASSERT_EQ(read.Reason(), "");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditAlfa), "135");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditSegmX), "30");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditBoundY2), "2.25");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditBetaLight), "-30");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditRov), "x*y");
}

TEST(SettingsText, AHugeTextUnderTheLimitIsAText)
{
    // 900000 letters and the little JSON around them stay below the limit of 1 MiB, which is
    // 1048576 bytes. The text must come back whole.
    const std::string formula(900000, 'x');
    const TResult<TSettingsRead> read =
        ReadSettingsText(R"({"format": "surface3d settings", "version": "1.0", "formula": ")" + formula + "\"}", "f");
    ASSERT_EQ(read.Reason(), "");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditRov), formula);
}

TEST_F(SettingsFile, FilesThatCannotBeSettings)
{
    // One byte over the limit. Blanks alone are no JSON either, so the expected message shows that
    // the size is checked before the text is parsed.
    Put(Path("big.json"), std::string(MaxSettingsBytes + 1, ' '));
    fs::create_directories(dir / "folder");
    // The first two causes are the system's own error texts; the third is the reader's.
    const std::pair<std::string, std::string> cases[] = {
        {Path("missing.json"), "No such file or directory"},
        {Path("folder"), "Is a directory"},
        {Path("big.json"), "larger than 1 MiB, too large for settings"},
    };
    for (const auto& [path, cause] : cases)
        EXPECT_EQ(ReadSettingsFile(path).Reason(), "cannot open " + path + ": " + cause);
}

TEST_F(SettingsFile, AWriteThatFailsLeavesTheEarlierFile)
{
    Put(Path("s.json"), "earlier");
    TDocument doc;
    // The byte 0xFF occurs nowhere in valid UTF-8, so this text cannot be put into JSON.
    Text(doc.Fields, TField::EditRov) = "x\xff";
    EXPECT_EQ(WriteSettingsFile(doc, Path("s.json")).Reason(),
              "cannot write " + Path("s.json") + ": the text of --formula is not valid UTF-8");
    EXPECT_EQ(WriteSettingsFile(TDocument{}, Path("missing/s.json")).Reason(),
              "cannot write " + Path("missing/s.json") + ": No such file or directory");
    EXPECT_EQ(Slurp(Path("s.json")), "earlier");
    // A single entry in the directory: the failed writes left no partial or temporary file beside
    // the earlier one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A picture keeps its settings in a text of its own, which opens as they were.
TEST_F(SettingsFile, APictureKeepsItsSettings)
{
    TDraw3D plot{};
    SetupImage(plot, 7, 5);
    TImage image = plot.Image;
    image.Bits[4] = 200;
    const TDocument doc = Unusual();
    // The settings travel as the same JSON a settings file holds. PNG's iTXt chunk takes UTF-8,
    // which the letter outside ASCII in this document needs.
    ASSERT_EQ(WritePng(image, Path("p.png"), {{SettingsPngKeyword, Json(doc)}}).Reason(), "");
    const TResult<TSettingsRead> read = ReadSettingsFile(Path("p.png"));
    ASSERT_EQ(read.Reason(), "");
    EXPECT_TRUE(Same(read->Doc, doc));
    TImage back;
    ASSERT_EQ(ReadPng(Path("p.png"), back), "");
    // Only the 21 bytes of a row's 7 pixels are compared, so the settings text must leave the
    // picture itself unchanged.
    for (int32_t row = 0; row < image.Height; ++row)
        EXPECT_EQ(std::memcmp(back.ScanLine(row), image.ScanLine(row), 3 * 7), 0);

    // Plain pictures, cut or tampered ones.
    ASSERT_EQ(WritePng(image, Path("plain.png")).Reason(), "");
    const std::string png = Slurp(Path("p.png"));
    // In a PNG the chunk's type is followed directly by its data, which for iTXt begins with the
    // keyword. The match therefore gives the position of the type, and the offsets below count
    // from there.
    const size_t at = png.find("iTXtsurface3d");
    ASSERT_NE(at, std::string::npos);
    std::string tampered = png;
    tampered[at + 40] ^= 1; // the CRC no longer fits: libpng drops the chunk
    // Cutting 30 bytes past the chunk's type ends the file inside the settings. The first 20 bytes
    // are the signature (8), the length and type of the header chunk (8) and the picture's width
    // (4), so that cut falls inside the header.
    const std::pair<std::string, std::string> cases[] = {
        {Slurp(Path("plain.png")), "the picture holds no settings (it was not drawn by surface3d)"},
        {png.substr(0, at + 30), "the picture ends too early"},
        {png.substr(0, 20), "the picture ends too early"},
        {tampered, "the picture holds no settings (it was not drawn by surface3d)"},
    };
    // Each case goes through the file and through memory. Both ways must give the same cause and
    // differ only in the name they report.
    for (const auto& [bytes, cause] : cases) {
        Put(Path("bad.png"), bytes);
        EXPECT_EQ(ReadSettingsFile(Path("bad.png")).Reason(), "cannot open " + Path("bad.png") + ": " + cause);
        EXPECT_EQ(ReadSettingsPng(bytes, "mem").Reason(), "cannot open mem: " + cause);
    }
}
