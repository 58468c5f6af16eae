// Dictionaries for tests: owned dictionaries, value objects that record
// being freed (clonable or not), an observer of notifications, and atom
// builders.
#pragma once

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zov_test {

struct dictionary_deleter {
    void operator()(t_dictionary *d) const { object_free(d); }
};
using dict_ptr = std::unique_ptr<t_dictionary, dictionary_deleter>;

inline dict_ptr new_dict(long slots = 0)
{
    return dict_ptr(dictionary_new_hashsize(slots));
}

inline t_symbol *key(const std::string &name)
{
    // Equal names give the same symbol, so keys made here can be compared by pointer.
    return gensym(name.c_str());
}

// The keys in the dictionary's order.
inline std::vector<std::string> key_names(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    std::vector<std::string> out;
    // A null dictionary or a failed call gives an empty vector.
    if (d && dictionary_getkeys_ordered(d, &n, &keys) == 0 && keys) {
        for (long i = 0; i < n; ++i)
            out.push_back(keys[i]->s_name);
        // The key array is ours to release, which is done only after the names have been copied
        // out of it.
        dictionary_freekeys(d, n, keys);
    }
    return out;
}

inline t_atom long_atom(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

inline t_atom float_atom(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

inline t_atom sym_atom(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

inline t_atom obj_atom(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// Values that write their id into g_item_frees when they go. Clonable
// items answer "object_clone" with a new item whose id is the original's
// plus 1000.
struct item {
    t_object ob;
    int id;
};

// Ids appear in the order the items were freed. The list is global and nothing in this header
// clears it, so a test that compares it must empty it first.
inline std::vector<int> g_item_frees;

inline void item_free(item *x)
{
    // The free method runs while the item's fields are still readable, so the id can be noted
    // here.
    g_item_frees.push_back(x->id);
}

// Declared ahead because new_item needs the class, the class needs item_clone, and item_clone
// calls new_item.
inline t_class *item_class(bool clonable);

inline item *new_item(int id, bool clonable = true)
{
    auto *x = static_cast<item *>(object_alloc(item_class(clonable)));
    x->id = id;
    return x;
}

inline void *item_clone(item *x)
{
    // The offset tells copies from originals in g_item_frees: item 7 clones to 1007, and that
    // clone, clonable too, to 2007.
    return new_item(x->id + 1000, true);
}

inline t_class *item_class(bool clonable)
{
    static t_class *with_clone = [] {
        t_class *c = class_new("zovtest_dictitem", nullptr, fn_cast<method>(item_free), sizeof(item), nullptr, 0);
        class_addmethod(c, fn_cast<method>(item_clone), "object_clone", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    // The same layout and free method, without "object_clone"; both classes are created on the
    // first call, whichever one is asked for.
    static t_class *without_clone = [] {
        t_class *c = class_new("zovtest_dictplain", nullptr, fn_cast<method>(item_free), sizeof(item), nullptr, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    return clonable ? with_clone : without_clone;
}

// An object with attributes: "size" (one long), "pair" (an array of two
// longs) and "one" (an array of one long).
struct attr_owner {
    t_object ob;
    t_atom_long size;
    t_atom_long pair[2];
    t_atom_long one[1];
};

inline t_class *attr_owner_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_dictattrs", nullptr, nullptr, sizeof(attr_owner), nullptr, 0);
        t_symbol *type = gensym("long");
        class_addattr(k, attr_offset_new("size", type, 0, nullptr, nullptr, offsetof(attr_owner, size)));
        // The third argument is the array's capacity and must match the member's length. "one"
        // below uses the array form with a capacity of 1, unlike the plain "size".
        class_addattr(k, attr_offset_array_new("pair", type, 2, 0, nullptr, nullptr, 0, offsetof(attr_owner, pair)));
        class_addattr(k, attr_offset_array_new("one", type, 1, 0, nullptr, nullptr, 0, offsetof(attr_owner, one)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

inline attr_owner *new_attr_owner()
{
    auto *x = static_cast<attr_owner *>(object_alloc(attr_owner_class()));
    // All four values differ, so an attribute reading the wrong offset shows up as a wrong number.
    x->size = 3;
    x->pair[0] = 4;
    x->pair[1] = 5;
    x->one[0] = 6;
    return x;
}

// Records the notifications it hears as "message key".
struct observer {
    t_object ob;
    // Borrowed from the test, so the vector must outlive the observer.
    std::vector<std::string> *heard;
};

inline void observer_notify(observer *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    std::string text = msg->s_name;
    // Only for these two messages is the data read as a key symbol; for others its type is not
    // assumed.
    if (msg == gensym("hashtab_entry_new") || msg == gensym("hashtab_entry_free"))
        text += std::string(" ") + static_cast<t_symbol *>(data)->s_name;
    // A test for the prefix: "hashtab_entry_new" with key a is kept as "hashtab_entry_new a",
    // while a message not starting with "hashtab" is dropped.
    if (text.rfind("hashtab", 0) == 0)
        x->heard->push_back(text);
}

// Only creates the observer; the caller still has to attach it to what it should hear, and to free
// it.
inline observer *new_observer(std::vector<std::string> *heard)
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_dictobserver", nullptr, nullptr, sizeof(observer), nullptr, 0);
        class_addmethod(k, fn_cast<method>(observer_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<observer *>(object_alloc(c));
    x->heard = heard;
    return x;
}

// The keys in insertion order, joined by spaces.
inline std::string ordered_keys(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    std::string out;
    // The space goes before every key but the first, so keys a, b and c give "a b c", and a count
    // of 0 gives an empty string.
    for (long i = 0; i < n; ++i)
        out += (i ? " " : "") + std::string(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    return out;
}

inline t_atom_long slot_count(t_dictionary *d)
{
    // This is the size of the underlying hash table, not the number of entries.
    return d->d_hashtab->h_slotcount;
}

}
