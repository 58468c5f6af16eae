// Typed wrappers: a separately held entry with a function and argument
// types that stands in for a private method when a message reaches it.
#include "core/object/messages/dispatch.h"

#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdarg>

namespace {

constexpr int kMaxTypes = 7;

messlist *wrapper_in(hashtab *table, t_symbol *s)
{
    void *entry = nullptr;
    if (!table || hashtab_lookup(table, s, &entry) != ERR_NONE)
        return nullptr;
    return static_cast<messlist *>(entry);
}

}

extern "C" {

t_zov_err class_addtypedwrapper(t_class *c, method m, const char *name, ...)
{
    if (!c || !name)
        return ERR_BAD_POINTER;
    hashtab *table = static_cast<hashtab *>(class_extra_lookup(c, _sym_typedwrapper));
    if (!table) {
        table = hashtab_new(0);
        if (!table)
            return ERR_BAD_POINTER;
        // Filled while the class is set up and read by dispatch from any
        // thread afterwards, like the method table: no slot locks.
        hashtab_readonly(table, 1);
        if (class_extra_storeflags(c, _sym_typedwrapper, reinterpret_cast<t_object *>(table), 0) != ERR_NONE) {
            object_free(table);
            return ERR_BAD_POINTER;
        }
    }
    auto *entry = static_cast<messlist *>(sysmem_newptrclear(sizeof(messlist)));
    if (!entry)
        return ERR_NO_MEMORY;
    entry->m_sym = gensym(name);
    entry->m_fun = m;
    va_list ap;
    va_start(ap, name);
    for (int i = 0; i < kMaxTypes; ++i) {
        int code = va_arg(ap, int);
        if (code == 0)
            break;
        entry->m_type[i] = static_cast<char>(code);
    }
    va_end(ap);
    // The table owns the entry block (value flag 4).
    hashtab_storeflags(table, entry->m_sym, entry, 4);
    return ERR_NONE;
}

messlist *class_typedwrapper_get(t_class *c, t_symbol *s)
{
    if (!c || !c->c_extra)
        return nullptr;
    return wrapper_in(static_cast<hashtab *>(class_extra_lookup(c, _sym_typedwrapper)), s);
}

messlist *object_typedwrapper_get(void *x, t_symbol *s)
{
    t_class *c = object_valid(x) ? object_class(x) : nullptr;
    if (!c)
        return nullptr;
    if (c->c_flags & CLASS_FLAG_INSTANCE_METHODS) {
        t_object *table = nullptr;
        if (object_obex_lookup(x, _sym_typedwrapper, &table) == ERR_NONE && table) {
            if (messlist *w = wrapper_in(reinterpret_cast<hashtab *>(table), s))
                return w;
        }
    }
    return class_typedwrapper_get(c, s);
}

}
