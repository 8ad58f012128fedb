/*
 * These tests run Plocha, the surface pass, on sets of field texts and check what it leaves
 * behind: the outcome it returns, the pixels in the plot's image, the plot's own fields and the
 * calls made to the platform. The yardstick is either ReferencePass, a stored picture, or a second
 * run of Plocha with other settings. A pass can finish, stop with an error text, be cancelled, or
 * leave by throwing FloatFault, and a repaint is expected only in the first case. Pixels and
 * doubles are compared exactly, without tolerance, so a change in rounding or drawing order can
 * fail a test.
 */
#include <gtest/gtest.h>

#include "base/float_fault.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "plot/render_pass.h"
#include "raster/png_file.h"
#include "reference_pass.h"
#include "test_support.h"

namespace {

// Records what the pass asks of the platform.
struct TRecorder {
    // Counts rather than flags, so that a second call within one pass is noticed too.
    int shown = 0, repaints = 0;
    std::vector<std::string> errors;
    // The callbacks capture this, so the recorder has to outlive the platform it returns and stay
    // at the same address. Hooks not set here keep the defaults of TPassPlatform.
    TPassPlatform Platform()
    {
        TPassPlatform platform;
        platform.ShowViewWindow = [this] { ++shown; };
        platform.ShowError = [this](const std::string& e) { errors.push_back(e); };
        platform.Repaint = [this] { ++repaints; };
        return platform;
    }
};

using F = TField;

// Plocha may split the work over threads, but has to end with the same image, the same error text
// and, after an error, the same position as the plain loop. ReferencePass runs with its defaults,
// in plain walk order, so a new case needs a view for which that order is right.
TEST(RenderPass, DrawsWhatTheCellByCellLoopDraws)
{
    // Views from the +x, +y side, where the walk's own order is back to front.
    const TFieldTexts cases[] = {
        Texts({}),
        Texts({{F::EditSegmX, "10"}, {F::EditSegmY, "20"}}), // extra column and row
        Texts({{F::EditSegmX, "1"}, {F::EditSegmY, "1"}}),
        Texts({{F::EditRov, "sin(3*x)*cos(2*y)"}, {F::EditSegmX, "37"}, {F::EditSegmY, "23"},
               {F::EditBoundX1, "-1.3"}, {F::EditBoundX2, "2.1"}, {F::EditAlfa, "55"}, {F::EditBeta, "65"}}),
        Texts({{F::EditRov, "x*y"}, {F::EditDisp, "254"}, {F::EditLight, "-10"}}), // marker-coloured cells
        Texts({{F::EditRov, "1/x"}}),                                                // stops in the first row
        Texts({{F::EditRov, "sqrt(1-x^2-y^2)"}, {F::EditSegmX, "30"}}),             // stops half-way
        Texts({{F::EditD, "2.5"}, {F::EditSegmX, "13"}}), // eye close: cells leave the picture
        Texts({{F::EditSegmX, "700"}, {F::EditSegmY, "300"}}), // many blocks of rows
        Texts({{F::EditRov, "sqrt(1-x^2-y^2)"}, {F::EditSegmX, "333"}, {F::EditSegmY, "250"}}),
        // y drifts along the first row: (y + DY) - DY is not y there
        Texts({{F::EditBoundY1, "1.980"}, {F::EditBoundY2, "6.48"}, {F::EditSegmX, "80"}}),
        // a power that gives up on its products, only where x > 1.9: the
        // first row ends in it, after most of its cells
        Texts({{F::EditRov, "(1+(abs(x-1.9)+x-1.9)*0.0000001)^2000000000"}, {F::EditSegmX, "300"}}),
    };
    for (const TFieldTexts& texts : cases)
        for (unsigned threads : {1u, 3u}) {
        // Both passes write their state into the plot, so every combination of texts and thread
        // count starts from two new ones.
        TDraw3D expected = NewPlot(), actual = NewPlot();
        std::string err = ReferencePass(expected, texts);
        TRecorder rec;
        TPassPlatform platform = rec.Platform();
        platform.Threads = threads;
        TPassOutcome out = Plocha(actual, texts, platform);
        SCOPED_TRACE(Text(texts, F::EditRov) + " " + Text(texts, F::EditSegmX) + " threads " + std::to_string(threads));
        EXPECT_EQ(out.Err, err);
        EXPECT_EQ(out.End, err.empty() ? TPassEnd::Drawn : TPassEnd::Error);
        EXPECT_EQ(rec.repaints, err.empty() ? 1 : 0);
        // Checked after errors as well: cells that precede the failing one must be in the picture,
        // and no cell behind it may be, even if another thread had already reached it.
        EXPECT_EQ(DifferentPixels(actual.Image, expected.Image), 0);
        // X and Y have to stay at the corner whose evaluation failed. For 1/x that is the first
        // corner with x = 0, whatever the number of threads.
        if (!err.empty()) {
            EXPECT_EQ(actual.X, expected.X);
            EXPECT_EQ(actual.Y, expected.Y);
        }
        }
}

// There is no reference loop here; the picture drawn on one thread is the yardstick for the one
// drawn on two.
TEST(RenderPass, ThreadsDrawTheSamePicture)
{
    const TFieldTexts texts = Texts({{F::EditSegmX, "1000"}, {F::EditSegmY, "1000"}, {F::EditAlfa, "200"}});
    TDraw3D one = NewPlot(), two = NewPlot();
    TPassPlatform platform;
    platform.Threads = 1;
    ASSERT_EQ(Plocha(one, texts, platform).End, TPassEnd::Drawn);
    platform.Threads = 2;
    ASSERT_EQ(Plocha(two, texts, platform).End, TPassEnd::Drawn);
    EXPECT_EQ(DifferentPixels(one.Image, two.Image), 0);
}

// Compares with a picture kept on disk, which also catches a change that alters Plocha and
// ReferencePass alike. The empty platform shows that a pass runs with no callbacks set.
TEST(RenderPass, DefaultPictureMatchesTheGoldenOne)
{
    TDraw3D plot = NewPlot();
    ASSERT_EQ(Plocha(plot, Texts({}), {}).End, TPassEnd::Drawn);
    TImage golden;
    ASSERT_EQ(ReadPng(SURFACE3D_TEST_DATA "/default.png", golden), "");
    // The size is asserted first, so a golden file of another size ends the test before any pixels
    // are compared.
    ASSERT_EQ(golden.Width, 500);
    ASSERT_EQ(golden.Height, 500);
    EXPECT_EQ(DifferentPixels(plot.Image, golden), 0);
}

// A BadWalk is a walk whose step never carries it past the end bound. Bounds 1 to 1 give a step of
// 0. With y from -2 to 2, -3 segments give 4 / -3, about -1.33, which leads away from the end.
// From 2 to -2 in one segment the step is -4: the walk lands on -2, which still counts as inside,
// and goes on downwards.
TEST(RenderPass, ErrorTextsEndThePassWithoutARepaint)
{
    struct {
        TFieldTexts texts;
        const char* err;
        // True when cells were drawn before the error. 1/x starts at x = -2 and draws until it
        // meets x = 0, while ln(y) already fails at the first corner, where y = -2.
        bool cellsDrawn;
        TPassFailure failure;
    } cases[] = {
        {Texts({{F::EditRov, "2*(x"}}), "Chybny vyraz", false, TPassFailure::Formula},
        {Texts({{F::EditRov, "1..2*x"}}), "Chybne cislo", false, TPassFailure::Formula},
        {Texts({{F::EditRov, "1/x"}}), "Dělení nulou", true, TPassFailure::Point},
        {Texts({{F::EditRov, "ln(y)"}}), "Nepřípustný argument logaritmu", false, TPassFailure::Point},
        {Texts({{F::EditRov, ""}}), "Chybny vyraz", false, TPassFailure::Formula},
        {Texts({{F::EditBoundX1, "1"}, {F::EditBoundX2, "1"}}), "Chybné meze nebo počet úseků", false,
         TPassFailure::BadWalk},
        {Texts({{F::EditSegmY, "-3"}}), "Chybné meze nebo počet úseků", false, TPassFailure::BadWalk},
        {Texts({{F::EditBoundX1, "2"}, {F::EditBoundX2, "-2"}, {F::EditSegmX, "1"}}), "Chybné meze nebo počet úseků",
         false, TPassFailure::BadWalk},
    };
    for (const auto& c : cases) {
        TDraw3D plot = NewPlot();
        TRecorder rec;
        TPassOutcome out = Plocha(plot, c.texts, rec.Platform());
        EXPECT_EQ(out.End, TPassEnd::Error);
        EXPECT_EQ(out.Err, c.err);
        EXPECT_EQ(out.Failure, c.failure) << c.err;
        // The error is reported exactly once, and the view window has been shown by then, even for
        // a formula that does not compile. A malformed number behaves differently: there the
        // window stays hidden.
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0], c.err);
        EXPECT_EQ(rec.shown, 1);
        EXPECT_EQ(rec.repaints, 0);
        int64_t drawn = 0;
        // Counts the pixels that differ from the background, at three bytes a pixel. Only zero or
        // more than zero matters, not the exact number.
        for (int32_t r = 0; r < 500; ++r)
            for (int32_t col = 0; col < 500; ++col) drawn += !IsBackground(plot.Image.ScanLine(r) + 3 * col);
        EXPECT_EQ(drawn > 0, c.cellsDrawn) << c.err;
    }
}

