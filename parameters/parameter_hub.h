// The parameter hub of a patcher, in its least form: it holds no parameters
// and writes back the "parameters" it was restored from.
#pragma once

#include "zov/types.h"

extern "C" {

// The patcher's hub from its extension store; with create set, one is made
// when there is none, the patcher is attached to it and the hub notifies
// "parameter_hub_added" with the patcher.
ZOV_API t_object *parameter_get_hub_for_patcher(t_object *patcher, long create);

}
