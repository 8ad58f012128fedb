#pragma once
// How coarse the passes that follow the mouse are. While the mouse turns the
// view, each pass runs over the same domain with both segment counts scaled
// down by one factor, so that a pass takes about LiveSeconds, judged from what
// the passes just before took per cell on this machine.
//
//   TPassTimes times;
//   times.Add(cells, seconds);                 // after each pass that drew
//   TFieldTexts live = CoarseTexts(texts, times.SecondsPerCell());
#include <cstdint>

#include "plot/settings.h"

// What one pass may take while the mouse turns the view: 30 pictures a second.
inline constexpr double LiveSeconds = 1.0 / 30;

struct TSegments {
    int32_t X;
    int32_t Y;
    bool operator==(const TSegments&) const = default;
};

// Both counts times the same factor, rounded down and at least 1, such that
// X * Y cells take about `seconds`; never more than the counts given, and
// the counts themselves when they already fit. Counts below 1 stay as they are.
TSegments CoarseSegments(TSegments full, double secondsPerCell, double seconds = LiveSeconds);

// The texts with EditSegmX and EditSegmY replaced by the coarse counts; the
// texts unchanged when their own grid fits or when the counts cannot be read
// (the pass then reports whatever is wrong, as it would after Start).
TFieldTexts CoarseTexts(const TFieldTexts& texts, double secondsPerCell);

// The time per cell of the passes just before, each pass weighing as much as
// all the earlier ones together, so that a change of formula or grid or a
// busier machine shows within a pass or two.
class TPassTimes {
public:
    void Add(int64_t cells, double seconds);
    double SecondsPerCell() const { return secondsPerCell_; }
    // The time per cell from here on, whatever the passes take: the grids
    // that follow the mouse are then the same however busy the machine is.
    void Hold(double secondsPerCell);

private:
    // Before any pass has drawn: a guess on the slow side, so that the first
    // turn of a big grid stays light.
    double secondsPerCell_ = 2e-6;
    bool measured_ = false;
    bool held_ = false;
};