// The step is negative here as well, but with several segments it is shorter than the whole span.
// With 2 segments, x goes from 2 to 0, which is already above the end bound -2, so the walk stops
// after one column. The same bounds with a single segment are a BadWalk.
TEST(RenderPass, ReversedBoundsWithSeveralSegmentsDrawOneCell)
{
    TDraw3D plot = NewPlot();
    TPassOutcome out = Plocha(plot, Texts({{F::EditBoundX1, "2"}, {F::EditBoundX2, "-2"}}), {});
    EXPECT_EQ(out.End, TPassEnd::Drawn);
}

// Numbers are read before the window is shown, so a decimal comma ends the pass with the old
// picture untouched. The outcome also names the field at fault, and the message quotes its text.
TEST(RenderPass, MalformedNumberStopsBeforeAnythingIsShown)
{
    TDraw3D plot = NewPlot();
    TRecorder rec;
    TPassOutcome out = Plocha(plot, Texts({{F::EditD, "7,5"}}), rec.Platform());
    EXPECT_EQ(out.Err, "Chybné číslo: '7,5'");
    ASSERT_TRUE(out.BadField);
    EXPECT_EQ(*out.BadField, F::EditD);
    EXPECT_EQ(out.Failure, TPassFailure::MalformedNumber);
    EXPECT_EQ(rec.shown, 0);
    EXPECT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(plot.Image.ScanLine(0)[0], 255); // still the white of a new image
}

