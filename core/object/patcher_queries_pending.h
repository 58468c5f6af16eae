// The list of top-level patchers, kept by the patcher model as it opens and
// closes them; the walks of zov/nametab.h read it.
#pragma once

#include "zov/types.h"

extern "C" {

// Makes the list once; adding and removing make it when needed.
void patcherutils_init(void);
// Appends the patcher.
void patcherutils_addtoplevelpatcher(t_object *patcher);
// Takes the patcher out without freeing it.
void patcherutils_removetoplevelpatcher(t_object *patcher);

}
