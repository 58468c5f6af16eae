// Real-time scheduling of the calling thread.
#pragma once

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

// Period, computation and constraint in nanoseconds; 0, or -1 when the
// system refuses the real-time policy (the thread keeps its priority).
ZOV_API int mach_set_realtime(uint64_t period, uint64_t computation, uint64_t constraint);
// Logs the calling thread's real-time constraints under the label.
ZOV_API void mach_dump_realtime_constraints(const char *label);

ZOV_EXTERN_C_END
