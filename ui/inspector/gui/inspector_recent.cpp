// The attributes changed last: a short list for box attributes, one list
// per class for the rest, kept across runs in the preferences folder.
#include "ui/inspector/gui/inspector_model.h"

#include "core/containers/dictionary.h"
#include "core/object/classes/attr_args.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/recentlist.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Keeps the names of recently changed attributes and saves them between runs. Box attributes share
// one list of up to 4 names, while others go into a list of up to 10 for the object's class, found
// through a table. Both are created on first use and shared by the recording, querying, saving and
// loading functions. The file holds one entry per list, newest name first, and loading adds the
// names in reverse to restore that order.
constexpr long kBoxRecent = 4;
constexpr long kClassRecent = 10;
const char *const kRecentFile = "inspector_recent.zovpref";

// Both stay null until first needed, so they are reached through box_list and class_table rather
// than directly.
t_fifo *s_box = nullptr;
t_hashtab *s_byclass = nullptr;

t_fifo *box_list()
{
    if (!s_box)
        s_box = fifo_new(kBoxRecent);
    return s_box;
}

t_hashtab *class_table()
{
    if (!s_byclass)
        s_byclass = hashtab_new(0);
    return s_byclass;
}

t_fifo *class_list(t_symbol *classname, bool make)
{
    void *found = nullptr;
    if (hashtab_lookup(class_table(), classname, &found) == ERR_NONE && found)
        return static_cast<t_fifo *>(found);
    // Queries pass false here, so asking about a class that has no list does not add an empty one
    // to the table.
    if (!make)
        return nullptr;
    t_fifo *list = fifo_new(kClassRecent);
    hashtab_store(class_table(), classname, list);
    return list;
}

void write_newestfirst(t_dictionary *d, t_symbol *key, t_fifo *list)
{
    long ac = 0;
    t_atom *av = nullptr;
    fifo_symbols_toatoms_newestfirst(list, &ac, &av);
    // An empty list writes no entry at all.
    if (ac && av)
        dictionary_appendatoms(d, key, ac, av);
    sysmem_freeptr(av);
}

}

void jinspector_addrecent(t_object *x, t_symbol *name, long isboxattr)
{
    // Attributes that cannot be inspected are kept out, since they would take up places in a short
    // list.
    if (!x || !name || !object_attr_inspectable(x, name))
        return;
    fifo_add_unique(isboxattr ? box_list() : class_list(object_classname(x), true), name);
}

long jinspector_isrecent(t_symbol *classname, t_symbol *name, long isboxattr)
{
    if (name == gensym("patching_rect"))
        return 0;
    // A row without a class name can still be recent as a box attribute; otherwise it has no list
    // to look in.
    t_fifo *list = isboxattr ? box_list() : (classname ? class_list(classname, false) : nullptr);
    return list && fifo_contains(list, name);
}

void jinspector_saverecent(short path)
{
    t_dictionary *d = dictionary_new();
    // The box list is stored under "jboxattr" beside the class names, and loading uses the same
    // key to tell it apart.
    if (fifo_getitemcount(box_list()))
        write_newestfirst(d, gensym("jboxattr"), box_list());
    long count = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(class_table(), &count, &keys);
    for (long i = 0; i < count; ++i)
        if (t_fifo *list = class_list(keys[i], false); list && fifo_getitemcount(list))
            write_newestfirst(d, keys[i], list);
    sysmem_freeptr(keys);
    dictionary_write_settings(d, kRecentFile, path);
    object_free(d);
}

void jinspector_loadrecent(short path)
{
    t_dictionary *d = nullptr;
    // If the file cannot be read, the lists in memory stay as they are.
    if (dictionary_read(kRecentFile, path, &d) != ERR_NONE || !d)
        return;
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(d, &count, &keys);
    for (long i = 0; i < count; ++i) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, keys[i], &ac, &av) != ERR_NONE)
            continue;
        // Newest first in the file: adding from the end puts the first back in front.
        t_fifo *list = keys[i] == gensym("jboxattr") ? box_list() : class_list(keys[i], true);
        // A class list is replaced by what the file holds, whereas the box list keeps its names
        // and has the file's added to them.
        if (list != box_list())
            fifo_clear(list);
        // For three atoms k runs 2, 1, 0, making the first name the last one added; atoms that are
        // not symbols are skipped.
        for (long k = ac - 1; k >= 0; --k)
            if (atom_gettype(av + k) == ATOM_SYMBOL)
                fifo_add_unique(list, atom_getsym(av + k));
    }
    dictionary_freekeys(d, count, keys);
    object_free(d);
}
