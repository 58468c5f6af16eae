// What the application object's file messages remember (app/object only).
#pragma once

#include "zov/types.h"

// The patcher remembered under the name by "openfilefront", or null.
t_object *zov_front_patcher(t_symbol *name);
