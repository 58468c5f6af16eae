// Queries about patchers that the kernel and external objects use (their
// exported declarations are in zov/nametab.h), and the list of top-level
// patchers that the patcher model keeps as it opens and closes them.
#pragma once

#include "zov/nametab.h"

extern "C" {

// Makes the list once; adding and removing make it when needed.
void patcherutils_init(void);
// Appends the patcher.
void patcherutils_addtoplevelpatcher(t_object *patcher);
// Takes the patcher out without freeing it.
void patcherutils_removetoplevelpatcher(t_object *patcher);

}
