// Several surfaces in one picture: where two surfaces cross, which one shows
// at each pixel, listing order and ties, threads, errors naming their
// surface, and hidden surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formula/formula.h"
#include "scene/scene.h"
#include "cell_plan_of.h"
#include "test_support.h"

namespace {

using F = TField;

struct TDrawnScene {
    TPassOutcome Outcome;
    TDraw3D Plot;
    TSceneRecord Record;
};

TDrawnScene Scene(const TFieldTexts& texts, const std::vector<TSceneSurface>& further, unsigned threads = 0,
                  int32_t size = 240)
{
    TDrawnScene s{{}, NewPlot(size, size), {}};
    TPassPlatform platform;
    platform.Threads = threads;
    s.Outcome = DrawScene(s.Plot, texts, further, {}, platform, &s.Record);
    return s;
}

// The picture Start draws for one formula alone, in the given colours.
TDraw3D Alone(TFieldTexts texts, const std::string& formula, TColor front, int32_t size = 240)
{
    TDraw3D plot = NewPlot(size, size);
    Text(texts, F::EditRov) = formula;
    EXPECT_EQ(Plocha(plot, texts, {}, {}, front == FrontColor ? TSurfacePaint{} : PaintOf(front)).End, TPassEnd::Drawn);
    return plot;
}

const TColor Salmon = SurfaceColor(1);

// A formula's value at a point.
double ValueAt(const std::string& formula, double x, double y)
{
    TDraw3D plot{};
    std::string err;
    const TPostfix program = CompilePostfix(plot, formula, err);
    plot.X = x;
    plot.Y = y;
    return EvaluatePostfix(plot, program, err);
}

// Where two surfaces overlap in the picture, the one whose cell there lies
// nearer the eye wins, wherever the two cells' distances differ by more than
// the cells' own size: the crossing lies where the surfaces cross, seen from
// any side, the patches' edges included. Each pixel of the composite is the
// same pixel of the picture of the surface that won it, drawn alone.
TEST(Scene, WhereSurfacesCrossTheNearerShowsAndEachPixelIsThatOfItsSurfaceAlone)
{
    struct Case {
        const char* first;
        const char* second;
        const char* alfa;
        const char* beta;
        bool bothShow; // else only the first, where both cover a pixel
    } cases[] = {
        {"x/2", "-x/2", "20", "35", true},
        {"x/2", "-x/2", "135", "10", true},
        {"x/2", "-x/2", "250", "-30", true}, // from below
        {"x/2", "-x/2", "90", "60", true},
        // A surface and its tangent plane at (1, 0), below it everywhere; the
        // cells' facets lie above the plane too, touching it at (1, 0) only.
        {"(x^2+y^2)/4", "x/2-1/4", "210", "30", false},
        {"-4*exp(-x^2-y^2)", "sin(2*x)*y", "20", "30", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + std::string(" / ") + c.second + " from " + c.alfa + ", " + c.beta);
        const TFieldTexts texts = Texts({{F::EditRov, c.first}, {F::EditAlfa, c.alfa}, {F::EditBeta, c.beta}});
        const TDrawnScene s = Scene(texts, {{c.second, Salmon, true}});
        ASSERT_EQ(s.Outcome.End, TPassEnd::Drawn);
        const char* formulas[2] = {c.first, c.second};
        TDraw3D alone[2];
        TPassRecord records[2];
        for (int k = 0; k < 2; ++k) {
            alone[k] = NewPlot(240, 240);
            TFieldTexts own = texts;
            Text(own, F::EditRov) = formulas[k];
            TPassPlatform platform;
            platform.Record = &records[k];
            ASSERT_EQ(Plocha(alone[k], own, platform, {}, k ? PaintOf(Salmon) : TSurfacePaint{}).End, TPassEnd::Drawn);
        }
        const TCellPlan plan = PlanOf(texts, s.Plot, s.Record.Cells);
        const TVector3 eye = s.Plot.Eye;
        auto distance = [&](int k, uint64_t cell) {
            const TCellSpot spot = plan.Spot(cell);
            const double x = (spot.X1 + spot.X2) / 2, y = (spot.Y1 + spot.Y3) / 2, z = ValueAt(formulas[k], x, y);
            return std::hypot(x - eye.X, y - eye.Y, z - eye.Z);
        };
        int64_t won[2] = {0, 0}, decided = 0;
        const TImage& image = s.Plot.Image;
        for (int32_t r = 0; r < image.Height; ++r)
            for (int32_t col = 0; col < image.Width; ++col) {
                const size_t p = static_cast<size_t>(r) * image.Width + col;
                const int k = s.Record.Cells.CellOfPixel[p] ? s.Record.SurfaceOfPixel[p] : 0;
                ASSERT_EQ(std::memcmp(image.ScanLine(r) + 3 * col, alone[k].Image.ScanLine(r) + 3 * col, 3), 0)
                    << r << " " << col;
                if (!records[0].CellOfPixel[p] || !records[1].CellOfPixel[p]) continue;
                ++won[k];
                const double d0 = distance(0, records[0].CellOfPixel[p]), d1 = distance(1, records[1].CellOfPixel[p]);
                if (std::fabs(d0 - d1) < 0.3) continue; // within the cells' size
                ++decided;
                EXPECT_EQ(k, d0 < d1 ? 0 : 1) << r << " " << col;
            }
        EXPECT_GT(won[0], 500);
        if (c.bothShow)
            EXPECT_GT(won[1], 500);
        else
            EXPECT_EQ(won[1], 0);
        EXPECT_GT(decided, 1000);
    }
}

// Listed the other way round, each formula wins the same pixels, but where
// the two meet at a corner of the cell that drew the pixel in both.
TEST(Scene, ListingOrderDecidesOnlyTies)
{
    const char* pairs[][2] = {{"x/2", "-x/2"}, {"(x^2+y^2)/4", "x/2-1/4"}, {"-4*exp(-x^2-y^2)", "sin(2*x)*y"}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[0] + std::string(" / ") + pair[1]);
        const TDrawnScene s = Scene(Texts({{F::EditRov, pair[0]}}), {{pair[1], Salmon, true}});
        const TDrawnScene t = Scene(Texts({{F::EditRov, pair[1]}}), {{pair[0], Salmon, true}});
        const TCellPlan plan = PlanOf(Texts({}), s.Plot, s.Record.Cells);
        int64_t overlap = 0;
        for (size_t p = 0; p < s.Record.SurfaceOfPixel.size(); ++p) {
            if (!s.Record.Cells.CellOfPixel[p] || s.Record.SurfaceOfPixel[p] != t.Record.SurfaceOfPixel[p]) continue;
            // Different formulas won: a tie, where both drew one cell that has a corner they share.
            ++overlap;
            ASSERT_EQ(s.Record.Cells.CellOfPixel[p], t.Record.Cells.CellOfPixel[p]) << p;
            const TCellSpot spot = plan.Spot(s.Record.Cells.CellOfPixel[p]);
            bool meet = false;
            for (auto [x, y] : {std::pair{spot.X1, spot.Y1}, {spot.X2, spot.Y1}, {spot.X2, spot.Y3}, {spot.X4, spot.Y3}})
                meet |= std::fabs(ValueAt(pair[0], x, y) - ValueAt(pair[1], x, y)) < 1e-12;
            EXPECT_TRUE(meet) << p;
        }
        EXPECT_LT(overlap, 100);
    }
}

