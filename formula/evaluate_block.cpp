// The block evaluator. Every step runs over the block's lanes; a lane whose
// evaluation failed is dead and nothing more is computed for it. +, - and *
// take the double result of the whole vector and keep it wherever it is
// provably the double that extended precision rounds to (see TKeep below);
// the lanes where it is not, and every other operation, go through the point
// evaluator's own operations (exact_ops.h), lane by lane.
#include "formula/evaluate_block.h"

#include <algorithm>
#include <cstring>

#include "base/float_state.h"
#include "base/reference_only.h"
#include "base/unsettled.h"

#include "formula/exact_ops.h"
#include "formula/functions.h"
#include "formula/exp_lanes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace exact;

namespace {

// The block's own step kinds, beside the program's tokens.
enum : unsigned char {
    KindIntPower = 1, // a^n for a constant integer n, |n| <= MaxVectorPower
    KindFaultAll,     // every lane faults (a constant exponent beyond int32)
};

// Powers up to this many products run as products over the block; their
// lanes settle long before any limit on products.
constexpr int32_t MaxVectorPower = 64;

// The first places of a stack: the points' x and y, and a spare array.
constexpr uint16_t ArrayX = 0, ArrayY = 1, ArraySpare = 2, FirstPlace = 3;
// Array numbers from here on are constants of the program.
constexpr uint16_t ConstantArrays = 0x8000;

// The lanes' state during one call.
struct TLanes {
    TPointEnd* Ends;
    bool Alive[BlockPoints];
    size_t Limit;  // lanes from here on are not decided by this call
    size_t Living; // alive lanes below Limit
    // The last vector step's kept lanes, four bits a vector; all kept at the
    // start, so that the vectors past the last one read as kept.
    uint8_t Kept[BlockPoints / 4];

    void Kill(size_t i, uint8_t text, uint8_t fault)
    {
        Alive[i] = false;
        --Living;
        Ends[i] = {text, fault};
    }
    void Fail(size_t i, const char* text)
    {
        Kill(i, TextIndex(text), 0);
        if (std::strcmp(text, ErrPowerTooLong) == 0) { // the lanes after it may cost as much again
            Limit = i + 1;
            Living = static_cast<size_t>(std::count(Alive, Alive + Limit, true));
        }
    }
    void Fault(size_t i, const FloatFault& f) { Kill(i, 0, static_cast<uint8_t>(1 + static_cast<int>(f.Kind()))); }

    // By the letters: the same text may sit at different addresses.
    static uint8_t TextIndex(const char* text)
    {
        for (size_t i = 0; i < std::size(EvaluatorTexts); ++i)
            if (std::strcmp(text, EvaluatorTexts[i]) == 0) return static_cast<uint8_t>(i + 1);
        return 1;
    }
};

constexpr uint64_t AllKept = 0x0F0F0F0F0F0F0F0F; // eight vectors' bytes

// Lanes rounded up to whole vectors of four.
size_t VectorLanes(size_t lanes) { return (lanes + 3) & ~size_t{3}; }

#if defined(__x86_64__)

// The double result v of a + b or a b is the double that extended precision
// rounds the exact result to, unless the exact result lies within 2^-12 units
// in the last place of a halfway point between two doubles without being on
// it: rounding to 64 bits first can then land on the halfway point. With the
// exact rest r (the result less v) and u the spacing of the doubles on r's
// side of v (half the unit below a power of two), v is kept when:
// - v + r (1 + 2^-11 + 2^-21) rounds back to v. That rounding (one, in the
//   fused multiply-add) stays at v only if |r| (1 + 2^-11 + 2^-21) <= u/2,
//   and as (1 + 2^-11 + 2^-21)(1 - 2^-11) > 1, |r| < (1/2 - 2^-12) u: the
//   first rounding, to 64 bits (a spacing of 2^-11 u), moves it at most
//   2^-12 u, short of the halfway point, and both roundings give v.
// - or v + 2r is a double: |r| <= u/2, so 2r is 0 or the spacing u itself,
//   and the exact result is v or a halfway point, which 64 bits hold
//   exactly, so that the second rounding is the first. The test: (v + 2r) - v
//   is exact (Sterbenz) when v + 2r rounds to a double within a factor of two
//   of v, and differs from 2r when v + 2r did not round exactly.
// Both tests read a NaN or infinite v or r as doubtful.
struct TKeep {
    __m256d Wide, Two;

