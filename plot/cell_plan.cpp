/*
 * Replays the walk's columns and rows, then turns a cell's tag back into its corner positions.
 */
#include "plot/cell_plan.h"

bool TCellPlan::Make(const TSettings& s, double DX, double DY, const TPassRecord& record)
{
    double yEnd = 0;
    if (!PlanColumns(s.BoundX1, s.BoundX2, DX, columns_)
        || !PlanRows(s.BoundY1, s.BoundY2, DY, static_cast<int64_t>(columns_.X1.size()), rowStarts_, yEnd))
        return false;
    columnCount_ = columns_.X1.size();
    dy_ = DY;
    // On a grid of another size Spot would split tags at the wrong row length.
    return static_cast<int64_t>(columnCount_) == record.Columns
           && static_cast<int64_t>(rowStarts_.size()) == record.Rows;
}

TCellSpot TCellPlan::Spot(uint64_t tag) const
{
    // Tags count from 1, row by row: with 10 columns, tag 25 is row 2, column 4. Tag 0 would wrap
    // to a huge row.
    const size_t row = static_cast<size_t>((tag - 1) / columnCount_);
    const size_t column = static_cast<size_t>((tag - 1) % columnCount_);
    TCellSpot spot{columns_.X1[column], columns_.X2[column], columns_.X4[column], 0, 0};
    CellPositions(rowStarts_[row], dy_, static_cast<int64_t>(column), spot.Y1, spot.Y3);
    return spot;
}
