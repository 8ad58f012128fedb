// The searches along cells' edges: where holes end a cell's drawn part and
// where a height range splits it at a jump, over a grid of cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "formula/evaluate_block.h"
#include "plot/cell_edges.h"

namespace {

// A square grid of n x n cells from (x0, y0), each side h.
struct TGrid {
    double X0, Y0, H;
    int N;
};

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

// The facets of every cell of the grid that the searches cut, with the
// values of `formula`.
std::vector<TCellFacets> CutCells(const char* formula, const TGrid& g, bool holes,
                                  std::optional<THeightRange> range)
{
    TDraw3D plot{};
    std::string err;
    const TPostfix program = CompilePostfix(plot, formula, err);
    EXPECT_EQ(err, "");
    const TBlockProgram block(plot, program);
    TBlockStack stack(block);
    TCellEdges edges(block, holes, range);
    size_t added = 0;
    for (int i = 0; i < g.N; ++i)
        for (int j = 0; j < g.N; ++j) {
            const double x1 = g.X0 + i * g.H, x2 = g.X0 + (i + 1) * g.H;
            const double y1 = g.Y0 + j * g.H, y3 = g.Y0 + (j + 1) * g.H;
            double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y3, y3}, z[4];
            TPointEnd ends[4];
            for (size_t done = 0; done < 4;)
                done += EvaluateBlock(block, stack, xs + done, ys + done, 4 - done, z + done, ends + done);
            TCellCorners cell;
            for (int p = 0; p < 4; ++p) {
                cell.P[p] = {xs[p], ys[p], z[p]};
                cell.Defined[p] = !ends[p].Text && !ends[p].Fault;
            }
            if (edges.Cut(cell)) edges.Add(cell), ++added;
        }
    edges.Find();
    std::vector<TCellFacets> cut;
    for (size_t k = 0; k < added; ++k) cut.push_back(edges.Facets(k));
    return cut;
}

// The searches find the true edge: every point found lies on its grid edge
// within the bisection's tolerance of it (2^-EdgeSteps of the edge, and a
// rounding), or, with a height range, is where the values next to it pass
// the range's plane; and it has a value.
TEST(CellEdges, PointsFoundLieOnTheTrueEdge)
{
    const double tolerance = 0.11 * std::ldexp(1.0, -EdgeSteps + 1);
    const struct {
        const char* formula;
        bool holes;
        std::optional<THeightRange> range;
        // How far a point lies from the edge along its grid line: the
        // circle's radius, an axis, a pole.
        double (*away)(double x, double y);
    } cases[] = {
        {"sqrt(4-x^2-y^2)", true, std::nullopt, [](double x, double y) { return std::fabs(std::hypot(x, y) - 2); }},
        {"-sqrt(4-x^2-y^2)", true, THeightRange{-1.5, 0.5},
         [](double x, double y) { return std::fabs(std::hypot(x, y) - 2); }},
        {"ln(x*y)", true, std::nullopt, [](double x, double y) { return std::min(std::fabs(x), std::fabs(y)); }},
        {"1/x", false, THeightRange{-3, 3}, [](double x, double) { return std::fabs(x); }},
        {"tan(x)", false, THeightRange{-3, 3},
         [](double x, double) { return std::fabs(std::remainder(x - std::numbers::pi / 2, std::numbers::pi)); }},
        {"1/(x^2-y^2)", true, THeightRange{-3, 3},
         [](double x, double y) { return std::min(std::fabs(x - y), std::fabs(x + y)); }},
    };
    // The grid's lines miss the poles; the cells are 0.11 wide.
    const TGrid grid{-2.61, -2.58, 0.11, 48};
    for (const auto& c : cases) {
        const std::vector<TCellFacets> cut = CutCells(c.formula, grid, c.holes, c.range);
        TDraw3D plot{};
        std::string err;
        const TPostfix program = CompilePostfix(plot, c.formula, err);
        int found = 0, broken = 0;
        for (const TCellFacets& cell : cut) {
            broken += cell.Broken;
            for (int f = 0; f < cell.Count; ++f)
                for (const TFacetPoint& p : cell.Corner[f]) {
                    if (p.Corner >= 0) continue;
                    ++found;
                    const bool atPlane = c.range && p.P.Z >= c.range->Lo && p.P.Z <= c.range->Hi
                                         && std::min(p.P.Z - c.range->Lo, c.range->Hi - p.P.Z) < 1e-6;
                    ASSERT_TRUE(c.away(p.P.X, p.P.Y) <= tolerance || atPlane)
                        << c.formula << " at " << p.P.X << ", " << p.P.Y << ", " << p.P.Z;
                    ASSERT_TRUE(Defined(program, p.P.X, p.P.Y)) << c.formula;
                }
        }
        // Across a pole whose values on either side lie beyond the range, a
        // cell is split and keeps nothing there: no point at all.
        EXPECT_GT(broken, 40) << c.formula;
        if (c.holes) {
            EXPECT_GT(found, 40) << c.formula;
        }
    }
}

// The two halves of a sphere find the same rim, bit for bit, at values of
// either sign that differ only by the sign.
TEST(CellEdges, TheHalvesOfASphereShareTheirRim)
{
    const TGrid grid{-2.6, -2.6, 5.2 / 40, 40};
    const std::vector<TCellFacets> upper = CutCells("sqrt(4-x^2-y^2)", grid, true, std::nullopt);
    const std::vector<TCellFacets> lower = CutCells("-sqrt(4-x^2-y^2)", grid, true, std::nullopt);
    ASSERT_EQ(upper.size(), lower.size());
    ASSERT_GT(upper.size(), 80u);
    for (size_t k = 0; k < upper.size(); ++k) {
        ASSERT_EQ(upper[k].Count, lower[k].Count);
        for (int f = 0; f < upper[k].Count; ++f)
            for (int i = 0; i < 3; ++i) {
                const TFacetPoint &a = upper[k].Corner[f][i], &b = lower[k].Corner[f][i];
                ASSERT_EQ(std::memcmp(&a.P.X, &b.P.X, sizeof(double)), 0);
                ASSERT_EQ(std::memcmp(&a.P.Y, &b.P.Y, sizeof(double)), 0);
                ASSERT_EQ(a.P.Z, -b.P.Z);
                if (a.Corner < 0) {
                    ASSERT_LT(a.P.Z, 1e-3); // on the rim, the height next to nothing
                }
            }
    }
}

// A continuous function, however steep across a cell, passes through the
// range: no cell splits, and a cell whose values only reach beyond the range
// on either side is cut as any other.
TEST(CellEdges, ASteepSurfaceHasNoJump)
{
    const TGrid grid{-2.61, -2.58, 0.37, 14};
    for (const char* formula : {"1000*x", "-50*x^3+y", "exp(8*x)-30"}) {
        const std::vector<TCellFacets> cut = CutCells(formula, grid, false, THeightRange{-3, 3});
        EXPECT_GT(cut.size(), 10u) << formula;
        for (const TCellFacets& cell : cut) {
            EXPECT_FALSE(cell.Broken) << formula;
            EXPECT_EQ(cell.Count, 2) << formula;
        }
    }
}

} // namespace
