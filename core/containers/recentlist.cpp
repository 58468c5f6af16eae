// Recent-item lists.
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/recentlist.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Items are only ever unlinked (linklist_chuck*), never deleted: the list's
// freeing flags are those of owned objects, but its items are not owned.
linklist *new_items()
{
    linklist *list = linklist_new_locktype(LINKLIST_LOCK_MUTEX);
    if (list)
        linklist_flags(list, CONTAINER_FLAG_OBJ);
    return list;
}

t_class *fifo_class()
{
    static t_class *c = [] {
        t_class *k = class_new("fifo", fn_cast<method>(fifo_new), fn_cast<method>(fifo_free), sizeof(t_fifo),
                               nullptr, ATOM_LONG, 0);
        if (k)
            class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Unlinks the oldest items beyond the capacity; the last one unlinked.
void *trim(t_fifo *x)
{
    void *dropped = nullptr;
    while (linklist_getsize(x->f_list) > x->f_capacity) {
        dropped = linklist_getindex(x->f_list, x->f_capacity);
        linklist_chuckindex(x->f_list, x->f_capacity);
    }
    return dropped;
}

} // namespace

extern "C" {

t_fifo *fifo_new(t_atom_long capacity)
{
    t_class *c = fifo_class();
    auto *x = static_cast<t_fifo *>(c ? object_alloc(c) : nullptr);
    if (!x)
        return nullptr;
    x->f_list = new_items();
    x->f_capacity = capacity > 0 ? capacity : 0;
    x->f_keep = 1;
    if (!x->f_list) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void fifo_free(t_fifo *x)
{
    if (!x)
        return;
    linklist_chuck(x->f_list);
    x->f_list = nullptr;
}

void fifo_clear(t_fifo *x)
{
    if (!x)
        return;
    linklist_chuck(x->f_list);
    x->f_list = new_items();
}

t_atom_long fifo_getitemcount(t_fifo *x)
{
    return x && x->f_list ? linklist_getsize(x->f_list) : 0;
}

long fifo_contains(t_fifo *x, void *item)
{
    return x && x->f_list && item && linklist_objptr2index(x->f_list, item) >= 0 ? 1 : 0;
}

void *fifo_add_unique(t_fifo *x, void *item)
{
    if (!x || !x->f_list || !item)
        return nullptr;
    t_atom_long index = linklist_objptr2index(x->f_list, item);
    if (index == 0)
        return nullptr;
    if (index > 0)
        linklist_chuckindex(x->f_list, index);
    linklist_insertindex(x->f_list, item, 0);
    return trim(x);
}

void fifo_symbols_fromatoms(t_fifo *x, long ac, t_atom *av, long flags)
{
    if (!x || !x->f_list || ac <= 0 || !av)
        return;
    bool forward = flags & FIFO_FLAG_FORWARD;
    for (long n = 0; n < ac; ++n) {
        t_symbol *s = atom_getsym(&av[forward ? n : ac - 1 - n]);
        if (flags & FIFO_FLAG_UNIQUE) {
            fifo_add_unique(x, s);
        } else {
            linklist_insertindex(x->f_list, s, 0);
            trim(x);
        }
    }
}

void fifo_symbols_toatoms_newestfirst(t_fifo *x, long *ac, t_atom **av)
{
    if (!x || !x->f_list || !ac || !av)
        return;
    t_atom_long count = linklist_getsize(x->f_list);
    if (count <= 0)
        return;
    auto *atoms = static_cast<t_atom *>(sysmem_newptr(count * static_cast<t_ptr_size>(sizeof(t_atom))));
    *ac = static_cast<long>(count);
    *av = atoms;
    if (!atoms)
        return;
    for (t_atom_long i = 0; i < count; ++i)
        atom_setsym(&atoms[i], static_cast<t_symbol *>(linklist_getindex(x->f_list, i)));
}

}
