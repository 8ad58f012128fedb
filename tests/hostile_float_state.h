#pragma once
// The floating-point state that a library loaded into the process can leave
// behind: one built with fast-math options sets FTZ and DAZ, one written for
// doubles on the x87 unit sets a 53-bit significand, and a library may leave
// either unit rounding toward zero. Every one of them is set here.
#include <cstdint>

#include <xmmintrin.h>

// MXCSR: exceptions masked, toward zero (13-14), FTZ (15), DAZ (6).
constexpr uint32_t HostileSse = 0x1F80 | 0x6000 | 0x8000 | 0x40;
// x87: exceptions masked, a 53-bit significand (8-9: 10), toward zero (10-11).
constexpr uint16_t HostileX87 = 0x007F | 0x0200 | 0x0C00;

inline uint16_t X87ControlWord()
{
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

inline void SetHostileFloatState()
{
    _mm_setcsr(HostileSse);
    const uint16_t word = HostileX87;
    asm volatile("fldcw %0" : : "m"(word) : "memory");
}

// Both control words as SetHostileFloatState left them (the SSE flags aside).
inline bool HostileFloatStateHeld()
{
    return (_mm_getcsr() & ~0x3Fu) == HostileSse && (X87ControlWord() & 0x0F3F) == (HostileX87 & 0x0F3F);
}
