// Styles as menus show them, and the library operations the format
// palette and the inspector call: merging a library style into a patcher,
// renaming, copying a local style into the library, the greenroom names.
#pragma once

#include "zov/types.h"

extern "C" {

// The name, or "name (based on parent)"; one buffer the next call overwrites.
ZOV_API void style_menutitle(t_object *context, t_symbol *name, char **title);
// Copies the library style *name into the patcher, under a free "name-N"
// when the patcher holds a different style of that name; *name becomes
// the stored name.
ZOV_API void style_merge(t_object *context, t_symbol **name);
// -1 when the context has no style of the old name, else 0.
ZOV_API long style_rename(t_object *context, t_symbol *oldname, t_symbol *newname, long tellboxes);
// Asks in the owner's window before replacing a library style.
ZOV_API void style_addtolibrary(t_object *owner, t_object *patcher, t_symbol *name);
// Sorted; the caller frees the array.
ZOV_API void style_getfactorygreenroomnames(long *count, t_symbol ***names);

}
