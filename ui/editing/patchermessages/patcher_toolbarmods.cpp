// Per-patcher toolbar changes: items added to and excluded from the toolbar,
// saved with the patcher.
#include "ui/editing/patchermessages/patcher_editor.h"

#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/linklist.h"
#include "zov/symbol.h"

#include <vector>

namespace {

// Keeps two lists of symbols on the patcher, items added to the toolbar and items excluded from
// it, and moves them to and from its dictionary. Both messages share one toggle, in which
// including undoes an exclusion and the other way round. The reference returned here lets a
// missing list be made in place, in the patcher's own field.
linklist *&list_of(t_jpatcher *x, bool additions)
{
    return additions ? x->p_toolbarincludes : x->p_toolbarexcludes;
}

// Symbols live as long as the program: the list holds them as plain values.
linklist *made(linklist *&l)
{
    if (!l) {
        l = linklist_new();
        // With the data flag, freeing the list leaves the symbols alone; they are not the list's
        // to free.
        linklist_flags(l, CONTAINER_FLAG_DATA);
    }
    return l;
}

bool holds(linklist *l, t_symbol *s)
{
    return l && linklist_objptr2index(l, s) >= 0;
}

void write_list(t_dictionary *d, const char *key, linklist *l)
{
    const long n = l ? static_cast<long>(linklist_getsize(l)) : 0;
    if (n <= 0)
        return;
    std::vector<t_atom> atoms(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        atom_setsym(&atoms[static_cast<size_t>(i)], static_cast<t_symbol *>(linklist_getindex(l, i)));
    dictionary_appendatomarray(d, gensym(key), reinterpret_cast<t_object *>(atomarray_new(n, atoms.data())));
}

void read_list(t_jpatcher *x, t_dictionary *d, const char *key, bool additions)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!dictionary_hasentry(d, gensym(key)) || dictionary_getatoms(d, gensym(key), &ac, &av) != ERR_NONE)
        return;
    // Entries that are not symbols are skipped. The list is not emptied first, so restored items
    // join those already there.
    for (long i = 0; i < ac; ++i) {
        if (atom_gettype(av + i) != ATOM_SYMBOL)
            continue;
        t_symbol *s = atom_getsym(av + i);
        if (!holds(list_of(x, additions), s))
            linklist_append(made(list_of(x, additions)), s);
    }
}

// The item leaves the other list when it is there, else joins this one.
void toggle(t_object *patcher, t_symbol *item, bool include)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !item)
        return;
    // Including an item that was excluded only takes it off the exclusions; it does not join the
    // additions. The chuck removes the entry without freeing the symbol.
    linklist *other = list_of(x, !include);
    if (holds(other, item))
        linklist_chuckobject(other, item);
    else
        linklist_append(made(list_of(x, include)), item);
}

}

extern "C" {

void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return;
    write_list(d, "toolbaradditions", x->p_toolbarincludes);
    write_list(d, "toolbarexclusions", x->p_toolbarexcludes);
}

void jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return;
    read_list(x, d, "toolbaradditions", true);
    read_list(x, d, "toolbarexclusions", false);
}

void jpatcher_excludetoolbaritem(t_object *patcher, t_symbol *item)
{
    toggle(patcher, item, false);
}

void jpatcher_includetoolbaritem(t_object *patcher, t_symbol *item)
{
    toggle(patcher, item, true);
}

}
