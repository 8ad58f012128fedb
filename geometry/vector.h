#pragma once
// Vector operations on TVector3. Inputs are copies, so out may alias an input.
#include "base/plot_state.h"

void VecDiff(const TDraw3D& plot, TVector3 a, TVector3 b, TVector3& out); // out := b - a
double Dot(const TDraw3D& plot, TVector3 a, TVector3 b);
void Cross(const TDraw3D& plot, TVector3 a, TVector3 b, TVector3& out); // out := a x b
double VecLength(const TDraw3D& plot, TVector3 a);
// Cosine of the angle between a and b; 0 when either is shorter than 1E-25.
double CosAngle(const TDraw3D& plot, TVector3 a, TVector3 b);
// The same with the lengths already known (VecLength of a and of b).
double CosAngle(const TDraw3D& plot, TVector3 a, double lengthA, TVector3 b, double lengthB);
