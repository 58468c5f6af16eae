// The application object's menu-command messages and the services other
// modules call beside them.
#pragma once

#include "zov/class.h"
#include "zov/preferences.h"
#include "zov/types.h"

#include <initializer_list>

// Adds each name as a message taking any atoms.
void interface_addlistmessages(t_class *c, method fn, std::initializer_list<const char *> names);

// Documents, files, windows, panels, settings and graphics engines, in the
// order the menu hook adds them.
void interface_addappcommands(t_class *c);

extern "C" {
// The about window's one instance, made with its class on first use.
ZOV_API t_object *sysabout_show(void *unused);
// Every listed window redraws, back to front.
ZOV_API void zov_refreshall(void);
}
