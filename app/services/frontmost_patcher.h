// The patcher in front for messages meant for the user, and the
// documentation browser's notifier objects.
#pragma once

#include "zov/types.h"

extern "C" {

// The patcher of the active window when its first view is visible; else
// the console is brought up and its patcher answered (null without the
// toolkit's console).
ZOV_API t_object *jpatcher_frontmost_or_zovwindow(void);
// A new object of the box class "notifier", null while no one registered it.
ZOV_API t_object *notifier_new(void);

}
