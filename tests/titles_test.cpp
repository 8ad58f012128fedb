// Titles on the picture: the axes', the colour scale's and the picture's own,
// in PNG (pixels where they belong), SVG (text elements holding the typed
// text, well-formed XML) and PDF (text a reader extracts), kept in settings,
// with room left for them by Fit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "document/render.h"
#include "document/settings_file.h"
#include "export/picture_file.h"
#include "framing/fit.h"
#include "overlay/axes.h"
#include "overlay/titles.h"
#include "slurp.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

TDocument Saddle()
{
    TDocument doc;
    doc.Fields = Texts({{TField::EditRov, "x^2-y^2"}, {TField::EditSegmX, "30"}, {TField::EditSegmY, "30"}});
    doc.Options.Axes = true;
    doc.Options.Palette = FindPalette("viridis");
    doc.Width = doc.Height = 400;
    const TResult<TFraming> fit = FitWindow(doc);
    EXPECT_TRUE(fit) << fit.Reason();
    if (fit) ApplyFraming(doc, *fit);
    return doc;
}

TImage Drawn(const TDocument& doc)
{
    TDraw3D plot = NewPlot(doc.Width, doc.Height);
    EXPECT_EQ(RenderDocument(plot, doc, {}).End, TPassEnd::Drawn);
    return plot.Image;
}

// The rows and columns of the pixels that differ, as a box; none: Left > Right.
struct TBox {
    int32_t Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
};
TBox Changed(const TImage& a, const TImage& b)
{
    TBox box;
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t x = 0; x < a.Width; ++x)
            if (std::memcmp(a.ScanLine(y) + 3 * x, b.ScanLine(y) + 3 * x, 3) != 0) {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

TEST(Titles, EachStandsWhereItBelongs)
{
    if (!HasLabelFont()) GTEST_SKIP() << "the font of the axes is not installed";
    const TDocument plain = Saddle();
    const TImage without = Drawn(plain);
    // Where each title's pixels lie in the framed 400 x 400 picture: the
    // picture's at the top and centred, the scale's above the bar at the
    // right edge, the vertical axis's at the left, the ground axes' low down,
    // x on the right and y on the left.
    const struct {
        std::string TTitles::*member;
        int32_t left, top, right, bottom;
    } cases[] = {
        {&TTitles::Picture, 100, 0, 300, TitleRoom},
        {&TTitles::ColorScale, 300, 40, 400, 80},
        {&TTitles::Z, 0, 100, 120, 300},
        {&TTitles::X, 200, 280, 400, 400},
        {&TTitles::Y, 0, 280, 200, 400},
    };
    for (const auto& c : cases) {
        TDocument doc = plain;
        doc.Options.Titles.*c.member = "Höhe / m";
        const TBox box = Changed(without, Drawn(doc));
        ASSERT_LE(box.Left, box.Right) << "nothing drawn";
        EXPECT_GE(box.Left, c.left);
        EXPECT_GE(box.Top, c.top);
        EXPECT_LE(box.Right, c.right);
        EXPECT_LE(box.Bottom, c.bottom);
    }
    // Without axes the axes' titles are not drawn; without a palette, the scale's.
    TDocument bare = plain;
    bare.Options.Axes = false;
    bare.Options.Palette = nullptr;
    const TImage bareImage = Drawn(bare);
    bare.Options.Titles = {"x", "y", "z", "scale", ""};
    EXPECT_EQ(Drawn(bare).Bits, bareImage.Bits);
}

TEST(Titles, ControlBytesAreWrittenAsEscapes)
{
    if (!HasLabelFont()) GTEST_SKIP() << "the font of the axes is not installed";
    TDocument typed = Saddle(), escaped = Saddle();
    typed.Options.Titles.Picture = "a\nb\x01";
    escaped.Options.Titles.Picture = "a\\nb\\x01";
    EXPECT_EQ(Drawn(typed).Bits, Drawn(escaped).Bits);
}

class TitleFiles : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-titles-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    TDocument Titled() const
    {
        TDocument doc = Saddle();
        doc.Options.Titles = {"distance x / m", "y <&> \"m\"", "Höhe z", "z-Skala", "A saddle\x01"};
        return doc;
    }
    std::string Write(const TDocument& doc, const char* name)
    {
        const std::string path = (dir / name).string();
        const TResult<TPassOutcome> drawn = WriteVectorPicture(*PictureFormatOf(path), doc, "", path);
        EXPECT_EQ(drawn.Reason(), "");
        return path;
    }
};

TEST_F(TitleFiles, SvgHoldsThemAsText)
{
    if (!HasLabelFont()) GTEST_SKIP() << "the font of the axes is not installed";
    const std::string path = Write(Titled(), "t.svg");
    const std::string svg = Slurp(path);
    for (const char* text : {">distance x / m</text>", ">y &lt;&amp;&gt; \"m\"</text>", ">Höhe z</text>",
                             ">z-Skala</text>", ">A saddle\\x01</text>"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    EXPECT_NE(svg.find("font-family=\"DejaVu Sans\""), std::string::npos);
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

TEST_F(TitleFiles, PdfTextIsExtractable)
{
    if (!HasLabelFont()) GTEST_SKIP() << "the font of the axes is not installed";
    const std::string pdf = Write(Titled(), "t.pdf"), text = (dir / "t.txt").string();
    ASSERT_EQ(std::system(("pdftotext -enc UTF-8 '" + pdf + "' '" + text + "'").c_str()), 0);
    const std::string extracted = Slurp(text);
    for (const char* title : {"distance x / m", "Höhe z", "z-Skala", "A saddle\\x01"})
        EXPECT_NE(extracted.find(title), std::string::npos) << title << " in " << extracted;
}

TEST(Titles, FitLeavesRoomForTheTitle)
{
    TDocument doc = Saddle();
    doc.Options.Axes = false;
    doc.Options.HideColorScale = true;
    doc.Options.Titles.Picture = "A saddle";
    const TResult<TFraming> fit = FitWindow(doc);
    ASSERT_TRUE(fit) << fit.Reason();
    ApplyFraming(doc, *fit);
    TDraw3D plot = NewPlot(doc.Width, doc.Height);
    TPassRecord record;
    TPassPlatform platform;
    platform.Record = &record;
    ASSERT_EQ(RenderDocument(plot, doc, platform).End, TPassEnd::Drawn);
    int32_t top = doc.Height;
    for (int32_t y = 0; y < doc.Height && top == doc.Height; ++y)
        for (int32_t x = 0; x < doc.Width; ++x)
            if (record.CellOfPixel[static_cast<size_t>(y) * doc.Width + x] != 0) {
                top = y;
                break;
            }
    EXPECT_GE(top, TitleRoom);
    EXPECT_LT(top, TitleRoom + 40); // and the surface still fills the picture
}

TEST(Titles, SettingsKeepThemAsTyped)
{
    TDocument doc;
    doc.Options.Titles = {"x / m", "", "Höhe\n", "\"q\"", "a\\b\x01"};
    const TResult<std::string> json = SettingsText(doc);
    ASSERT_TRUE(json) << json.Reason();
    const TResult<TSettingsRead> read = ReadSettingsText(*json, "t.json");
    ASSERT_TRUE(read) << read.Reason();
    EXPECT_EQ(read->Doc.Options.Titles, doc.Options.Titles);
}

} // namespace
