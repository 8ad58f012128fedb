// SVG and PDF files: the cells as polygons in drawing order and in the
// raster's colours, read back by the usual tools, without seams.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "document/render.h"
#include "export/picture_file.h"
#include "overlay/axes.h"
#include "raster/png_file.h"
#include "test_support.h"
#include "slurp.h"

namespace {

namespace fs = std::filesystem;

// The fill colours of an SVG's paths in the file's order, as bytes: ours
// (fill="#rrggbb") or the drawing library's (poppler's SVG of a PDF).
std::vector<TColor> FillColours(const std::string& svg)
{
    static const std::regex fill(R"re(fill="#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})"|fill:rgb\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\))re");
    std::vector<TColor> colours;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), fill); it != std::sregex_iterator(); ++it) {
        const bool hex = (*it)[1].matched;
        auto byte = [&](int i) {
            return static_cast<uint8_t>(hex ? std::stoi((*it)[i], nullptr, 16) : std::lround(std::stod((*it)[i + 3]) * 2.55));
        };
        colours.push_back({byte(1), byte(2), byte(3)});
    }
    return colours;
}

class Export : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-export-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Writes texts' picture at 200 x 200 as format and returns the path.
    std::string Write(const TFieldTexts& texts, TPictureFormat format, bool axes = false, int32_t smooth = 1,
                      const std::optional<THeightRange>& zRange = std::nullopt)
    {
        const std::string path = (dir / (format == TPictureFormat::Pdf ? "p.pdf" : "p.svg")).string();
        TDocument doc;
        doc.Fields = texts;
        doc.Width = doc.Height = 200;
        doc.Options.Axes = axes;
        doc.Options.Smooth = smooth;
        doc.Options.ZRange = zRange;
        const TResult<TPassOutcome> drawn = WriteVectorPicture(format, doc, "", path);
        EXPECT_EQ(drawn.Reason(), "");
        EXPECT_EQ(drawn->End, TPassEnd::Drawn);
        return path;
    }
    // The file rasterised at 300 dots an inch by the usual tools; its scale
    // to the picture's pixels.
    TImage Rasterised(const std::string& path, double& scale)
    {
        const fs::path png = dir / "r.png";
        std::string command;
        if (path.ends_with(".pdf")) {
            scale = 300.0 / 72; // a pixel is a point
            command = "pdftoppm -r 300 -png -singlefile '" + path + "' '" + (dir / "r").string() + "'";
        } else {
            scale = 300.0 / 96; // a pixel is a CSS pixel
            command = "rsvg-convert -z 3.125 -o '" + png.string() + "' '" + path + "'";
        }
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        TImage image;
        EXPECT_EQ(ReadPng(png.string(), image), "");
        return image;
    }
};

// The raster picture and which cell drew each of its pixels.
struct TRaster {
    TDraw3D Plot;
    TPassRecord Record;
    std::vector<TColor> Cells; // in drawing order, those that reach the picture
};
TRaster RasterOf(const TFieldTexts& texts, const TDrawOptions& options = {})
{
    TRaster r{NewPlot(200, 200), {}, {}};
    TPassPlatform platform;
    platform.Record = &r.Record;
    platform.Drawn = [&](const TDrawnCell& cell) { r.Cells.push_back(cell.Color); };
    EXPECT_EQ(Plocha(r.Plot, texts, platform, options).End, TPassEnd::Drawn);
    return r;
}

