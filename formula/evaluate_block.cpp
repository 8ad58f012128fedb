// The block evaluator. Every step runs over the block's lanes; a lane whose
// evaluation failed is dead and nothing more is computed for it. +, - and *
// take the double result of the whole vector and keep it wherever it is
// provably the double that extended precision rounds to (see Doubtful*
// below); the lanes where it is not, and every other operation, go through
// the point evaluator's own operations (exact_ops.h), lane by lane.
#include "formula/evaluate_block.h"

#include <algorithm>
#include <cstring>

#include "formula/exact_ops.h"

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
    TPointValue* Out;
    bool Alive[BlockPoints];
    size_t Limit;  // lanes from here on are not decided by this call
    size_t Living; // alive lanes below Limit
    uint64_t Doubt[BlockPoints / 64];

    void Kill(size_t i, uint8_t text, uint8_t fault)
    {
        Alive[i] = false;
        --Living;
        Out[i] = {0, text, fault};
    }
    void Fail(size_t i, const char* text)
    {
        Kill(i, TextIndex(text), 0);
        if (text == ErrPowerTooLong) { // the lanes after it may cost as much again
            Limit = i + 1;
            Living = static_cast<size_t>(std::count(Alive, Alive + Limit, true));
        }
    }
    void Fault(size_t i, const FloatFault& f) { Kill(i, 0, static_cast<uint8_t>(1 + static_cast<int>(f.Kind()))); }

    static uint8_t TextIndex(const char* text)
    {
        for (size_t i = 0; i < std::size(EvaluatorTexts); ++i)
            if (text == EvaluatorTexts[i]) return static_cast<uint8_t>(i + 1);
        return 1;
    }
};

// Lanes rounded up to whole vectors of four.
size_t VectorLanes(size_t lanes) { return (lanes + 3) & ~size_t{3}; }

#if defined(__x86_64__)

// The double sum s of a and b is the double that extended precision rounds
// a + b to unless the exact sum lies within 2^-11 units in the last place of
// a halfway point without being on it (rounding to 64 bits first can then
// land on the halfway point). The exact rest r = a + b - s is Knuth's
// two-sum, exact for finite s. s is kept when r = 0, or when s is a normal
// double of magnitude 2^-968 or more (so that units in its last place are
// normal), not a power of two (whose lower neighbour is closer), and
// |r| < (1/2 - 2^-11) units or |r| = 1/2 unit exactly.
[[gnu::target("avx2,fma")]] void DoubtfulSums(const double* a, const double* b, double* out, size_t lanes,
                                              bool negate, uint64_t* doubt)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d flip = negate ? sign : _mm256_setzero_pd();
    const __m256i exponent = _mm256_set1_epi64x(0x7FF0000000000000);
    const __m256i fraction = _mm256_set1_epi64x(0x000FFFFFFFFFFFFF);
    const __m256i unitShift = _mm256_set1_epi64x(int64_t{52} << 52);
    const __m256d lowest = _mm256_set1_pd(0x1p-968), highest = _mm256_set1_pd(0x1.fffffffffffffp1023);
    const __m256d nearHalf = _mm256_set1_pd(0.5 - 0x1p-11), half = _mm256_set1_pd(0.5);
    const __m256d zero = _mm256_setzero_pd();
    uint64_t word = 0; // the doubtful lanes, kept in a register
    for (size_t i = 0; i < lanes; i += 4) {
        const __m256d x = _mm256_loadu_pd(a + i), y = _mm256_xor_pd(_mm256_loadu_pd(b + i), flip);
        const __m256d s = _mm256_add_pd(x, y);
        const __m256d yv = _mm256_sub_pd(s, x);
        const __m256d xv = _mm256_sub_pd(s, yv);
        const __m256d r = _mm256_add_pd(_mm256_sub_pd(x, xv), _mm256_sub_pd(y, yv));
        const __m256d as = _mm256_andnot_pd(sign, s), ar = _mm256_andnot_pd(sign, r);
        const __m256i bits = _mm256_castpd_si256(as);
        const __m256d unit = _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_and_si256(bits, exponent), unitShift));
        const __m256d inRange =
            _mm256_and_pd(_mm256_cmp_pd(as, lowest, _CMP_GE_OQ), _mm256_cmp_pd(as, highest, _CMP_LE_OQ));
        const __m256d notPower = _mm256_castsi256_pd(_mm256_xor_si256(
            _mm256_cmpeq_epi64(_mm256_and_si256(bits, fraction), _mm256_setzero_si256()), _mm256_set1_epi64x(-1)));
        const __m256d far = _mm256_or_pd(_mm256_cmp_pd(ar, _mm256_mul_pd(unit, nearHalf), _CMP_LT_OQ),
                                         _mm256_cmp_pd(ar, _mm256_mul_pd(unit, half), _CMP_EQ_OQ));
        const __m256d keep = _mm256_or_pd(_mm256_cmp_pd(ar, zero, _CMP_EQ_OQ),
                                          _mm256_and_pd(inRange, _mm256_and_pd(notPower, far)));
        // A doubtful lane keeps its first operand, which out may be.
        _mm256_storeu_pd(out + i, _mm256_blendv_pd(x, s, keep));
        word |= uint64_t(~_mm256_movemask_pd(keep) & 0xF) << (i % 64);
        if (i % 64 == 60) {
            doubt[i / 64] = word;
            word = 0;
        }
    }
    if (lanes % 64) doubt[lanes / 64] = word;
}

