// Smooth edges: averaging down, the pass at K times the size over the same
// view, the axes over it, and the golden picture.
#include <gtest/gtest.h>


#include "document/render.h"
#include "document/smooth_pass.h"
#include "overlay/axes.h"
#include "raster/average_down.h"
#include "raster/png_file.h"
#include "test_support.h"

namespace {

using F = TField;

TImage Filled(int32_t w, int32_t h, uint8_t value)
{
    TDraw3D plot{};
    SetupImage(plot, w, h);
    ClearImage(plot, value, value, value);
    return std::move(plot.Image);
}

TEST(AverageDown, AHalfPlaneEdgeGivesTheShadesBetween)
{
    // Black left of x = 5 (between columns 4 and 5 of the large picture),
    // white from there on, at K = 2, 3, 4: the small pixel the edge crosses
    // holds the share of black it stands for, rounded half up.
    const struct {
        int32_t k;
        uint8_t expected[3]; // small columns 0, 1, 2
    } cases[] = {
        {2, {0, 0, 128}},  // pixel 2 covers columns 4 (black) and 5: 255/2 rounded up
        {3, {0, 85, 255}},  // pixel 1 covers columns 3, 4 (black) and 5: 255 * 1/3
        {4, {0, 191, 255}}, // pixel 1 covers columns 4 .. 7, one black: 255 * 3/4
    };
    for (const auto& c : cases) {
        TImage big = Filled(3 * c.k, 2 * c.k, 255);
        for (int32_t r = 0; r < big.Height; ++r)
            for (int32_t x = 0; x < 5; ++x) std::fill_n(big.ScanLine(r) + 3 * x, 3, 0);
        TImage small = Filled(3, 2, 7);
        AverageDown(big, c.k, small);
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t x = 0; x < 3; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_EQ(small.ScanLine(r)[3 * x + ch], c.expected[x]) << "k " << c.k << " column " << x;
    }
}

TDraw3D Render(const TDocument& doc, TPassRecord* record = nullptr, TPassOutcome* outcome = nullptr)
{
    TDraw3D plot = NewPlot(doc.Width, doc.Height);
    TPassPlatform platform;
    platform.Record = record;
    const TPassOutcome o = RenderDocument(plot, doc, platform);
    if (outcome) *outcome = o;
    return plot;
}

TEST(SmoothPass, ASilhouetteAgainstTheBackgroundTakesTheShadesBetween)
{
    // A plane in one colour: inside it every pixel keeps that colour, the
    // background stays the background, and along its edge the pixels lie
    // strictly between the two, channel by channel.
    TDocument doc;
    doc.Fields = Texts({{F::EditRov, "0"}, {F::EditGloss, "0"}});
    doc.Options.Smooth = 3;
    TPassRecord record;
    const TDraw3D plot = Render(doc, &record);
    int64_t between = 0, other = 0;
    // The plane's colour: that of the picture's middle.
    const uint8_t* cell = plot.Image.ScanLine(plot.Image.Height / 2) + 3 * (plot.Image.Width / 2);
    ASSERT_NE(record.CellOfPixel[static_cast<size_t>(plot.Image.Height / 2) * plot.Image.Width + plot.Image.Width / 2], 0u);
    const uint8_t background[3] = {BackgroundColor.B, BackgroundColor.G, BackgroundColor.R};
    for (int32_t r = 0; r < plot.Image.Height; ++r)
        for (int32_t c = 0; c < plot.Image.Width; ++c) {
            const uint8_t* p = plot.Image.ScanLine(r) + 3 * c;
            if (std::equal(p, p + 3, cell) || std::equal(p, p + 3, background)) continue;
            bool inside = true;
            for (int ch = 0; ch < 3; ++ch)
                inside &= (p[ch] > std::min(cell[ch], background[ch]) && p[ch] < std::max(cell[ch], background[ch]))
                          || cell[ch] == background[ch];
            (inside ? between : other) += 1;
        }
    EXPECT_GT(between, 500); // the plane's outline, some 1600 pixels long
    EXPECT_EQ(other, 0);
}

TEST(SmoothPass, KeepsTheViewAndTheRecordOfThePicturesSize)
{
    TDocument doc;
    TPassRecord plainRecord, smoothRecord;
    const TDraw3D plain = Render(doc, &plainRecord);
    doc.Options.Smooth = 2;
    const TDraw3D smooth = Render(doc, &smoothRecord);
    // The same mapping onto the picture's pixels, the same grid and heights.
    EXPECT_EQ(smooth.ScaleX, plain.ScaleX);
    EXPECT_EQ(smooth.OffsetY, plain.OffsetY);
    EXPECT_EQ(smooth.Image.Width, 500);
    ASSERT_EQ(smoothRecord.CellOfPixel.size(), plainRecord.CellOfPixel.size());
    EXPECT_EQ(smoothRecord.ZMin, plainRecord.ZMin);
    EXPECT_EQ(smoothRecord.Columns, plainRecord.Columns);
    // Cells cover nearly the same pixels: they differ only along edges.
    int64_t differ = 0;
    for (size_t i = 0; i < plainRecord.CellOfPixel.size(); ++i)
        differ += (plainRecord.CellOfPixel[i] == 0) != (smoothRecord.CellOfPixel[i] == 0);
    EXPECT_LT(differ, 2000);
    EXPECT_GT(DifferentPixels(plain.Image, smooth.Image), 1000);
}

TEST(SmoothPass, SeveralSurfacesAndWhereTheyCross)
{
    // A hill cut by a tilted plane: the smooth scene keeps which surface wins
    // each pixel as the plain one does, apart from pixels along edges and the
    // crossing, and its record and surfaces are of the picture's size.
    TDocument doc;
    doc.Fields = Texts({{F::EditRov, "2*exp(-x^2-y^2)"}, {F::EditSegmX, "60"}, {F::EditSegmY, "60"}});
    doc.Surfaces = {{"0.8-x/4", SurfaceColor(1), true}};
    doc.Width = doc.Height = 200;
    const auto render = [&](int32_t smooth, TPassRecord& record, std::vector<uint8_t>& surfaces) {
        TDocument d = doc;
        d.Options.Smooth = smooth;
        TDraw3D plot = NewPlot(d.Width, d.Height);
        TPassPlatform platform;
        platform.Record = &record;
        EXPECT_EQ(RenderDocument(plot, d, platform, &surfaces).End, TPassEnd::Drawn);
        return plot;
    };
    TPassRecord plainRecord, smoothRecord;
    std::vector<uint8_t> plainSurfaces, smoothSurfaces;
    const TDraw3D plain = render(1, plainRecord, plainSurfaces);
    const TDraw3D smooth = render(2, smoothRecord, smoothSurfaces);
    ASSERT_EQ(smoothRecord.CellOfPixel.size(), 200u * 200u);
    ASSERT_EQ(smoothSurfaces.size(), 200u * 200u);
    int64_t covered[2] = {0, 0}, differ = 0;
    for (size_t i = 0; i < smoothSurfaces.size(); ++i) {
        if (smoothRecord.CellOfPixel[i] == 0) continue;
        ASSERT_LT(smoothSurfaces[i], 2);
        covered[smoothSurfaces[i]] += 1;
        differ += plainRecord.CellOfPixel[i] == 0 || plainSurfaces[i] != smoothSurfaces[i];
    }
    EXPECT_GT(covered[0], 2000);
    EXPECT_GT(covered[1], 2000);
    EXPECT_LT(differ, 1000);
    EXPECT_GT(DifferentPixels(plain.Image, smooth.Image), 500);
    EXPECT_EQ(smoothRecord.ZMax, plainRecord.ZMax); // the heights span both surfaces
}

TEST(SmoothPass, AnErrorBeforeTheSetUpLeavesThePicture)
{
    TDocument doc;
    doc.Fields = Texts({{F::EditAlfa, "7,5"}});
    doc.Options.Smooth = 4;
    TDraw3D plot = NewPlot(40, 30);
    ClearImage(plot, 1, 2, 3);
    const TImage before = plot.Image;
    const TPassOutcome outcome = RenderDocument(plot, doc, {});
    EXPECT_EQ(outcome.End, TPassEnd::Error);
    EXPECT_EQ(DifferentPixels(plot.Image, before), 0);
}

TEST(SmoothPass, GoldenPictureWithAxes)
{
    if (!HasLabelFont()) GTEST_SKIP() << "DejaVu Sans is not installed: the golden picture's numbers are set in it";
    TDocument doc;
    doc.Fields = Texts({});
    doc.Options.Axes = true;
    doc.Options.Smooth = 3;
    TPassOutcome outcome;
    const TDraw3D plot = Render(doc, nullptr, &outcome);
    ASSERT_EQ(outcome.End, TPassEnd::Drawn);
    TImage golden;
    ASSERT_EQ(ReadPng(SURFACE3D_TEST_DATA "/smooth-3-axes.png", golden), "");
    EXPECT_EQ(DifferentPixels(plot.Image, golden), 0);
}

} // namespace
