// Exact reduction of a trigonometric argument by pi/2 (Payne and Hanek's
// method): the argument's 64-bit significand times enough bits of 2/pi, in
// integers, gives the quarter turns and the fraction of one left over.
#include "base/extended_math.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 Wide;

// 2/pi to 256 bits, most significant word first. With |x| < 2^63 and a 64-bit
// significand, x 2/pi needs its bits down to 2^-194 for a fraction of 128
// bits; the bits left out weigh less than 2^-193 of a quarter turn.
constexpr uint64_t TwoOverPi[4] = {0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561};

// pi/4 to 128 bits, as an integer times 2^-128.
constexpr Wide QuarterPi = (Wide{0xc90fdaa22168c234} << 64) | 0xc4c6628b80dc1cd1;

uint64_t High(Wide v) { return static_cast<uint64_t>(v >> 64); }
uint64_t Low(Wide v) { return static_cast<uint64_t>(v); }

// The top 128 bits of the 256-bit product (truncated, so at most 2 units low).
Wide TopProduct(Wide a, Wide b)
{
    const Wide hh = Wide{High(a)} * High(b);
    const Wide hl = Wide{High(a)} * Low(b);
    const Wide lh = Wide{Low(a)} * High(b);
    const Wide ll = Wide{Low(a)} * Low(b);
    const Wide middle = Wide{Low(hl)} + Low(lh) + High(ll);
    return hh + High(hl) + High(lh) + High(middle);
}

// 2^e in extended precision, put together from its bits (a call of ldexpl
// costs more than the whole reduction).
long double PowerOfTwo(int e)
{
    const uint64_t significand = uint64_t{1} << 63;
    const uint16_t signExponent = static_cast<uint16_t>(e + 16383);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, sizeof significand);
    std::memcpy(bytes + 8, &signExponent, sizeof signExponent);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

} // namespace

TQuarterTurns ReduceByHalfPi(long double x)
{
    // x = m 2^(e - 63) with the significand m in [2^63, 2^64) and e in [-1, 62].
    unsigned char bytes[10];
    std::memcpy(bytes, &x, sizeof bytes);
    uint64_t m;
    std::memcpy(&m, bytes, sizeof m);
    const unsigned signExponent = bytes[8] | unsigned{bytes[9]} << 8;
    const bool negative = signExponent >> 15;
    const int e = static_cast<int>(signExponent & 0x7FFF) - 16383;

    // P = m * TwoOverPi, 320 bits in five words (least significant first), so
    // that |x| 2/pi = P 2^-(319 - e): its units are bits from 319 - e on.
    uint64_t p[7] = {};
    uint64_t carry = 0;
    for (int i = 3; i >= 0; --i) {
        const Wide t = Wide{m} * TwoOverPi[i] + carry;
        p[3 - i] = Low(t);
        carry = High(t);
    }
    p[4] = carry;
    auto bitsFrom = [&p](int position) { // 64 bits of P from `position` up
        const int word = position / 64, offset = position % 64;
        return offset ? p[word] >> offset | p[word + 1] << (64 - offset) : p[word];
    };
    const int point = 319 - e; // in [257, 320]
    const Wide fraction = Wide{bitsFrom(point - 64)} << 64 | bitsFrom(point - 128);
    unsigned quadrant = static_cast<unsigned>(bitsFrom(point)) & 3;

    // To the nearest quarter turn: a fraction of a half or more counts as one
    // more turn less the rest. f = ±g 2^-128 with g < 2^127.
    Wide g = fraction;
    bool below = false;
    if (fraction >> 127) {
        ++quadrant;
        g = -fraction;
        below = true;
    }
    TQuarterTurns q{};
    if (g == 0) { // x is a multiple of pi/2 only at 0, which never comes here
        q.Quadrant = quadrant & 3;
        return q;
    }
    // r = f pi/2 = g 2^-128 * 2 QuarterPi 2^-128. Both factors shifted to
    // their top bit, the product's top 128 bits h give r = h 2^(-127 - lead).
    const int lead = High(g) ? __builtin_clzll(High(g)) : 64 + __builtin_clzll(Low(g));
    Wide h = TopProduct(g << lead, QuarterPi);
    int scale = -127 - lead;
    if (!(h >> 127)) {
        h <<= 1;
        --scale;
    }
    // The head holds h's top 64 bits exactly, the tail the next 64 rounded;
    // scaling by a power of two is exact (scale is at least -256).
    long double head = static_cast<long double>(High(h)) * PowerOfTwo(scale + 64);
    long double tail = static_cast<long double>(Low(h)) * PowerOfTwo(scale);
    if (below != negative) {
        head = -head;
        tail = -tail;
    }
    // For -x the quarter turns change sign as well.
    q.Quadrant = (negative ? 0u - quadrant : quadrant) & 3;
    q.Head = head;
    q.Tail = tail;
    return q;
}

#endif