// Pixels of the rasterised file inside the surface (whose picture pixel and
// its eight neighbours all show a cell) with more than 5 % of the background
// in them. A seam between polygons lets the background through: it moves a
// pixel from the colours around it towards the background's in every
// channel alike. Each channel's share is counted from the brightest of the
// raster's pixels within two of it (the file's polygons lie up to a pixel
// from the raster's, unrounded); other colours that show along the edges
// where one part of the surface covers another move it unevenly.
int64_t BackgroundPixels(const TImage& file, double scale, const TRaster& raster)
{
    const TImage& picture = raster.Plot.Image;
    const int background[3] = {BackgroundColor.B, BackgroundColor.G, BackgroundColor.R};
    int64_t count = 0;
    for (int32_t y = 0; y < file.Height; ++y)
        for (int32_t x = 0; x < file.Width; ++x) {
            const int32_t px = static_cast<int32_t>(x / scale), py = static_cast<int32_t>(y / scale);
            if (px >= picture.Width || py >= picture.Height) continue;
            int hi[3] = {0, 0, 0};
            bool inside = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int32_t qx = std::clamp(px + dx, 0, picture.Width - 1);
                    const int32_t qy = std::clamp(py + dy, 0, picture.Height - 1);
                    if (std::abs(dx) <= 1 && std::abs(dy) <= 1)
                        inside &= raster.Record.CellOfPixel[static_cast<size_t>(qy) * picture.Width + qx] != 0;
                    const uint8_t* p = picture.ScanLine(qy) + 3 * qx;
                    for (int c = 0; c < 3; ++c) hi[c] = std::max<int>(hi[c], p[c]);
                }
            if (!inside) continue;
            const uint8_t* f = file.ScanLine(y) + 3 * x;
            double share = 1;
            bool any = false;
            for (int c = 0; c < 3; ++c)
                if (background[c] > hi[c]) {
                    share = std::min(share, static_cast<double>(f[c] - hi[c]) / (background[c] - hi[c]));
                    any = true;
                }
            count += any && share > 0.05;
        }
    return count;
}

