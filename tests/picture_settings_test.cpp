// Settings in SVG and PDF files: what a picture was drawn with reads back
// the same, whatever its texts hold; the files hold no time and come out the
// same every time; files the program did not make are refused with a cause.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/options.h"
#include "export/picture_file.h"
#include "export/picture_settings.h"
#include "slurp.h"

namespace {

namespace fs = std::filesystem;

bool Same(const TDocument& a, const TDocument& b)
{
    for (const TOption& o : Options())
        if (OptionTexts(a, o) != OptionTexts(b, o)) return false;
    return true;
}

// A small picture that draws, whose settings hold what XML and PDF strings
// must escape: markup, quotes, a CDATA end, non-ASCII, and noncharacters
// (U+FFFE and U+FFFF, which XML cannot hold at all, U+FDD0 and U+10FFFF,
// which cairo refuses in a PDF string); a hidden surface keeps them as typed.
TDocument Awkward()
{
    TDocument doc;
    Text(doc.Fields, TField::EditRov) = "x/4";
    Text(doc.Fields, TField::EditSegmX) = "8";
    Text(doc.Fields, TField::EditSegmY) = "8";
    doc.Width = 80;
    doc.Height = 60;
    doc.Options.Axes = true;
    doc.Options.Smooth = 2;
    doc.Surfaces = {{"1<2 & \"q\" ]]> (\\) ž \xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90\xF4\x8F\xBF\xBF\t\n", SurfaceColor(1), false}};
    return doc;
}

class PictureSettings : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-picture-settings-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    // doc drawn into name (its extension the format), keeping its settings or none.
    std::string Write(const TDocument& doc, const std::string& name, bool keep = true)
    {
        const TResult<std::string> settings = keep ? SettingsText(doc) : std::string();
        EXPECT_EQ(settings.Reason(), "");
        const TResult<TPassOutcome> drawn = WriteVectorPicture(*PictureFormatOf(name), doc, *settings, Path(name));
        EXPECT_EQ(drawn.Reason(), "");
        EXPECT_EQ(drawn->End, TPassEnd::Drawn);
        return Path(name);
    }
};

TEST_F(PictureSettings, WhatDrewThePictureReadsBack)
{
    for (const TDocument& doc : {TDocument{}, Awkward()})
        for (const char* name : {"p.svg", "p.pdf"}) {
            const std::string path = Write(doc, name);
            const TResult<TSettingsRead> read = ReadSettingsOrPicture(path);
            ASSERT_EQ(read.Reason(), "") << name;
            EXPECT_TRUE(read->Warnings.empty());
            EXPECT_TRUE(Same(read->Doc, doc)) << name;
            // The bytes in memory read as the file does.
            const std::string bytes = Slurp(path);
            const TResult<TSettingsRead> again = fs::path(name).extension() == ".svg" ? ReadSettingsSvg(bytes, "m")
                                                                              : ReadSettingsPdf(bytes, "m");
            EXPECT_TRUE(again.Reason().empty() && Same(again->Doc, doc)) << again.Reason();
        }
}

TEST_F(PictureSettings, TheFilesStayWhatViewersRead)
{
    // The SVG with the awkward settings is still XML that a viewer draws, and
    // the PDF's Subject is the settings text that poppler reads back.
    const std::string svg = Write(Awkward(), "p.svg");
    EXPECT_EQ(std::system(("rsvg-convert -o '" + Path("r.png") + "' '" + svg + "'").c_str()), 0);
    const std::string pdf = Write(TDocument{}, "p.pdf");
    ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + Path("info.txt") + "'").c_str()), 0);
    const std::string info = Slurp(Path("info.txt"));
    const size_t subject = info.find("Subject:"), creator = info.find("Creator:");
    ASSERT_NE(subject, std::string::npos) << info;
    ASSERT_NE(creator, std::string::npos) << info;
    EXPECT_EQ(info.find_first_not_of(' ', subject + 8), info.find("{\n  \"format\": \"surface3d settings\"")) << info;
    EXPECT_EQ(info.substr(info.find_first_not_of(' ', creator + 8), 10), "surface3d\n") << info;
}

TEST_F(PictureSettings, NoTimeInAFile)
{
    // cairo's creation date is left out, and the same settings write the
    // same PDF.
    const std::string first = Slurp(Write(TDocument{}, "a.pdf"));
    const std::string second = Slurp(Write(TDocument{}, "b.pdf"));
    EXPECT_EQ(first.find("CreationDate"), std::string::npos);
    EXPECT_EQ(first.find("(D:"), std::string::npos);
    EXPECT_TRUE(first == second);
}

TEST_F(PictureSettings, FilesTheProgramDidNotMakeAreRefused)
{
    const std::string svg = Slurp(Write(TDocument{}, "ours.svg"));
    const std::string pdf = Slurp(Write(TDocument{}, "ours.pdf"));
    Write(TDocument{}, "none.svg", false);
    Write(TDocument{}, "none.pdf", false);
    const std::string none = NoSettingsCause;
    const std::string metadata = R"(<metadata id="surface3d-settings">{"format": "surface3d settings", )"
                                 R"("version": "1.0", "alfa": "40"}</metadata>)";
    const struct {
        const char* name;
        std::string bytes; // empty: the file written above
        std::string cause;
    } cases[] = {
        {"none.svg", "", none},
        {"none.pdf", "", none},
        {"cut.svg", svg.substr(0, svg.find("</metadata>") - 3), "not an SVG file that can be read"},
        {"cut.pdf", pdf.substr(0, pdf.size() / 2), "not a PDF file that can be read"},
        {"garbage.pdf", "%PDF-1.5\nnot a document", "not a PDF file that can be read"},
        {"other.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><metadata id="surface3d-settings">)"
                      R"({"format": "another program", "version": "1.0"}</metadata></svg>)",
         "not a settings file: \"format\" is not \"surface3d settings\""},
        {"second.svg", "<svg><g/>" + metadata + "</svg>", none},
        {"nested.svg", "<svg><metadata id=\"surface3d-settings\"><b>{}</b></metadata></svg>", none},
        {"entity.svg", "<!DOCTYPE svg [<!ENTITY a \"{}\">]><svg>" + metadata + "</svg>", none},
        {"html.svg", "<html>" + metadata + "</html>", none},
    };
    for (const auto& c : cases) {
        if (!c.bytes.empty()) Put(c.name, c.bytes);
        EXPECT_EQ(ReadSettingsOrPicture(Path(c.name)).Reason(), "cannot open " + Path(c.name) + ": " + c.cause);
    }
    // Hand-written with the element in its place, the file opens.
    Put("hand.svg", " \n<svg>" + metadata + "</svg>");
    const TResult<TSettingsRead> read = ReadSettingsOrPicture(Path("hand.svg"));
    ASSERT_EQ(read.Reason(), "");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditAlfa), "40");
}

} // namespace
