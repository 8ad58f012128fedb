// A library that sets the hostile floating-point state when it is loaded,
// before the program's own initialisation, as one built with fast-math
// options does: LD_PRELOAD it into a program.
#include "hostile_float_state.h"

[[gnu::constructor]] static void SetStateOnLoad() { SetHostileFloatState(); }
