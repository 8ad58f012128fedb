// Holes where a formula is undefined, and a height range: what is left out,
// what is cut and where, that the rest is drawn as without them, the pass
// that draws nothing, and threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "scene/scene.h"
#include "cell_plan_of.h"
#include "test_support.h"

namespace {

using F = TField;

TDrawOptions With(bool holes, std::optional<THeightRange> range = std::nullopt)
{
    TDrawOptions options;
    options.Holes = holes;
    options.ZRange = range;
    return options;
}

struct TDrawn {
    TPassOutcome Outcome;
    TDraw3D Plot;
    TPassRecord Record;
    std::vector<TDrawnCell> Cells; // as handed to a vector file
};

TDrawn Draw(const TFieldTexts& texts, const TDrawOptions& options, unsigned threads = 0, int32_t size = 240,
            const TSurfacePaint& paint = {})
{
    TDrawn d{{}, NewPlot(size, size), {}, {}};
    TPassPlatform platform;
    platform.Threads = threads;
    platform.Record = &d.Record;
    platform.Drawn = [&d](const TDrawnCell& cell) { d.Cells.push_back(cell); };
    d.Outcome = Plocha(d.Plot, texts, platform, options, paint);
    return d;
}

// Whether the formula has a value at the point.
bool Defined(const TPostfix& program, double x, double y)
{
    TDraw3D plot{};
    plot.X = x;
    plot.Y = y;
    std::string err;
    EvaluatePostfix(plot, program, err);
    return err.empty();
}

// Area of the ground under triangle a b c.
double GroundArea(const TVertex& a, const TVertex& b, const TVertex& c)
{
    return std::fabs((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y)) / 2;
}

// Whether a pixel next to pixel p (of a picture `width` wide) is covered.
bool NextToCovered(const TPassRecord& record, int32_t width, size_t p)
{
    const int64_t w = width, at = static_cast<int64_t>(p), size = static_cast<int64_t>(record.CellOfPixel.size());
    for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
            const int64_t q = at + dy * w + dx;
            if (q >= 0 && q < size && (at % w) + dx >= 0 && (at % w) + dx < w && record.CellOfPixel[static_cast<size_t>(q)])
                return true;
        }
    return false;
}

// Options that leave nothing out draw what the pass without them draws: the
// same pixels and the same record.
TEST(Holes, OptionsThatLeaveNothingOutDrawAsWithoutThem)
{
    const char* formulas[] = {"-4*exp(-x^2-y^2)", "sin(3*x)*cos(2*y)"};
    const TDrawOptions options[] = {With(true), With(false, THeightRange{-4, 1}), With(true, THeightRange{-1e300, 1e300})};
    for (const char* formula : formulas) {
        const TFieldTexts texts = Texts({{F::EditRov, formula}, {F::EditSegmX, "70"}});
        const TDrawn plain = Draw(texts, {});
        ASSERT_EQ(plain.Outcome.End, TPassEnd::Drawn);
        for (const TDrawOptions& o : options) {
            const TDrawn with = Draw(texts, o);
            ASSERT_EQ(with.Outcome.End, TPassEnd::Drawn) << formula;
            EXPECT_EQ(DifferentPixels(with.Plot.Image, plain.Plot.Image), 0) << formula;
            EXPECT_EQ(with.Record.CellOfPixel, plain.Record.CellOfPixel) << formula;
            EXPECT_EQ(with.Cells.size(), plain.Cells.size()) << formula;
        }
    }
}

