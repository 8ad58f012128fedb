#pragma once
// The pixel of a point of space in plain doubles, for the many points whose
// pixel the extended-precision chain CentralProject, PlaneToUV, MapX, MapY
// settles beyond doubt:
//
//   const TProjectionFilter filter(plot); // after SetWindow and SetViewpoint
//   TPixelPoint pixel;
//   if (!filter.Pixel(x, y, z, pixel)) { /* the chain itself decides */ }
//   filter.Pixels(xs, ys, zs, count, pixels, settled); // many points
//
// Pixel answers only when the double result lies farther from the rounding
// boundary (a half) than the error bound of both computations, and no step of
// the chain can fault; then its pixel is the chain's. With the eye at
// infinity (geometry/parallel.h) the chain is PlaneToUV, MapX, MapY of the
// point itself, and so is the filter's computation.
#include <cstddef>

#include "base/plot_state.h"
#include "base/vector_code.h"

// Two doubles in one vector register: a point's column and row.
using TPair = double __attribute__((vector_size(16)));

class TProjectionFilter {
public:
    explicit TProjectionFilter(const TDraw3D& plot);
    bool Pixel(double x, double y, double z, TPixelPoint& out) const;
    // The column and the row before their rounding (m), each with the bound
    // on its distance from the chain's unrounded value; false where the
    // filter does not answer for any pixel of the point.
    bool Mapped(double x, double y, double z, TPair& m, TPair& bound) const;
    // Pixel of each point, settled[i] for its answer; four or eight at a time when
    // Vectors is set, with the same operations and so the same answers.
    void Pixels(const double* x, const double* y, const double* z, size_t count, TPixelPoint* out,
                bool* settled) const;

    bool Vectors = HasVectorCode(); // the processor has AVX2 and FMA; cleared, every point goes through Pixel

private:
    template <int N> // points 0 .. 4 N - 1
    SURFACE3D_VECTOR_CODE void LanePixels(const double* x, const double* y, const double* z, TPixelPoint* out, bool* settled) const;

    bool usable_ = false; // false when the chain faults for every point
    bool parallel_ = false; // the eye at infinity: the affine map alone
    TVector3 e_{}, n_{};
    double s_ = 0;
    TPair xuv_{}, yuv_{}, zuv_{}; // the rows of the matrix, (U, V) side by side
    TPair scale_{}, offset_{};    // (ScaleX, -ScaleY), (OffsetX, OffsetY)
    double rho_ = 0;                      // 4.02u max |ViewDir_i|
    double inverseOffset_ = 0;            // 1 / |s|
    double eyeNorm_ = 0;                  // |Eye|1
    TPair lineScale_{};                   // |Scale| |Proj row|1, column and row
    TPair floor_{};                       // absolute error terms of underflow
};