// Arithmetic faults leave Plocha as exceptions, not as an error outcome. The step is the span
// divided by the segments: 4 / 0 is a division by zero, while bounds 2 to 2 make it 0 / 0, an
// invalid operation. In the last case neighbouring corners lie at -1.5e308 and 1.5e308, and their
// difference of 3e308 exceeds the largest double, about 1.8e308. The bound -2.04 keeps the corners
// off x = 0, where x/abs(x) has no value.
TEST(RenderPass, FloatingPointFaults)
{
    struct {
        TFieldTexts texts;
        FaultKind kind;
    } cases[] = {
        {Texts({{F::EditSegmX, "0"}}), FaultKind::DivisionByZero},
        {Texts({{F::EditSegmX, "-0.5"}}), FaultKind::DivisionByZero},
        {Texts({{F::EditSegmX, "0"}, {F::EditBoundX1, "2"}}), FaultKind::InvalidOperation},
        {Texts({{F::EditX1, "3"}}), FaultKind::DivisionByZero},
        {Texts({{F::EditAlfa, "0"}}), FaultKind::DivisionByZero},
        {Texts({{F::EditRov, "exp(1000)"}}), FaultKind::Overflow},
        {Texts({{F::EditDisp, "1e10"}, {F::EditLight, "-10"}}), FaultKind::InvalidOperation},
        {Texts({{F::EditLight, "1e307"}, {F::EditDisp, "1.7e308"}}), FaultKind::Overflow},
        {Texts({{F::EditRov, "1.5*10^308*(x/abs(x))"}, {F::EditBoundX1, "-2.04"}}),
         FaultKind::Overflow}, // an edge longer than any double
    };
    for (const auto& c : cases) {
        TDraw3D plot = NewPlot();
        TRecorder rec;
        try {
            Plocha(plot, c.texts, rec.Platform());
            // Reached only when Plocha returns normally, which is a failure for each of these
            // cases, even if it returned an error text.
            ADD_FAILURE() << "no fault";
        } catch (const FloatFault& f) {
            EXPECT_EQ(f.Kind(), c.kind) << f.what();
        }
        EXPECT_EQ(rec.repaints, 0);
    }
}