// sqrt(4-x^2-y^2) over -2 .. 2 stops at its first corner outside the disc
// without holes. With holes it draws every cell with a value at some corner, a
// cell with values at some corners only as its part within the disc, cut
// along the rim: the ground it covers is the disc but for the slivers
// between the rim and the chords across its cells; every point drawn has a
// value; and each pixel of a cell drawn whole is as the same cell of a
// formula defined everywhere that agrees on the disc draws it.
TEST(Holes, TheHalfSphereIsCutAlongItsRim)
{
    const TFieldTexts texts = Texts({{F::EditRov, "sqrt(4-x^2-y^2)"}, {F::EditSegmX, "60"}, {F::EditSegmY, "60"}});
    const TDrawn stopped = Draw(texts, {});
    EXPECT_EQ(stopped.Outcome.End, TPassEnd::Error);
    EXPECT_EQ(stopped.Outcome.Err, "Záporný argument odmocniny");

    const TDrawn half = Draw(texts, With(true));
    ASSERT_EQ(half.Outcome.End, TPassEnd::Drawn);
    TDraw3D scratch{};
    std::string err;
    const TPostfix program = CompilePostfix(scratch, "sqrt(4-x^2-y^2)", err);
    const TCellPlan plan = PlanOf(texts, half.Plot, half.Record);
    size_t someDefined = 0;
    for (uint64_t tag = 1; tag <= static_cast<uint64_t>(half.Record.Columns * half.Record.Rows); ++tag) {
        const TCellSpot s = plan.Spot(tag);
        someDefined += Defined(program, s.X1, s.Y1) || Defined(program, s.X2, s.Y1) || Defined(program, s.X2, s.Y3)
                       || Defined(program, s.X4, s.Y3);
    }
    std::vector<uint64_t> places;
    double area = 0;
    for (const TDrawnCell& cell : half.Cells) {
        if (places.empty() || places.back() != cell.Place) places.push_back(cell.Place);
        for (const TVertex& c : cell.Corner) ASSERT_TRUE(Defined(program, c.X, c.Y)) << c.X << " " << c.Y;
        area += GroundArea(cell.Corner[0], cell.Corner[1], cell.Corner[2])
                + GroundArea(cell.Corner[2], cell.Corner[3], cell.Corner[0]);
    }
    EXPECT_EQ(places.size(), someDefined);
    // Left out whole, the cells across the rim would take 3 % of the disc.
    const double disc = 4 * std::numbers::pi;
    EXPECT_LT(area, disc);
    EXPECT_GT(area, disc * 0.999);
    EXPECT_GE(half.Record.ZMin, 0);
    EXPECT_LT(half.Record.ZMin, 1e-3); // the rim itself
    EXPECT_LE(half.Record.ZMax, 2);

    // (a + |a|) / 2 is a itself wherever a >= 0, bit for bit, and 0 elsewhere:
    // the same half sphere on a ground that stays below it.
    const TDrawn whole = Draw(
        Texts({{F::EditRov, "sqrt((4-x^2-y^2+abs(4-x^2-y^2))/2)"}, {F::EditSegmX, "60"}, {F::EditSegmY, "60"}}), {});
    ASSERT_EQ(whole.Outcome.End, TPassEnd::Drawn);
    int64_t whole4 = 0, same = 0;
    const int32_t width = half.Plot.Image.Width;
    for (size_t p = 0; p < half.Record.CellOfPixel.size(); ++p) {
        const uint64_t tag = half.Record.CellOfPixel[p];
        if (!tag) continue;
        const TCellSpot s = plan.Spot(tag);
        if (!Defined(program, s.X1, s.Y1) || !Defined(program, s.X2, s.Y1) || !Defined(program, s.X2, s.Y3)
            || !Defined(program, s.X4, s.Y3))
            continue; // drawn as its part within the disc, in the colour of that part
        ++whole4;
        if (whole.Record.CellOfPixel[p] != tag) continue; // the ground covers it
        ++same;
        const int32_t r = static_cast<int32_t>(p / static_cast<size_t>(width)), c = static_cast<int32_t>(p % static_cast<size_t>(width));
        ASSERT_EQ(std::memcmp(half.Plot.Image.ScanLine(r) + 3 * c, whole.Plot.Image.ScanLine(r) + 3 * c, 3), 0);
    }
    EXPECT_GT(same, whole4 * 95 / 100);
}

