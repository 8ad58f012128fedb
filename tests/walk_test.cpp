#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <random>
#include <vector>

#include "base/float_fault.h"
#include "plot/line_layout.h"
#include "plot/walk.h"

namespace {

struct TCell {
    double x1, x2, x4, y1, y3;
    bool operator==(const TCell&) const = default;
};

double Add(double a, double b) { return static_cast<double>(static_cast<long double>(a) + b); }
double Sub(double a, double b) { return static_cast<double>(static_cast<long double>(a) - b); }

// The walk as a cell-by-cell loop that moves X and Y, the reference.
std::vector<TCell> LoopWalk(double bx1, double bx2, double by1, double by2, double dx, double dy)
{
    std::vector<TCell> cells;
    double X, Y = by1;
    do {
        X = bx1;
        do {
            TCell c{};
            c.x1 = X;
            c.y1 = Y;
            X = Add(X, dx);
            c.x2 = X;
            Y = Add(Y, dy);
            c.y3 = Y;
            X = Sub(X, dx);
            c.x4 = X;
            cells.push_back(c);
            Y = Sub(Y, dy);
            X = Add(X, dx);
        } while (X <= bx2);
        Y = Add(Y, dy);
    } while (Y <= by2);
    return cells;
}

std::vector<TCell> PlannedWalk(double bx1, double bx2, double by1, double by2, double dx, double dy)
{
    TWalkColumns cols;
    std::vector<double> starts;
    double yEnd;
    EXPECT_TRUE(PlanColumns(bx1, bx2, dx, cols));
    const int64_t n = static_cast<int64_t>(cols.X1.size());
    EXPECT_TRUE(PlanRows(by1, by2, dy, n, starts, yEnd));
    std::vector<TCell> cells;
    std::vector<double> y1(cols.X1.size()), y3(cols.X1.size());
    for (double start : starts) {
        RowPositions(start, dy, n, y1.data(), y3.data());
        for (size_t k = 0; k < cols.X1.size(); ++k) cells.push_back({cols.X1[k], cols.X2[k], cols.X4[k], y1[k], y3[k]});
    }
    return cells;
}

TEST(Walk, ColumnCountsFollowTheRoundedSteps)
{
    // (bounds -2..2) the step count lands on the bound exactly, just below it
    // (one more column), or just above it.
    struct {
        int segments;
        size_t columns;
    } cases[] = {{50, 50}, {10, 11}, {20, 21}, {1, 2}, {8, 9}};
    for (const auto& c : cases) {
        TWalkColumns cols;
        ASSERT_TRUE(PlanColumns(-2, 2, 4.0 / c.segments, cols));
        EXPECT_EQ(cols.X1.size(), c.columns) << c.segments;
    }
    TWalkColumns cols;
    ASSERT_TRUE(PlanColumns(-2, 2, 0.08, cols));
    EXPECT_EQ(cols.XEnd, 2.0000000000000013);
}

TEST(Walk, MatchesTheCellByCellLoop)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> bound(-5, 5);
    std::uniform_int_distribution<int> segs(1, 40);
    for (int i = 0; i < 300; ++i) {
        double bx1 = bound(rng), by1 = bound(rng);
        double bx2 = bx1 + std::abs(bound(rng)) + 0.01, by2 = by1 + std::abs(bound(rng)) + 0.01;
        double dx = (bx2 - bx1) / segs(rng), dy = (by2 - by1) / segs(rng);
        ASSERT_EQ(PlannedWalk(bx1, bx2, by1, by2, dx, dy), LoopWalk(bx1, bx2, by1, by2, dx, dy))
            << bx1 << " " << bx2 << " " << dx << " / " << by1 << " " << by2 << " " << dy;
    }
    // Reversed bounds with more than one segment end after one column and row.
    EXPECT_EQ(PlannedWalk(2, -2, 2, -2, -0.4, -0.4), LoopWalk(2, -2, 2, -2, -0.4, -0.4));
    EXPECT_EQ(PlannedWalk(2, -2, 2, -2, -0.4, -0.4).size(), 1u);
}

TEST(Walk, RowPositionsOfAPartOfARow)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(-5, 5);
    for (int i = 0; i < 200; ++i) {
        const double start = value(rng), dy = value(rng) / 37;
        std::vector<double> y1(60), y3(60), part1(60), part3(60);
        RowPositions(start, dy, 60, y1.data(), y3.data());
        const int64_t k0 = i % 50, k1 = k0 + 10;
        RowPositions(start, dy, k0, k1, part1.data(), part3.data());
        for (int64_t k = k0; k < k1; ++k) {
            ASSERT_EQ(std::memcmp(&part1[k], &y1[k], sizeof(double)), 0) << start << " " << dy << " " << k;
            ASSERT_EQ(std::memcmp(&part3[k], &y3[k], sizeof(double)), 0);
        }
    }
}

