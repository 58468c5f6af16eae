// The controller of a patcher window's side bar. As yet it opens no side
// bar: its active view and the name of its active tab stay empty.
#pragma once

#include "zov/types.h"

extern "C" {

/** Registers the class once ("drawercontroller" in "nobox"). */
ZOV_API void drawercontroller_initclass(void);
/** A controller for the window's root view, or null. */
ZOV_API t_object *drawercontroller_new(t_object *view);

}
