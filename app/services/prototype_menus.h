// Object prototypes at start-up and in menus.
#pragma once

#include "zov/jmenu.h"
#include "zov/types.h"

extern "C" {

// Fills the menu with items of the command, one per prototype name of the
// class in the order found: 0, or -1 for a class without a record.
long prototype_enumerate(t_symbol *classname, t_jmenu *menu, t_jcommand *item);

}
