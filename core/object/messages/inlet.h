// Inlets: the inlet record, its class, the inlet side of connecting and the
// connection check, for the outlet module and the object core.
#pragma once

#include "zov/inlet.h"
#include "zov/obex.h"

struct hashtab;

// The leading fields are the compact object header. The "obex_container"
// placeholder has the same layout, so the owner's list reads alike.
typedef struct inlet {
    messlist *o_messlist;
    t_ptr_uint o_magic;
    t_object *i_receiver;    // the owner, a proxy, or an outlet (chained)
    t_object *i_owner;
    t_symbol *i_sym;         // the one selector accepted, null for any
    method i_fn;             // the receiver's method, looked up once
    struct inlet *i_next;    // the next inlet to the right
    t_dll *i_connections;    // feeding outlets: d_x1 their node, d_x2 the outlet
    short i_position;        // horizontal offset on the box, set by the box layout
    hashtab *i_obex;         // the owner's extension table while this inlet heads its list
} t_inlet;

// The class "inlet", built on first use; null until then.
extern t_class *s_inlet_class;
t_class *c_inlet();
// True for an object of the class "inlet" (the placeholder is not one).
bool inlet_isinlet(const void *x);
// The number a cord into x has: 0 for an object that is its own first
// inlet, else the inlet's place, counting the owner as inlet 0 unless its
// class has no inlet.
long inlet_number(const void *x);

// The constructor the others share: at the front of owner's list (in no
// list for a null owner). outgoing null stores nullfn.
t_inlet *c_inlet_new(void *owner, void *receiver, t_symbol *selector, t_symbol *outgoing);
// Records x in the chained-inlet field of its receiver, which must be an
// outlet.
void inlet_chain(t_inlet *x);
// The class's free function, the placeholder's too: frees a held extension
// table and unlinks x from its owner's list. Feeding outlets must already be
// gone.
void inlet_free(t_inlet *x);
// Connect (node set: the outlet's new connection node) or disconnect (node
// null). The caller holds the scheduler's critical mutex.
void inlet_notify(t_inlet *x, void *outlet, t_dll *node);
// The "checkin" method: 0 when the outlet of that type may connect.
long inlet_checkin(t_inlet *x, void *outlet, t_symbol *type);

// Start-up: interns the port and debugger symbols.
void inletoutlet_init();
