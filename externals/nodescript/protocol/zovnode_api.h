// Handler tables: a control message's type chooses the function that
// handles it; a type without one is ignored.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

struct zovnode_protocol_connection;
struct zovnode_api;

using zovnode_handler = void (*)(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, t_atom_long status,
                                 t_dictionary *payload, void *data);

zovnode_api *zovnode_api_new();
void zovnode_api_add_handler(zovnode_api *x, t_symbol *type, zovnode_handler fn, void *data);
// True when a handler took the message.
bool zovnode_api_handle(zovnode_api *x, zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid,
                        t_atom_long status, t_dictionary *payload);
void zovnode_api_free(zovnode_api *x);