// The two halves of a sphere, each with holes, close it. They find the same
// points on the rim, where both heights are next to nothing; from above, the
// inside of the lower half (its front, unlit) shows only at a few pixels of
// the outline, where the flat cells turn their inner side to the eye; the
// picture covers what either half alone covers; the heights span the whole
// sphere; and the threads change nothing.
TEST(Holes, TwoHalvesMakeASphere)
{
    const TFieldTexts texts = Texts({{F::EditRov, "sqrt(4-x^2-y^2)"}, {F::EditSegmX, "60"}, {F::EditSegmY, "60"}});
    TDrawOptions options = With(true);
    options.Unlit = true;
    const TDrawn upper = Draw(texts, options);
    TFieldTexts lowerTexts = texts;
    Text(lowerTexts, F::EditRov) = "-sqrt(4-x^2-y^2)";
    const TSurfacePaint lowerPaint = PaintOf(SurfaceColor(1));
    const TDrawn lower = Draw(lowerTexts, options, 0, 240, lowerPaint);
    std::vector<TDraw3D> spheres;
    for (unsigned threads : {1u, 2u, 3u}) {
        spheres.push_back(NewPlot(240, 240));
        TSceneRecord both;
        TPassPlatform platform;
        platform.Threads = threads;
        std::vector<TDrawnCell> cells;
        platform.Drawn = [&cells](const TDrawnCell& cell) { cells.push_back(cell); };
        ASSERT_EQ(DrawScene(spheres.back(), texts, {{"-sqrt(4-x^2-y^2)", SurfaceColor(1), true}}, options, platform,
                            &both)
                      .End,
                  TPassEnd::Drawn);
        int64_t covered = 0, inside = 0;
        const TColor front = lowerPaint.Sides.Front;
        for (size_t p = 0; p < both.SurfaceOfPixel.size(); ++p) {
            const bool drawn = upper.Record.CellOfPixel[p] || lower.Record.CellOfPixel[p];
            ASSERT_EQ(both.Cells.CellOfPixel[p] != 0, drawn) << p;
            covered += drawn;
            const uint8_t* px = spheres.back().Image.ScanLine(static_cast<int32_t>(p / 240)) + 3 * (p % 240);
            inside += drawn && px[2] == front.R && px[1] == front.G && px[0] == front.B;
        }
        EXPECT_GT(covered, 15000);
        EXPECT_LT(inside, covered / 1000);
        EXPECT_LT(both.Cells.ZMin, -1.9);
        EXPECT_GT(both.Cells.ZMax, 1.9);

        // The rim: the points drawn next to height 0, the same for both.
        std::vector<std::pair<double, double>> rim[2];
        for (const TDrawnCell& cell : cells)
            for (const TVertex& c : cell.Corner)
                if (std::fabs(c.Z) < 1e-3) rim[cell.Surface].push_back({c.X, c.Y});
        for (auto& points : rim) {
            std::sort(points.begin(), points.end());
            points.erase(std::unique(points.begin(), points.end()), points.end());
        }
        EXPECT_GT(rim[0].size(), 200u);
        EXPECT_EQ(rim[0], rim[1]);
    }
    EXPECT_EQ(DifferentPixels(spheres[1].Image, spheres[0].Image), 0);
    EXPECT_EQ(DifferentPixels(spheres[2].Image, spheres[0].Image), 0);
}

// A pole, with holes and a height range: whether the grid meets it (64
// segments over -4 .. 4) or not (63), nothing drawn spans it and every point
// drawn lies within the range; and for 1/x the two grids draw nearly the same
// picture, no wall that the one draws and the other not.
TEST(HeightRange, APoleDrawsNoWallOnOrOffTheGrid)
{
    const struct {
        const char* formula;
        int (*branch)(double x, double y); // the pieces of the surface between its poles
        bool alike;                        // whether the grids draw nearly the same picture
    } cases[] = {
        {"1/x", [](double x, double) { return x > 0 ? 1 : 0; }, true},
        {"tan(x)", [](double x, double) { return static_cast<int>(std::floor(x / std::numbers::pi + 0.5)); }, false},
        {"1/(x^2-y^2)", [](double x, double y) { return (x > y ? 1 : 0) + (x > -y ? 2 : 0); }, false},
    };
    for (const auto& c : cases) {
        std::vector<TDrawn> drawn;
        for (const char* segments : {"63", "64"}) {
            const TFieldTexts texts =
                Texts({{F::EditRov, c.formula}, {F::EditSegmX, segments}, {F::EditSegmY, segments},
                       {F::EditBoundX1, "-4"}, {F::EditBoundX2, "4"}, {F::EditBoundY1, "-4"}, {F::EditBoundY2, "4"},
                       {F::EditX1, "-8"}, {F::EditX2, "8"}, {F::EditY1, "-8"}, {F::EditY2, "8"}});
            drawn.push_back(Draw(texts, With(true, THeightRange{-3, 3}), 0, 300));
            ASSERT_EQ(drawn.back().Outcome.End, TPassEnd::Drawn) << c.formula;
            for (const TDrawnCell& cell : drawn.back().Cells) {
                const int branch = c.branch(cell.Corner[0].X, cell.Corner[0].Y);
                for (const TVertex& p : cell.Corner) {
                    ASSERT_EQ(c.branch(p.X, p.Y), branch) << c.formula << " " << segments << ": " << p.X << ", " << p.Y;
                    ASSERT_GE(p.Z, -3);
                    ASSERT_LE(p.Z, 3);
                }
            }
        }
        int64_t covered = 0, differ = 0;
        const TImage &a = drawn[0].Plot.Image, &b = drawn[1].Plot.Image;
        for (int32_t r = 0; r < a.Height; ++r)
            for (int32_t col = 0; col < a.Width; ++col) {
                const uint8_t *p = a.ScanLine(r) + 3 * col, *q = b.ScanLine(r) + 3 * col;
                if (IsBackground(p) && IsBackground(q)) continue;
                ++covered;
                differ += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 90;
            }
        EXPECT_GT(covered, 10000) << c.formula;
        if (c.alike) {
            EXPECT_LT(differ, covered / 50) << c.formula;
        }
    }
}

