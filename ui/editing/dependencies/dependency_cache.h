// The gathered dependency list a patcher keeps, its saved form and the
// dependency message's full dump and collective build.
#pragma once

#include "database/dependency_list.h"
#include "zov/dictionary.h"
#include "zov/types.h"

#include <map>

// Made when first asked, refreshed while a patcher of the tree is dirty.
t_dependencylist *jpatcher_getdependencylist(t_object *patcher);
// One object of the externals scan: its class name to "CLASS.zvo" for a
// class loaded from a file that is not the application's own.
long jpatcher_unique3rdpartyexternslist(std::map<t_symbol *, t_symbol *> *table, t_object *object);
// "dependency dumpall" and "dependency build".
void jpatcher_dumpdependencylist(t_object *patcher);
void jpatcher_builddependencies(t_object *patcher);
// The patcher and its dependencies as a collective "memfile" in a new memory
// handle (none, 0 without a list); bit 0 of the build flags from flag, bit 1
// from lowpriority or the application's low-priority setting. The build's
// status, or the error of opening the handle or beginning the collective.
long jpatcher_buildtohandle(t_object *patcher, t_handle *out, long flag, void *lowpriority);

extern "C" {

ZOV_API void jpatcher_cleardependencylist(t_object *patcher);
// "dependency_cache", sorted by name, for a top-level patcher only;
// filtered keeps explicit entries and typed ones that are no externals.
ZOV_API void *jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_dictionary *d, long filtered);

}
