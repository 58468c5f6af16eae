// The duplicate-project popup ("projectsave", "nobox"): the owner of the
// patcher window's save-by-name overlay that copies a project under a new
// name into the default projects folder, without opening the copy.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API void projectsave_initclass(void);

}

// The moment the last popup disappeared (for tests).
void projectsave_reset(long long disappeared);
