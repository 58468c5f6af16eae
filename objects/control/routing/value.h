// The box class "value" ("v").
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "value" and its alias "v" in "box"; once, at start-up.
void value_initclass(void);

}

// The name a value object shares its value under; null for another object.
t_symbol *value_boundname(t_object *x);
