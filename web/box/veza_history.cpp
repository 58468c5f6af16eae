// The web-view box's history list.
#include "web/box/veza_history.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dataobj.h"
#include "zov/object.h"

namespace {

t_symbol *sym_history()
{
    static t_symbol *const s = gensym("history");
    return s;
}

t_symbol *sym_url()
{
    static t_symbol *const s = gensym("url");
    return s;
}

t_atomarray *entries(const cweb_history *h)
{
    t_object *array = nullptr;
    if (!h->dict || dictionary_getatomarray(h->dict, sym_history(), &array) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_atomarray *>(array);
}

t_symbol *entry_url(t_atomarray *list, t_atom_long i)
{
    t_atom a;
    if (atomarray_getindex(list, i, &a) != ERR_NONE || atom_gettype(&a) != ATOM_OBJECT)
        return nullptr;
    auto *entry = static_cast<t_object *>(atom_getobj(&a));
    if (!entry || object_classname(entry) != gensym("dictionary"))
        return nullptr;
    t_symbol *url = nullptr;
    if (dictionary_getsym(reinterpret_cast<t_dictionary *>(entry), sym_url(), &url) != ERR_NONE)
        return nullptr;
    return url;
}

void trim(t_atomarray *list, t_atom_long size)
{
    while (atomarray_getsize(list) > size)
        atomarray_disposeindex(list, atomarray_getsize(list) - 1);
}

} // namespace

void cweb_history_setname(cweb_history *h, t_symbol *name)
{
    if (!name)
        name = gensym("");
    if (name == h->name)
        return;
    cweb_history_free(h);
    if (name != gensym("")) {
        t_dictionary *d = dictionary_new();
        t_symbol *registered = name;
        h->dict = dictobj_register(d, &registered);
        if (!h->dict)
            object_free(d);
    }
    h->name = name;
}

bool cweb_history_setsize(cweb_history *h, t_atom_long size)
{
    if (size < 1 || size > 999 || size == h->size)
        return false;
    h->size = size;
    if (t_atomarray *list = entries(h))
        trim(list, size);
    return true;
}

void cweb_history_add(cweb_history *h, t_symbol *address, t_symbol *title)
{
    if (!h->dict || !address || address == gensym(""))
        return;
    t_dictionary *entry = dictionary_new();
    dictionary_appendsym(entry, sym_url(), address);
    dictionary_appendsym(entry, gensym("title"), title ? title : gensym(""));
    t_atom a;
    atom_setobj(&a, entry);

    t_atomarray *list = entries(h);
    if (!list) {
        list = atomarray_newflags(1, &a, ATOMARRAY_FLAG_OWNED);
        dictionary_appendatomarray(h->dict, sym_history(), reinterpret_cast<t_object *>(list));
        return;
    }
    for (t_atom_long i = 0; i < atomarray_getsize(list); ++i) {
        if (entry_url(list, i) == address) {
            // Moved to the front: the list keeps its length.
            atomarray_disposeindex(list, i);
            atomarray_insertatom_atindex(list, 0, &a);
            return;
        }
    }
    atomarray_insertatom_atindex(list, 0, &a);
    trim(list, h->size);
}

t_symbol *cweb_history_url(const cweb_history *h, t_atom_long i)
{
    t_atomarray *list = entries(h);
    if (!list || i < 0 || i >= atomarray_getsize(list))
        return nullptr;
    return entry_url(list, i);
}

void cweb_history_free(cweb_history *h)
{
    if (h->dict)
        object_free(h->dict);
    h->dict = nullptr;
}
