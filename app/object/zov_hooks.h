// The class-registration hooks of "zov" (registered in app/startup/class_hooks.cpp);
// the recent items' hook comes with app/services/recent_items.h.
#pragma once

#include "app/services/recent_items.h"
#include "zov/class.h"
#include "zov/types.h"

// Set by "lowprioritycollectives": collectives built for the host mark
// their entries low-priority.
extern bool g_zov_lowprioritycollectives;

extern "C" {

void zovobj_register_zovdb(t_class *c);
void zovobj_register_interface(t_class *c);
void zovobj_register_zovgui(t_class *c);
void zovobj_register_collective(t_class *c);
void zovobj_register_defaults(t_class *c);

}
