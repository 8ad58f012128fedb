#pragma once
// The colour of one cell from its corners P1, P2, P3, the eye and the light.
#include "base/plot_state.h"

// Shading constants of a pass, in extended precision.
struct TShade {
    long double GlossPower; // 0.025 * Gloss
    long double Intensity;  // 0.02 * Light
    double Disp;
};

// The shading constants of a pass from its Light, Gloss and Disp settings.
inline TShade ShadeOf(double Light, double Gloss, double Disp) { return {0.025L * Gloss, 0.02L * Light, Disp}; }

// Sets ColorR, ColorG, ColorB: the side of the cell that faces the eye, lit
// when the light falls on that same side, else grey at Disp.
void ShadeCell(TDraw3D& plot, const TShade& shade);
