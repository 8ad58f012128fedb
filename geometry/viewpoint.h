#pragma once
// Eye, picture plane, projection matrix and light direction; angles in degrees.
#include "base/plot_state.h"

struct TPlanePoint {
    double U;
    double V;
};

void SetViewpoint(TDraw3D& plot, TVector3& eye, double Alfa, double Beta, double D);
void SetLightDir(TDraw3D& plot, TVector3& light, double AlfaLight, double BetaLight);
// -ViewDir . Eye, the numerator of CentralProject's line parameter.
double PlaneOffset(const TDraw3D& plot);
// Where the line from plot.Eye through P meets the picture plane.
void CentralProject(const TDraw3D& plot, TVector3 P, TVector3& out);
void PlaneToUV(const TDraw3D& plot, TVector3 P, TPlanePoint& out);
