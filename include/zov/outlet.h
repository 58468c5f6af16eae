/* Outlets: the ports through which an object sends messages, their
   connections to objects and inlets, connection monitors, and the send
   functions. Outlets are made right to left (each new one goes to the front
   of its owner's list) and send to their connections head first.
   Valid C and C++. */
#ifndef ZOV_OUTLET_H
#define ZOV_OUTLET_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Making outlets. type is the one selector the outlet sends ("bang", "int",
   "float", "list" or another), or null for any message. Each returns the
   new outlet, or null when memory ran short. With a null owner the outlet
   stands in no list. */
ZOV_API void *outlet_new(void *owner, const char *type);
/* Placed after the owner's last outlet; reserved is not used. */
ZOV_API void *outlet_append(void *owner, void *reserved, t_symbol *type);
/* Placed directly after the outlet after, or at the front for null. */
ZOV_API void *outlet_insert_after(void *owner, void *reserved, t_symbol *type, void *after);
ZOV_API void *bangout(void *owner);
ZOV_API void *intout(void *owner);
ZOV_API void *floatout(void *owner);
ZOV_API void *listout(void *owner);

/* The number of the owner's outlets, and the n-th from 0 at the head (null
   past the end). */
ZOV_API long outlet_count(void *owner);
ZOV_API void *outlet_nth(void *owner, long n);
/* 0 disables the outlet (it sends nothing), any other value enables it. */
ZOV_API void outlet_enable(void *x, short flag);

/* Connections. A target is an object (its own methods receive) or an inlet
   of another object. outlet_canadd: 1 when the connection would be allowed,
   posting nothing. outlet_add: 0 when connected, 1 when refused (with the
   reason posted). The newest connection receives first until the patcher
   model orders them. */
ZOV_API long outlet_canadd(void *x, void *target);
ZOV_API long outlet_add(void *x, void *target);
ZOV_API void outlet_rm(void *x, void *target);
/* A monitor on the connection to target: while bit 0 of flags is set, the
   object stored under "monitor" is shown every message first, through its
   method "monitor" (selector, count, atoms). removemonitor clears the given
   flag bits and drops the entry without freeing it. */
ZOV_API void outlet_addmonitor(void *x, t_object *monitor, void *target, t_symbol *name, long flags);
ZOV_API void outlet_removemonitor(void *x, void *target, t_symbol *name, long flags);
/* Tells the objects upstream ("userconnect") that the outlet's connections
   changed. */
ZOV_API void outlet_notify(void *x);
/* Frees the outlet while its owner stays (its patch cords first). */
ZOV_API void outlet_delete(void *x);

/* Sending. Each returns 1 when the message was sent or held for the
   message debugger, 0 when nothing was sent (null or disabled outlet,
   outlets disabled after a stack overflow, a send stopped by the
   debugger). Any thread that runs objects may send. */
ZOV_API long outlet_bang(void *x);
ZOV_API long outlet_int(void *x, t_atom_long n);
ZOV_API long outlet_float(void *x, double f);
/* The selector is not used: the message is "list". */
ZOV_API long outlet_list(void *x, t_symbol *s, short ac, t_atom *av);
ZOV_API long outlet_anything(void *x, t_symbol *s, short ac, t_atom *av);
/* Targets must have a method (or attribute) of exactly that name. */
ZOV_API long outlet_anything_exact(void *x, t_symbol *s, short ac, t_atom *av);
/* A data object by type ("array" or "string") and registered name;
   converted to atoms for targets that do not take it. */
ZOV_API long outlet_object(void *x, t_symbol *type, t_symbol *name);
/* outlet_anything without the message debugger. */
ZOV_API long outlet_anything_direct(void *x, t_symbol *s, short ac, t_atom *av);

/* A ready-made "list" method: a list goes to x's own "list" method, else
   atoms 1, 2... to its inlets 1, 2... and atom 0 to x itself as an int or
   a float. */
ZOV_API void stdlist(void *x, t_symbol *s, short ac, t_atom *av);

ZOV_EXTERN_C_END

#endif
