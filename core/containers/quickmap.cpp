// Two-way maps.
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/quickmap.h"
#include "zov/symbol.h"

#include <mutex>

namespace {

std::once_flag s_class_once;
t_class *s_quickmap_class;

// Keys live in the tables' symbol field; the tables compare and hash them
// by value and never read them as symbols.
t_symbol *as_key(void *p)
{
    return static_cast<t_symbol *>(p);
}

t_atom_long as_number(const void *p)
{
    return static_cast<t_atom_long>(reinterpret_cast<intptr_t>(p));
}

void *as_pointer(t_atom_long n)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(n));
}

hashtab *new_table()
{
    hashtab *h = hashtab_new(HASHTAB_DEFAULT_SLOTS);
    if (h)
        object_method(h, gensym("flags"), reinterpret_cast<void *>(static_cast<intptr_t>(CONTAINER_FLAG_DATA)));
    return h;
}

t_zov_err lookup(hashtab *table, void *key, void **partner)
{
    if (!partner)
        return ERR_FAILED;
    void *value = nullptr;
    if (!table || hashtab_lookup(table, as_key(key), &value) != ERR_NONE) {
        *partner = nullptr;
        return ERR_FAILED;
    }
    *partner = value;
    return ERR_NONE;
}

void make_class()
{
    t_class *c = class_new("quickmap", fn_cast<method>(quickmap_new), fn_cast<method>(quickmap_free),
                           sizeof(t_quickmap), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(quickmap_add), "add", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(quickmap_drop), "drop", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(quickmap_lookup_key1), "lookup_key1", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(quickmap_lookup_key2), "lookup_key2", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(quickmap_lookup_key2_approximate), "lookup_key2_approximate", ATOM_PRIVATE,
                    0);
    class_register(gensym("nobox"), c);
    s_quickmap_class = c;
}

} // namespace

extern "C" {

void quickmap_initclass(void)
{
    std::call_once(s_class_once, make_class);
}

t_quickmap *quickmap_new(void)
{
    quickmap_initclass();
    auto *x = static_cast<t_quickmap *>(s_quickmap_class ? object_alloc(s_quickmap_class) : nullptr);
    if (!x)
        return nullptr;
    x->m_p1key = new_table();
    x->m_p2key = new_table();
    if (!x->m_p1key || !x->m_p2key) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void quickmap_free(t_quickmap *x)
{
    if (!x)
        return;
    if (x->m_p1key)
        object_free(x->m_p1key);
    if (x->m_p2key)
        object_free(x->m_p2key);
    x->m_p1key = nullptr;
    x->m_p2key = nullptr;
}

t_zov_err quickmap_add(t_quickmap *x, void *p1, void *p2)
{
    if (!x)
        return ERR_FAILED;
    hashtab_storeflags(x->m_p1key, as_key(p1), p2, 0);
    return hashtab_storeflags(x->m_p2key, as_key(p2), p1, 0);
}

t_zov_err quickmap_drop(t_quickmap *x, void *p1, void *p2)
{
    if (!x)
        return ERR_FAILED;
    hashtab_chuckkey(x->m_p1key, as_key(p1));
    return hashtab_chuckkey(x->m_p2key, as_key(p2));
}

t_zov_err quickmap_lookup_key1(t_quickmap *x, void *p1, void **p2)
{
    return lookup(x ? x->m_p1key : nullptr, p1, p2);
}

t_zov_err quickmap_lookup_key2(t_quickmap *x, void *p2, void **p1)
{
    return lookup(x ? x->m_p2key : nullptr, p2, p1);
}

long quickmap_compare_keys_numeric(t_hashtab_entry *a, t_hashtab_entry *b)
{
    return as_number(a->he_key) < as_number(b->he_key) ? 1 : 0;
}

void *quickmap_find_p2(t_hashtab_entry *e, t_quickmap_search *search)
{
    t_atom_long k = as_number(e->he_key);
    if (search->target >= search->previous && k >= search->target)
        search->found = k;
    search->previous = k;
    return nullptr;
}

t_zov_err quickmap_lookup_key2_approximate(t_quickmap *x, void *p2, void **p1, void **p2out)
{
    if (!x || !x->m_p2key)
        return ERR_FAILED;
    if (p2out)
        *p2out = p2;
    if (p1) {
        *p1 = nullptr;
        void *partner = nullptr;
        if (hashtab_lookup(x->m_p2key, as_key(p2), &partner) == ERR_NONE) {
            *p1 = partner;
            return ERR_NONE;
        }
    }
    t_quickmap_search search{as_number(p2), -1, -1};
    if (linklist *entries = hashtab_entriestolinklist(x->m_p2key, nullptr)) {
        linklist_sort(entries, fn_cast<method>(quickmap_compare_keys_numeric));
        linklist_funall(entries, fn_cast<method>(quickmap_find_p2), &search);
        linklist_chuck(entries);
    }
    if (search.found == -1)
        return ERR_FAILED;
    if (!p1) {
        if (p2out)
            *p2out = as_pointer(search.found);
        return ERR_FAILED;
    }
    void *partner = nullptr;
    if (hashtab_lookup(x->m_p2key, as_key(as_pointer(search.found)), &partner) != ERR_NONE)
        return ERR_FAILED;
    *p1 = partner;
    if (p2out)
        *p2out = as_pointer(search.found);
    return ERR_NONE;
}

void quickmap_readonly(t_quickmap *x, long flag)
{
    if (!x)
        return;
    hashtab_readonly(x->m_p1key, flag);
    hashtab_readonly(x->m_p2key, flag);
}

}