TEST(Scene, TiesGoToTheSurfaceListedFirst)
{
    const TFieldTexts texts = Texts({{F::EditRov, "sin(x)*cos(y)"}});
    const TDrawnScene s = Scene(texts, {{"sin(x)*cos(y)", Salmon, true}});
    const TDraw3D first = Alone(texts, "sin(x)*cos(y)", FrontColor);
    EXPECT_EQ(DifferentPixels(s.Plot.Image, first.Image), 0);
    for (uint8_t k : s.Record.SurfaceOfPixel) ASSERT_EQ(k, 0);
}

TEST(Scene, OneTwoAndThreeThreadsDrawTheSamePicture)
{
    // Enough cells that the pass splits them among its threads.
    const TFieldTexts texts =
        Texts({{F::EditRov, "-4*exp(-x^2-y^2)"}, {F::EditSegmX, "300"}, {F::EditSegmY, "300"}, {F::EditAlfa, "160"}});
    const std::vector<TSceneSurface> further = {{"x*y/2", Salmon, true}, {"1-x^2/3", SurfaceColor(2), true}};
    const TDrawnScene one = Scene(texts, further, 1);
    ASSERT_EQ(one.Outcome.End, TPassEnd::Drawn);
    for (unsigned threads : {2u, 3u}) {
        const TDrawnScene more = Scene(texts, further, threads);
        EXPECT_EQ(DifferentPixels(one.Plot.Image, more.Plot.Image), 0) << threads;
        EXPECT_EQ(one.Record.Cells.CellOfPixel, more.Record.Cells.CellOfPixel) << threads;
        EXPECT_EQ(one.Record.SurfaceOfPixel, more.Record.SurfaceOfPixel) << threads;
    }
}

