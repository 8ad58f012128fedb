#include "plot/row_plan.h"

#include <algorithm>
#include <cstdint>

#include "plot/walk.h"

TRowPlanner::TEnds TRowPlanner::EndsOf(double start) const
{
    // y settles after a few cells at most: two tell whether it moves at all.
    double y1[2], y3[2];
    const size_t count = std::min<size_t>(cells_, 2);
    RowPositions(start, dy_, 0, static_cast<int64_t>(count), y1, y3);
    const bool drifts = count == 2 && !SamePosition(y1[0], y1[1]);
    return upwards_ ? TEnds{y1[0], y3[0], drifts} : TEnds{y3[0], y1[0], drifts};
}

TRowShape TRowPlanner::Next(double start)
{
    const TEnds ends = EndsOf(start);
    const bool shares = before_ && !before_->Drifts && !ends.Drifts && SamePosition(before_->Far, ends.Near);
    before_ = ends;
    return {ends.Drifts, !shares};
}
