#include "geometry/viewpoint.h"

#include <cmath>

#include "geometry/vector.h"
#include "base/float_fault.h"

namespace {

constexpr long double pi = 3.14159265358979323846264338327950288L;

long double Radians(double degrees)
{
    return (pi * degrees) * (1.0L / 180);
}

// The floating-point unit's sine and cosine give up beyond 2^63 and leave 0.
constexpr long double trigRange = 9223372036854775808.0L;

long double Sine(long double x)
{
    return std::fabs(x) < trigRange ? std::sin(x) : 0;
}

long double Cosine(long double x)
{
    return std::fabs(x) < trigRange ? std::cos(x) : 0;
}

// Cosine of the angle between p and q, with no guard for short vectors: the
// trace construction never hands over a vanishing one.
double PlainCosine(const TDraw3D& plot, TVector3 p, TVector3 q)
{
    return Store(Quotient(Quotient(Dot(plot, p, q), VecLength(plot, p)), VecLength(plot, q)));
}

// sqrt(1 - c^2) for a cosine c. When the angle is exactly 0 or 180 degrees
// rounding can leave |c| a hair above 1; the sine is then zero, not invalid.
long double SineOf(double c)
{
    long double square = 1 - static_cast<long double>(c) * c;
    return square > 0 ? std::sqrt(square) : 0;
}

} // namespace

void SetViewpoint(TDraw3D& plot, TVector3& eye, double Alfa, double Beta, double D)
{
    plot.ProjectionKind = 2;
    const long double alfa = Radians(Alfa);
    const long double beta = Radians(Beta);
    eye.X = Store((Cosine(alfa) * D) * Cosine(beta));
    eye.Y = Store((Sine(alfa) * D) * Cosine(beta));
    eye.Z = Store(Sine(beta) * D);

    // The matrix is built for a view from the first quadrant and turned
    // afterwards, so the angle is brought below 90 degrees by quarter-turns
    // (at most two; from 270 on two sign changes finish the job instead).
    double reduced = Alfa;
    int quarterTurns = 0;
    if (reduced > 90) {
        reduced = Store(reduced - 90.0L);
        ++quarterTurns;
        if (reduced > 90) {
            reduced = Store(reduced - 90.0L);
            ++quarterTurns;
        }
    }
    const long double alfaReduced = Radians(reduced);
    TVector3 V{Store(Cosine(alfaReduced) * Cosine(beta)), Store(Sine(alfaReduced) * Cosine(beta)),
               Store(Sine(beta))};
    plot.ViewDir = V;

    // The axes pierce the plane that touches the unit sphere at V in A, B and
    // C; V is the foot of the perpendicular from the origin O onto it. The
    // angles of the triangle A, B, C at V and at its corners give the lengths
    // of the images of the x and y unit vectors and their angles to the image
    // of the z axis.
    const TVector3 A{Store(Quotient(1, V.X)), 0, 0};
    const TVector3 B{0, Store(Quotient(1, V.Y)), 0};
    const TVector3 C{0, 0, Store(Quotient(1, V.Z))};
    const TVector3 O{0, 0, 0};
    TVector3 p;
    TVector3 q;
    VecDiff(plot, V, A, p);
    VecDiff(plot, V, C, q);
    const double cXZ = PlainCosine(plot, p, q);
    VecDiff(plot, V, B, p);
    VecDiff(plot, V, C, q);
    const double cYZ = PlainCosine(plot, p, q);
    VecDiff(plot, A, O, p);
    VecDiff(plot, A, V, q);
    const double fX = PlainCosine(plot, p, q);
    VecDiff(plot, B, O, p);
    VecDiff(plot, B, V, q);
    const double fY = PlainCosine(plot, p, q);

    plot.ProjXU = Store(SineOf(cXZ) * -static_cast<long double>(fX));
    plot.ProjXV = Store(static_cast<long double>(fX) * cXZ);
    plot.ProjYU = Store(SineOf(cYZ) * fY);
    plot.ProjYV = Store(static_cast<long double>(fY) * cYZ);
    plot.ProjZU = 0;
    plot.ProjZV = Store(Cosine(beta));

    if (Alfa <= 90)
        return;
    plot.ViewDir = {Store(Cosine(alfa) * Cosine(beta)), Store(Sine(alfa) * Cosine(beta)), Store(Sine(beta))};
    if (Alfa >= 270) {
        // The magnitudes above took sin Alfa as positive; from the fourth
        // quadrant it is negative, so the two entries that carry it flip.
        plot.ProjXU = -plot.ProjXU;
        plot.ProjYV = -plot.ProjYV;
        return;
    }
    for (int turn = 0; turn < quarterTurns; ++turn) {
        // With the eye a quarter-turn further round z, the x axis shows where
        // the nearer view showed -y, and the y axis where it showed x.
        const double xu = plot.ProjXU;
        const double xv = plot.ProjXV;
        plot.ProjXU = -plot.ProjYU;
        plot.ProjXV = -plot.ProjYV;
        plot.ProjYU = xu;
        plot.ProjYV = xv;
    }
}

void SetLightDir(TDraw3D&, TVector3& light, double AlfaLight, double BetaLight)
{
    const long double alfa = Radians(AlfaLight);
    const long double beta = Radians(BetaLight);
    light.X = Store(Cosine(alfa) * Cosine(beta));
    light.Y = Store(Sine(alfa) * Cosine(beta));
    light.Z = Store(Sine(beta));
}

double PlaneOffset(const TDraw3D& plot)
{
    const TVector3 E = plot.Eye;
    const TVector3 N = plot.ViewDir;
    return Store((-static_cast<long double>(N.X) * E.X - static_cast<long double>(N.Y) * E.Y)
                 - static_cast<long double>(N.Z) * E.Z);
}

void CentralProject(const TDraw3D& plot, TVector3 P, TVector3& out)
{
    // out = E + t (P - E) with t chosen so that N . out = 0. A point level
    // with the eye (d = 0) has no image and divides by zero.
    const TVector3 E = plot.Eye;
    const TVector3 N = plot.ViewDir;
    const double s = PlaneOffset(plot);
    const long double d = ((static_cast<long double>(P.X) - E.X) * N.X + (static_cast<long double>(P.Y) - E.Y) * N.Y)
                          + (static_cast<long double>(P.Z) - E.Z) * N.Z;
    const double t = Store(Quotient(s, d));
    out.X = Store((static_cast<long double>(P.X) - E.X) * t + E.X);
    out.Y = Store((static_cast<long double>(P.Y) - E.Y) * t + E.Y);
    out.Z = Store((static_cast<long double>(P.Z) - E.Z) * t + E.Z);
}

void PlaneToUV(const TDraw3D& plot, TVector3 P, TPlanePoint& out)
{
    out.U = Store((static_cast<long double>(plot.ProjXU) * P.X + static_cast<long double>(plot.ProjYU) * P.Y)
                  + static_cast<long double>(plot.ProjZU) * P.Z);
    out.V = Store((static_cast<long double>(plot.ProjXV) * P.X + static_cast<long double>(plot.ProjYV) * P.Y)
                  + static_cast<long double>(plot.ProjZV) * P.Z);
}
