// The one process-wide node_process_manager (class in "nobox", bound to the
// symbol "node_process_manager"): it launches the outside Node.js runtime
// with the package's process-manager script, watches it, relaunches it after
// a quit (at most five times in a row) and notifies "running" to its
// attached objects after each launch.
#pragma once

#include "zov/types.h"

// Registers the class and makes the instance; later calls do nothing.
void node_process_manager_initclass();
// The instance, or null before initclass.
t_object *node_process_manager_singleton();
// Frees the instance (its process killed); for the end of a test program.
void node_process_manager_release();

// The methods others call by name: "isrunning", "socketpath", "reboot".
// Without a manager (null) they answer 0, the empty symbol, nothing.
long node_process_manager_isrunning(t_object *x);
t_symbol *node_process_manager_socketpath(t_object *x);
void node_process_manager_reboot(t_object *x);
// The runtime's process id, 0 when none.
long node_process_manager_pid(t_object *x);
