// The inheritance table, kept in the owner's extension store under
// "inheritab", for objects whose class has the "style" attribute. It is
// made when it first holds a flag or a fill: most boxes never set a style
// attribute, and the table with its place in the store is some 600 bytes a
// box. Until then a mark on the owner's extension record stands for it.
#include "patcher/styles/style_inheritab.h"

#include "core/object/instances/obex.h"
#include "core/object/messages/dispatch.h"
#include "patcher/styles/style_hooks.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdint>

namespace {

struct t_inheritab {
    t_object ob;
    hashtab *flags; // attribute name -> long
    hashtab *fills; // attribute name -> owned fill dictionary
};

t_class *s_class = nullptr;

t_symbol *table_key()
{
    static t_symbol *s = gensym("inheritab");
    return s;
}

void inheritab_free(t_inheritab *x)
{
    if (x->flags)
        object_free(x->flags);
    if (x->fills)
        object_free(x->fills);
}

t_class *inheritab_class()
{
    if (!s_class) {
        s_class = class_new("inheritab", nullptr, fn_cast<method>(inheritab_free), sizeof(t_inheritab), nullptr,
                            0, 0);
        class_register(_sym_nobox, s_class);
    }
    return s_class;
}

t_inheritab *table_of(t_object *x)
{
    t_object *found = nullptr;
    if (!x || object_obex_lookup(x, table_key(), &found) != 0 || !found)
        return nullptr;
    return reinterpret_cast<t_inheritab *>(found);
}

// Whether the object has a table still to be made.
bool table_later(t_object *x)
{
    t_obex_record *rec = x ? object_obex_record(x) : nullptr;
    return rec && (rec->flags & kObexFlagStyleLater);
}

t_inheritab *store_table(t_object *x)
{
    auto *t = static_cast<t_inheritab *>(object_alloc(inheritab_class()));
    if (t && object_obex_store(x, table_key(), &t->ob) != 0) {
        object_free(t);
        return nullptr;
    }
    return t;
}

// The table, made now when the object has one to be made; null for an
// object without one.
t_inheritab *table_made(t_object *x)
{
    if (t_inheritab *t = table_of(x))
        return t;
    t_obex_record *rec = x ? object_obex_record(x) : nullptr;
    if (!rec || !(rec->flags & kObexFlagStyleLater))
        return nullptr;
    t_inheritab *t = store_table(x);
    if (t)
        rec->flags &= ~kObexFlagStyleLater;
    return t;
}

hashtab *small_table(long flags)
{
    hashtab *t = hashtab_new(3);
    hashtab_flags(t, flags);
    return t;
}

bool carries_defaultattr(t_object *x, t_symbol *attrname)
{
    return object_attr_attr_get(x, attrname, gensym("defaultattr")) != nullptr;
}

void announce(t_object *x, t_symbol *attrname)
{
    if (t_object *attr = object_attr_get(x, attrname))
        object_notify(x, _sym_attr_modified, attr);
}

}

extern "C" {

long object_hasstyle(t_object *x)
{
    return table_of(x) != nullptr || table_later(x);
}

void object_style_init(t_object *x)
{
    if (!x || object_hasstyle(x) || !class_attr_get(object_class(x), _sym_style))
        return;
    // An object that can keep no extension store gets no table either way.
    if (t_obex_record *rec = object_obex_record_enforce(x))
        rec->flags |= kObexFlagStyleLater;
}

void object_attr_style_process(t_object *x, t_dictionary *d)
{
    t_atom a;
    if (x && d && object_attr_get(x, _sym_style) && dictionary_getatom(d, _sym_style, &a) == 0)
        object_attr_setvalueof(x, _sym_style, 1, &a);
}

long inheritab_getflags(t_object *x, t_symbol *attrname)
{
    if (t_inheritab *t = table_of(x)) {
        t_atom_long v = 0;
        return t->flags && hashtab_lookuplong(t->flags, attrname, &v) == 0 ? static_cast<long>(v) : 0;
    }
    if (table_later(x))
        return 0;
    // Objects without a table (patch cords) answer whether they are at
    // their default.
    if (x && carries_defaultattr(x, attrname))
        return object_method(x, gensym("defaultattr"), attrname) == nullptr ? k_inheritab_local : 0;
    return 0;
}

void inheritab_setflag(t_object *x, t_symbol *attrname, long bits, long set, long notify)
{
    // Clearing a flag of a table still to be made leaves it as it is.
    if (!set && !table_of(x) && table_later(x))
        return;
    if (t_inheritab *t = table_made(x)) {
        long now = inheritab_getflags(x, attrname);
        now = set ? now | bits : now & ~bits;
        if (!t->flags)
            t->flags = small_table(CONTAINER_FLAG_DATA);
        if (now)
            hashtab_storelong(t->flags, attrname, now);
        else
            hashtab_delete(t->flags, attrname);
        return;
    }
    if (x && (bits & k_inheritab_local) && carries_defaultattr(x, attrname))
        object_method(x, gensym("setdefaultattr"), attrname, reinterpret_cast<void *>(intptr_t{!set}),
                      reinterpret_cast<void *>(intptr_t{notify}));
}

long object_attr_getinherited(t_object *x, t_symbol *attrname)
{
    return !(inheritab_getflags(x, attrname) & k_inheritab_local);
}

void object_attr_setinherited(t_object *x, t_symbol *attrname, long inherited, long notify)
{
    inheritab_setflag(x, attrname, k_inheritab_local, !inherited, 0);
    if (notify)
        announce(x, attrname);
}

long object_attr_allinherited(t_object *x)
{
    t_inheritab *t = table_of(x);
    if (!t)
        return table_later(x);
    if (!t->flags)
        return 1;
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(t->flags, &n, &keys);
    long all = 1;
    for (long i = 0; i < n && all; ++i)
        if (keys[i] != _sym_style && keys[i] != gensym("parentstyle") &&
            (inheritab_getflags(x, keys[i]) & k_inheritab_local))
            all = 0;
    if (keys)
        sysmem_freeptr(keys);
    return all;
}

t_dictionary *inheritab_getfill(t_object *x, t_symbol *attrname)
{
    t_inheritab *t = table_of(x);
    void *v = nullptr;
    return t && t->fills && hashtab_lookup(t->fills, attrname, &v) == 0 ? static_cast<t_dictionary *>(v) : nullptr;
}

t_zov_err inheritab_setfill(t_object *x, t_symbol *attrname, t_dictionary *d)
{
    t_inheritab *t = d ? table_made(x) : nullptr;
    if (!t)
        return -1;
    if (!t->fills)
        t->fills = small_table(CONTAINER_FLAG_OBJ);
    return hashtab_store(t->fills, attrname, &d->d_obj);
}

}
