#pragma once
// Whether a mesh's coordinates fit the single-precision numbers of STL and
// glTF files, whose largest finite value is about 3.4e38.
#include <cfloat>
#include <cmath>

#include "export/mesh.h"

inline constexpr const char* SinglePrecisionCause =
    "a coordinate lies beyond the single-precision numbers of the format (about 3.4e38)";

inline bool FitsSinglePrecision(const TMesh& mesh)
{
    for (const TMeshSurface& s : mesh.Surfaces)
        for (const TVector3& p : s.Vertices)
            if (!(std::fabs(p.X) <= FLT_MAX && std::fabs(p.Y) <= FLT_MAX && std::fabs(p.Z) <= FLT_MAX)) return false;
    return true;
}
