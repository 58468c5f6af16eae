// What the patcher modules share: the record of a patcher object, the
// process-wide tables and the view notifications.
#pragma once

#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/atom.h"
#include "zov/symbol.h"

#include <vector>

// The patcher class, null until it is made (jpatcher_class() answers it).
extern t_class *g_jpatcher_class;

// The patcher record behind p when p is a patcher, else null. Asked a score
// of times for every box and cord a load makes: inline, reading the header
// as object_valid and object_class do.
inline t_jpatcher *jpatcher_cast(t_object *p)
{
    return g_jpatcher_class && object_is_valid(p) && object_class_of(p) == g_jpatcher_class
               ? reinterpret_cast<t_jpatcher *>(p)
               : nullptr;
}

t_class *jpatcher_class();

// The process-wide tables: patcher id to patcher, global patcher name to patcher.
hashtab *jpatcher_idtable();
hashtab *jpatcher_globalnametable();

// Stores into a box table, growing it as it fills; entries is the table's
// size after the store, when the caller knows it without counting.
void jpatcher_table_store(hashtab *table, t_symbol *key, void *value);
void jpatcher_table_store(hashtab *table, t_symbol *key, void *value, t_atom_long entries);
// Grows the table at once as storing that many entries one by one would.
void jpatcher_table_reserve(hashtab *table, t_atom_long entries);

// The atoms the patcher's "arguments" attribute answers, without copying
// them: they stay until the arguments are set again. 0 for anything but a
// patcher.
long jpatcher_peekarguments(t_object *patcher, t_atom **av);

// The parent patcher as the `parentpatcher` attribute finds it.
t_object *jpatcher_parent(t_jpatcher *x);
// Installs a list that each patcher made on this thread joins and leaves
// when it is freed (null: none); answers the one it replaces. The old-format
// loader finds with it the patchers a file made that no box took.
std::vector<t_object *> *jpatcher_setmadelog(std::vector<t_object *> *log);

// The load parent while it still exists, else null.
t_object *jpatcher_loadparent(t_jpatcher *x);

// Every patcher nested in the patcher's boxes, all levels down.
void jpatcher_each_nested(t_jpatcher *x, void (*fn)(t_jpatcher *, void *), void *arg);

// False when the object's class has no "subpatcher" method, so that
// object_subpatcher would answer null: walks over every box ask it first,
// remembered per class.
bool jpatcher_may_hold_subpatcher(t_object *o);

// The non-null elements of a list as they stand now, so that the caller may
// change the list while it works through them.
template <typename T>
std::vector<T *> jpatcher_list_items(linklist *l)
{
    std::vector<T *> out;
    t_atom_long n = l ? linklist_getsize(l) : 0;
    if (n <= 0)
        return out;
    // One copy under the list's lock: reading by index would start from the
    // head for each element, and a call per element costs more than the copy.
    out.resize(static_cast<size_t>(n));
    t_atom_long got = linklist_makearray(l, reinterpret_cast<void **>(out.data()), n);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

// Frees every cord whose source or destination is the box.
void jpatcher_freelines_of_box(t_jpatcher *x, t_object *box);

extern "C" {

ZOV_API void jpatcher_initdefaults(t_jpatcher *x);
ZOV_API t_zov_err jpatcher_classattrs_init(t_class *c);
ZOV_API void jpatcher_attributemethods_init(t_class *c);
ZOV_API void jpatcher_linemethods_init(t_class *c);
ZOV_API void jpatcher_namemethods_init(t_class *c);

}

// The small messages of old patchers: background colour, last box flags,
// background lock, class name space, resources.
void jpatcher_messagemethods_init(t_class *c);
