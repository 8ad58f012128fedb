#pragma once
// The number of random cases of a test: SURFACE3D_RANDOM_CASES overrides the
// suite's count for long offline runs.
#include <cstdint>
#include <cstdlib>

inline int64_t RandomCases(int64_t inSuite)
{
    const char* text = std::getenv("SURFACE3D_RANDOM_CASES");
    return text ? std::strtoll(text, nullptr, 10) : inSuite;
}
