#pragma once
// The colour of one cell from its corners P1, P2, P3, the eye and the light.
#include <cstddef>
#include <cstdint>

#include "base/plot_state.h"
#include "base/vector_code.h"
#include "plot/shade_steps.h"

// The colours of a cell's two sides before the light, red, green, blue.
struct TColor {
    uint8_t R, G, B;
    friend bool operator==(const TColor&, const TColor&) = default;
};
struct TSideColours {
    TColor Front; // the side the normal points to: the upper one for positive steps
    TColor Back;
};
inline constexpr TColor White{255, 255, 255};
inline constexpr TColor FrontColor{143, 235, 255};
inline constexpr TColor BackColor{255, 188, 112};
// The program's two fixed side colours, one choice of the cells' colours.
inline constexpr TSideColours SideColours{FrontColor, BackColor};

// Shading constants of a pass, in extended precision.
struct TShade {
    long double GlossPower; // 0.025 * Gloss
    long double Intensity;  // 0.02 * Light
    double Disp;
    // Each side in its colour as it is, without the light and Disp: the
    // colours then read true against a colour scale.
    bool WithoutLight = false;
    // The hue of a side the light does not fall on: each channel of the grey
    // at Disp times its channel / 255, so white leaves the grey as it is.
    TColor ShadowTint = White;
};

// The shading constants of a pass from its Light, Gloss and Disp settings.
inline TShade ShadeOf(double Light, double Gloss, double Disp, bool withoutLight = false)
{
    return {0.025L * Gloss, 0.02L * Light, Disp, withoutLight};
}

// Sets ColorR, ColorG, ColorB: the side of the cell that faces the eye, in
// its colour of sides lit when the light falls on that same side, else the
// grey at Disp in the ShadowTint; without the light, the side's colour itself.
void ShadeCell(TDraw3D& plot, const TShade& shade, const TSideColours& sides);

// The corners P1, P2, P3 of up to Capacity cells, coordinate by coordinate,
// their side colours, and what the filter settled of their colours.
struct TShadeCells {
    static constexpr size_t Capacity = 64; // a multiple of four
    double X1[Capacity], Y1[Capacity], Z1[Capacity];
    double X2[Capacity], Y2[Capacity], Z2[Capacity];
    double X3[Capacity], Y3[Capacity], Z3[Capacity];
    // Cell i's side colours, channel c (red, green, blue) in Front[c][i] and
    // Back[c][i], as doubles for the lanes; kept from one use to the next.
    double Front[3][Capacity], Back[3][Capacity];
    size_t Count = 0;
    bool Settled[Capacity];
    uint32_t Rgb[Capacity]; // red | green << 8 | blue << 16

    void SetSides(size_t i, const TSideColours& sides);
    void SetAllSides(const TSideColours& sides); // every place, Count or not
    TSideColours Sides(size_t i) const;
};

// The colour of a cell in plain doubles where that settles it beyond doubt:
//
//   const TShadeFilter filter(plot, shade); // after SetViewpoint, SetLightDir
//   uint8_t rgb[3];
//   if (!filter.Colour(P1, P2, P3, SideColours, rgb)) { /* ShadeCell decides */ }
//   filter.Colours(cells);                  // many cells: Settled[i], Rgb[i]
//
// Colour answers only when each decision (the side, lit or not, each
// channel's byte) lies farther from its boundary than the error bound of
// both computations, and nothing in ShadeCell can fault; then its colour is
// ShadeCell's.
class TShadeFilter {
public:
    TShadeFilter(const TDraw3D& plot, const TShade& shade);
    bool Colour(const TVector3& p1, const TVector3& p2, const TVector3& p3, const TSideColours& sides,
                uint8_t rgb[3]) const;
    // Colour of each cell, four or eight at a time when Vectors is set, with the same
    // operations and so the same answers. May write the places after Count.
    void Colours(TShadeCells& cells) const;

    bool Vectors = HasVectorCode(); // the processor has AVX2 and FMA; cleared, every cell goes through Colour

private:
    template <int N> // cells first .. first + 4 N - 1
    SURFACE3D_VECTOR_CODE void LaneColours(TShadeCells& cells, size_t first) const;

    bool usable_ = false;
    TVector3 eye_{}; // the eye, or the direction toward it when it lies at infinity
    bool parallel_ = false;
    TLighting lighting_;
    uint8_t unlit_[3] = {}; // red, green, blue
    bool unlitFaults_ = false;
    bool withoutLight_ = false;
};
