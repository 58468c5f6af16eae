// Functions of neighbouring modules that the box and dictionary code calls
// by name; least forms live in jpatcher_pending_hooks.cpp until their
// modules provide them.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// Load-bang suspension: a nesting count.
ZOV_API long loadbang_suspend(void);
ZOV_API long loadbang_resume(void);

// A box notification raised at once on the main thread (queued elsewhere).
ZOV_API void jpatcher_doboxnotify(t_object *patcher, t_object *box, t_symbol *what);

// The cords with at least one end among the given boxes, as object atoms in
// the patcher's cord order (newest first); the caller frees *atoms. 0 or -1.
ZOV_API long jpatcher_getsemiconnectedlines(t_object *patcher, long setcount, t_atom *set, long *count,
                                            t_atom **atoms);

// The patcher's parameter hub from its extension store; made when absent
// and create is set.
ZOV_API t_object *parameter_get_hub_for_patcher(t_object *patcher, long create);

// The snapshot list's saved state, written into the patcher's settings.
ZOV_API void jpatcher_snapshot_appendtodictionary(t_object *patcher, t_dictionary *d);

// A patcher's file: name and path id.
ZOV_API void jpatcher_filename(t_object *patcher, t_symbol *name, short path);

}
