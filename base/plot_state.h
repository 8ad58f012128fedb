#pragma once
// The one plot state that the formula evaluator, the geometry, the raster and
// the render pass share. Every routine that works on it takes it as its first
// argument and reads or writes its fields directly.
#include <cstdint>

#include "base/image.h"

struct TVector3 {
    double X;
    double Y;
    double Z;
};
using TVertex = TVector3; // a corner of a grid cell

// Value-initialise (TDraw3D d{}) to get the all-zero state of a new window.
struct TDraw3D {
    uint8_t ColorR;
    uint8_t ColorG;
    uint8_t ColorB;
    uint8_t ProjectionKind; // 2: central projection
    double AlfaLight;       // degrees
    double BetaLight;       // degrees
    TVector3 LightDir;
    double CenterDist;
    TVector3 Eye;
    TVector3 ViewDir;
    double ScaleX;
    double ScaleY;
    double OffsetX;
    double OffsetY;
    TVertex P1;
    TVertex P2;
    TVertex P3;
    TVertex P4;
    double ProjXU, ProjXV;
    double ProjYU, ProjYV;
    double ProjZU, ProjZV;
    double X1;
    double X2;
    double Y1;
    double Y2;
    double X;
    double Y;
    double Z;
    double DX;
    double DY;
    double K;
    double T;
    double R;
    double S;
    double N;
    TImage Image;
};
