#include "base/float_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>

namespace {

// MXCSR: every exception masked (bits 7-12), round to nearest (13-14 clear),
// FTZ (15) and DAZ (6) clear. Bits 0-5 are the sticky flags, which nothing
// here reads, so they stay as they are.
constexpr uint32_t SseFlags = 0x3F;
constexpr uint32_t Sse = 0x1F80;
// x87 control word: every exception masked (bits 0-5), a 64-bit significand
// (8-9 set), round to nearest (10-11 clear). Bits 6-7 and 12-15 do nothing.
constexpr uint16_t X87Used = 0x0F3F;
constexpr uint16_t X87 = 0x037F;

uint16_t X87ControlWord()
{
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

void SetX87ControlWord(uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

} // namespace

TFloatState::TFloatState() : sse_(_mm_getcsr()), x87_(X87ControlWord())
{
    const bool sse = (sse_ & ~SseFlags) != Sse, x87 = (x87_ & X87Used) != (X87 & X87Used);
    if (sse) _mm_setcsr(Sse | (sse_ & SseFlags));
    if (x87) SetX87ControlWord(X87);
    changed_ = sse || x87;
}

TFloatState::~TFloatState()
{
    if (!changed_) return;
    // The flags raised meanwhile go with the caller's state: they were the
    // program's business, not the caller's.
    _mm_setcsr(sse_);
    SetX87ControlWord(x87_);
}

#else
#include <cfenv>

// Elsewhere only the rounding direction is known to be settable.
TFloatState::TFloatState() : sse_(static_cast<uint32_t>(std::fegetround()))
{
    changed_ = std::fegetround() != FE_TONEAREST;
    if (changed_) std::fesetround(FE_TONEAREST);
}

TFloatState::~TFloatState()
{
    if (changed_) std::fesetround(static_cast<int>(sse_));
}
#endif
