/*
 * Gives each fault kind its fixed message; InvalidOperation leaves the switch for the final
 * return.
 */
#include "base/float_fault.h"

const char* FloatFault::what() const noexcept
{
    switch (kind_) {
    case FaultKind::DivisionByZero: return "Floating point division by zero";
    case FaultKind::Overflow: return "Floating point overflow";
    case FaultKind::InvalidOperation: break;
    }
    return "Invalid floating point operation";
}