TEST(PictureFormat, ByExtension)
{
    const struct {
        const char* name;
        std::optional<TPictureFormat> format;
    } cases[] = {
        {"surface", TPictureFormat::Png},     {"surface.png", TPictureFormat::Png}, {"a/b.PNG", TPictureFormat::Png},
        {"surface.svg", TPictureFormat::Svg}, {"s.SvG", TPictureFormat::Svg},      {"surface.pdf", TPictureFormat::Pdf},
        {"pictures.svg/surface", TPictureFormat::Png}, {"surface.jpg", std::nullopt}, {"surface.svg.gz", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureFormatOf(c.name), c.format) << c.name;
}

TEST_F(Export, SvgHoldsEveryCellInDrawingOrderInItsRasterColour)
{
    const TFieldTexts texts = Texts({{TField::EditSegmX, "20"}, {TField::EditSegmY, "20"}});
    const TRaster raster = RasterOf(texts);
    ASSERT_EQ(raster.Cells.size(), 441u); // every cell lies in the picture, with the walk's extra column and row
    const std::vector<TColor> fills = FillColours(Slurp(Write(texts, TPictureFormat::Svg)));
    ASSERT_EQ(fills.size(), 1 + raster.Cells.size()); // the background first
    EXPECT_EQ(fills[0].R, BackgroundColor.R);
    for (size_t i = 0; i < raster.Cells.size(); ++i) {
        EXPECT_EQ(fills[1 + i].R, raster.Cells[i].R) << i;
        EXPECT_EQ(fills[1 + i].G, raster.Cells[i].G) << i;
        EXPECT_EQ(fills[1 + i].B, raster.Cells[i].B) << i;
    }
}

TEST_F(Export, SmoothEdgesLeaveTheShapesAsTheyAre)
{
    // A vector file is smooth at any size: the choice made for the raster
    // picture gives the same polygons, not none.
    const TFieldTexts texts = Texts({{TField::EditSegmX, "20"}, {TField::EditSegmY, "20"}});
    const std::vector<TColor> plain = FillColours(Slurp(Write(texts, TPictureFormat::Svg)));
    const std::vector<TColor> smooth = FillColours(Slurp(Write(texts, TPictureFormat::Svg, false, 3)));
    ASSERT_EQ(smooth.size(), plain.size());
    ASSERT_EQ(plain.size(), 442u);
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(smooth[i] == plain[i]) << i;
}

TEST_F(Export, PdfHoldsEveryCell)
{
    // Read back through poppler, which writes it out again as SVG.
    const TFieldTexts texts = Texts({{TField::EditSegmX, "20"}, {TField::EditSegmY, "20"}});
    const std::string pdf = Write(texts, TPictureFormat::Pdf);
    const std::string svg = (dir / "back.svg").string();
    ASSERT_EQ(std::system(("pdftocairo -svg '" + pdf + "' '" + svg + "'").c_str()), 0);
    EXPECT_EQ(FillColours(Slurp(svg)).size(), 442u);
}

TEST_F(Export, NoSeamsAt300Dpi)
{
    const struct {
        const char* name;
        TFieldTexts texts;
        std::optional<THeightRange> zRange = std::nullopt;
    } cases[] = {
        {"plane", Texts({{TField::EditRov, "x/4"}, {TField::EditGloss, "0"}, {TField::EditSegmX, "40"}})},
        {"default", Texts({{TField::EditSegmX, "60"}, {TField::EditSegmY, "60"}})},
        // Cut cells are fans of triangles, each with nothing in its second.
        {"saddle cut at a height range",
         Texts({{TField::EditRov, "(x^2-y^2)/2"}, {TField::EditAlfa, "30"}, {TField::EditSegmX, "30"},
                {TField::EditSegmY, "30"}}),
         THeightRange{-0.8, 0.9}},
    };
    for (const auto& c : cases)
        for (TPictureFormat format : {TPictureFormat::Svg, TPictureFormat::Pdf}) {
            TDrawOptions options;
            options.ZRange = c.zRange;
            const TRaster raster = RasterOf(c.texts, options);
            double scale = 1;
            const TImage file = Rasterised(Write(c.texts, format, false, 1, c.zRange), scale);
            EXPECT_EQ(BackgroundPixels(file, scale, raster), 0) << c.name << (format == TPictureFormat::Svg ? " svg" : " pdf");
        }
}

// Pixels of the rasterised file (at the picture's own size) away from every
// edge whose colour lies outside the raster's colours near it. Away from
// edges: the raster's pixels within three of it all show a cell of one
// surface (an edge seen nearly edge-on lies up to a pixel and a half from
// the raster's in the file). Near it: each channel within the range of those
// pixels, give or take two. A surface in front where the raster shows
// another is far outside.
int64_t StrayPixels(const TImage& file, const TImage& picture, const TPassRecord& record,
                    const std::vector<uint8_t>& surfaces)
{
    int64_t count = 0;
    constexpr int Near = 3;
    for (int32_t y = Near; y + Near < picture.Height; ++y)
        for (int32_t x = Near; x + Near < picture.Width; ++x) {
            const size_t at = static_cast<size_t>(y) * picture.Width + x;
            bool inside = true;
            int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            for (int dy = -Near; dy <= Near; ++dy)
                for (int dx = -Near; dx <= Near; ++dx) {
                    const size_t q = at + static_cast<size_t>(dy * picture.Width + dx);
                    inside &= record.CellOfPixel[q] != 0 && surfaces[q] == surfaces[at];
                    const uint8_t* p = picture.ScanLine(y + dy) + 3 * (x + dx);
                    for (int c = 0; c < 3; ++c) {
                        lo[c] = std::min<int>(lo[c], p[c]);
                        hi[c] = std::max<int>(hi[c], p[c]);
                    }
                }
            if (!inside) continue;
            const uint8_t* f = file.ScanLine(y) + 3 * x;
            bool stray = false;
            for (int c = 0; c < 3; ++c) stray |= f[c] + 8 < lo[c] || f[c] > hi[c] + 8;
            count += stray;
        }
    return count;
}

TEST_F(Export, SeveralSurfacesCrossAsInTheRaster)
{
    // A hill through a tilted plane, and a saddle crossing a plane along a
    // curve: each surface's part in front shows in the file where it shows
    // in the raster, and the file has no seams.
    const struct {
        const char* name;
        const char* formula;
        const char* further;
        const char* alfa;
        const char* segments;
        bool holes = false;
        std::optional<THeightRange> zRange = std::nullopt;
        const char* palette = nullptr;
    } cases[] = {
        {"hill and plane", "2*exp(-x^2-y^2)", "0.8-x/4", "225", "40"},
        {"saddle and plane", "(x^2-y^2)/2", "x/4+0.3", "30", "40"},
        // Large cells: one plane over another, the upper one handed out
        // first; and two planes crossing through the middle column.
        {"planes one over the other", "0.3+x/10", "0", "30", "3"},
        {"crossing planes", "x/2+y/8", "y/8-x/2", "30", "3"},
        // Cut at a height range, each surface in other cells: a cut cell is
        // handed out as pieces, so the surfaces' cells pair by their place in
        // the walk, not by their count.
        {"crossing planes cut at a height range", "x/2+y/8", "y/8-x/4+0.3", "60", "12", false, THeightRange{-0.6, 0.8}},
        // Holes where neither half is defined, a range that cuts both, and
        // colours by height without the light.
        {"sphere from two halves", "sqrt(4-x^2-y^2)", "-sqrt(4-x^2-y^2)", "30", "24", true, THeightRange{-1.2, 1.5},
         "viridis"},
    };
    for (const auto& c : cases) {
        TDocument doc;
        doc.Fields = Texts({{TField::EditRov, c.formula}, {TField::EditAlfa, c.alfa}, {TField::EditSegmX, c.segments},
                            {TField::EditSegmY, c.segments}});
        // A hidden surface before the second one draws nothing.
        doc.Surfaces = {{"sin(x*y)", SurfaceColor(1), false}, {c.further, SurfaceColor(2), true}};
        doc.Options.Holes = c.holes;
        doc.Options.ZRange = c.zRange;
        doc.Options.Palette = c.palette ? FindPalette(c.palette) : nullptr;
        doc.Options.Unlit = c.palette != nullptr;
        doc.Options.HideColorScale = true;
        doc.Width = doc.Height = 200;
        TDraw3D plot = NewPlot(200, 200);
        TPassRecord record;
        std::vector<uint8_t> surfaces;
        TPassPlatform platform;
        platform.Record = &record;
        ASSERT_EQ(RenderDocument(plot, doc, platform, &surfaces).End, TPassEnd::Drawn);
        ASSERT_NE(std::count(surfaces.begin(), surfaces.end(), 2), 0) << c.name;
        for (TPictureFormat format : {TPictureFormat::Svg, TPictureFormat::Pdf}) {
            const std::string path = (dir / (format == TPictureFormat::Pdf ? "s.pdf" : "s.svg")).string();
            ASSERT_EQ(WriteVectorPicture(format, doc, "", path).Reason(), "");
            const fs::path png = dir / "s.png";
            const std::string command =
                format == TPictureFormat::Pdf
                    ? "pdftoppm -r 72 -png -singlefile '" + path + "' '" + (dir / "s").string() + "'"
                    : "rsvg-convert -o '" + png.string() + "' '" + path + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            TImage file;
            ASSERT_EQ(ReadPng(png.string(), file), "");
            ASSERT_EQ(file.Width, 200);
            EXPECT_EQ(StrayPixels(file, plot.Image, record, surfaces), 0) << c.name << " " << path;
        }
    }
}

TEST_F(Export, AxesAreLinesAndText)
{
    const TFieldTexts texts = Texts({{TField::EditSegmX, "20"}, {TField::EditSegmY, "20"}});
    const std::string svg = Slurp(Write(texts, TPictureFormat::Svg, true));
    // The numbers as text, where their font is installed; without it the lines come alone.
    EXPECT_EQ(svg.find("<text") != std::string::npos, HasLabelFont());
    EXPECT_NE(svg.find("stroke=\"#404040\""), std::string::npos); // AxesColor lines
}

} // namespace