// A steep surface across the whole range in every cell that reaches it is no
// jump: the plane z = 1000 x keeps exactly its band of the ground, cut as
// any cell at the planes.
TEST(HeightRange, ASteepPlaneKeepsItsBand)
{
    const TFieldTexts texts = Texts({{F::EditRov, "1000*x"}, {F::EditSegmX, "7"}, {F::EditSegmY, "5"}});
    const TDrawn cut = Draw(texts, With(true, THeightRange{-1, 2}), 0, 300);
    ASSERT_EQ(cut.Outcome.End, TPassEnd::Drawn);
    double area = 0;
    for (const TDrawnCell& cell : cut.Cells) {
        EXPECT_LT(cell.Triangle, FirstFacet);
        for (const TVertex& p : cell.Corner) ASSERT_NEAR(p.Z, 1000 * p.X, 1e-12);
        area += GroundArea(cell.Corner[0], cell.Corner[1], cell.Corner[2])
                + GroundArea(cell.Corner[2], cell.Corner[3], cell.Corner[0]);
    }
    EXPECT_NEAR(area, 0.003 * (cut.Record.YMax - cut.Record.YMin), 1e-12);
    EXPECT_EQ(cut.Record.ZMin, -1);
    EXPECT_EQ(cut.Record.ZMax, 2);
}

// A pass that draws no cell says so; a formula that does not compile still
// reports its own text.
TEST(Holes, APassThatDrawsNothingSaysSo)
{
    const struct {
        const char* formula;
        TDrawOptions options;
        std::string err;
        TPassFailure failure;
    } cases[] = {
        {"ln(-1-x^2)", With(true), ErrNothingDefined, TPassFailure::NothingDefined},
        {"1/0", With(true, THeightRange{-1, 1}), ErrNothingDefined, TPassFailure::NothingDefined},
        {"x/10", With(false, THeightRange{5, 6}), ErrNothingInRange, TPassFailure::NothingInRange},
        {"sqrt(-x^2-y^2+1)", With(true, THeightRange{2, 3}), ErrNothingInRange, TPassFailure::NothingInRange},
        {"2*(x", With(true), "Chybny vyraz", TPassFailure::Formula},
    };
    for (const auto& c : cases) {
        TDraw3D plot = NewPlot(100, 100);
        const TPassOutcome outcome = Plocha(plot, Texts({{F::EditRov, c.formula}}), {}, c.options);
        EXPECT_EQ(outcome.End, TPassEnd::Error) << c.formula;
        EXPECT_EQ(outcome.Err, c.err) << c.formula;
        EXPECT_EQ(outcome.Failure, c.failure) << c.formula;
    }
}

// The plane z = x cut at 0 .. 1, on a grid whose cells straddle both cuts:
// what is drawn lies on the plane within the range, covers exactly the band
// 0 <= x <= 1 of the ground, and keeps the colours of its cells.
TEST(HeightRange, ATiltedPlaneKeepsExactlyItsBand)
{
    const struct {
        const char* segments;
        const char* alfa;
    } cases[] = {{"7", "20"}, {"13", "200"}, {"40", "120"}};
    for (const auto& c : cases) {
        // A window wide enough that no triangle of the whole plane reaches
        // past the picture's edge, where the fill would drop it whole.
        const TFieldTexts texts =
            Texts({{F::EditRov, "x"}, {F::EditSegmX, c.segments}, {F::EditSegmY, "5"}, {F::EditAlfa, c.alfa},
                   {F::EditX1, "-5"}, {F::EditX2, "5"}, {F::EditY1, "-5"}, {F::EditY2, "5"}});
        const TDrawn cut = Draw(texts, With(false, THeightRange{0, 1}), 0, 300);
        ASSERT_EQ(cut.Outcome.End, TPassEnd::Drawn);
        double area = 0;
        for (const TDrawnCell& cell : cut.Cells) {
            for (const TVertex& p : cell.Corner) {
                ASSERT_GE(p.Z, 0);
                ASSERT_LE(p.Z, 1);
                ASSERT_NEAR(p.Z, p.X, 1e-15);
            }
            area += GroundArea(cell.Corner[0], cell.Corner[1], cell.Corner[2])
                    + GroundArea(cell.Corner[2], cell.Corner[3], cell.Corner[0]);
        }
        EXPECT_NEAR(area, 1 * (cut.Record.YMax - cut.Record.YMin), 1e-12) << c.segments;
        EXPECT_EQ(cut.Record.ZMin, 0);
        EXPECT_EQ(cut.Record.ZMax, 1);

        const TDrawn whole = Draw(texts, {}, 0, 300);
        int64_t covered = 0, same = 0, beyond = 0;
        const int32_t width = cut.Plot.Image.Width;
        for (size_t p = 0; p < cut.Record.CellOfPixel.size(); ++p) {
            if (!cut.Record.CellOfPixel[p]) continue;
            ++covered;
            if (!whole.Record.CellOfPixel[p]) {
                // The pieces' new corners are rounded to pixels on their own,
                // not along the cell's outline: at most a pixel beyond it.
                ++beyond;
                EXPECT_TRUE(NextToCovered(whole.Record, width, p)) << p;
                continue;
            }
            if (whole.Record.CellOfPixel[p] != cut.Record.CellOfPixel[p]) continue; // a neighbour's edge
            ++same;
            const int32_t r = static_cast<int32_t>(p / static_cast<size_t>(width)), col = static_cast<int32_t>(p % static_cast<size_t>(width));
            ASSERT_EQ(std::memcmp(cut.Plot.Image.ScanLine(r) + 3 * col, whole.Plot.Image.ScanLine(r) + 3 * col, 3), 0);
        }
        EXPECT_GT(covered, 1000);
        EXPECT_GT(same, covered * 95 / 100);
        EXPECT_LT(beyond, covered / 100);
    }
}

