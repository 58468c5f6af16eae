// The browser controller of one patcher window ("patcherbrowsercontroller",
// nobox): opens a browser command as a popup window or in the browser bar,
// keeps the window's category owners, toggles a command asked twice and
// follows the window's active patcher view and its lock state.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers the class (once); patcherbrowser_initclass runs it.
void patcherbrowsercontroller_initclass(void);
// Shows the command's browser for the view: 1 when a new window was made.
ZOV_API long patcherbrowser_show(t_object *controller, t_object *view, t_symbol *classnamespace, t_symbol *command);

}
