#include "geometry/window.h"

#include "base/float_fault.h"

void SetWindow(TDraw3D& plot, double X1, double X2, double Y1, double Y2)
{
    // The offsets use the stored scales, so MapX(X1) and MapY(Y2) come out at
    // the image's edge with the same rounding that every later mapping sees.
    plot.ScaleX = Store(Quotient(plot.Image.Width, static_cast<long double>(X2) - X1));
    plot.ScaleY = Store(Quotient(plot.Image.Height, static_cast<long double>(Y2) - Y1));
    plot.OffsetX = Store(-static_cast<long double>(X1) * plot.ScaleX);
    plot.OffsetY = Store(static_cast<long double>(Y2) * plot.ScaleY);
}

// Rounding the unrounded extended value (not a double first) keeps a point
// that lies exactly halfway between two pixels on the even one.

int32_t MapX(const TDraw3D& plot, double u)
{
    return RoundInt(static_cast<long double>(plot.ScaleX) * u + plot.OffsetX);
}

int32_t MapY(const TDraw3D& plot, double v)
{
    // Rows grow downwards while v grows upwards.
    return RoundInt(plot.OffsetY - static_cast<long double>(plot.ScaleY) * v);
}
