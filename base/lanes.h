#pragma once
// Doubles four to a vector register, and N registers worked side by side, for
// the fast paths that must give the scalar code's numbers bit for bit:
//
//   SURFACE3D_VECTOR_CODE void Kernel(const double* p) // called only where the
//   {                                                    // processor has AVX2 and FMA
//       using namespace lanes;
//       const V<2> a = Load<2>(p), b = a * a + All<2>(1);  // eight lanes
//       const unsigned bits = Mask(Less(b, All<2>(4)));    // bit i for lane i
//   }
//
// Each operation rounds as the scalar one does (the core is built without
// fusing products into sums). The chains of the fast paths are long and
// wait on every step, so N independent groups going through each operation
// side by side let one group's work fill the others' waits. Only on x86-64.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "base/vector_code.h"

// The helpers below: each inlined, since a vector type passed on the stack
// to a call is not aligned the way the vector instructions want it.
#define SURFACE3D_LANES [[gnu::always_inline, gnu::target("avx2,fma")]] inline

namespace lanes {

template <int N>
struct V {
    __m256d G[N];
};
template <int N>
struct I { // 64-bit integers
    __m256i G[N];
};

// Each operation once per group.
#define SURFACE3D_EACH(type, expression) \
    type r;                              \
    for (int g = 0; g < N; ++g) r.G[g] = expression; \
    return r

template <int N> SURFACE3D_LANES V<N> All(double v) { SURFACE3D_EACH(V<N>, _mm256_set1_pd(v)); }
template <int N> SURFACE3D_LANES I<N> AllBits(int64_t v) { SURFACE3D_EACH(I<N>, _mm256_set1_epi64x(v)); }
template <int N> SURFACE3D_LANES V<N> Load(const double* p) { SURFACE3D_EACH(V<N>, _mm256_loadu_pd(p + 4 * g)); }
template <int N> SURFACE3D_LANES V<N> operator+(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_add_pd(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES V<N> operator-(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_sub_pd(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES V<N> operator*(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_mul_pd(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES V<N> operator/(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_div_pd(a.G[g], b.G[g])); }
// The exact error a * b - p of the rounded product p, by a fused multiply-add.
template <int N> SURFACE3D_LANES V<N> ProductError(V<N> a, V<N> b, V<N> p) { SURFACE3D_EACH(V<N>, _mm256_fmsub_pd(a.G[g], b.G[g], p.G[g])); }
// The nearest integer, ties to even.
template <int N> SURFACE3D_LANES V<N> Nearest(V<N> a) { SURFACE3D_EACH(V<N>, _mm256_round_pd(a.G[g], _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)); }
template <int N> SURFACE3D_LANES V<N> Sqrt(V<N> a) { SURFACE3D_EACH(V<N>, _mm256_sqrt_pd(a.G[g])); }
template <int N> SURFACE3D_LANES V<N> Abs(V<N> a) { SURFACE3D_EACH(V<N>, _mm256_andnot_pd(_mm256_set1_pd(-0.0), a.G[g])); }
// Ordered comparisons: false on NaN, as the scalar ones.
template <int N> SURFACE3D_LANES V<N> Less(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_cmp_pd(a.G[g], b.G[g], _CMP_LT_OQ)); }
template <int N> SURFACE3D_LANES V<N> LessEq(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_cmp_pd(a.G[g], b.G[g], _CMP_LE_OQ)); }
template <int N> SURFACE3D_LANES V<N> Greater(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_cmp_pd(a.G[g], b.G[g], _CMP_GT_OQ)); }
template <int N> SURFACE3D_LANES V<N> GreaterEq(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_cmp_pd(a.G[g], b.G[g], _CMP_GE_OQ)); }
template <int N> SURFACE3D_LANES V<N> Equal(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_cmp_pd(a.G[g], b.G[g], _CMP_EQ_OQ)); }
// Not a, and b.
template <int N> SURFACE3D_LANES V<N> AndNot(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_andnot_pd(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES V<N> And(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_and_pd(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES V<N> Or(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_or_pd(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES V<N> Xor(V<N> a, V<N> b) { SURFACE3D_EACH(V<N>, _mm256_xor_pd(a.G[g], b.G[g])); }
// `yes` where the mask is set, else `no`.
template <int N> SURFACE3D_LANES V<N> Choose(V<N> mask, V<N> yes, V<N> no) { SURFACE3D_EACH(V<N>, _mm256_blendv_pd(no.G[g], yes.G[g], mask.G[g])); }
template <int N> SURFACE3D_LANES I<N> Bits(V<N> a) { SURFACE3D_EACH(I<N>, _mm256_castpd_si256(a.G[g])); }
template <int N> SURFACE3D_LANES V<N> FromBits(I<N> a) { SURFACE3D_EACH(V<N>, _mm256_castsi256_pd(a.G[g])); }
template <int N> SURFACE3D_LANES I<N> operator&(I<N> a, I<N> b) { SURFACE3D_EACH(I<N>, _mm256_and_si256(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES I<N> operator|(I<N> a, I<N> b) { SURFACE3D_EACH(I<N>, _mm256_or_si256(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES I<N> operator+(I<N> a, I<N> b) { SURFACE3D_EACH(I<N>, _mm256_add_epi64(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES I<N> operator-(I<N> a, I<N> b) { SURFACE3D_EACH(I<N>, _mm256_sub_epi64(a.G[g], b.G[g])); }
template <int S, int N> SURFACE3D_LANES I<N> ShiftRight(I<N> a) { SURFACE3D_EACH(I<N>, _mm256_srli_epi64(a.G[g], S)); }
template <int S, int N> SURFACE3D_LANES I<N> ShiftLeft(I<N> a) { SURFACE3D_EACH(I<N>, _mm256_slli_epi64(a.G[g], S)); }
template <int N> SURFACE3D_LANES V<N> Gather(const double* table, I<N> index) { SURFACE3D_EACH(V<N>, _mm256_i64gather_pd(table, index.G[g], 8)); }
// Lanes where both truncate to the same int32.
template <int N> SURFACE3D_LANES V<N> SameTruncation(V<N> a, V<N> b)
{
    SURFACE3D_EACH(V<N>, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(
                             _mm_cmpeq_epi32(_mm256_cvttpd_epi32(a.G[g]), _mm256_cvttpd_epi32(b.G[g])))));
}
// lo <= a <= hi, as signed integers, for the lanes of a double mask.
template <int N> SURFACE3D_LANES V<N> InRange(I<N> a, int64_t lo, int64_t hi)
{
    SURFACE3D_EACH(V<N>, _mm256_castsi256_pd(_mm256_andnot_si256(
                             _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(lo), a.G[g]),
                                             _mm256_cmpgt_epi64(a.G[g], _mm256_set1_epi64x(hi))),
                             _mm256_set1_epi64x(-1))));
}
// A whole number as a 64-bit integer, held within lo .. hi (int32 bounds).
template <int N> SURFACE3D_LANES I<N> RoundedInt(V<N> a, int32_t lo, int32_t hi)
{
    SURFACE3D_EACH(I<N>, _mm256_cvtepi32_epi64(
                             _mm_max_epi32(_mm_min_epi32(_mm256_cvtpd_epi32(a.G[g]), _mm_set1_epi32(hi)), _mm_set1_epi32(lo))));
}

// Stores the lanes of a whose mask is set; the others keep their memory.
template <int N> SURFACE3D_LANES void StoreWhere(V<N> mask, V<N> a, double* out)
{
    for (int g = 0; g < N; ++g) _mm256_maskstore_pd(out + 4 * g, _mm256_castpd_si256(mask.G[g]), a.G[g]);
}

// A bit per lane, lane 0 lowest.
template <int N> SURFACE3D_LANES unsigned Mask(V<N> a)
{
    unsigned m = 0;
    for (int g = 0; g < N; ++g) m |= static_cast<unsigned>(_mm256_movemask_pd(a.G[g])) << (4 * g);
    return m;
}

// Each lane of a and of b truncated to an int32, stored in pairs: a0 b0 a1 b1 ...
// (8 N words; any type of two int32 fields may be written so).
template <int N> SURFACE3D_LANES void StoreTruncatedPairs(V<N> a, V<N> b, void* out)
{
    auto* words = static_cast<__m128i*>(out);
    for (int g = 0; g < N; ++g) {
        const __m128i ta = _mm256_cvttpd_epi32(a.G[g]), tb = _mm256_cvttpd_epi32(b.G[g]);
        _mm_storeu_si128(words + 2 * g, _mm_unpacklo_epi32(ta, tb));
        _mm_storeu_si128(words + 2 * g + 1, _mm_unpackhi_epi32(ta, tb));
    }
}

// Four lanes of 32-bit integers per group.
template <int N>
struct I32 {
    __m128i G[N];
};
// Each lane truncated to an int32.
template <int N> SURFACE3D_LANES I32<N> Truncated(V<N> a) { SURFACE3D_EACH(I32<N>, _mm256_cvttpd_epi32(a.G[g])); }
// A double lane mask as a 32-bit one.
template <int N> SURFACE3D_LANES I32<N> Narrow(V<N> mask)
{
    SURFACE3D_EACH(I32<N>, _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask.G[g]),
                                                                              _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7))));
}
template <int N> SURFACE3D_LANES I32<N> All32(int32_t v) { SURFACE3D_EACH(I32<N>, _mm_set1_epi32(v)); }
template <int N> SURFACE3D_LANES I32<N> operator&(I32<N> a, I32<N> b) { SURFACE3D_EACH(I32<N>, _mm_and_si128(a.G[g], b.G[g])); }
template <int N> SURFACE3D_LANES I32<N> operator|(I32<N> a, I32<N> b) { SURFACE3D_EACH(I32<N>, _mm_or_si128(a.G[g], b.G[g])); }
template <int S, int N> SURFACE3D_LANES I32<N> ShiftLeft32(I32<N> a) { SURFACE3D_EACH(I32<N>, _mm_slli_epi32(a.G[g], S)); }
// b where the 32-bit mask is set, else a.
template <int N> SURFACE3D_LANES I32<N> Choose32(I32<N> mask, I32<N> b, I32<N> a)
{
    SURFACE3D_EACH(I32<N>, _mm_blendv_epi8(a.G[g], b.G[g], mask.G[g]));
}
template <int N> SURFACE3D_LANES void Store32(I32<N> a, uint32_t* out)
{
    for (int g = 0; g < N; ++g) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * g), a.G[g]);
}

// Bit i of mask as bool i, for 4 N lanes. Times 0x204081 each bit of a
// nibble lands on the low bit of its own byte (shifts of 0, 7, 14 and 21 do
// not overlap), so a group takes one product and one store.
template <int N> SURFACE3D_LANES void StoreBits(unsigned mask, bool* out)
{
    for (int g = 0; g < N; ++g) {
        const uint32_t bytes = ((mask >> (4 * g) & 0xFu) * 0x204081u) & 0x01010101u;
        std::memcpy(out + 4 * g, &bytes, sizeof bytes);
    }
}

#undef SURFACE3D_EACH

} // namespace lanes
#endif
