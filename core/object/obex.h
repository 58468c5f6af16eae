// Object extension tables and their records, the placeholder first inlet
// and the "dll" chain nodes.
#pragma once

#include "core/object/inlet.h"
#include "zov/obex.h"

struct hashtab;

// Placeholder first inlets share the inlet record.
using obex_inlet = t_inlet;

// The extension table of an object of class c, or null; the caller has
// checked the object. One read of the slot the class says.
inline hashtab *obex_table_of_class(t_object *x, const t_class *c)
{
    if (c->c_obexoffset > 0)
        return c->c_obexoffset + static_cast<t_ptr_int>(sizeof(void *)) <= c->c_size
                   ? *reinterpret_cast<hashtab **>(reinterpret_cast<char *>(x) + c->c_obexoffset)
                   : nullptr;
    if (c->c_obexoffset == 0 && !c->c_small && x->o_inlet)
        return static_cast<obex_inlet *>(x->o_inlet)->i_obex;
    return nullptr;
}

// The object's extension record, or null; makes nothing.
t_obex_record *object_obex_record(void *x);
// The record, making the table when missing; null when the object cannot
// have one.
t_obex_record *object_obex_record_enforce(void *x);
// Frees a table taken off its object, record first.
void obex_table_free(hashtab *t);

// Makes the classes "obex_container" and "dll" (start-up, once).
void obex_initclasses();
t_class *obex_container_class();
t_class *dll_class();
