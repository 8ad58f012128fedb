// A transparent background: the picture's own pixels opaque and as drawn,
// the background's left out, and what lies over it in part (smooth edges,
// the axes' antialiased strokes) at the share it covers, so that laid over
// the background again it is the opaque picture; the same on 1, 2, 3
// threads, and in the renderer's PNG (an alpha channel) and SVG (no
// background).
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "document/render.h"
#include "document/transparent_picture.h"
#include "slurp.h"
#include "test_support.h"

namespace {

// Draws a document once into separate colour and alpha and once opaque, and checks that the first,
// blended over the background, gives the second to within one level. DrawTransparent returns the
// plot, the alpha and the cell record of a single pass, so a test can look up one pixel in all
// three by row * width + column. The same helper supplies the one-thread reference for the thread
// test and the expected pixels for the PNG from the command line. Only the colour of a wholly
// clear pixel goes uncompared there.
struct TTransparent {
    TDraw3D Plot;
    std::vector<uint8_t> Alpha;
    TPassRecord Record;
};

TTransparent DrawTransparent(const TDocument& doc, unsigned threads = 0)
{
    TTransparent t{NewPlot(doc.Width, doc.Height), {}, {}};
    TPassPlatform platform;
    platform.Threads = threads;
    // The platform keeps a pointer into t, so the pass has to finish before t is handed back.
    platform.Record = &t.Record;
    EXPECT_EQ(RenderTransparent(t.Plot, doc, platform, t.Alpha).End, TPassEnd::Drawn);
    return t;
}

TDraw3D DrawOpaque(const TDocument& doc)
{
    TDraw3D plot = NewPlot(doc.Width, doc.Height);
    EXPECT_EQ(RenderDocument(plot, doc, {}).End, TPassEnd::Drawn);
    return plot;
}

TEST(Transparent, LaidOverTheBackgroundItIsTheOpaquePicture)
{
    // Only the first case has neither smoothing nor axes; it is the one where partly covered
    // pixels must not occur.
    const struct {
        const char* Name;
        int32_t Smooth;
        bool Axes;
        std::vector<TSceneSurface> Further;
    } cases[] = {
        {"plain", 1, false, {}},
        {"smooth edges", 3, false, {}},
        {"axes", 1, true, {}},
        {"two surfaces, smooth", 2, false, {{"x/2", SurfaceColor(1), true}}},
    };
    for (const auto& c : cases) {
        TDocument doc;
        doc.Width = doc.Height = 160;
        doc.Options.Smooth = c.Smooth;
        doc.Options.Axes = c.Axes;
        doc.Options.Transparent = true;
        doc.Options.Background = {40, 90, 200}; // left out, whatever it is
        doc.Surfaces = c.Further;
        const TTransparent t = DrawTransparent(doc);
        // The copy differs in this one flag, so both pictures share the surfaces, the size and the
        // background that the blend puts back.
        TDocument opaque = doc;
        opaque.Options.Transparent = false;
        const TDraw3D plain = DrawOpaque(opaque);
        int partial = 0, clear = 0, worst = 0;
        for (int32_t r = 0; r < doc.Height; ++r)
            for (int32_t col = 0; col < doc.Width; ++col) {
                const size_t p = static_cast<size_t>(r) * static_cast<size_t>(doc.Width) + static_cast<size_t>(col);
                const int a = t.Alpha[p];
                partial += a > 0 && a < 255;
                clear += a == 0;
                const uint8_t* px = t.Plot.Image.ScanLine(r) + 3 * col;
                const uint8_t* want = plain.Image.ScanLine(r) + 3 * col;
                // Scan lines hold blue first, hence the order B, G, R.
                const uint8_t back[3] = {doc.Options.Background.B, doc.Options.Background.G, doc.Options.Background.R};
                for (int ch = 0; ch < 3; ++ch) {
                    // The stored colour is not yet multiplied by alpha, so the blend weighs it
                    // here. Adding 127 rounds to the nearest level: colour 100 at alpha 128 over
                    // 200 gives 38200 + 127, divided by 255 is 150, where plain division would cut
                    // 149.8 to 149.
                    const int over = (px[ch] * a + back[ch] * (255 - a) + 127) / 255;
                    worst = std::max(worst, std::abs(over - want[ch]));
                }
                // A pixel a cell drew alone is as drawn.
                if (c.Smooth == 1 && !c.Axes && t.Record.CellOfPixel[p] != 0) {
                    ASSERT_EQ(a, 255) << c.Name;
                    ASSERT_EQ(std::memcmp(px, want, 3), 0) << c.Name;
                }
            }
        // Colour and alpha are both whole levels from 0 to 255, so blending them again may miss by
        // a rounding step.
        EXPECT_LE(worst, 1) << c.Name;
        // Of 25600 pixels. Without this a pass that returned the opaque picture with alpha 255
        // everywhere would meet the blend check.
        EXPECT_GT(clear, 1000) << c.Name;
        // Compares two truth values, so partial alpha must appear with smoothing or axes and must
        // be absent without them.
        EXPECT_EQ(partial > 0, c.Smooth > 1 || c.Axes) << c.Name;
    }
}

TEST(Transparent, OneTwoAndThreeThreadsDrawTheSame)
{
    TDocument doc;
    doc.Width = doc.Height = 120;
    doc.Options.Smooth = 2;
    doc.Options.Transparent = true;
    const TTransparent one = DrawTransparent(doc, 1);
    for (unsigned threads : {2u, 3u}) {
        const TTransparent more = DrawTransparent(doc, threads);
        // The alpha is compared as well as the colours, since DifferentPixels sees only the three
        // colour bytes.
        EXPECT_EQ(more.Alpha, one.Alpha) << threads;
        EXPECT_EQ(DifferentPixels(more.Plot.Image, one.Plot.Image), 0) << threads;
    }
}

// The renderer: a PNG with an alpha channel equal to the document's, an SVG
// without the background's rectangle.
TEST(Transparent, TheRendererWritesItsFiles)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("surface3d-transparent-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string png = (dir / "t.png").string(), svg = (dir / "t.svg").string(),
                      opaqueSvg = (dir / "o.svg").string();
    // The text ends in the option's name, so each command must go on with its value. The colour
    // below is quoted because the shell takes a word starting with # as a comment.
    const std::string render = std::string("'") + SURFACE3D_RENDER + "' --size 120x120 --background ";
    ASSERT_EQ(std::system((render + "transparent -o '" + png + "'").c_str()), 0);
    ASSERT_EQ(std::system((render + "transparent -o '" + svg + "'").c_str()), 0);
    ASSERT_EQ(std::system((render + "'#102030' -o '" + opaqueSvg + "'").c_str()), 0);

    png_image image{};
    // libpng's simplified reader needs the version set, and the rest zero, before it opens the
    // file.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
    // Checked before the next assignment, which replaces the file's own format with the one asked
    // for.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, PNG_FORMAT_FLAG_ALPHA);
    // Puts the colour bytes in the scan lines' order, so three of them can be compared directly.
    // PNG_IMAGE_SIZE depends on this format and must follow it: 120 * 120 * 4 = 57600 bytes.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr));
    TDocument doc;
    doc.Width = doc.Height = 120;
    Text(doc.Fields, TField::EditY2) = "2.50"; // the renderer's proportional top edge of a square
    doc.Options.Transparent = true;
    const TTransparent t = DrawTransparent(doc);
    int64_t differ = 0;
    for (int32_t r = 0; r < 120; ++r)
        for (int32_t c = 0; c < 120; ++c) {
            const uint8_t* px = bgra.data() + 4 * (static_cast<size_t>(r) * 120 + static_cast<size_t>(c));
            const size_t p = static_cast<size_t>(r) * 120 + static_cast<size_t>(c);
            // Alpha must agree everywhere, the colour only where alpha is not 0. The PNG steps
            // four bytes a pixel, the plot three.
            differ += px[3] != t.Alpha[p] || (px[3] && std::memcmp(px, t.Plot.Image.ScanLine(r) + 3 * c, 3) != 0);
        }
    EXPECT_EQ(differ, 0);

    // Rasterised, the SVG's corner shows through, or the opaque one's colour.
    for (const auto& [file, alpha] : {std::pair{svg, 0}, std::pair{opaqueSvg, 255}}) {
        const std::string raster = file + ".png";
        ASSERT_EQ(std::system(("rsvg-convert '" + file + "' -o '" + raster + "'").c_str()), 0);
        png_image drawn{};
        drawn.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&drawn, raster.c_str()));
        drawn.format = PNG_FORMAT_BGRA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(drawn));
        ASSERT_TRUE(png_image_finish_read(&drawn, nullptr, pixels.data(), 0, nullptr));
        // Byte 3 is the alpha of the top left pixel, which the surface does not reach.
        EXPECT_EQ(pixels[3], alpha) << file;
    }
    fs::remove_all(dir);
}

} // namespace