// Holes and a range together give the same picture and record on 1, 2 and 3
// threads, for one surface and for a scene.
TEST(HeightRange, OneTwoAndThreeThreadsDrawTheSame)
{
    const TFieldTexts texts = Texts({{F::EditRov, "1/x+sqrt(3-y^2)"}, {F::EditSegmX, "300"}, {F::EditSegmY, "200"}});
    const TDrawOptions options = With(true, THeightRange{-2.5, 4});
    const TDrawn one = Draw(texts, options, 1, 300);
    ASSERT_EQ(one.Outcome.End, TPassEnd::Drawn);
    for (unsigned threads : {2u, 3u}) {
        const TDrawn many = Draw(texts, options, threads, 300);
        ASSERT_EQ(many.Outcome.End, TPassEnd::Drawn);
        EXPECT_EQ(DifferentPixels(many.Plot.Image, one.Plot.Image), 0) << threads;
        EXPECT_EQ(many.Record.CellOfPixel, one.Record.CellOfPixel) << threads;
        EXPECT_EQ(many.Cells.size(), one.Cells.size()) << threads;
    }
    std::vector<TDraw3D> scenes;
    for (unsigned threads : {1u, 2u, 3u}) {
        scenes.push_back(NewPlot(300, 300));
        TPassPlatform platform;
        platform.Threads = threads;
        ASSERT_EQ(DrawScene(scenes.back(), texts, {{"-1/y", SurfaceColor(1), true}}, options, platform)
                      .End,
                  TPassEnd::Drawn);
    }
    EXPECT_EQ(DifferentPixels(scenes[1].Image, scenes[0].Image), 0);
    EXPECT_EQ(DifferentPixels(scenes[2].Image, scenes[0].Image), 0);
}

// A failure ends a pass with a height range as it ends one without, after the
// cells before it, and those are cut to the range as in any pass: nothing of
// them outside it is drawn or handed out.
TEST(HeightRange, TheCellsBeforeAFailureAreCutToo)
{
    // Undefined from x = 0.5 on, a little over halfway along the first row drawn.
    const TFieldTexts texts = Texts({{F::EditRov, "ln(0.5-x)"}});
    for (const THeightRange range : {THeightRange{-0.5, 0.5}, THeightRange{10, 11}}) {
        const TDrawn d = Draw(texts, With(false, range), 1);
        ASSERT_EQ(d.Outcome.End, TPassEnd::Error) << range.Lo;
        EXPECT_EQ(d.Outcome.Err, ErrLogArgument) << range.Lo;
        for (const TDrawnCell& cell : d.Cells)
            for (const TVertex& corner : cell.Corner) {
                EXPECT_GE(corner.Z, range.Lo);
                EXPECT_LE(corner.Z, range.Hi);
            }
        const bool covered = std::any_of(d.Record.CellOfPixel.begin(), d.Record.CellOfPixel.end(),
                                         [](uint64_t cell) { return cell != 0; });
        EXPECT_EQ(covered, range.Lo < 0) << "the range reaches the cells before the failure";
        EXPECT_EQ(d.Cells.empty(), !covered);
    }
}

} // namespace
