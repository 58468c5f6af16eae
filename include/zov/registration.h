/* Object registration, attachment and notification: objects registered by
   name in a name space, clients attached to them (or subscribed to a name
   before anything is registered under it), and notifications sent to those
   clients. Valid C and C++. */
#ifndef ZOV_REGISTRATION_H
#define ZOV_REGISTRATION_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct hashtab;

/* Registers x under s in the name space (null: "nobox"; null s: a fresh
   unique name; the empty symbol unregisters x). The result is the object
   now registered under the name: x, or the object already there. On a name
   held by another object, x is freed: use the result, never x. */
ZOV_API void *object_register(t_symbol *name_space, t_symbol *s, void *x);
/* Registers x under s, or under s's base followed by "[1]", "[2]" ... when
   s is taken; the name used, or null. */
ZOV_API t_symbol *object_register_unique(t_symbol *name_space, t_symbol *s, void *x);
/* 0, or -1 while the object stays registered. */
ZOV_API t_zov_err object_unregister(void *x);
/* Drops one registration count of an object registered several times. */
ZOV_API t_zov_err object_decrement_registered(void *x);

/* The object registered under s (which may be an "obj:" single symbol), or
   null. The _retain form adds a reference, and yields null for an object
   that is being freed. */
ZOV_API void *object_findregistered(t_symbol *name_space, t_symbol *s);
ZOV_API void *object_findregistered_retain(t_symbol *name_space, t_symbol *s);
/* The name space (may be null) and name the object is registered under;
   0, or -1 when it is not registered. */
ZOV_API t_zov_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **name, void *x);
/* The names registered in the name space, as hashtab_getkeys hands them. */
ZOV_API t_zov_err object_register_getnames(t_symbol *name_space, long *namecount, t_symbol ***names);
/* The name table of a name space that has been used, or null. */
ZOV_API struct hashtab *reg_object_namespace_lookup(t_symbol *name_space);

/* "obj:namespace:name" for a registered pair or object, or null. */
ZOV_API t_symbol *reg_object_singlesym(t_symbol *name_space, t_symbol *s);
ZOV_API t_symbol *reg_object_singlesymbyptr(void *x);
/* Splits a single symbol; 0 when an object is registered under its parts
   (written to the outs, obj may be null), else -1 with the outs cleared. */
ZOV_API t_zov_err reg_object_singlesym_split_resolve(t_symbol *s, t_symbol **name_space, t_symbol **name,
                                                     t_object **obj);

/* Attaching makes the client receive the registered object's
   notifications through its "notify" method. */
ZOV_API void *object_attach(t_symbol *name_space, t_symbol *s, void *x);
ZOV_API t_zov_err object_attach_byptr(void *x, void *registered);
/* Registers the object under a unique name in the name space first when it
   is not registered. */
ZOV_API t_zov_err object_attach_byptr_register(void *x, void *object_to_attach, t_symbol *name_space);
ZOV_API t_zov_err object_detach(t_symbol *name_space, t_symbol *s, void *x);
ZOV_API t_zov_err object_detach_byptr(void *x, void *registered);

/* Subscribing attaches now when something is registered under the name,
   else when it is registered (an object of the class named by classname,
   when given). The result is the object attached to now, or null. */
ZOV_API void *object_subscribe(t_symbol *name_space, t_symbol *s, t_symbol *classname, void *x);
ZOV_API t_zov_err object_unsubscribe(t_symbol *name_space, t_symbol *s, t_symbol *classname, void *x);

/* Sends msg with data to the object's clients (and to itself when it asked
   for that, and to its box). -1 for null or a bad object, else 0. */
ZOV_API t_zov_err object_notify(void *x, t_symbol *msg, void *data);
/* Non-zero: the object's own notify method hears its notifications too. */
ZOV_API t_zov_err object_obex_autostimulate_set(void *x, long flag);

ZOV_EXTERN_C_END

#endif