TEST(Scene, AFailingSurfaceNamesItselfBeforeTheEnginesText)
{
    const struct {
        const char* first;
        std::vector<TSceneSurface> further;
        std::string err;
    } cases[] = {
        {"x", {{"ln(x)", Salmon, true}}, "Surface 2 (ln(x)): Nepřípustný argument logaritmu"},
        {"x", {{"y", Salmon, true}, {"x+", Salmon, true}}, "Surface 3 (x+): Chybný výraz"},
        {"1/x", {{"y", Salmon, true}}, "Surface 1 (1/x): Dělení nulou"},     // the first failure in order
        {"1/x", {{"ln(x)", Salmon, false}}, "Dělení nulou"},                 // one surface drawn: as ever
        {"x", {{"y", Salmon, false}, {"sqrt(x)", Salmon, true}}, "Surface 3 (sqrt(x)): Záporný argument odmocniny"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const TDrawnScene s = Scene(Texts({{F::EditRov, c.first}}), c.further);
        EXPECT_EQ(s.Outcome.End, TPassEnd::Error);
        EXPECT_EQ(s.Outcome.Err, c.err);
    }
    // A malformed field is no surface's.
    const TDrawnScene bad = Scene(Texts({{F::EditAlfa, "2x"}}), {{"y", Salmon, true}});
    EXPECT_EQ(bad.Outcome.Err, "Chybné číslo: '2x'");
    try {
        Scene(Texts({{F::EditRov, "x"}}), {{"exp(1000*x)", Salmon, true}});
        ADD_FAILURE() << "no fault";
    } catch (const FloatFault& fault) {
        EXPECT_STREQ(fault.what(), "Surface 2 (exp(1000*x)): Floating point overflow");
        EXPECT_EQ(fault.Kind(), FaultKind::Overflow);
    }
}

TEST(Scene, HiddenSurfacesAreNotDrawn)
{
    const TFieldTexts texts = Texts({{F::EditRov, "x/2"}});
    const TDrawnScene plain = Scene(texts, {});
    const TDrawnScene hidden = Scene(texts, {{"-x/2", Salmon, false}});
    EXPECT_EQ(DifferentPixels(plain.Plot.Image, hidden.Plot.Image), 0);
    EXPECT_EQ(plain.Record.Cells.CellOfPixel, hidden.Record.Cells.CellOfPixel);

    const TDrawnScene two = Scene(texts, {{"-x/2", Salmon, true}});
    const TDrawnScene twoAndHidden = Scene(texts, {{"y", SurfaceColor(2), false}, {"-x/2", Salmon, true}});
    EXPECT_EQ(DifferentPixels(two.Plot.Image, twoAndHidden.Plot.Image), 0);
    for (size_t p = 0; p < two.Record.SurfaceOfPixel.size(); ++p)
        if (two.Record.Cells.CellOfPixel[p]) {
            ASSERT_EQ(twoAndHidden.Record.SurfaceOfPixel[p], two.Record.SurfaceOfPixel[p] == 1 ? 2 : 0);
        }
}

} // namespace
