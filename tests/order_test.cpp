// Without a depth buffer, a picture is right when every cell is drawn after
// the cells behind it. Drawing the half of the grid nearer the eye on its own
// shows what must stay visible: in the whole picture those pixels keep the
// colours the near half gave them. The steps of 0.5 make the half grid's
// cells exactly cells of the whole grid.
#include <gtest/gtest.h>

#include "plot/render_pass.h"
#include "reference_pass.h"
#include "test_support.h"

namespace {

using F = TField;

TFieldTexts Hill(const char* alfa)
{
    return Texts({{F::EditRov, "4*exp(-x^2-y^2)"}, {F::EditAlfa, alfa}, {F::EditSegmX, "8"}, {F::EditSegmY, "8"},
                  {F::EditX1, "-6"}, {F::EditX2, "6"}, {F::EditY1, "-6"}, {F::EditY2, "6"}, {F::EditD, "12"}});
}

// Pixels that `part` drew and `whole` shows in another colour.
int64_t Covered(const TImage& part, const TImage& whole, int64_t& drawn)
{
    int64_t covered = 0;
    drawn = 0;
    for (int32_t r = 0; r < part.Height; ++r)
        for (int32_t c = 0; c < part.Width; ++c) {
            const uint8_t* p = part.ScanLine(r) + 3 * c;
            if (IsBackground(p)) continue;
            ++drawn;
            covered += std::memcmp(p, whole.ScanLine(r) + 3 * c, 3) != 0;
        }
    return covered;
}

TFieldTexts NearHalf(TFieldTexts texts, bool alongX, bool nearIsHigh)
{
    Text(texts, alongX ? F::EditBoundX1 : F::EditBoundY1) = nearIsHigh ? "0" : "-2";
    Text(texts, alongX ? F::EditBoundX2 : F::EditBoundY2) = nearIsHigh ? "2" : "0";
    Text(texts, alongX ? F::EditSegmX : F::EditSegmY) = "4";
    return texts;
}

TEST(DrawingOrder, NearRowsStayVisibleFromEverySide)
{
    for (const char* alfa : {"20", "135", "225", "300"}) {
        TDraw3D whole = NewPlot(), near = NewPlot();
        ASSERT_EQ(Plocha(whole, Hill(alfa), {}).End, TPassEnd::Drawn);
        const bool eyeNorth = whole.Eye.Y >= 0;
        ASSERT_EQ(Plocha(near, NearHalf(Hill(alfa), false, eyeNorth), {}).End, TPassEnd::Drawn);
        int64_t drawn;
        const int64_t covered = Covered(near.Image, whole.Image, drawn);
        EXPECT_EQ(covered, 0) << "Alfa " << alfa;
        EXPECT_GT(drawn, 10000);
    }
}

TEST(DrawingOrder, NearColumnsStayVisibleFromEverySide)
{
    // Along x, a row drawn later may touch the corner of a near cell of the
    // row before it, so a few boundary pixels may differ; a wrong order
    // covers whole cells.
    for (const char* alfa : {"20", "135", "225", "300"}) {
        TDraw3D whole = NewPlot(), near = NewPlot(), walkOrder = NewPlot();
        ASSERT_EQ(Plocha(whole, Hill(alfa), {}).End, TPassEnd::Drawn);
        const bool eyeEast = whole.Eye.X >= 0;
        ASSERT_EQ(Plocha(near, NearHalf(Hill(alfa), true, eyeEast), {}).End, TPassEnd::Drawn);
        int64_t drawn;
        const int64_t covered = Covered(near.Image, whole.Image, drawn);
        EXPECT_LT(covered, drawn / 200) << "Alfa " << alfa;
        // The same picture drawn in the plain walk order shows the fault.
        ASSERT_EQ(ReferencePass(walkOrder, Hill(alfa)), "");
        if (eyeEast && whole.Eye.Y >= 0)
            EXPECT_EQ(DifferentPixels(walkOrder.Image, whole.Image), 0) << "Alfa " << alfa;
        else
            EXPECT_GT(Covered(near.Image, walkOrder.Image, drawn), 4 * covered + 200) << "Alfa " << alfa;
    }
}

TEST(DrawingOrder, SameAsDrawingEveryCellAnewFromEverySide)
{
    for (const char* alfa : {"20", "135", "225", "300"})
        for (const char* formula : {"4*exp(-x^2-y^2)", "sqrt(1.5-x^2-y^2)", "ln(3.9-x-y)"})
            for (unsigned threads : {1u, 2u}) {
                TFieldTexts texts = Hill(alfa);
                Text(texts, F::EditRov) = formula;
                Text(texts, F::EditSegmX) = "90";
                Text(texts, F::EditSegmY) = "70";
                TDraw3D expected = NewPlot(), actual = NewPlot();
                const std::string err = ReferencePass(expected, texts, true);
                TPassPlatform platform;
                platform.Threads = threads;
                EXPECT_EQ(Plocha(actual, texts, platform).Err, err);
                EXPECT_EQ(DifferentPixels(actual.Image, expected.Image), 0) << alfa << " " << formula;
            }
}

TEST(DrawingOrder, EvaluationErrorStopsAtTheFirstCornerDrawn)
{
    // 'ln(3.9-x-y)' fails only near the corner (2, 2). Seen from Alfa 225 that
    // corner's cell is drawn first, so nothing is drawn; from Alfa 45 it comes
    // last, after most of the surface.
    struct {
        const char* alfa;
        bool drawn;
    } cases[] = {{"225", false}, {"45", true}};
    for (const auto& c : cases) {
        TDraw3D plot = NewPlot();
        TPassOutcome out = Plocha(plot, Texts({{F::EditRov, "ln(3.9-x-y)"}, {F::EditAlfa, c.alfa}}), {});
        EXPECT_EQ(out.Err, "Nepřípustný argument logaritmu");
        int64_t drawn = 0;
        for (int32_t r = 0; r < 500; ++r)
            for (int32_t col = 0; col < 500; ++col) drawn += !IsBackground(plot.Image.ScanLine(r) + 3 * col);
        EXPECT_EQ(drawn > 10000, c.drawn) << "Alfa " << c.alfa;
    }
}

} // namespace
