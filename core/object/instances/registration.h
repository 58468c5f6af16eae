// Object registration, attachment and notification: the kernel's side.
#pragma once

#include "zov/registration.h"
#include "zov/systhread.h"

struct hashtab;

extern "C" {

// Guards every change of registrations and attachments (recursive).
extern t_systhread_mutex _reg_object_mutex;

// The registration record of the name (single symbols resolved), or null.
ZOV_API t_object *object_findregistered_regob(t_symbol *name_space, t_symbol *s);
// The name table of the name space, made when missing; null for a null or
// empty name space.
ZOV_API struct hashtab *reg_object_namespace_fromsym(t_symbol *name_space);

// The registration fields of the object's extension.
ZOV_API void object_obex_registered_set(void *x, long flag);
ZOV_API void object_obex_regname_set(void *x, t_symbol *name_space, t_symbol *s);

// The client's list of registered objects it is attached to.
ZOV_API void object_attach_addserver(void *client, void *server);
ZOV_API void object_detach_removeserver(void *client, void *server);

// Calls the client's notify method, when it has one.
ZOV_API void object_obex_notify_fn(void *client, t_symbol *s, t_symbol *msg, void *sender, void *data);

// Waiting subscriptions of a name: _get makes the entry when missing.
ZOV_API t_object *object_regob_subscription_entry_get(t_symbol *name_space, t_symbol *s);
ZOV_API t_object *object_regob_subscription_entry_lookup(t_symbol *name_space, t_symbol *s);
ZOV_API t_zov_err object_regob_subscription_entry_delete(t_symbol *name_space, t_symbol *s);

}

// Start-up: the registry mutex, the name-space table and the pointer map.
// 0, or -1 after "couldn't make registered object namespace".
long reg_object_registry_init();
// Start-up: the record classes "reg_object", "reg_object_subscription_entry"
// and "reg_object_subscriber" in "nobox". Later calls do nothing.
void reg_object_init();

// What a registration record holds, for its readers.
t_atom_long reg_object_getcount(t_object *regob);
struct hashtab *reg_object_getclients(t_object *regob);