// The same for the double product p of a and b, whose exact rest
// a b - p the fused multiply-add gives exactly when |p| >= 2^-968 (the rest
// is then a multiple of 2^-1074 or coarser). p is kept when the rest is 0, or
// when p is a normal double of magnitude 2^-968 or more, not a power of two,
// and the rest is clear of half a unit as for the sum.
[[gnu::target("avx2,fma")]] void DoubtfulProducts(const double* a, const double* b, double* out, size_t lanes,
                                                  uint64_t* doubt)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256i exponent = _mm256_set1_epi64x(0x7FF0000000000000);
    const __m256i fraction = _mm256_set1_epi64x(0x000FFFFFFFFFFFFF);
    const __m256i unitShift = _mm256_set1_epi64x(int64_t{52} << 52);
    const __m256d lowest = _mm256_set1_pd(0x1p-968), highest = _mm256_set1_pd(0x1.fffffffffffffp1023);
    const __m256d nearHalf = _mm256_set1_pd(0.5 - 0x1p-11), half = _mm256_set1_pd(0.5);
    const __m256d zero = _mm256_setzero_pd();
    uint64_t word = 0; // the doubtful lanes, kept in a register
    for (size_t i = 0; i < lanes; i += 4) {
        const __m256d x = _mm256_loadu_pd(a + i), y = _mm256_loadu_pd(b + i);
        const __m256d p = _mm256_mul_pd(x, y);
        const __m256d r = _mm256_fmsub_pd(x, y, p);
        const __m256d ap = _mm256_andnot_pd(sign, p), ar = _mm256_andnot_pd(sign, r);
        const __m256i bits = _mm256_castpd_si256(ap);
        const __m256d unit = _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_and_si256(bits, exponent), unitShift));
        const __m256d inRange =
            _mm256_and_pd(_mm256_cmp_pd(ap, lowest, _CMP_GE_OQ), _mm256_cmp_pd(ap, highest, _CMP_LE_OQ));
        const __m256d notPower = _mm256_castsi256_pd(_mm256_xor_si256(
            _mm256_cmpeq_epi64(_mm256_and_si256(bits, fraction), _mm256_setzero_si256()), _mm256_set1_epi64x(-1)));
        const __m256d far = _mm256_or_pd(_mm256_cmp_pd(ar, _mm256_mul_pd(unit, nearHalf), _CMP_LT_OQ),
                                         _mm256_cmp_pd(ar, _mm256_mul_pd(unit, half), _CMP_EQ_OQ));
        const __m256d exact = _mm256_cmp_pd(ar, zero, _CMP_EQ_OQ);
        const __m256d keep = _mm256_and_pd(inRange, _mm256_or_pd(exact, _mm256_and_pd(notPower, far)));
        _mm256_storeu_pd(out + i, _mm256_blendv_pd(x, p, keep));
        word |= uint64_t(~_mm256_movemask_pd(keep) & 0xF) << (i % 64);
        if (i % 64 == 60) {
            doubt[i / 64] = word;
            word = 0;
        }
    }
    if (lanes % 64) doubt[lanes / 64] = word;
}

