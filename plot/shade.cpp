#include "plot/shade.h"

#include <cmath>

#include "base/extended_math.h"
#include "geometry/vector.h"
#include "base/float_fault.h"
#include "plot/render_pass.h"

namespace {

// The low eight bits of the truncation, as a byte takes them (-1 gives 255).
uint8_t LowByte(double v) { return static_cast<uint8_t>(static_cast<uint32_t>(TruncInt(v)) & 0xFFu); }

uint8_t LitChannel(long double power, uint8_t base, double disp)
{
    double v = Store(power * base + disp);
    return v > 255 ? 255 : LowByte(v);
}

} // namespace

void ShadeCell(TDraw3D& plot, const TShade& shade)
{
    // P3 - P2 and P1 - P2 turn counter-clockwise seen from above, so for
    // positive steps the normal points to the upper side of the surface.
    TVector3 edgeA, edgeB, normal, toEye;
    VecDiff(plot, plot.P2, plot.P3, edgeA);
    VecDiff(plot, plot.P2, plot.P1, edgeB);
    Cross(plot, edgeA, edgeB, normal);
    VecDiff(plot, plot.P2, plot.Eye, toEye);
    // Both cosines need the normal's length; it is the same number twice.
    const double normalLength = VecLength(plot, normal);
    const bool front = CosAngle(plot, toEye, VecLength(plot, toEye), normal, normalLength) > 0;
    const TColor base = front ? FrontColor : BackColor;
    const double cosLight = CosAngle(plot, normal, normalLength, plot.LightDir, VecLength(plot, plot.LightDir));
    if (front ? cosLight > 0 : cosLight < 0) {
        // |cos|^(0.025 Gloss) * 0.02 Light, shared by the three channels.
        long double power =
            ExtExp(ExtLn(std::fabs(static_cast<long double>(cosLight))) * shade.GlossPower) * shade.Intensity;
        plot.ColorR = LitChannel(power, base.R, shade.Disp);
        plot.ColorG = LitChannel(power, base.G, shade.Disp);
        plot.ColorB = LitChannel(power, base.B, shade.Disp);
    } else {
        plot.ColorR = plot.ColorG = plot.ColorB = LowByte(shade.Disp);
    }
}
