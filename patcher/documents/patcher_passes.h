// The moments a patcher tells its objects about: loaded (three load-bang
// passes), closing, about to be freed, about to be saved. Main thread only.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// Runs the load passes once per service of the main-thread queues.
ZOV_API void jpatcher_loadbang(t_object *patcher);
// Sends "loadbang" to the box or its object when the pass (0, 1, 2) admits
// its class; boxes holding subpatchers are skipped.
ZOV_API void jpatcher_loadbangfun(t_object *box, long pass);
ZOV_API void jpatcher_getnextloadbang(t_object *patcher, t_object **next);
ZOV_API void jpatcher_setnextloadbang(t_object *patcher, t_object *next);
// 1 while the patcher's top patcher is being loaded on this thread.
ZOV_API long jpatcher_in_toplevel_load(t_object *patcher);
// Parameter notifications, then the hub's quick set-up in a top-level load.
ZOV_API void jpatcher_loadbang_parameter(t_object *patcher);
ZOV_API long jpatcher_loadbang_parameter_prepare(t_object *patcher);
// Closebang to the patcher's own objects, not to its subpatchers'.
ZOV_API void jpatcher_closebang(t_object *patcher);
// Freebang to the whole tree, children first, unless an enclosing patcher
// is being freed (its own freebang reaches these objects).
ZOV_API void jpatcher_freebang(t_object *patcher);
// Savebang to the whole tree, children first.
ZOV_API void jpatcher_savebang(t_object *patcher);
ZOV_API long jpatcher_savebang_traversefn(t_object *patcher);
ZOV_API long jpatcher_freebang_traversefn(t_object *patcher);

}

// fn on every patcher of the tree, each subpatcher after its own
// subpatchers, the patcher itself last.
void jpatcher_each_childrenfirst(t_object *patcher, long (*fn)(t_object *));
void jpatcher_passmethods_init(t_class *c);
