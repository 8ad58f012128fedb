/*
 * Checks the geometry behind a 3D plot: vector arithmetic, the mapping of window coordinates to
 * pixels, the view matrix and the central projection onto the picture plane. The state sits in a
 * TDraw3D that the tests build afresh, so the order of calls matters: the image size comes first,
 * then SetWindow ahead of MapX and MapY, or SetViewpoint ahead of CentralProject and PlaneToUV.
 * Expected values are listed numbers or are worked out from sines and cosines. Arithmetic without
 * a usable result must surface as a FloatFault, whose kind is compared too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "geometry/vector.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "base/float_fault.h"
#include "raster/draw.h"

namespace {

// The listed values are given to six decimals.
constexpr double sixDecimals = 5.01e-7;

// A tolerance of 0 demands equal components, though -0 still passes for 0. A NaN component fails
// at any tolerance, because no comparison with it holds.
void ExpectVector(const TVector3& actual, const TVector3& expected, double tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what << " X";
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what << " Y";
    EXPECT_NEAR(actual.Z, expected.Z, tolerance) << what << " Z";
}

// A plot state with the 500 x 500 image of the view window.
TDraw3D ViewWindow()
{
    TDraw3D plot{};
    SetupImage(plot, 500, 500);
    return plot;
}

TEST(Vector, DiffCrossLength)
{
    const TDraw3D plot{};
    TVector3 out{};
    // The first argument is taken from the second: 4 - 1 = 3, 6 - 2 = 4, 8 - 3 = 5. The length
    // below is then sqrt(9 + 16 + 25) = sqrt(50).
    VecDiff(plot, {1, 2, 3}, {4, 6, 8}, out);
    ExpectVector(out, {3, 4, 5}, 0, "VecDiff");
    EXPECT_NEAR(VecLength(plot, out), 7.0710678, 1e-7);
    EXPECT_DOUBLE_EQ(VecLength(plot, out), std::sqrt(50.0));

    struct Case {
        TVector3 a, b, cross;
    };
    // The unit vectors fix the handedness: X cross Y is +Z, and swapping the two flips the sign.
    // The last row mixes all components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case& c : cases) {
        Cross(plot, c.a, c.b, out);
        ExpectVector(out, c.cross, 0, "Cross");
    }
}

TEST(Vector, OutputMayBeAnInput)
{
    const TDraw3D plot{};
    TVector3 a{1, 0, 0};
    // Cross has to finish reading its inputs before it writes. If X were stored first, a.X would
    // turn from 1 into 0, and Z = a.X*b.Y - a.Y*b.X would come out as 0 instead of 1.
    Cross(plot, a, {0, 1, 0}, a);
    ExpectVector(a, {0, 0, 1}, 0, "Cross into a");
    TVector3 b{4, 6, 8};
    VecDiff(plot, {1, 2, 3}, b, b);
    ExpectVector(b, {3, 4, 5}, 0, "VecDiff into b");
}

TEST(Vector, CosAngle)
{
    const TDraw3D plot{};
    struct Case {
        TVector3 a, b;
        double cosine;
    };
    // A vector shorter than about 1E-25 counts as having no direction, and the cosine is then 0
    // instead of a division by a vanishing length. The bound holds for either argument, so the
    // short vector appears on both sides.
    const Case cases[] = {
        {{1, 0, 0}, {5, 0, 0}, 1},
        {{1, 0, 0}, {-2, 0, 0}, -1},
        {{1, 0, 0}, {0, 3, 0}, 0},
        {{0, 0, 0}, {1, 2, 3}, 0},
        {{1, 2, 3}, {0, 0, 0}, 0},
        {{1, 2, 3}, {1E-26, 0, 0}, 0},
        {{1E-26, 0, 0}, {1, 2, 3}, 0},
        // 1E-25 as a double lies a hair above the extended bound; the double
        // below it does not.
        {{1E-25, 0, 0}, {2, 0, 0}, 1},
        {{0, 0, 2}, {0, 0, 1E-25}, 1},
        {{std::nextafter(1E-25, 0.0), 0, 0}, {2, 0, 0}, 0},
        {{1, 1, 0}, {1, 0, 0}, std::sqrt(0.5)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CosAngle(plot, c.a, c.b), c.cosine, 1e-15) << c.a.X << " " << c.b.X;
}

TEST(Vector, ResultOutsideDoubleOverflows)
{
    const TDraw3D plot{};
    TVector3 out{};
    try {
        // 1e308 - (-1e308) is 2e308, above the largest double of about 1.8e308. The fault has to
        // come from storing the result, since extended precision could still hold it.
        VecDiff(plot, {-1e308, 0, 0}, {1e308, 0, 0}, out);
        FAIL() << "no fault";
    } catch (const FloatFault& fault) {
        EXPECT_EQ(fault.Kind(), FaultKind::Overflow);
    }
    // The square inside the length stays in range in extended precision.
    EXPECT_DOUBLE_EQ(VecLength(plot, {1e200, 0, 0}), 1e200);
}

TEST(Window, Mapping)
{
    struct Case {
        double X1, X2, Y1, Y2;
        double u;
        int32_t column;
        double v;
        int32_t row;
    };
    // Rows count downwards while v counts upwards, so the top edge Y2 is row 0. For v = 0 in the
    // first window the row is 2.5 * 500 / 6.5 = 192.3, hence 192. Points outside the window are
    // not clipped: they give negative columns or rows past 500.
    const Case cases[] = {
        {-3.5, 3, -4, 2.5, -3.5, 0, 2.5, 0},
        {-3.5, 3, -4, 2.5, 0, 269, 0, 192},
        {-3.5, 3, -4, 2.5, 3, 500, -4, 500},
        // Halfway cases go to the even neighbour.
        {0, 500, 0, 500, 2.5, 2, 0.5, 500},
        {0, 500, 0, 500, 3.5, 4, 1.5, 498},
        {0, 500, 0, 500, -1.5, -2, -2.5, 502},
        {0, 500, 0, 500, -2.5, -2, 500.5, 0},
        // A hair off a half in extended precision, exactly a half once
        // rounded to a double: the unrounded value decides.
        {-3.5, 3, -4, 2.5, -6.6395, -241, -9.8435, 949},
        {-3.5, 3, -4, 2.5, -6.6005, -239, -9.8305, 949},
        // Reversed edges mirror the picture instead of failing.
        {3, -3.5, 2.5, -4, 3, 0, -4, 0},
    };
    for (const Case& c : cases) {
        // A new plot for each case keeps the coefficients of the previous window out of this one.
        TDraw3D plot = ViewWindow();
        SetWindow(plot, c.X1, c.X2, c.Y1, c.Y2);
        EXPECT_EQ(MapX(plot, c.u), c.column) << "u " << c.u;
        EXPECT_EQ(MapY(plot, c.v), c.row) << "v " << c.v;
    }
}

TEST(Window, Coefficients)
{
    TDraw3D plot = ViewWindow();
    SetWindow(plot, -3.5, 3, -4, 2.5);
    // The scale is 500 / 6.5 pixels per unit. The offsets are the pixel position of the point (0,
    // 0): 3.5 * 76.923077 = 269.230769 from the left and 2.5 * 76.923077 = 192.307692 from the
    // top. ScaleY is positive, so a row is OffsetY minus ScaleY * v.
    EXPECT_NEAR(plot.ScaleX, 76.923077, sixDecimals);
    EXPECT_NEAR(plot.ScaleY, 76.923077, sixDecimals);
    EXPECT_NEAR(plot.OffsetX, 269.230769, sixDecimals);
    EXPECT_NEAR(plot.OffsetY, 192.307692, sixDecimals);
}

struct FaultCase {
    const char* name;
    std::function<void()> run;
    FaultKind kind;
};

// Runs every case even after one fails, because ADD_FAILURE and EXPECT_EQ do not leave the loop.
// An exception of another type is not caught here and ends the whole test.
void ExpectFaults(const std::vector<FaultCase>& cases)
{
    for (const FaultCase& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name << ": no fault";
        } catch (const FloatFault& fault) {
            EXPECT_EQ(fault.Kind(), c.kind) << c.name;
        }
    }
}

TEST(Window, Faults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The scale case divides 500 by 1e-320, about 5e322 and too large for a double. The column
    // case reaches 3e7 * 76.9, about 2.3e9, past the 32-bit limit of 2147483647. The last case
    // skips the set-up on purpose, so that its scale is still 0 and 0 times infinity has no value.
    ExpectFaults({
        {"equal left and right edges", [] { TDraw3D p = ViewWindow(); SetWindow(p, 1, 1, -4, 2.5); },
         FaultKind::DivisionByZero},
        {"equal bottom and top edges", [] { TDraw3D p = ViewWindow(); SetWindow(p, -3.5, 3, 2, 2); },
         FaultKind::DivisionByZero},
        {"scale beyond the doubles", [] { TDraw3D p = ViewWindow(); SetWindow(p, 0, 1e-320, 0, 1); },
         FaultKind::Overflow},
        {"column beyond 32 bits", [] { TDraw3D p = ViewWindow(); SetWindow(p, -3.5, 3, -4, 2.5); MapX(p, 3e7); },
         FaultKind::InvalidOperation},
        {"row beyond 32 bits", [] { TDraw3D p = ViewWindow(); SetWindow(p, -3.5, 3, -4, 2.5); MapY(p, -1e300); },
         FaultKind::InvalidOperation},
        {"column of NaN", [nan] { TDraw3D p = ViewWindow(); SetWindow(p, -3.5, 3, -4, 2.5); MapX(p, nan); },
         FaultKind::InvalidOperation},
        {"zero scale times infinity", [inf] { TDraw3D p{}; MapX(p, inf); }, FaultKind::InvalidOperation},
    });
}

TEST(Window, LargestColumnsStillMap)
{
    TDraw3D plot = ViewWindow();
    // A window of 0 to 500 over 500 pixels has scale 1 and offset 0, so u is itself the column and
    // the exact limits of int32_t can be tried.
    SetWindow(plot, 0, 500, 0, 500);
    EXPECT_EQ(MapX(plot, 2147483647.0), 2147483647);
    // The smallest int is written as a difference because 2147483648 does not fit in an int before
    // the minus sign applies.
    EXPECT_EQ(MapX(plot, -2147483648.0), -2147483647 - 1);
}

// The six matrix entries in the order XU, XV, YU, YV, ZU, ZV.
std::vector<double> Matrix(const TDraw3D& plot)
{
    return {plot.ProjXU, plot.ProjXV, plot.ProjYU, plot.ProjYV, plot.ProjZU, plot.ProjZV};
}

TEST(Viewpoint, PanelDefaults)
{
    TDraw3D plot = ViewWindow();
    // The eye is written through the second argument, here the plot's own field. With a = 20 and b
    // = 30 degrees, ViewDir is (cos a cos b, sin a cos b, sin b), and Eye is that direction times
    // the distance 7.
    SetViewpoint(plot, plot.Eye, 20, 30, 7);
    EXPECT_EQ(plot.ProjectionKind, 2);
    ExpectVector(plot.Eye, {5.696584, 2.073387, 3.5}, sixDecimals, "Eye");
    ExpectVector(plot.ViewDir, {0.813798, 0.296198, 0.5}, sixDecimals, "ViewDir");
    const std::vector<double> expected{-0.342020, -0.469846, 0.939693, -0.171010, 0, 0.866025};
    const std::vector<double> actual = Matrix(plot);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], sixDecimals) << "entry " << i;
}

TEST(Viewpoint, Quadrants)
{
    struct Case {
        double alfa, beta;
        std::vector<double> matrix; // the first four entries, or all six
        TVector3 viewDir;           // checked unless X is NaN
    };
    // NaN marks a direction that is not listed. It has to be tested with isnan, as NaN is unequal
    // even to itself.
    const double unchecked = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {135, 30, {-0.707107, 0.353553, -0.707107, -0.353553}, {unchecked, 0, 0}},
        {180, 30, {0, 0.5, -1, 0}, {-0.866025, 0, 0.5}},
        {225, 30, {0.707107, 0.353553, -0.707107, 0.353553}, {unchecked, 0, 0}},
        {270, 30, {1, 0, 0, 0.5}, {0, -0.866025, 0.5}},
        {300, 30, {0.866025, -0.25, 0.5, 0.433013}, {unchecked, 0, 0}},
        // Outside 0..360 nothing is brought into range.
        {-30, 30, {-0.5, -0.433013, 0.866025, -0.25}, {0.75, -0.433013, 0.5}},
        {400, 30, {0.642788, -0.383022, 0.766044, 0.321394}, {0.663414, 0.556670, 0.5}},
        // From beyond the zenith the picture is upside down.
        {45, 120, {-0.707107, -0.612372, 0.707107, -0.612372, 0, -0.5}, {unchecked, 0, 0}},
        // A reduced angle of 90 leaves 1 - c*c a hair off zero.
        {90, 30, {-1, 0, 0, -0.5}, {0, 0.866025, 0.5}},
    };
    for (const Case& c : cases) {
        TDraw3D plot = ViewWindow();
        SetViewpoint(plot, plot.Eye, c.alfa, c.beta, 7);
        const std::vector<double> actual = Matrix(plot);
        // The bound is the size of the listed matrix, so rows with four entries leave ZU and ZV
        // unchecked.
        for (size_t i = 0; i < c.matrix.size(); ++i)
            EXPECT_NEAR(actual[i], c.matrix[i], sixDecimals) << "Alfa " << c.alfa << " entry " << i;
        if (!std::isnan(c.viewDir.X))
            ExpectVector(plot.ViewDir, c.viewDir, sixDecimals, "ViewDir at Alfa " + std::to_string(c.alfa));
    }
}

TEST(Viewpoint, MatchesClosedFormAllRound)
{
    // Inside 0 < Alfa < 360 and 0 < Beta < 90 the quarter-turns and the mirror
    // must give the true view: the picture axes of the eye direction.
    const double degree = 3.14159265358979323846 / 180;
    // Starting at 1 and stepping by 7.5, Alfa runs to 353.5 and never lands on a right angle;
    // those have their own test. Beta takes 5, 25, 45, 65 and 85.
    for (double alfa = 1; alfa < 360; alfa += 7.5) {
        for (double beta = 5; beta < 90; beta += 20) {
            TDraw3D plot = ViewWindow();
            SetViewpoint(plot, plot.Eye, alfa, beta, 7);
            const double a = alfa * degree, b = beta * degree;
            const std::vector<double> expected{-std::sin(a), -std::cos(a) * std::sin(b), std::cos(a),
                                               -std::sin(a) * std::sin(b), 0, std::cos(b)};
            const std::vector<double> actual = Matrix(plot);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR(actual[i], expected[i], 1e-12) << alfa << "/" << beta << " entry " << i;
            ExpectVector(plot.ViewDir, {std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)}, 1e-12,
                         "ViewDir");
            // Built from the computed ViewDir, so this checks only that the eye lies 7 units along
            // it. The direction was checked just before.
            ExpectVector(plot.Eye, {7 * plot.ViewDir.X, 7 * plot.ViewDir.Y, 7 * plot.ViewDir.Z}, 1e-12, "Eye");
        }
    }
}

TEST(Viewpoint, RightAnglesDoNotFault)
{
    // 360 has to work although Alfa 0 is a division by zero in the fault cases below, so the two
    // are not interchangeable.
    for (double alfa : {90.0, 180.0, 270.0, 360.0}) {
        TDraw3D plot = ViewWindow();
        EXPECT_NO_THROW(SetViewpoint(plot, plot.Eye, alfa, 30, 7)) << alfa;
        EXPECT_NEAR(plot.ProjZV, 0.866025, sixDecimals);
        // XU and YU are the horizontal picture axis, which must keep length 1 whatever Alfa is.
        EXPECT_NEAR(std::hypot(plot.ProjXU, plot.ProjYU), 1, 1e-12) << alfa;
    }
}

TEST(Viewpoint, Faults)
{
    ExpectFaults({
        {"Alfa 0", [] { TDraw3D p = ViewWindow(); SetViewpoint(p, p.Eye, 0, 30, 7); }, FaultKind::DivisionByZero},
        {"Beta 0", [] { TDraw3D p = ViewWindow(); SetViewpoint(p, p.Eye, 20, 0, 7); }, FaultKind::DivisionByZero},
        {"Alfa and Beta 0", [] { TDraw3D p = ViewWindow(); SetViewpoint(p, p.Eye, 0, 0, 7); },
         FaultKind::DivisionByZero},
        {"point level with the eye",
         [] {
             TDraw3D p = ViewWindow();
             SetViewpoint(p, p.Eye, 20, 30, 7);
             TVector3 out;
             // The projection divides by the eye's distance minus the point's distance along
             // ViewDir. For the eye itself that is 7 - 7, a division of 7 by 0. With distance 0
             // and the point at the origin, the next case divides 0 by 0, which is an invalid
             // operation instead.
             CentralProject(p, p.Eye, out);
         },
         FaultKind::DivisionByZero},
        {"eye at the origin, point at the origin",
         [] {
             TDraw3D p = ViewWindow();
             SetViewpoint(p, p.Eye, 20, 30, 0);
             TVector3 out;
             CentralProject(p, {0, 0, 0}, out);
         },
         FaultKind::InvalidOperation},
    });
}

TEST(Viewpoint, LightDirection)
{
    TDraw3D plot = ViewWindow();
    SetLightDir(plot, plot.LightDir, 60, 30);
    // The same angle convention as for the eye: cos 60 * cos 30 = 0.433013, sin 60 * cos 30 = 0.75
    // and sin 30 = 0.5.
    ExpectVector(plot.LightDir, {0.433013, 0.75, 0.5}, sixDecimals, "LightDir");
}

TEST(Projection, CentralProject)
{
    TDraw3D plot = ViewWindow();
    // Must precede the table, whose last two rows read the matrix, the eye and the direction while
    // it is being built.
    SetViewpoint(plot, plot.Eye, 20, 30, 7);
    struct Case {
        TVector3 point, image;
        double tolerance;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 1e-15},
        {{2, 2, -4}, {1.880057, 1.997619, -4.243353}, sixDecimals},
        // The horizontal picture axis lies on the picture plane already.
        {{plot.ProjXU, plot.ProjYU, 0}, {plot.ProjXU, plot.ProjYU, 0}, 1e-15},
        // One unit behind the eye and one to the right: the ray meets the
        // plane at t = -7, reversed, seven units to the left.
        {{plot.Eye.X + plot.ViewDir.X + plot.ProjXU, plot.Eye.Y + plot.ViewDir.Y + plot.ProjYU,
          plot.Eye.Z + plot.ViewDir.Z},
         {-7 * plot.ProjXU, -7 * plot.ProjYU, 0},
         1e-13},
    };
    for (const Case& c : cases) {
        TVector3 out;
        CentralProject(plot, c.point, out);
        ExpectVector(out, c.image, c.tolerance, "image of " + std::to_string(c.point.X));
        // The picture plane passes through the origin at right angles to ViewDir, so an image on
        // it has no component along that direction.
        EXPECT_NEAR(Dot(plot, out, plot.ViewDir), 0, 1e-14) << "not on the picture plane";
    }
}

TEST(Projection, EyeAtTheOriginIsNotAFault)
{
    TDraw3D plot = ViewWindow();
    SetViewpoint(plot, plot.Eye, 20, 30, 0);
    for (TVector3 point : {TVector3{2, 2, -4}, TVector3{1, 0, 0}, TVector3{-3, 5, 7}}) {
        // The ones make sure that zeros in the result were written by CentralProject. With the eye
        // at the origin the ray parameter is 0 over a non-zero number, so the image is the eye's
        // own position.
        TVector3 out{1, 1, 1};
        CentralProject(plot, point, out);
        ExpectVector(out, {0, 0, 0}, 0, "image");
    }
}

TEST(Projection, PlaneToUV)
{
    TDraw3D plot = ViewWindow();
    SetViewpoint(plot, plot.Eye, 20, 30, 7);
    TPlanePoint out{};
    PlaneToUV(plot, {0, 0, 0}, out);
    EXPECT_EQ(out.U, 0);
    EXPECT_EQ(out.V, 0);
    // A unit vector picks out one row of the matrix, which is why these comparisons can be exact.
    PlaneToUV(plot, {1, 0, 0}, out);
    EXPECT_EQ(out.U, plot.ProjXU);
    EXPECT_EQ(out.V, plot.ProjXV);
    PlaneToUV(plot, {0, 0, 1}, out);
    EXPECT_EQ(out.U, 0);
    EXPECT_EQ(out.V, plot.ProjZV);
    // The eye direction itself has no extent on the picture.
    PlaneToUV(plot, plot.ViewDir, out);
    EXPECT_NEAR(out.U, 0, 1e-15);
    EXPECT_NEAR(out.V, 0, 1e-15);
}

} // namespace