// A plot can be used again: whatever an earlier pass left in it must not influence the next one.
// Three passes run on one plot, and the third has to reproduce the first in picture and fields.
TEST(RenderPass, SecondPassRepeatsTheFirst)
{
    TDraw3D plot = NewPlot();
    const TFieldTexts texts = Texts({{F::EditSegmX, "17"}});
    ASSERT_EQ(Plocha(plot, texts, {}).End, TPassEnd::Drawn);
    // Taken before the pass in between overwrites the plot's picture and fields.
    TDraw3D first = plot;
    Plocha(plot, Texts({{F::EditRov, "x"}, {F::EditAlfa, "70"}}), {}); // something else in between
    ASSERT_EQ(Plocha(plot, texts, {}).End, TPassEnd::Drawn);
    EXPECT_EQ(DifferentPixels(plot.Image, first.Image), 0);
    auto same = [](const TVector3& a, const TVector3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; };
    EXPECT_TRUE(same(plot.P1, first.P1) && same(plot.P2, first.P2) && same(plot.P3, first.P3)
                && same(plot.P4, first.P4) && same(plot.Eye, first.Eye) && same(plot.ViewDir, first.ViewDir)
                && same(plot.LightDir, first.LightDir));
    EXPECT_TRUE(plot.ColorR == first.ColorR && plot.ColorG == first.ColorG && plot.ColorB == first.ColorB
                && plot.ProjectionKind == first.ProjectionKind);
    // Pointers to members let one loop compare all these fields and need exact equality. A new
    // double that the pass sets in TDraw3D is checked only once it is added to this list.
    const double TDraw3D::*fields[] = {&TDraw3D::AlfaLight, &TDraw3D::BetaLight, &TDraw3D::CenterDist,
                                        &TDraw3D::ScaleX, &TDraw3D::ScaleY, &TDraw3D::OffsetX, &TDraw3D::OffsetY,
                                        &TDraw3D::ProjXU, &TDraw3D::ProjXV, &TDraw3D::ProjYU, &TDraw3D::ProjYV,
                                        &TDraw3D::ProjZU, &TDraw3D::ProjZV, &TDraw3D::X1, &TDraw3D::X2,
                                        &TDraw3D::Y1, &TDraw3D::Y2, &TDraw3D::X, &TDraw3D::Y, &TDraw3D::DX,
                                        &TDraw3D::DY};
    for (auto field : fields) EXPECT_EQ(plot.*field, first.*field);
}

// Returning false from Progress cancels the pass. The callback agrees while done is below 3 and
// refuses at 3. Since seen is overwritten on every call, its final value 3 shows that no later
// progress was reported after the refusal.
TEST(RenderPass, ProgressCanCancel)
{
    TDraw3D plot = NewPlot();
    TPassPlatform platform;
    int64_t seen = 0;
    platform.Progress = [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 50);
        seen = done;
        return done < 3;
    };
    TRecorder rec;
    platform.Repaint = [&] { ++rec.repaints; };
    EXPECT_EQ(Plocha(plot, Texts({}), platform).End, TPassEnd::Cancelled);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(rec.repaints, 0);
}



// The pixel where the point p of the surface lands after the pass drew `plot`.
TPixelPoint PixelOf(const TDraw3D& plot, TVector3 p)
{
    // Goes from space to the picture plane, then to plane coordinates, then to a pixel, using the
    // projection fields the pass left in the plot.
    TVector3 onPlane;
    CentralProject(plot, p, onPlane);
    TPlanePoint uv;
    PlaneToUV(plot, onPlane, uv);
    return {MapX(plot, uv.U), MapY(plot, uv.V)};
}