// Starts and steps where y drifts for a while, stops at once, crosses or sits
// on 0, is lost in a far larger step, or where rounding the sum first to
// extended precision and then to a double differs from rounding it once
// (1 + 2^-53 + 2^-105 is 1 the first way, 1 + 2^-52 the second).
TEST(Walk, RowPositionsFollowTheExtendedChainEverywhere)
{
    struct {
        double start, dy;
    } cases[] = {
        {-0.0, 0.1}, {0.0, -0.1}, {-0.0, -0.0}, {1e-310, 0.004}, {2, 0.004}, {1.9999999999999998, 0.004},
        {-2, 0.004}, {-0.002, 0.004}, {1e17, 1}, {3, 1e-17}, {0.1, 3e-300}, {4503599627370495.5, 0.75},
        {1, 0x1.0000000000001p-53}, {-1, -0x1.0000000000001p-53}, {0x1.fffffffffffffp-1, 0x1p-54},
        {1e300, -1e299}, {0.3, 0.7}, {-0.7, 0.7},
    };
    constexpr int64_t n = 40;
    for (const auto& c : cases) {
        double y = c.start;
        std::vector<double> want1(n), want3(n);
        for (int64_t k = 0; k < n; ++k) {
            want1[k] = y;
            want3[k] = Add(y, c.dy);
            y = Sub(want3[k], c.dy);
        }
        for (int64_t k0 : {0, 1, 7, 39, 40}) {
            std::vector<double> y1(n), y3(n);
            const double end = RowPositions(c.start, c.dy, k0, n, y1.data(), y3.data());
            EXPECT_EQ(std::memcmp(&end, &y, sizeof y), 0) << c.start << " " << c.dy << " " << k0;
            for (int64_t k = k0; k < n; ++k) {
                ASSERT_EQ(std::memcmp(&y1[k], &want1[k], sizeof(double)), 0) << c.start << " " << c.dy << " " << k;
                ASSERT_EQ(std::memcmp(&y3[k], &want3[k], sizeof(double)), 0) << c.start << " " << c.dy << " " << k;
            }
        }
    }
}

TEST(Walk, RowPositionsOverflowAtTheRangeEnd)
{
    for (double start : {DBL_MAX, -DBL_MAX}) {
        std::vector<double> y1(3), y3(3);
        try {
            RowPositions(start, start / 2, 3, y1.data(), y3.data());
            ADD_FAILURE() << start;
        } catch (const FloatFault& f) {
            EXPECT_EQ(f.Kind(), FaultKind::Overflow);
        }
    }
}

TEST(Walk, WalksThatNeverEnd)
{
    struct {
        double b1, b2, d;
    } cases[] = {
        {1, 1, 0},          // equal bounds
        {-2, 2, -4},        // a negative count
        {2, -2, -4},        // reversed bounds with one segment
        {1e20, 1e20 + 1e6, 1e-3}, // a step too small to move the position
    };
    for (const auto& c : cases) {
        TWalkColumns cols;
        EXPECT_FALSE(PlanColumns(c.b1, c.b2, c.d, cols)) << c.b1 << " " << c.b2 << " " << c.d;
        std::vector<double> starts;
        double end;
        EXPECT_FALSE(PlanRows(c.b1, c.b2, c.d, 3, starts, end));
    }
}

TEST(Walk, TooManyColumns)
{
    TWalkColumns cols;
    EXPECT_FALSE(PlanColumns(0, 1, 1.0 / (MaxWalkLines + 1), cols));
    EXPECT_TRUE(PlanColumns(0, 1, 1.0 / 1000, cols));
}

} // namespace

TEST(LineLayout, CornersSitOnPointsOfTheirPositionSharedWithinAChunk)
{
    // 1001 columns of 0.004, a few of whose x + DX - DX is not x: such a
    // column's P4 needs a point of its own.
    TWalkColumns cols;
    ASSERT_TRUE(PlanColumns(-2, 2, 0.004, cols));
    const size_t cells = cols.X1.size();
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (bool leftwards : {false, true}) {
        const TChunking chunking{cells, 64, leftwards};
        const TLineLayout layout = SharedLayout(cols, chunking);
        size_t chunks = 0, ownP4 = 0;
        for (size_t n = 0; n < cells; ++n) {
            SCOPED_TRACE("leftwards " + std::to_string(leftwards) + " cell " + std::to_string(n));
            const size_t k = chunking.Column(n);
            const int32_t begin = layout.Begin[n], end = layout.Begin[n + 1];
            EXPECT_TRUE(same(layout.X[layout.A[n]], cols.X1[k]));
            EXPECT_TRUE(same(layout.X[layout.B[n]], cols.X2[k]));
            EXPECT_TRUE(same(layout.X[layout.C[n]], cols.X4[k]));
            // Points come in drawing order, and a chunk shares none.
            const int32_t lowest = chunking.Starts(n) ? begin : layout.Begin[n - 1];
            for (int32_t p : {layout.A[n], layout.B[n], layout.C[n]}) {
                EXPECT_GE(p, lowest);
                EXPECT_LT(p, end);
            }
            chunks += chunking.Starts(n);
            ownP4 += !same(cols.X4[k], cols.X1[k]);
            // The cells of a run in step have their P1, P2 and P3 on consecutive points.
            ASSERT_GE(layout.InStep[n], 1);
            ASSERT_LE(n + static_cast<size_t>(layout.InStep[n]), cells);
            for (int32_t j = 1; j < layout.InStep[n]; ++j) {
                ASSERT_EQ(layout.A[n + j], layout.A[n] + j);
                ASSERT_EQ(layout.B[n + j], layout.B[n] + j);
            }
        }
        // Runs reach across most of a chunk.
        EXPECT_GE(*std::max_element(layout.InStep.begin(), layout.InStep.end()), 32);
        // One new point a cell, one more at each chunk's start and for each P4 apart.
        EXPECT_EQ(layout.Points(), cells + chunks + ownP4);
        EXPECT_GT(ownP4, 0u);
    }
}
