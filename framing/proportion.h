#pragma once
// Whether the heights a picture draws stand out of proportion with its
// ground: a surface many times as tall as it is wide is a needle, one a
// small share of it a sheet. The front ends name --z-scale auto beside the
// picture, never in it.
//
//   if (OutOfProportion(record)) std::fprintf(stderr, "...hint: %s\n", ProportionHint);
#include "plot/render_pass.h"

inline constexpr const char* ProportionHint =
    "the heights drawn are far out of proportion with the ground; --z-scale auto draws them in proportion";
inline constexpr const char* ProportionNote =
    "The heights are far out of proportion with the ground \xe2\x80\x94 Heights in Proportion scales them";

// Over this many times the ground's longer side, or under its inverse share.
inline constexpr double ProportionLimit = 5;
inline constexpr double SheetLimit = 20;

// For a pass that ended Drawn, with the record it filled: its heights as
// drawn against the ground it covers. A level surface is in proportion.
bool OutOfProportion(const TPassRecord& record);