    [[gnu::target("avx2,fma")]] TKeep()
    {
        Wide = _mm256_set1_pd(1 + 0x1p-11 + 0x1p-21);
        Two = _mm256_set1_pd(2);
    }

    // All ones where v is kept, given its exact rest r.
    [[gnu::target("avx2,fma")]] __m256d operator()(__m256d v, __m256d r) const
    {
        if (ReferenceOnly) return _mm256_setzero_pd();
        const __m256d near = _mm256_cmp_pd(_mm256_fmadd_pd(r, Wide, v), v, _CMP_EQ_OQ);
        const __m256d twice = _mm256_sub_pd(_mm256_fmadd_pd(r, Two, v), v);
        return _mm256_or_pd(near, _mm256_cmp_pd(twice, _mm256_add_pd(r, r), _CMP_EQ_OQ));
    }
};

// The fused multiply-add gives the rest of a product exactly only while it
// is not below the smallest denormal: for a |v| of 2^-968 or more, the rest's
// last bit is 2^-1074 or more. Smaller products, zero among them, are
// doubtful. All ones where v is that large.
[[gnu::target("avx2,fma")]] inline __m256d LargeProduct(__m256d v)
{
    return _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), v), _mm256_set1_pd(0x1p-968), _CMP_GE_OQ);
}

// Which lanes of each vector of four were kept: four bits a byte, a byte per
// vector, so that a step records its vectors with one store each.
struct TDoubt {
    uint8_t* Kept;
    int All = 0xF; // the lanes kept in every vector so far

    [[gnu::target("avx2,fma")]] void Add(size_t i, __m256d keep)
    {
        const int kept = _mm256_movemask_pd(keep);
        Kept[i / 4] = static_cast<uint8_t>(kept);
        All &= kept;
    }
    bool Any() const { return All != 0xF; }
};

// The kernels below return whether any lane is doubtful. A doubtful lane
// keeps its first operand, which out may be.

// a + b (or a - b) over the block; the rest of the sum is Knuth's two-sum,
// exact for every finite sum, denormal ones included.
[[gnu::target("avx2,fma")]] bool DoubtfulSums(const double* a, const double* b, double* out, size_t lanes,
                                              bool negate, uint8_t* kept)
{
    const TKeep keep;
    const __m256d flip = negate ? _mm256_set1_pd(-0.0) : _mm256_setzero_pd();
    TDoubt d{kept};
#pragma GCC unroll 2
    for (size_t i = 0; i < lanes; i += 4) {
        const __m256d x = _mm256_load_pd(a + i), y = _mm256_xor_pd(_mm256_load_pd(b + i), flip);
        const __m256d s = _mm256_add_pd(x, y);
        const __m256d yv = _mm256_sub_pd(s, x);
        const __m256d xv = _mm256_sub_pd(s, yv);
        const __m256d r = _mm256_add_pd(_mm256_sub_pd(x, xv), _mm256_sub_pd(y, yv));
        const __m256d k = keep(s, r);
        _mm256_store_pd(out + i, _mm256_blendv_pd(x, s, k));
        d.Add(i, k);
    }
    return d.Any();
}

// a b over the block; the fused multiply-add gives the rest of the product.
// A zero product is left to the lane's own evaluation.
[[gnu::target("avx2,fma")]] bool DoubtfulProducts(const double* a, const double* b, double* out, size_t lanes,
                                                  uint8_t* kept)
{
    const TKeep keep;
    TDoubt d{kept};
#pragma GCC unroll 2
    for (size_t i = 0; i < lanes; i += 4) {
        const __m256d x = _mm256_load_pd(a + i), y = _mm256_load_pd(b + i);
        const __m256d p = _mm256_mul_pd(x, y);
        const __m256d k = _mm256_and_pd(LargeProduct(p), keep(p, _mm256_fmsub_pd(x, y, p)));
        _mm256_store_pd(out + i, _mm256_blendv_pd(x, p, k));
        d.Add(i, k);
    }
    return d.Any();
}

