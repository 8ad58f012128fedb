#include "geometry/vector.h"

#include <cmath>

#include "base/float_fault.h"

// Each routine works in extended precision and rounds only what it returns or
// stores; the sums run left to right so results match to the last bit.

void VecDiff(const TDraw3D&, TVector3 a, TVector3 b, TVector3& out)
{
    out.X = Store(static_cast<long double>(b.X) - a.X);
    out.Y = Store(static_cast<long double>(b.Y) - a.Y);
    out.Z = Store(static_cast<long double>(b.Z) - a.Z);
}

double Dot(const TDraw3D&, TVector3 a, TVector3 b)
{
    return Store((static_cast<long double>(a.X) * b.X + static_cast<long double>(a.Y) * b.Y)
                 + static_cast<long double>(a.Z) * b.Z);
}

void Cross(const TDraw3D&, TVector3 a, TVector3 b, TVector3& out)
{
    out.X = Store(static_cast<long double>(a.Y) * b.Z - static_cast<long double>(a.Z) * b.Y);
    out.Y = Store(static_cast<long double>(a.Z) * b.X - static_cast<long double>(a.X) * b.Z);
    out.Z = Store(static_cast<long double>(a.X) * b.Y - static_cast<long double>(a.Y) * b.X);
}

double VecLength(const TDraw3D&, TVector3 a)
{
    return Store(std::sqrt((static_cast<long double>(a.X) * a.X + static_cast<long double>(a.Y) * a.Y)
                           + static_cast<long double>(a.Z) * a.Z));
}

double CosAngle(const TDraw3D& plot, TVector3 a, TVector3 b)
{
    // A degenerate facet has a vanishing normal; its angle to anything is
    // taken as a right angle rather than divided by almost nothing.
    constexpr long double shortest = 1E-25L;
    double lengthA = VecLength(plot, a);
    if (lengthA < shortest)
        return 0;
    return CosAngle(plot, a, lengthA, b, VecLength(plot, b));
}

double CosAngle(const TDraw3D& plot, TVector3 a, double lengthA, TVector3 b, double lengthB)
{
    constexpr long double shortest = 1E-25L;
    if (lengthA < shortest || lengthB < shortest)
        return 0;
    return Store(Quotient(Quotient(Dot(plot, a, b), lengthA), lengthB));
}
