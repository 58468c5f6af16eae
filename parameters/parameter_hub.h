// The parameter hub of a patcher, in its least form: it holds no parameters
// and writes back the "parameters" it was restored from; it counts the
// quick set-ups it is asked for.
#pragma once

#include "zov/types.h"

extern "C" {

// The patcher's hub from its extension store; with create set, one is made
// when there is none, the patcher is attached to it and the hub notifies
// "parameter_hub_added" with the patcher.
ZOV_API t_object *parameter_get_hub_for_patcher(t_object *patcher, long create);
// Times the hub received "quicksetup" (a top-level load asks for it).
ZOV_API long parameter_hub_quicksetup_count(t_object *hub);

}
