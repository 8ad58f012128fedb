// Cells that cross the picture's edge drawn cut to it: off, today's picture;
// on, a zoomed plane fills the picture edge to edge, in the raster and in
// SVG and PDF files; the same on 1, 2 and 3 threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "export/picture_file.h"
#include "raster/png_file.h"
#include "rendered.h"

namespace fs = std::filesystem;

namespace {

using F = TField;

// Sums the whole picture, three bytes to a pixel, adding 1 for a background pixel and 0 for
// another. A count of 0 means the surface reached every pixel, which is what the tests below take
// as filled edge to edge.
int64_t BackgroundCount(const TImage& image)
{
    int64_t n = 0;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) n += IsBackground(image.ScanLine(y) + 3 * x);
    return n;
}

// Makes a 200 by 200 document from texts, the form in which the document holds its fields. The
// window's bounds are picked per test so that the surface either ends inside the picture or runs
// past its edges.
TDocument Zoomed(const char* formula, const char* x1, const char* x2, const char* y1, const char* y2)
{
    TDocument doc;
    doc.Width = doc.Height = 200;
    doc.Fields = Texts({{F::EditRov, formula}, {F::EditX1, x1}, {F::EditX2, x2}, {F::EditY1, y1}, {F::EditY2, y2}});
    return doc;
}

// Takes the document by value, so setting ClipBorder here leaves the caller's copy as it was, and
// the same document can be drawn with the option off and on. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
TImage Drawn(TDocument doc, bool clip, unsigned threads = 0)
{
    doc.Options.ClipBorder = clip;
    TDraw3D plot = NewPlot(doc.Width, doc.Height);
    TPassPlatform platform;
    platform.Threads = threads;
    EXPECT_EQ(RenderDocument(plot, doc, platform).End, TPassEnd::Drawn);
    return plot.Image;
}

} // namespace

TEST(ClipBorder, WhatEachPictureShows)
{
    const struct {
        const char* name;
        TDocument doc;
        // Compared with the result of off.Bits == on.Bits, so false is a demand too: the two
        // pictures must then differ.
        bool sameOff;          // every cell lies inside: the option changes nothing
        bool fillsOn;          // on, no background pixel is left
    } cases[] = {
        {"the default picture", Zoomed("-4*exp(-x^2-y^2)", "-3.5", "3", "-4", "2.5"), true, false},
        {"a plane seen from inside its rim", Zoomed("0", "-0.5", "0.5", "-0.5", "0.5"), false, true},
        {"the zoomed bowl", Zoomed("x^2+y^2", "-1", "1", "-2", "0"), false, false},
    };
    for (const auto& c : cases) {
        const TImage off = Drawn(c.doc, false), on = Drawn(c.doc, true);
        EXPECT_EQ(off.Bits == on.Bits, c.sameOff) << c.name;
        if (!c.sameOff) {
            // Strictly fewer: cutting cells at the edge has to cover pixels that were left bare
            // when those cells were not drawn cut.
            EXPECT_LT(BackgroundCount(on), BackgroundCount(off)) << c.name;
        }
        if (c.fillsOn) {
            EXPECT_EQ(BackgroundCount(on), 0) << c.name;
            // Shows the case is a real one: without the option the same window does leave
            // background.
            EXPECT_GT(BackgroundCount(off), 0) << c.name;
        }
        // No pixel the surface covered without the cut is background with it.
        for (int32_t y = 0; y < on.Height; ++y)
            for (int32_t x = 0; x < on.Width; ++x)
                if (!IsBackground(off.ScanLine(y) + 3 * x)) {
                    // An ASSERT, so the first bad pixel ends the test instead of reporting up to
                    // 40000 of them.
                    ASSERT_FALSE(IsBackground(on.ScanLine(y) + 3 * x)) << c.name;
                }
    }
}

TEST(ClipBorder, OneTwoAndThreeThreadsDrawTheSamePicture)
{
    TDocument bowl = Zoomed("x^2+y^2", "-1", "1", "-2", "0");
    TDocument sphere = Zoomed("sqrt(4-x^2-y^2)", "-1", "1", "-0.5", "1.5");
    // The root has no real value beyond radius 2; the window takes in x from -1 to 1 and y from
    // -0.5 to 1.5.
    sphere.Options.Holes = true;
    TDocument saddle = Zoomed("x^2-y^2", "-1", "1", "-1", "1");
    saddle.Options.ZRange = THeightRange{-1, 2};
    TDocument two = bowl;
    // A plane over the bowl makes the threads settle which of two surfaces wins a pixel as well.
    two.Surfaces.push_back({"2-x", SurfaceColor(1), true});
    for (TDocument doc : {bowl, sphere, saddle, two}) {
        Text(doc.Fields, F::EditSegmX) = Text(doc.Fields, F::EditSegmY) = "300"; // enough cells for threads
        const TImage one = Drawn(doc, true, 1);
        // The one-thread picture is the reference, and equality is of every byte, so a seam
        // between the threads' shares fails even where it differs by one colour step.
        EXPECT_EQ(Drawn(doc, true, 2).Bits, one.Bits) << Text(doc.Fields, F::EditRov);
        EXPECT_EQ(Drawn(doc, true, 3).Bits, one.Bits) << Text(doc.Fields, F::EditRov);
    }
}

TEST(ClipBorder, SmoothEdgesCutAtTheBorderToo)
{
    TDocument doc = Zoomed("0", "-0.5", "0.5", "-0.5", "0.5");
    doc.Options.Smooth = 3;
    EXPECT_EQ(BackgroundCount(Drawn(doc, true)), 0);
}

TEST(ClipBorder, VectorFilesFillThePictureEdgeToEdge)
{
    // The process number in the name keeps test processes that run at the same time out of each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("surface3d-clip-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (bool clip : {false, true})
        for (const char* name : {"p.svg", "p.pdf"}) {
            TDocument doc = Zoomed("0", "-0.5", "0.5", "-0.5", "0.5");
            doc.Options.ClipBorder = clip;
            const std::string path = (dir / name).string(), png = (dir / "r.png").string();
            const TResult<TPassOutcome> written =
                WriteVectorPicture(PictureFormatOf(path).value(), doc, "", path);
            ASSERT_EQ(written.Reason(), "");
            // Both converters end in r.png. pdftoppm is given the name without its ending because
            // it adds .png itself, and -singlefile stops it from adding a page number; at 72 dots
            // per inch one PDF point becomes one pixel.
            const std::string command = path.ends_with(".pdf")
                                            ? "pdftoppm -r 72 -png -singlefile '" + path + "' '" + (dir / "r").string() + "'"
                                            : "rsvg-convert -o '" + png + "' '" + path + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            TImage image;
            ASSERT_EQ(ReadPng(png, image), "");
            // Off, whole stretches of the border show the background; on, none.
            EXPECT_EQ(BackgroundCount(image) == 0, clip) << name << " clip " << clip;
        }
    fs::remove_all(dir);
}
