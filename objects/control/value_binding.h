// The shared value of a name for the value objects: one reference-counted
// record per name holding an atom array, copied in and out under a light
// lock so objects of one name may store and send from different threads.
// The named bindings of send and receive will carry this record; until then
// it stands on its own and leaves the symbol's bound object alone.
#pragma once

#include "zov/types.h"

struct value_binding;

// The binding of the name with one more reference; made when it has none.
value_binding *value_binding_acquire(t_symbol *name);
// Drops one reference; the last one frees the binding and its value.
void value_binding_release(value_binding *b);
t_symbol *value_binding_name(const value_binding *b);

// Replaces the value with count atoms (the array is reallocated only when
// the count changes).
void value_binding_store(value_binding *b, long ac, const t_atom *av);
// Copies the value into out when it fits in room atoms; its count either way.
long value_binding_copy(value_binding *b, t_atom *out, long room);
// "dblclick" for the binding: shows the other objects of the name once the
// editor provides it; nothing until then.
void value_binding_dblclick(value_binding *b);
