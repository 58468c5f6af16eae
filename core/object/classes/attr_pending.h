// Attributes of class attributes kept as their declarations until something
// looks at the attribute's extension. Box classes declare thousands of them
// at start-up and most are never read, so the objects are made on the first
// look instead. While an attribute holds declarations it has no extension
// table; any read of its table (obex_table_of_class) makes them first, in
// declaration order, so what the table answers is what it would have held.
#pragma once

#include "core/object/classes/attr.h"
#include "zov/atom.h"
#include "zov/hashtab.h"

#include <atomic>

// The four kernel attribute classes are the only ones whose instances hold
// declarations; their head is a t_attr whose reserved word points to them
// (to a list of their own, or tagged to a shared one they hold alone).
inline bool attr_pending_class(const t_class *c)
{
    return c && (c == _attribute_class || c == _attr_offset_class || c == _attr_offset_array_class ||
                 c == _attribute_threadspecific_class);
}

inline void *attr_pending_word(t_object *x)
{
    return std::atomic_ref<void *>(reinterpret_cast<t_attr *>(x)->reserved).load(std::memory_order_acquire);
}

// Takes the declaration of attribute NAME into X's list when X is a kernel
// attribute with no extension table yet; false leaves the caller to make
// the attribute now.
bool attr_pending_declare(t_object *x, t_symbol *name, t_symbol *type, long flags, long ac, const t_atom *av);

// One declaration as attr_pending_declare takes it.
struct attr_pending_item {
    t_symbol *name;
    t_symbol *type;
    long flags;
    long ac;
    const t_atom *av;
};

// Declarations many attributes make alike (a box attribute's description,
// the same in every box class), in order. Made once and never changed nor
// freed: an attribute declaring them refers to them and copies nothing;
// what it declares later is its own.
struct attr_pending_shared;

// Null when out of memory or an item is not one attr_pending_declare takes.
const attr_pending_shared *attr_pending_shared_new(const attr_pending_item *items, long n);

// D's declarations, for making them one by one where X cannot hold them.
long attr_pending_shared_size(const attr_pending_shared *d);
attr_pending_item attr_pending_shared_item(const attr_pending_shared *d, long i);

// Takes all of D's declarations into X's list, as attr_pending_declare
// takes each in turn; false (nothing taken) leaves the caller to make them.
bool attr_pending_declare_shared(t_object *x, const attr_pending_shared *d);

// Keeps a plain value (CONTAINER_FLAG_DATA) for KEY of X's extension table
// until the table is made, where it is stored after the attributes, as a
// store into the made table would have been; a second store of KEY replaces
// the first. False when X holds no declarations: store it yourself.
bool attr_pending_store_data(t_object *x, t_symbol *key, void *value);

// Makes X's declared attributes and answers X's extension table (null when
// X has none). Called by obex_table_of_class for an attribute without one.
hashtab *attr_pending_make(t_object *x);

// Whether X, of class C, holds declarations not yet made. An object with
// inlets never does (its table would be on the first), which most objects
// asked about attributes have: that is the first test.
inline bool attr_pending_holds(t_object *x, const t_class *c)
{
    return !x->o_inlet && attr_pending_class(c) && attr_pending_word(x);
}

enum class attr_pending_answer { none, absent, found };

// Looks NAME up among X's declarations without making them. none: X holds
// no declarations (ask the object); absent: X holds some and none is NAME;
// found: *av (ac atoms, X's own) is what the made attribute's getter would
// answer, or null when only the made attribute can answer.
attr_pending_answer attr_pending_lookup(t_object *x, t_symbol *name, long *ac, const t_atom **av);

// Whether attribute ATTR has an attribute NAME, declared or made, without
// making the declared ones.
bool attr_attr_present(t_object *attr, t_symbol *name);

// The table made from X's declarations is to be read-only, as registration
// makes every class attribute's; true when X held declarations.
bool attr_pending_freeze(t_object *x);

// Frees X's declarations (the attribute's destructor).
void attr_pending_free(t_attr *x);

// How many attributes hold declarations (tests and benchmarks).
long attr_pending_count();

// Whether any attribute of an attribute (or of an attribute class) named
// "defaultname" was ever declared or added: until one is, no class
// attribute has one, and registration need not look. Every way one comes
// to be passes NAME here: a declaration, a shared description, an
// attribute added to an object or to a class.
void attr_default_name_note(t_symbol *name);
bool attr_default_names_seen();
