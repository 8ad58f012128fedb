#pragma once
// Whether a picture shows its surface: a pass that drew every cell, yet left
// nothing or only a sliver of them in the picture, drew a surface that lies
// outside it. The front ends say so beside the picture, never in it.
//
//   if (SurfaceOutside(plot, record)) std::fprintf(stderr, "...warning: %s\n", OutsideWarning);
#include "plot/render_pass.h"

// The view window's note over such a picture, and the command line's warning.
inline constexpr const char* OutsideNote = "The surface lies outside the picture \xe2\x80\x94 press F to fit";
inline constexpr const char* OutsideWarning = "the surface lies outside the picture; --fit frames it";

// A sliver: fewer pixels than this share of the picture, while the box
// around the surface does not lie wholly inside it (a small surface in full
// view is no sliver).
inline constexpr double SliverShare = 0.01;

// For a pass that ended Drawn, with the record it filled.
bool SurfaceOutside(const TDraw3D& plot, const TPassRecord& record);
