#pragma once
// What a picture hides without a word unless the front ends say it: the eye
// inside the box around the surface (the picture a fragment), the colour
// scale laid over the surface, the axes' box reaching beyond the picture.
// Each names Fit, which frames all three away; the picture stays as drawn.
//
//   for (const TViewWarning* w : ViewWarnings(plot, record, doc))
//       std::fprintf(stderr, "surface3d-render: warning: %s\n", w->Warning);
#include <vector>

#include "document/document.h"
#include "plot/render_pass.h"

struct TViewWarning {
    const char* Note;    // over the view window's picture
    const char* Warning; // the command line's
};

inline constexpr TViewWarning EyeInsideBox{
    "The eye lies inside the box around the surface \xe2\x80\x94 press F to fit",
    "the eye lies inside the box around the surface, so the picture shows a fragment of it; --fit moves it back"};
inline constexpr TViewWarning ScaleOverSurface{
    "The colour scale lies over the surface \xe2\x80\x94 press F to fit",
    "the colour scale lies over the surface; --fit leaves it room"};
inline constexpr TViewWarning AxesBeyondPicture{
    "The axes reach beyond the picture \xe2\x80\x94 press F to fit",
    "the axes' box reaches beyond the picture; --fit frames it"};

// For a pass that ended Drawn, with the record it filled, and the document
// that asked for it. A surface that lies outside the picture has its own
// warning (framing/outside.h) and gets none of these.
std::vector<const TViewWarning*> ViewWarnings(const TDraw3D& plot, const TPassRecord& record, const TDocument& doc);
