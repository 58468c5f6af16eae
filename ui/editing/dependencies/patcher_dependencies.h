// The files and folders a patcher declares it depends on: kept in the
// patcher, saved under "dependencies", read back when it loads, and shown
// by the patcher's "dependency" message.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/types.h"

#include <cstdint>

extern "C" {

ZOV_API void *jpatcher_savedependencies(t_object *patcher, t_dictionary *d);
ZOV_API void *jpatcher_restoredependencies(t_object *patcher, t_dictionary *d);
ZOV_API void jpatcher_cleardependencies(t_object *patcher);
// 0; -1 without a patcher or when a matching entry exists.
ZOV_API long jpatcher_adddependency(t_object *patcher, t_symbol *name, uint32_t type);
ZOV_API long jpatcher_getnumdependencies(t_object *patcher);
// 0, or -1 (null and 0 out) for a missing patcher, list or index.
ZOV_API long jpatcher_getdependencyat(t_object *patcher, long index, t_symbol **name, uint32_t *type);
// The list search step: the same name, and a sought type of 0 or the entry's.
ZOV_API long jpatcher_finddependency(void *entry, void *sought);
ZOV_API void jpatcher_updatedependencies(t_object *patcher);
// The patcher message "dependency" with its sub-command.
ZOV_API void jpatcher_dependency(t_object *patcher, t_symbol *s, long argc, t_atom *argv);
// Editing the list through the controller is refused: -1, nothing changes.
ZOV_API long jpatchercontroller_adddependency(t_object *controller, t_symbol *name, uint32_t type);
ZOV_API long jpatchercontroller_removedependencyat(t_object *controller, long index);
// The patcher class's dependency messages.
ZOV_API void jpatcher_register_dependencies(t_class *c);

}
