// Small helpers for the accessors of the parameter attributes.
#pragma once

#include "zov/attr.h"
#include "zov/types.h"

#include <cstddef>

struct t_param_object;

// Room for n atoms in the caller's (*ac, *av), allocated when the caller
// gave none; non-zero when it cannot be had.
long param_attr_room(long *ac, t_atom **av, long n);
// A copy of n atoms for a getter (no atoms for n 0); -4 without memory.
t_zov_err param_attr_get_list(long *ac, t_atom **av, t_atom_long n, const t_atom *atoms);
// The atom's text as a symbol, cut at maxchars.
t_symbol *param_atom_symbol(const t_atom *a, long maxchars);
// The atoms joined as message text shows them.
t_symbol *param_atoms_symbol(long ac, const t_atom *av);
// A class attribute with its own accessors, or stored at an offset.
void param_attr_add(t_class *c, const char *name, const char *type, method get, method set);
void param_attr_offset(t_class *c, const char *name, const char *type, method get, method set, size_t offset);
// Calls an attribute's setter (or getter) directly, as a set by name would,
// without looking the attribute up.
t_zov_err param_attr_call_set(void *owner, t_object *attr, long ac, t_atom *av);
t_zov_err param_attr_call_get(void *owner, t_object *attr, long *ac, t_atom **av);
// The record kept in an owner's extension under "_parameter", or null.
t_param_object *param_record_of(const void *owner);
// The owner's box ("#B" in its extension), or null.
t_object *param_owner_box(const void *owner);
// An attribute of a class attribute: a text kept whole as one symbol
// (labels hold spaces), or a long.
void param_class_attr_text(t_class *c, const char *name, const char *key, const char *text);
void param_class_attr_long(t_class *c, const char *name, const char *key, long v);
