#pragma once
// Whether this build leaves every value to the exact extended-precision path
// (configured with -DSURFACE3D_REFERENCE_ONLY=ON): each fast filter declines
// everything, as it declines a value near a decision, so that a change to the
// exact path can first be made and checked there alone. Slow; the pictures
// are the same.
//
//   if (ReferenceOnly) return false; // first in a filter's test
#ifdef SURFACE3D_REFERENCE_ONLY
inline constexpr bool ReferenceOnly = true;
#else
inline constexpr bool ReferenceOnly = false;
#endif