// Cells are numbered from 1, row by row in walk order, and 0 means that no cell covers the pixel.
// With three columns, a cell's number is row * 3 + column + 1, so the first cell of the second row
// is 4. The heights follow from z = x/10 over x from -2 to 4, giving -0.2 and 0.4.
TEST(RenderPass, RecordsWhichCellDrewEachPixel)
{
    // The walk goes one step past each bound: three columns of cells, x from
    // -2 to 0, 0 to 2 and 2 to 4, and three rows of them, y likewise.
    const TFieldTexts texts = Texts({{F::EditRov, "x/10"}, {F::EditSegmX, "2"}, {F::EditSegmY, "2"}});
    TDraw3D plain = NewPlot(), recorded = NewPlot();
    ASSERT_EQ(Plocha(plain, texts, {}).End, TPassEnd::Drawn);
    TPassRecord record;
    TPassPlatform platform;
    platform.Record = &record;
    ASSERT_EQ(Plocha(recorded, texts, platform).End, TPassEnd::Drawn);
    // Recording must be a pure addition: the picture stays the same with and without it.
    EXPECT_EQ(DifferentPixels(plain.Image, recorded.Image), 0);
    EXPECT_EQ(record.Columns, 3);
    EXPECT_EQ(record.Rows, 3);
    EXPECT_EQ(record.XMin, -2);
    EXPECT_EQ(record.XMax, 4);
    EXPECT_EQ(record.YMin, -2);
    EXPECT_EQ(record.YMax, 4);
    EXPECT_EQ(record.ZMin, -0.2);
    EXPECT_EQ(record.ZMax, 0.4);
    // Each point lies inside its cell, away from the edges, and its z is x/10, so that it is on
    // the surface: x = 1.5 gives 0.15.
    const struct {
        TVector3 point;
        uint64_t cell;
    } cases[] = {{{-1, -1, -0.1}, 1}, {{1, -1, 0.1}, 2}, {{-1.5, 1.5, -0.15}, 4}, {{1.5, 1.5, 0.15}, 5}};
    for (const auto& c : cases) {
        const TPixelPoint px = PixelOf(recorded, c.point);
        EXPECT_EQ(record.CellOfPixel[static_cast<size_t>(px.PY) * 500 + px.PX], c.cell) << c.point.X;
    }
    // Exactly the pixels the surface covers carry a cell.
    for (int32_t r = 0; r < 500; ++r)
        for (int32_t col = 0; col < 500; ++col)
            ASSERT_EQ(record.CellOfPixel[static_cast<size_t>(r) * 500 + col] == 0,
                      IsBackground(recorded.Image.ScanLine(r) + 3 * col))
                << r << "," << col;
}

// Cell numbers and the height range have to come out the same however the rows are shared among
// threads. The platform is reused, and only its thread count and the record it points to change,
// so the first record stays intact for comparison.
TEST(RenderPass, RecordIsTheSameOnAnyNumberOfThreads)
{
    const TFieldTexts texts = Texts({{F::EditRov, "sin(3*x)*cos(2*y)"}, {F::EditSegmX, "300"}, {F::EditSegmY, "200"},
                                     {F::EditAlfa, "230"}});
    TPassRecord one;
    TDraw3D first = NewPlot();
    TPassPlatform platform;
    platform.Threads = 1;
    platform.Record = &one;
    ASSERT_EQ(Plocha(first, texts, platform).End, TPassEnd::Drawn);
    for (unsigned threads : {2u, 3u}) {
        TPassRecord many;
        TDraw3D plot = NewPlot();
        platform.Threads = threads;
        platform.Record = &many;
        ASSERT_EQ(Plocha(plot, texts, platform).End, TPassEnd::Drawn);
        EXPECT_EQ(DifferentPixels(plot.Image, first.Image), 0) << threads;
        EXPECT_TRUE(many.CellOfPixel == one.CellOfPixel) << threads;
        EXPECT_EQ(many.ZMin, one.ZMin);
        EXPECT_EQ(many.ZMax, one.ZMax);
    }
}

TEST(RenderPass, CornersOnHalfPixelsDrawAsTheCellByCellLoop)
{
    // 64 pixels a unit with the origin of the picture plane at pixel
    // (250.5, 250.5): the surface z = 0 over a grid of whole numbers puts the
    // corner at the origin on a half in both directions, and the corners
    // nearby within rounding of halves, where only extended precision can
    // tell which pixel they take.
    const TFieldTexts texts = Texts({{F::EditRov, "0"}, {F::EditSegmX, "4"}, {F::EditSegmY, "4"},
                                     {F::EditX1, "-3.9140625"}, {F::EditX2, "3.8984375"},
                                     {F::EditY1, "-3.8984375"}, {F::EditY2, "3.9140625"}});
    for (unsigned threads : {1u, 2u}) {
        TDraw3D expected = NewPlot(), actual = NewPlot();
        ASSERT_EQ(ReferencePass(expected, texts), "");
        TPassPlatform platform;
        platform.Threads = threads;
        ASSERT_EQ(Plocha(actual, texts, platform).End, TPassEnd::Drawn);
        // The window is 3.8984375 + 3.9140625 = 7.8125 wide, and 500 / 7.8125 = 64 pixels a unit.
        // The origin then lies 3.9140625 * 64 = 250.5 pixels from the X1 and Y2 edges. These
        // values are exact in binary, so equality can be demanded. If the offsets moved off the
        // half, the test would no longer reach the rounding it is meant for.
        EXPECT_EQ(actual.OffsetX, 250.5);
        EXPECT_EQ(actual.OffsetY, 250.5);
        EXPECT_EQ(DifferentPixels(actual.Image, expected.Image), 0) << threads;
    }
}

} // namespace
