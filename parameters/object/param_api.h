// The hub that the by-name calls address from a context object.
#pragma once

#include "zov/hashtab.h"
#include "zov/types.h"

// A patcher's own hub, or the hub of the tree any other object lies in.
t_object *param_api_hub_of(t_object *context);

extern "C" {

// Finds the hub and name table of the tree that *patcher lies in, without
// making a hub, and attaches the client to both; *patcher becomes the hub's
// holder. 1 when found, 0 (nothing changed) otherwise.
long param_verifyhub_forpatcher(t_object *client, t_object **patcher, t_object **hub, t_hashtab **table);
}
