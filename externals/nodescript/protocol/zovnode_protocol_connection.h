// A framed control connection to a local socket: it connects (trying again
// every 500 ms while wanted), reads one control message at a time on a
// worker thread and hands each to the data callback; a lost connection
// reconnects on its own when asked to.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

struct zovnode_protocol_connection;

// state: "connecting", "connected" or "disconnected".
using zovnode_status_fn = void (*)(zovnode_protocol_connection *c, t_symbol *state, void *data);
using zovnode_data_fn = void (*)(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_atom_long status,
                                 t_dictionary *payload, void *data);

// Null when the socket object cannot be made.
zovnode_protocol_connection *zovnode_protocol_connection_new(t_symbol *path, bool autoreconnect,
                                                             zovnode_status_fn status, zovnode_data_fn data,
                                                             void *userdata);
void zovnode_protocol_connection_connect(zovnode_protocol_connection *c);
// Callable from the connection's own callbacks.
void zovnode_protocol_connection_disconnect(zovnode_protocol_connection *c);
bool zovnode_protocol_connection_isconnected(zovnode_protocol_connection *c);
t_symbol *zovnode_protocol_connection_path(zovnode_protocol_connection *c);
void zovnode_protocol_connection_free(zovnode_protocol_connection *c);

// One frame in one write: 0 when it all went, else -1 (nothing is written
// for an empty text).
long zovnode_write_dictionary(zovnode_protocol_connection *c, t_dictionary *d);
// {type, uid: fresh, payload}; the payload becomes the message's.
long zovnode_send_control_message(zovnode_protocol_connection *c, t_symbol *type, t_dictionary *payload);
// {type, uid, status, payload}; the payload becomes the message's.
long zovnode_send_response_message(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid,
                                   t_atom_long status, t_dictionary *payload);
