/* Deferral of messages to the main thread. Valid C and C++. */
#ifndef ZOV_SCHED_H
#define ZOV_SCHED_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Calls fn(ob, sym, argc, argv) on the main thread. Returns null when it ran
   at once, else the queued element. */
ZOV_API void *defer_medium(void *ob, method fn, symbol *sym, short argc, atom *argv);

ZOV_EXTERN_C_END

#endif