#endif

// The doubtful lanes of the last vector step again, one by one.
template <class F>
void Redo(TLanes& lanes, F&& redo)
{
    for (size_t w = 0; w < BlockPoints / 64; ++w)
        for (uint64_t d = lanes.Doubt[w]; d; d &= d - 1) {
            const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(d));
            if (i >= lanes.Limit) return;
            if (!lanes.Alive[i]) continue;
            try {
                redo(i);
            } catch (const FloatFault& f) {
                lanes.Fault(i, f);
            }
        }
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

void Sums(bool vectors, TLanes& lanes, const double* a, const double* b, double* out, bool negate)
{
#if defined(__x86_64__)
    if (vectors) {
        DoubtfulSums(a, b, out, VectorLanes(lanes.Limit), negate, lanes.Doubt);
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
        DoubtfulProducts(a, b, out, VectorLanes(lanes.Limit), lanes.Doubt);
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
    const double* factor = a;
    if (out == a && products > 2) { // the products overwrite a
        std::copy(a, a + count, spare);
        factor = spare;
    }
    if (products == 1)
        std::copy(a, a + count, out);
    else
        Products(vectors, lanes, a, a, out);
    for (int32_t k = 2; k < products && lanes.Living; ++k)
        Products(vectors, lanes, out, factor, out);
    if (n < 0)
        EachLane(lanes, [&](size_t i) -> const char* {
            out[i] = Divide(1, out[i]);
            return nullptr;
        });
}

bool IsBinary(unsigned char kind)
{
    return kind == '+' || kind == '-' || kind == '*' || kind == '/' || kind == '^';
}

} // namespace

TBlockProgram::TBlockProgram(const TDraw3D& plot, const TPostfix& program) : Result(ArrayX), EndText(0), Places(0)
{
#if defined(__x86_64__)
    Vectors = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    Vectors = false;
#endif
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
    const uint8_t badExpression = 1; // ErrBadExpressionEval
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
        if (kind < TokNeg || kind > TokFa || stack.empty()) {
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
                     size_t count, TPointValue* out)
{
    count = std::min(count, BlockPoints);
    std::copy(xs, xs + count, stack.Arrays[ArrayX].V);
    std::copy(ys, ys + count, stack.Arrays[ArrayY].V);
    auto array = [&](uint16_t n) -> double* {
        return n >= ConstantArrays ? const_cast<double*>(program.Constants[n - ConstantArrays].V) : stack.Arrays[n].V;
    };

    TLanes lanes;
    lanes.Out = out;
    lanes.Limit = lanes.Living = count;
    std::fill(lanes.Alive, lanes.Alive + count, true);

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
        case TokNeg:
            for (size_t i = 0; i < lanesToDo; ++i)
                o[i] = -a[i];
            break;
        case TokAbs:
            for (size_t i = 0; i < lanesToDo; ++i)
                o[i] = std::fabs(a[i]);
            break;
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
                EachLane(lanes, [&](size_t i) {
                    double v = a[i];
                    const char* text = Unary(step.Kind, v);
                    o[i] = v;
                    return text;
                });
        }
    }

    const double* result = array(program.Result);
    for (size_t i = 0; i < lanes.Limit; ++i)
        if (lanes.Alive[i]) out[i] = program.EndText ? TPointValue{0, program.EndText, 0} : TPointValue{result[i], 0, 0};
    return lanes.Limit;
}
