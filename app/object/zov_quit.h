// Quitting and the marking of windows as saved: what the window table's
// "wind_clean", "wind_allclean" and "wind_quit" slots run.
#pragma once

#include "zov/types.h"

extern "C" {

// The quit request: every window is asked to close (through the window
// class's "closeall"); unless one refuses, the quit flag is set and the
// application's shell object is sent "quit" 1. A request made while one
// runs, or while the message debugger is stopped, does nothing further.
void wind_quit(void);
// Marks every window's patcher as having no unsaved changes.
void *wind_allclean(void);
// When the window has a "patcher", that patcher's "dirty" becomes 0.
void wind_clean(t_object *wind);

}

// Clears the quit flag and the guard, so that a test may quit again.
void wind_quit_reset(void);
