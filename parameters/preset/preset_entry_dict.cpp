// Entry dictionaries handed to objects that mix their own entries.
#include "parameters/preset/preset_entry_dict.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <vector>

namespace zov_preset {

namespace {

// Builds a short-lived dictionary from an entry, nesting one dictionary per element for lists, and
// sends such a dictionary's messages to an object. Both directions share one set of key symbols,
// so what entry_dictionary writes is what preset_executedictionary looks up. The dictionary refers
// to the entry's object without owning it, but it does own its nested dictionaries, so freeing the
// outermost releases the tree.
struct keys {
    t_symbol *object = gensym("object");
    t_symbol *pointer = gensym("pointer");
    t_symbol *id = gensym("id");
    t_symbol *classname = gensym("classname");
    t_symbol *message = gensym("message");
    t_symbol *arguments = gensym("arguments");
    t_symbol *list = gensym("list");
};

// The symbols are made at the first call rather than at load time, and reused afterwards.
const keys &key()
{
    static const keys k;
    return k;
}

// The object's name in "box"; an object registered nowhere gets a fresh
// one, one registered in another name space has none here.
t_symbol *box_name_of(t_object *o)
{
    t_symbol *name_space = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&name_space, &name, o) == ERR_NONE)
        return name_space == _sym_box ? name : nullptr;
    t_symbol *fresh = symbol_unique();
    // The fresh name counts only if registration gives back this same object; otherwise the entry
    // is written without "object".
    return object_register(_sym_box, fresh, o) == o ? fresh : nullptr;
}

}

void dictionary_deleter::operator()(t_dictionary *d) const
{
    object_free(d);
}

dictionary_ptr entry_dictionary(const entry &e, t_object *owner)
{
    dictionary_ptr d(dictionary_new());
    if (!d)
        return d;
    t_object *o = e.object ? e.object : owner;
    if (o) {
        if (t_symbol *name = box_name_of(o))
            dictionary_appendsym(d.get(), key().object, name);
        // The reference flag keeps the object alive when the dictionary is freed.
        dictionary_appendobject_flags(d.get(), key().pointer, o, CONTAINER_FLAG_REF);
    }
    dictionary_appendsym(d.get(), key().id, e.id ? e.id : gensym(""));
    // The stored class name wins; without it the object's own class is used, then the empty
    // symbol, so the key is written in either case.
    t_symbol *classname = e.classname ? e.classname : (o ? object_classname(o) : nullptr);
    dictionary_appendsym(d.get(), key().classname, classname ? classname : gensym(""));
    if (e.message) {
        dictionary_appendsym(d.get(), key().message, e.message);
        std::vector<t_atom> args(e.args);
        // Not owning: stored arguments are the slot's.
        dictionary_appendatoms_flags(d.get(), key().arguments, static_cast<long>(args.size()), args.data(),
                                     CONTAINER_FLAG_REF);
    }
    if (!e.list.empty()) {
        std::vector<t_atom> items(e.list.size());
        // release gives up each child's ownership to the atom array. If the array can't be
        // appended, nothing has taken the children over and they are freed by hand.
        for (size_t i = 0; i < items.size(); ++i)
            atom_setobj(&items[i], entry_dictionary(e.list[i], o).release());
        // The array owns the element dictionaries.
        if (dictionary_appendatoms(d.get(), key().list, static_cast<long>(items.size()), items.data()) != ERR_NONE)
            for (t_atom &a : items)
                object_free(atom_getobj(&a));
    }
    return d;
}

}

extern "C" {

void preset_executedictionary(t_object *x, t_dictionary *entry)
{
    if (!x || !entry)
        return;
    const zov_preset::keys &k = zov_preset::key();
    long ac = 0;
    t_atom *av = nullptr;
    t_symbol *message = nullptr;
    // A message takes precedence over a list. Without readable arguments it is still sent, with
    // none.
    if (dictionary_getsym(entry, k.message, &message) == ERR_NONE && message) {
        if (dictionary_getatoms(entry, k.arguments, &ac, &av) != ERR_NONE) {
            ac = 0;
            av = nullptr;
        }
        object_method_typed(x, message, ac, av, nullptr);
        return;
    }
    if (dictionary_getatoms(entry, k.list, &ac, &av) != ERR_NONE)
        return;
    // Copied: a receiver may change the entry's array while it runs.
    std::vector<t_atom> items(av, av + ac);
    // Elements that are not objects are skipped, and the recursion handles null elements and
    // nested lists. Every message goes to x, whatever object the element itself names.
    for (t_atom &a : items)
        if (atom_gettype(&a) == ATOM_OBJECT)
            preset_executedictionary(x, static_cast<t_dictionary *>(atom_getobj(&a)));
}

}
