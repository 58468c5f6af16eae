// A nodejs.script object's session with the process manager: the manager
// connection, the current child and the retired ones, and the input queued
// while a child starts. The owner's four handlers run on the connections'
// read threads.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

struct node_child_process_interface;

// state: "connected" or "disconnected" (the manager connection).
using node_state_handler = void (*)(node_child_process_interface *x, t_symbol *state, void *data);
using node_data_handler = void (*)(node_child_process_interface *x, t_symbol *type, t_symbol *uid,
                                   t_atom_long status, t_dictionary *payload, void *data);
using node_output_handler = void (*)(node_child_process_interface *x, t_symbol *stream, const char *text,
                                     long length, void *data);
using node_error_handler = void (*)(node_child_process_interface *x, t_symbol *type, t_symbol *uid,
                                    t_dictionary *error, void *data);

// Connects at once to the manager's current socket.
node_child_process_interface *node_child_process_interface_new(t_object *owner, t_symbol *script,
                                                               node_state_handler state, node_data_handler data,
                                                               node_output_handler output, node_error_handler error,
                                                               void *userdata);
void node_child_process_interface_free(node_child_process_interface *x);
long node_child_process_interface_inlet(node_child_process_interface *x, long argc, t_atom *argv);
long node_child_process_interface_start(node_child_process_interface *x, long restart, long watch,
                                        t_symbol *executable, t_symbol *npm, long argc, t_atom *argv,
                                        long optc, t_atom *optv);
long node_child_process_interface_stop(node_child_process_interface *x);
long node_child_process_interface_status(node_child_process_interface *x);
long node_child_process_interface_process_status(node_child_process_interface *x);
// Runs npm with the atoms in the script's folder (the script path itself
// when it names a folder).
long node_child_process_interface_npm(node_child_process_interface *x, t_symbol *executable, t_symbol *npm,
                                      long argc, t_atom *argv);
long node_child_process_interface_stdin(node_child_process_interface *x, long argc, t_atom *argv);
// The current child (or none); one it replaces is retired and, when ready,
// stopped.
struct node_child_process;
void node_child_process_interface_set_child_process(node_child_process_interface *x, node_child_process *child);
void node_child_process_interface_reconnect(node_child_process_interface *x);
bool node_child_process_interface_is_connected(node_child_process_interface *x);
bool node_child_process_interface_is_process_running(node_child_process_interface *x);
