// The parameter hub of a hub-holder patcher, as the patcher model reaches it.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// The patcher's hub ("_parameter_hub" in its extension); with create set,
// the name tables and the hub are made when missing, the patcher is attached
// to the hub and the hub notifies "parameter_hub_added" with the patcher.
ZOV_API t_object *parameter_get_hub_for_patcher(t_object *patcher, long create);

// The editor's additions to the hub class ("getcachedvalsforboxpath",
// "showbankswindow" and the bank edits "newbank", "editbank",
// "deletebank"), hooked to the registration of "param_hub" before
// parameter_init runs.
ZOV_API void param_hub_register_editor(t_class *c);

// Opens the Parameters window of the box's hub ("show_window"); without a
// hub reports "parameter: missing parameter hub.".
ZOV_API void param_hub_summon(t_object *x);
// Gives the class "param_tester" the double click that summons the window.
ZOV_API void param_tester_register_editor(t_class *c);

}
