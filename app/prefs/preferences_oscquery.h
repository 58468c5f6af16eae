// The OSCQuery server's preferences: the switch that starts and stops the
// server and the port it serves on.
#pragma once

#include "zov/types.h"

extern "C" {

// The notifier of "oscqueryenable", with the new option value.
ZOV_API void preferences_attr_oscqueryenable(t_object *attr, signed char value);
// Getter and setter of "oscqueryport": a change restarts a running server.
ZOV_API t_zov_err preferences_oscqueryport_get(t_object *x, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err preferences_oscqueryport_set(t_object *x, t_object *attr, long ac, t_atom *av);

}
