/*
 * Checks the colour of one triangular cell against exact channel values. Each check fills a plot
 * with three corners, an eye and a light direction, calls ShadeCell, which leaves its result in
 * that plot's ColorR, ColorG and ColorB, and compares those. The table covers which side is seen,
 * whether light reaches it, and how sums outside 0 to 255 become bytes; the last test covers
 * slanting light.
 */
#include <gtest/gtest.h>

#include "plot/shade.h"

namespace {

struct TCase {
    const char* what;
    TVector3 p1, p2, p3, eye, light;
    double light_, gloss, disp; // panel values of Light and Shine plus 10, and Disp
    uint8_t r, g, b;
};

// P1 (0,0,0), P2 (1,0,0), P3 (1,1,0) turn counter-clockwise seen from above:
// the normal is +z.
constexpr TVector3 O{0, 0, 0}, Ex{1, 0, 0}, Exy{1, 1, 0};
// Up and Down point towards the light: Up lights the side seen from Above.
constexpr TVector3 Above{0, 0, 10}, Below{0, 0, -10}, Up{0, 0, 1}, Down{0, 0, -1};

TEST(ShadeCell, SideAndLight)
{
    // Squarely lit red is 1.2 * 143 + 50 = 221.6, cut to 221. Unlit cells show Disp alone, reduced
    // to its low byte (300 - 256 = 44), whereas a lit sum above 255 stops at 255.
    const TCase cases[] = {
        {"front lit squarely", O, Ex, Exy, Above, Up, 60, 60, 50, 221, 255, 255},
        {"back lit squarely", O, Ex, Exy, Below, Down, 60, 60, 50, 255, 255, 184},
        {"channels clamp on their own", O, Ex, Exy, Below, Down, 150, 60, 50, 255, 255, 255},
        {"front, light from below", O, Ex, Exy, Above, Down, 60, 60, 50, 50, 50, 50},
        {"back, light from above", O, Ex, Exy, Below, Up, 60, 60, 50, 50, 50, 50},
        {"unlit keeps the low byte", O, Ex, Exy, Above, Down, 60, 60, 300, 44, 44, 44},
        {"unlit -1", O, Ex, Exy, Above, Down, 60, 60, -1, 255, 255, 255},
        {"edge-on is the back", O, Ex, Exy, {10, 0, 0}, Down, 60, 60, 50, 255, 255, 184},
        {"light along the cell", O, Ex, Exy, Above, {1, 0, 0}, 60, 60, 50, 50, 50, 50},
        {"degenerate cell", O, O, O, Above, Up, 60, 60, 50, 50, 50, 50},
        {"lit 255 exactly", O, Ex, Exy, Above, Up, 0, 60, 255, 255, 255, 255},
        {"lit 255.5 clamps", O, Ex, Exy, Above, Up, 0, 60, 255.5, 255, 255, 255},
        {"lit 256 clamps", O, Ex, Exy, Above, Up, 0, 60, 256, 255, 255, 255},
        {"lit 254.9 truncates", O, Ex, Exy, Above, Up, 0, 60, 254.9, 254, 254, 254},
        {"lit -1 wraps", O, Ex, Exy, Above, Up, 0, 60, -1, 255, 255, 255},
        {"unlit 256 wraps", O, Ex, Exy, Above, Down, 0, 60, 256, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        TDraw3D plot{};
        plot.P1 = c.p1;
        plot.P2 = c.p2;
        plot.P3 = c.p3;
        plot.Eye = c.eye;
        plot.LightDir = c.light;
        ShadeCell(plot, ShadeOf(c.light_, c.gloss, c.disp), SideColours);
        EXPECT_EQ(plot.ColorR, c.r) << c.what;
        EXPECT_EQ(plot.ColorG, c.g) << c.what;
        EXPECT_EQ(plot.ColorB, c.b) << c.what;
    }
}

TEST(ShadeCell, GlossSharpensTheHighlight)
{
    // cos 60 deg = 0.5; 0.5^(0.025*60) * 1.2 * 143 + 50 = 110.67...
    TDraw3D plot{};
    plot.P1 = O;
    plot.P2 = Ex;
    plot.P3 = Exy;
    plot.Eye = Above;
    // Unit length, so Z is itself the cosine to the +z normal.
    plot.LightDir = {0.8660254037844386, 0, 0.5};
    ShadeCell(plot, ShadeOf(60, 60, 50), SideColours);
    EXPECT_EQ(plot.ColorR, 110);
}

} // namespace
