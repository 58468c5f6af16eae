// What the menu model calls back in the menu layer.
#pragma once

#include "zov/types.h"

struct t_jm;

extern "C" {
// Runs the command of a chosen id for the window, then refreshes the bar.
t_zov_err interface_process(t_atom_long id, t_object *window);
}
// Non-zero while a command of the menu layer runs.
long jmenu_inprocess();
