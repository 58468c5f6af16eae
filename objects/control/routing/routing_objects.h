// The matching objects: route (alias routepass), messfilt and select.
#pragma once

#include "zov/types.h"

extern "C" {

// route_initclass registers route, its alias routepass and messfilt;
// select_initclass registers select. Later calls do nothing.
ZOV_API void route_initclass(void);
ZOV_API void select_initclass(void);

// The constructor of select, for the legacy constructors "select" and "sel".
ZOV_API void *select_new(t_symbol *s, long ac, t_atom *av);

}

// What route and messfilt send for the atoms of a match: bang for none, a
// lone number, a list led by a number, or a message led by a symbol.
void route_send_rest(void *out, long ac, t_atom *av);

// messfilt, registered by route_initclass.
void messfilt_initclass();
