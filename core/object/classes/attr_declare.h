// Declaring attributes: class and instance attribute tables, sticky
// attributes, local copies, and attributes of attributes.
#pragma once

#include <atomic>

#include "core/object/instances/obex.h"
#include "zov/attr.h"
#include "zov/hashtab.h"

extern "C" {

// Adds a clone of the entry's attribute to x (the step of
// object_attrhash_apply for one entry). Always null.
ZOV_API void *object_attrhash_apply_cb(hashtab_entry *e, t_object *x);

}

// The object's instance attribute table, or null when it has none.
hashtab *attr_instance_table(void *x);

// Makes the object's instance attribute table when it has none and switches
// it to unlocked use: for objects only the main thread ever touches.
void attr_instance_table_readonly(void *x);

// The same for x of class c, read from x by the caller: every attribute
// lookup asks, so the record's word is read inline; a table without a
// record takes attr_instance_table.
inline hashtab *attr_instance_table_of(t_object *x, const t_class *c)
{
    hashtab *table = obex_table_of_class(x, c);
    if (!table)
        return nullptr;
    if (t_obex_record *rec = obex_record_of_table(table))
        return rec->attributes;
    return attr_instance_table(x);
}

// class_attr_addattr_atoms with the name of the attribute of attributes
// interned already: box classes declare thousands of them at start-up.
t_zov_err class_attr_addattr_sym(t_class *c, t_symbol *attrname, t_symbol *name, t_symbol *type, long flags,
                                 long ac, t_atom *av);

struct attr_pending_shared;

// class_attr_addattr_sym for each of D's declarations in turn, taken in one
// step while the attribute holds declarations.
t_zov_err class_attr_addattr_shared(t_class *c, t_symbol *attrname, const attr_pending_shared *d);

// class_addattr, then class_attr_addattr_shared on the attribute added.
t_zov_err class_addattr_shared(t_class *c, t_object *attr, const attr_pending_shared *d);

// Counts the changes to class attributes: each class_addattr,
// class_attr_addattr and class_attr_attr_setvalueof. What is read from a
// class's attributes stays true while the count stands.
t_atom_long class_attr_generation();
// The count itself, for lookups that read it on every call.
extern std::atomic<t_atom_long> g_class_attr_generation;