// a^n for 2 <= n <= MaxVectorPower as repeated products of a, all kept in
// registers; a lane is doubtful when any of its products is. Only the last
// product needs to be large: for |a| < 1 the products shrink (rounding keeps
// that order), so the last is the smallest, and for |a| >= 1 all are 1 or more.
[[gnu::target("avx2,fma")]] bool DoubtfulPowers(const double* a, double* out, size_t lanes, int32_t n,
                                                uint8_t* kept)
{
    const TKeep keep;
    TDoubt d{kept};
#pragma GCC unroll 2
    for (size_t i = 0; i < lanes; i += 4) {
        const __m256d x = _mm256_load_pd(a + i);
        __m256d p = _mm256_mul_pd(x, x);
        __m256d k = keep(p, _mm256_fmsub_pd(x, x, p));
        for (int32_t j = 2; j < n; ++j) {
            const __m256d q = _mm256_mul_pd(p, x);
            k = _mm256_and_pd(k, keep(q, _mm256_fmsub_pd(p, x, q)));
            p = q;
        }
        k = _mm256_and_pd(k, LargeProduct(p));
        _mm256_store_pd(out + i, _mm256_blendv_pd(x, p, k));
        d.Add(i, k);
    }
    return d.Any();
}

#endif

// The doubtful lanes of the last vector step again, one by one.
template <class F>
void Redo(TLanes& lanes, F&& redo)
{
    for (size_t g = 0; g < BlockPoints / 4 && 4 * g < lanes.Limit; g += 8) { // eight vectors a word
        uint64_t word;
        std::memcpy(&word, lanes.Kept + g, 8);
        if (word == AllKept) continue;
        for (uint64_t d = ~word & AllKept; d; d &= d - 1) {
            const size_t bit = static_cast<size_t>(__builtin_ctzll(d));
            const size_t i = 4 * (g + bit / 8) + bit % 8;
            if (i >= lanes.Limit) return;
            if (!lanes.Alive[i]) continue;
            try {
                redo(i);
            } catch (const FloatFault& f) {
                lanes.Fault(i, f);
            }
        }
    }
}

[[gnu::cold, gnu::noinline]] void ExpFault(TLanes& lanes, size_t i, double x)
{
    try {
        op::Exp(x);
    } catch (const FloatFault& f) {
        lanes.Fault(i, f);
    }
}

// e^x of lane i on the unit, as Unary computes it.
inline double ExtendedExp(TLanes& lanes, size_t i, double x)
{
    const double e = static_cast<double>(ExtExp(x));
    if (e - e != 0 && lanes.Alive[i]) [[unlikely]]
        ExpFault(lanes, i, x);
    return e;
}

// Every living lane through a point operation.
template <class F>
void EachLane(TLanes& lanes, F&& op)
{
    for (size_t i = 0; i < lanes.Limit; ++i) {
        if (!lanes.Alive[i]) continue;
        try {
            if (const char* text = op(i)) lanes.Fail(i, text);
        } catch (const FloatFault& f) {
            lanes.Fault(i, f);
        }
    }
}

// e^x of every lane as Unary computes it: in doubles where that settles it,
// the rest on the unit with the check of the range out of line: with no
// call, switch or exception frame in the way, the unit works on several
// lanes at once. A living lane whose value left the double range goes
// through Unary to meet its fault. Where out is a, an unsettled lane still
// holds its argument.
void Exps(bool vectors, TLanes& lanes, const double* a, double* out)
{
    if (vectors) {
        bool settled[BlockPoints];
        SettledExps(a, lanes.Limit, out, settled); // leaves the others as they were
        ForEachUnsettled(settled, lanes.Limit, [&](size_t i) { out[i] = ExtendedExp(lanes, i, a[i]); });
        return;
    }
    for (size_t i = 0; i < lanes.Limit; ++i) out[i] = ExtendedExp(lanes, i, a[i]);
}

void Sums(bool vectors, TLanes& lanes, const double* a, const double* b, double* out, bool negate)
{
#if defined(__x86_64__)
    if (vectors) {
        if (DoubtfulSums(a, b, out, VectorLanes(lanes.Limit), negate, lanes.Kept))
            Redo(lanes, [&](size_t i) { out[i] = Sum(a[i], negate ? -b[i] : b[i]); });
        return;
    }
#endif
    (void)vectors;
    EachLane(lanes, [&](size_t i) -> const char* {
        out[i] = Sum(a[i], negate ? -b[i] : b[i]);
        return nullptr;
    });
}

void Products(bool vectors, TLanes& lanes, const double* a, const double* b, double* out)
{
#if defined(__x86_64__)
    if (vectors) {
        if (DoubtfulProducts(a, b, out, VectorLanes(lanes.Limit), lanes.Kept))
            Redo(lanes, [&](size_t i) { out[i] = Product(a[i], b[i]); });
        return;
    }
#endif
    (void)vectors;
    EachLane(lanes, [&](size_t i) -> const char* {
        out[i] = Product(a[i], b[i]);
        return nullptr;
    });
}

