// The hub that the by-name calls address from a context object.
#pragma once

#include "zov/types.h"

// A patcher's own hub, or the hub of the tree any other object lies in.
t_object *param_api_hub_of(t_object *context);
