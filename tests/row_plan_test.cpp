// The row planner: which rows take their near line from the row drawn before.
#include <gtest/gtest.h>

#include <vector>

#include "plot/row_plan.h"

namespace {

struct TPlanCase {
    const char* What;
    double DY;
    size_t Cells;
    bool Upwards;
    std::vector<double> Starts; // in drawing order
    std::vector<TRowShape> Want;
};

TEST(RowPlanner, ARowSharesTheLineItHasInCommonWithTheRowBefore)
{
    constexpr TRowShape Own{false, true}, Shares{false, false}, Drifts{true, true};
    const TPlanCase cases[] = {
        {"upwards: P1's y is the y3 of the row before", 0.5, 3, true, {-2, -1.5, -1}, {Own, Shares, Shares}},
        {"downwards: P3's y is the y1 of the row before", 0.5, 3, false, {-1, -1.5, -2}, {Own, Shares, Shares}},
        {"upwards, read downwards: the lines do not meet", 0.5, 3, true, {-1, -1.5, -2}, {Own, Own, Own}},
        {"a gap between the rows", 0.5, 3, true, {-2, -1, -0.5}, {Own, Own, Shares}},
        // (0.1 + 0.3) - 0.3 is not 0.1: y moves along the row; from 0.7 on it stays.
        {"a drifting row and the row after it", 0.3, 3, true, {0.1, 0.4, 0.7, 1.0}, {Drifts, Drifts, Own, Shares}},
        {"a row of one cell never drifts", 0.3, 1, true, {0.1, 0.4}, {Own, Shares}},
        // 0 and -0 are different corners to the formula: -0 + 1 - 1 is +0.
        {"a row from -0 drifts to +0", 1, 3, true, {-1, -0.0}, {Own, Drifts}},
        {"the far line at +0, the next row at +0", 1, 3, true, {-1, 0.0}, {Own, Shares}},
    };
    for (const TPlanCase& c : cases) {
        TRowPlanner planner(c.DY, c.Cells, c.Upwards);
        ASSERT_EQ(c.Starts.size(), c.Want.size()) << c.What;
        for (size_t i = 0; i < c.Starts.size(); ++i) {
            const TRowShape shape = planner.Next(c.Starts[i]);
            EXPECT_EQ(shape.Drifts, c.Want[i].Drifts) << c.What << ", row " << i;
            EXPECT_EQ(shape.ComputesNear, c.Want[i].ComputesNear) << c.What << ", row " << i;
        }
    }
}

} // namespace
