#pragma once
// The places a fast path left unsettled, found among its settled flags:
//
//   ForEachUnsettled(settled, count, [&](size_t i) { /* the slow path for i */ });
//
// The fast paths settle nearly everything, so eight flags are read as one
// word and passed over together when all eight are set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class F>
void ForEachUnsettled(const bool* settled, size_t count, F&& f)
{
    for (size_t i = 0; i < count; i += 8) {
        if (i + 8 <= count) {
            uint64_t eight;
            std::memcpy(&eight, settled + i, sizeof eight);
            if (eight == 0x0101010101010101) continue; // eight trues
        }
        for (size_t j = i; j < std::min(i + 8, count); ++j)
            if (!settled[j]) f(j);
    }
}
