// The parameter hub of a patcher and the snapshot list, in their least
// form: a hub that has gathered nothing and counts its quick set-ups, and
// a snapshot list without an initial snapshot.
#pragma once

#include "zov/types.h"

extern "C" {

// The patcher's hub from its extension store; made (the patcher attached
// to it, "parameter_hub_added" notified) when missing and create is set.
ZOV_API t_object *parameter_get_hub_for_patcher(t_object *patcher, long create);
// Times the hub received "quicksetup".
ZOV_API long parameter_hub_quicksetup_count(t_object *hub);
// Restores the list's initial snapshot and answers 1, else 0.
ZOV_API long snapshotlist_initial_restore(t_object *list);

}