// a^n for 0 < |n| <= MaxVectorPower as RepeatedProduct gives it. That
// multiplies |a| by itself, then sets the sign by the parity of n; rounding
// is symmetric, so multiplying a itself gives the same values with the sign
// on the way. RepeatedProduct stops once a product rounds back to itself;
// carrying on changes nothing, since every later product is the same.
void IntPowers(bool vectors, TLanes& lanes, const double* a, double* spare, double* out, int32_t n)
{
    const size_t count = VectorLanes(lanes.Limit);
    const int32_t products = n < 0 ? -n : n;
    if (products == 0) {
        std::fill(out, out + count, 1.0);
        return;
    }
    if (products == 1) {
        std::copy(a, a + count, out);
    } else {
#if defined(__x86_64__)
        if (vectors) {
            if (DoubtfulPowers(a, out, count, products, lanes.Kept))
                Redo(lanes, [&](size_t i) { RepeatedProduct(a[i], products, MaxProducts, out[i]); });
        } else
#endif
        {
            const double* factor = a;
            if (out == a && products > 2) { // the products overwrite a
                std::copy(a, a + count, spare);
                factor = spare;
            }
            Products(vectors, lanes, a, a, out);
            for (int32_t k = 2; k < products && lanes.Living; ++k)
                Products(vectors, lanes, out, factor, out);
        }
    }
    if (n < 0)
        EachLane(lanes, [&](size_t i) -> const char* {
            out[i] = Divide(1, out[i]);
            return nullptr;
        });
}

// -a or |a| over whole vectors of four lanes, by the sign bit; out may be a.
void SignBits(const double* a, double* out, size_t lanes, bool negate)
{
#if defined(__x86_64__)
    const __m128d sign = _mm_set1_pd(-0.0);
    for (size_t i = 0; i < lanes; i += 2) {
        const __m128d v = _mm_loadu_pd(a + i);
        _mm_storeu_pd(out + i, negate ? _mm_xor_pd(v, sign) : _mm_andnot_pd(sign, v));
    }
#else
    for (size_t i = 0; i < lanes; ++i) out[i] = negate ? -a[i] : std::fabs(a[i]);
#endif
}

bool IsBinary(unsigned char kind)
{
    return kind == '+' || kind == '-' || kind == '*' || kind == '/' || kind == '^';
}

} // namespace

TBlockProgram::TBlockProgram(const TDraw3D& plot, const TPostfix& program) : Result(ArrayX), EndText(0), Places(0)
{
    Vectors = HasVectorCode();
    // The stack as EvaluatePostfix would hold it, with arrays for values.
    std::vector<uint16_t> stack;
    std::vector<int> constantOf; // per stack entry: the index of its constant, or -1
    std::vector<double> values;  // the constants
    auto push = [&](uint16_t array, int constant) {
        stack.push_back(array);
        constantOf.push_back(constant);
        Places = std::max(Places, static_cast<uint16_t>(stack.size()));
    };
    auto pushConstant = [&](double v) {
        values.push_back(v);
        Constants.emplace_back();
        std::fill(std::begin(Constants.back().V), std::end(Constants.back().V), v);
        push(static_cast<uint16_t>(ConstantArrays + values.size() - 1), static_cast<int>(values.size() - 1));
    };
    auto place = [&](size_t depth) { return static_cast<uint16_t>(FirstPlace + depth); };
    const uint8_t badExpression = 1 + BadExpressionEvalText;
    for (const TToken& token : program.Slot) {
        const unsigned char kind = token.Kind;
        switch (kind) {
        case '$': pushConstant(token.Value); continue;
        case 'X': push(ArrayX, -1); continue;
        case 'Y': push(ArrayY, -1); continue;
        case 'Z': pushConstant(plot.Z); continue;
        case 'K': pushConstant(plot.K); continue;
        case 'T': pushConstant(plot.T); continue;
        case 'R': pushConstant(plot.R); continue;
        case 'S': pushConstant(plot.S); continue;
        case 'N': pushConstant(plot.N); continue;
        default: break;
        }
        if (kind == '%') break;
        if (IsBinary(kind)) {
            if (stack.size() < 2) {
                EndText = badExpression;
                return;
            }
            const uint16_t b = stack.back();
            const int constant = constantOf.back();
            stack.pop_back();
            constantOf.pop_back();
            const uint16_t out = place(stack.size() - 1);
            TBlockStep step{kind, out, stack.back(), b, 0};
            if (kind == '^' && constant >= 0) {
                // The constant exponent's integer test, made once.
                const double exponent = values[static_cast<size_t>(constant)];
                int32_t n;
                try {
                    n = RoundToInt32(exponent);
                } catch (const FloatFault&) {
                    Steps.push_back({KindFaultAll, out, 0, 0, 0});
                    return; // no lane gets further
                }
                if (n == exponent && n >= -MaxVectorPower && n <= MaxVectorPower)
                    step = {KindIntPower, out, stack.back(), 0, n};
            }
            Steps.push_back(step);
            stack.back() = out;
            constantOf.back() = -1;
            continue;
        }
        const TFunction* f = FunctionOf(kind);
        if (!f || stack.size() < static_cast<size_t>(f->Arity)) {
            EndText = badExpression;
            return;
        }
        const uint16_t out = place(stack.size() - 1);
        Steps.push_back({kind, out, stack.back(), 0, 0});
        stack.back() = out;
        constantOf.back() = -1;
    }
    // The end marker, or the end of the slots: exactly one value must be left.
    if (stack.empty()) {
        EndText = badExpression;
        return;
    }
    Result = stack.back();
    if (stack.size() > 1) EndText = badExpression;
}

