#pragma once
// The shading filter's steps in plain doubles, each result with a bound on
// its distance from the one ShadeCell reaches (the bounds are derived in
// shade.cpp, their constants named there once for the scalar and the lane
// code):
//
//   const TSideStep side = SideStep(eye, p1, p2, p3);        // the normal and the side the eye sees
//   const TLightStep light = LightStep(side, lighting);      // the light's side and the cosine
//   const TPowerStep power = PowerStep(light, lighting);     // |cos|^(0.025 Gloss) * 0.02 Light
//   const double v = ChannelValue(power, base, lighting), dv = ChannelBound(power, lighting);
//
// A decision is settled when its value lies farther than the bound from
// its boundary; TShadeFilter::Colour makes the decisions.
#include <cstdint>

#include "base/plot_state.h"

// What every cell of a pass shares.
struct TLighting {
    TVector3 Light{};                 // LightDir
    double LightNorm = 0;             // |LightDir|1
    double InverseLightLength = 0;    // 1 / |LightDir|, rounded
    double Gloss = 0, Intensity = 0;  // 0.025 Gloss and 0.02 Light, rounded to doubles
    double Disp = 0;
};

struct TShade;
// The lighting of a pass: its plot's LightDir, the shading constants rounded.
// 1 / |LightDir| is 0 where ShadeCell cannot take |LightDir| (a fault).
TLighting LightingOf(const TDraw3D& plot, const TShade& shade);

struct TSideStep {
    TVector3 Normal;
    double W;                    // |a_y b_z| + |a_z b_y| + ...: bounds the normal's 1-norm and its error
    double Length, LengthBound;  // |normal| and the distance from ShadeCell's
    double EyeNorm;              // |t|1 of the vector t from P2 to the eye
    double EyeDot, EyeBound;     // t . normal: its sign is the side the eye sees
    bool InRange;                // no step of ShadeCell can overflow, nor divide by |t| below 1E-25
};
// With atInfinity, eye is the direction toward the eye itself (the view
// direction of the parallel projection), not a point: exact, its part of the
// eye's bound is then zero, and the bound holds as it stands.
TSideStep SideStep(const TVector3& eye, const TVector3& p1, const TVector3& p2, const TVector3& p3,
                   bool atInfinity = false);

struct TLightStep {
    double Dot, DotBound;  // normal . LightDir: its sign is the side the light falls on
    double Cosine;         // |cos| of the angle between them
    double CosineError;    // a bound on the cosine's relative error
};
TLightStep LightStep(const TSideStep& side, const TLighting& lighting);

struct TPowerStep {
    double Y;                // 0.025 Gloss log2 |cos|
    double Power, PowerBound; // |cos|^(0.025 Gloss) 0.02 Light
};
TPowerStep PowerStep(const TLightStep& light, const TLighting& lighting);

// A lit channel's value before its truncation, and the bound for all three.
double ChannelValue(const TPowerStep& power, double base, const TLighting& lighting);
double ChannelBound(const TPowerStep& power, const TLighting& lighting);
