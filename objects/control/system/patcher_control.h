// Objects that act on patchers from inside: pcontrol (on the subpatchers
// connected to its outlet, and patcher files by name) and thispatcher (on
// the patcher that contains it).
#pragma once

#include "database/help_open.h"

#include "zov/types.h"

extern "C" {

ZOV_API void pcontrol_initclass(void);
ZOV_API void thispatcher_initclass(void);

// The left (window information) and right (path) outlets of the
// thispatcher whose message runs on the calling thread, else null.
ZOV_API void *thispatcher_getoutlet1(void);
ZOV_API void *thispatcher_getoutlet2(void);

}
