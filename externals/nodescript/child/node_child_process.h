// One running script's side of the protocol: the child control connection
// and the two output-line listeners, and the answers to the child's
// requests (getDict, setDict; post and outlet go on to the data callback).
#pragma once

#include "protocol/zovnode_protocol_connection.h"
#include "protocol/zovnode_stdio_connection.h"

#include "zov/dictionary.h"
#include "zov/types.h"

struct node_child_process;

// state: "connect" when the control connection is up, "close" when it went.
using node_child_state_fn = void (*)(node_child_process *c, t_symbol *state, void *data);
using node_child_data_fn = void (*)(node_child_process *c, t_symbol *type, t_symbol *uid, t_atom_long status,
                                    t_dictionary *payload, void *data);
// stream: "stderr" for the child's standard error, else "stdout".
using node_child_output_fn = void (*)(node_child_process *c, t_symbol *stream, const char *text, long length,
                                      void *data);

node_child_process *node_child_process_new(t_object *owner, node_child_data_fn data, node_child_output_fn output,
                                           node_child_state_fn state, void *userdata);
// -1 (and the error posted) without an id or a pid, or when no connection
// could be made.
long node_child_process_connect(node_child_process *c, t_symbol *control);
void node_child_process_disconnect(node_child_process *c);
void node_child_process_reconnect(node_child_process *c);
void node_child_process_set_id(node_child_process *c, t_symbol *id);
t_symbol *node_child_process_get_id(node_child_process *c);
void node_child_process_set_system_pid(node_child_process *c, long pid);
bool node_child_process_isrunning(node_child_process *c);
bool node_child_process_isready(node_child_process *c);
void node_child_process_kill(node_child_process *c);
long node_child_process_stdin(node_child_process *c, const char *text, long length);
// The listener's path for "stdio" or "stderr", else null.
t_symbol *node_child_process_stdio_url_get(node_child_process *c, t_symbol *stream);
// Sends one message on the control connection.
long node_child_process_send(node_child_process *c, t_symbol *type, t_dictionary *payload);
void node_child_process_free(node_child_process *c);
