// Object extension tables and their records, the placeholder first inlet
// and the "dll" chain nodes.
#pragma once

#include "core/object/classes/attr_pending.h"
#include "core/object/messages/inlet.h"
#include "core/object/instances/object.h"
#include "zov/hashtab.h"
#include "zov/obex.h"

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
    if (c->c_obexoffset == 0 && !c->c_small) {
        if (x->o_inlet)
            return static_cast<obex_inlet *>(x->o_inlet)->i_obex;
        // A class attribute may still hold its attributes as declarations.
        if (attr_pending_class(c))
            return attr_pending_make(x);
    }
    return nullptr;
}

inline t_class *obex_class_of_valid(void *x)
{
    return object_is_valid(x) ? object_class_of(x) : nullptr;
}

// The extension table of any object, or null.
inline hashtab *obex_table_of(void *x)
{
    t_class *c = obex_class_of_valid(x);
    return c ? obex_table_of_class(static_cast<t_object *>(x), c) : nullptr;
}

inline t_obex_record *obex_record_of_table(hashtab *t)
{
    return t ? static_cast<t_obex_record *>(t->h_obex) : nullptr;
}

// The object's extension record, or null; makes nothing. The inline form
// is for the kernel's hot paths (every notification asks).
inline t_obex_record *obex_record_of(void *x)
{
    return obex_record_of_table(obex_table_of(x));
}
t_obex_record *object_obex_record(void *x);

// What object_obex_lookup answers for a key the record holds ("#S", "#P",
// "#B"), read there in a few loads (every clock, outlet, box free and
// console post asks). A table someone set without a record is looked up as
// any other.
inline t_object *extension_word(t_object *x, t_object *t_obex_record::*word, t_symbol *key)
{
    hashtab *t = obex_table_of(x);
    if (!t)
        return nullptr;
    if (t_obex_record *r = obex_record_of_table(t))
        return r->*word;
    t_object *value = nullptr;
    object_obex_lookup(x, key, &value);
    return value;
}
// A bit of the record's flags that the kernel leaves to the style system:
// the object has an inheritance table, made when it first holds something.
constexpr t_ptr_uint kObexFlagStyleLater = 0x200;
// Another for the colours: the object's colour table would hold
// placeholders only, and is made when an entry is first asked for.
constexpr t_ptr_uint kObexFlagColoursLater = 0x400;
// And one for the box: its first layout waits, with no fixed width and no
// line counts.
constexpr t_ptr_uint kObexFlagLayoutZeros = 0x800;
// The record, making the table when missing; null when the object cannot
// have one.
t_obex_record *object_obex_record_enforce(void *x);
// Frees a table taken off its object, record first.
void obex_table_free(hashtab *t);

// Gives X, an object that keeps its table on its first inlet and has none
// yet, a table holding ATTRS as its attributes (read-only when asked),
// complete before X's new first inlet makes it reachable. On failure ATTRS
// is freed and X is left as it was.
// DATA (N plain values) is stored after the attributes, before X's table
// can be reached.
struct obex_data_entry {
    t_symbol *key;
    void *value;
};
t_zov_err obex_install_attributes(t_object *x, hashtab *attrs, bool readonly, const obex_data_entry *data = nullptr,
                                  long n = 0);

// Makes the classes "obex_container" and "dll" (start-up, once).
void obex_initclasses();
t_class *obex_container_class();
t_class *dll_class();
