#pragma once
// The floating-point state the program's arithmetic is written for, held for
// one scope and the caller's given back at its end:
//
//   double ReadSomething(...)
//   {
//       const TFloatState state; // from here to the return
//       ...
//   }
//
// Every extended result and every bound of the fast paths takes for granted
// that SSE rounds to nearest and neither flushes subnormal results to zero
// (FTZ) nor reads subnormal operands as zero (DAZ), that the x87 unit rounds
// to nearest with a 64-bit significand, and that no exception traps (faults
// are found by checking results). The state belongs to the thread, and
// anything loaded into the process may change it: a shared object built with
// fast-math options sets FTZ and DAZ when it is loaded. So every entry that
// computes what is drawn or printed holds this state, and each thread of a
// pass holds it too. Where the state already is the program's, as nearly
// always, holding it costs two reads of the control words.
#include <cstdint>

class TFloatState {
public:
    TFloatState();
    ~TFloatState();
    TFloatState(const TFloatState&) = delete;
    TFloatState& operator=(const TFloatState&) = delete;

private:
    uint32_t sse_ = 0;  // the caller's MXCSR
    uint16_t x87_ = 0;  // the caller's x87 control word
    bool changed_ = false;
};
