// The patcher's side of snapshots: its snapshot list and the answers the
// list asks of its client, all through the patcher's parameter hub.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

ZOV_API void jpatcher_init_snapshotlist(t_object *patcher, t_dictionary *saved);
ZOV_API t_object *jpatcher_get_snapshotlist(t_object *patcher);
ZOV_API void jpatcher_free_snapshotlist(t_object *patcher);
ZOV_API void jpatcher_snapshot_appendtodictionary(t_object *patcher, t_dictionary *d);
ZOV_API void jpatcher_register_snapshotlist(t_class *c);
ZOV_API void jpatcher_backtodefault(t_object *patcher);
ZOV_API void jpatcher_applysnapshotpayload(t_object *patcher, t_dictionary *payload);

}
