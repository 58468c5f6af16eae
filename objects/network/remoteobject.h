// The remoteobject class ("nobox"), registered by the service's start-up.
#pragma once

#include "zov/types.h"

#include <cstdint>

void remoteobject_initclass();
// The id of the served object it stands for; 0 when not bound.
int64_t remoteobject_getid(t_object *x);
