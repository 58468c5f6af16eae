// Between making a record and the owner's side of the parameter system.
#pragma once

#include "zov/types.h"

struct t_param_object;

// Applies the owner's saved, prototype and initial settings to its new record.
void param_settings_apply(t_param_object *x, t_object *owner);
