// Proxies: the class, its start-up and the calls the send path makes around
// a send by an owner that has proxies.
#pragma once

#include "zov/class.h"
#include "zov/inlet.h"

// Set on the owner's class when a proxy is made for it; the send path
// brackets sends of such owners.
constexpr t_ptr_uint kClassFlagHasProxies = 0x400000;

// Makes the class "proxy" and the thread keys; once, at start-up.
void proxy_initclass();
t_class *proxy_class();

// A proxy without an inlet; null when allocation fails.
void *proxy_construct(void *owner, t_atom_long number, t_atom_long *slot);

// Around a send by owner: while the thread handles a message that came
// through one of owner's proxies, the inlet number reads 0 during the send.
// enter returns the number to give back to exit (0: nothing to restore).
t_atom_long proxy_enteroutlet_formaster(void *owner);
void proxy_exitoutlet_formaster(void *owner, t_atom_long number);

// The private methods.
void proxy_anythingmap(void *x, t_symbol *selector);
long proxy_checkin(void *x, void *outlet, t_symbol *type);