TBlockStack::TBlockStack(const TBlockProgram& program) : Arrays(FirstPlace + program.Places) {}

size_t EvaluateBlock(const TBlockProgram& program, TBlockStack& stack, const double* xs, const double* ys,
                     size_t count, double* z, TPointEnd* ends)
{
    const TFloatState state;
    count = std::min(count, BlockPoints);
    std::copy(xs, xs + count, stack.Arrays[ArrayX].V);
    std::copy(ys, ys + count, stack.Arrays[ArrayY].V);
    auto array = [&](uint16_t n) -> double* {
        return n >= ConstantArrays ? const_cast<double*>(program.Constants[n - ConstantArrays].V) : stack.Arrays[n].V;
    };

    TLanes lanes;
    lanes.Ends = ends;
    lanes.Limit = lanes.Living = count;
    std::fill(lanes.Alive, lanes.Alive + count, true);
    std::fill(std::begin(lanes.Kept), std::end(lanes.Kept), uint8_t{0x0F});

    const bool vectors = program.Vectors;
    for (const TBlockStep& step : program.Steps) {
        if (!lanes.Living) break;
        const double* a = array(step.A);
        const double* b = array(step.B);
        double* o = array(step.Out);
        const size_t lanesToDo = VectorLanes(lanes.Limit);
        switch (step.Kind) {
        case '+': Sums(vectors, lanes, a, b, o, false); break;
        case '-': Sums(vectors, lanes, a, b, o, true); break;
        case '*': Products(vectors, lanes, a, b, o); break;
        case TokSqr: Products(vectors, lanes, a, a, o); break;
        case TokNeg: SignBits(a, o, lanesToDo, true); break;
        case TokAbs: SignBits(a, o, lanesToDo, false); break;
        case TokExp: Exps(vectors, lanes, a, o); break;
        case KindIntPower: IntPowers(vectors, lanes, a, array(ArraySpare), o, step.Exponent); break;
        case KindFaultAll:
            for (size_t i = 0; i < lanes.Limit; ++i)
                if (lanes.Alive[i]) lanes.Fault(i, FloatFault(FaultKind::InvalidOperation));
            break;
        default:
            if (IsBinary(step.Kind))
                EachLane(lanes, [&](size_t i) {
                    double v = a[i];
                    const char* text = Binary(step.Kind, v, b[i]);
                    o[i] = v;
                    return text;
                });
            else
                EachLane(lanes, [&, operation = FunctionOf(step.Kind)->Operation](size_t i) {
                    double v = a[i];
                    const char* text = operation(v);
                    o[i] = v;
                    return text;
                });
        }
    }

    const double* result = array(program.Result);
    if (lanes.Living == lanes.Limit && !program.EndText) { // most blocks: every point has its value
        std::copy(result, result + lanes.Limit, z);
        std::fill(ends, ends + lanes.Limit, TPointEnd{0, 0});
        return lanes.Limit;
    }
    for (size_t i = 0; i < lanes.Limit; ++i) {
        if (lanes.Alive[i]) ends[i] = {program.EndText, 0};
        z[i] = lanes.Alive[i] && !program.EndText ? result[i] : 0;
    }
    return lanes.Limit;
}
