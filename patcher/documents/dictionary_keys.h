// A dictionary's keys as a list, for the modules that walk them, and as a
// set, for the ones that ask about many names.
#pragma once

#include "core/containers/dictionary.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/symbols/atoms/string.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// How many entries the dictionary holds, read from its order list, which
// holds each entry once: dictionary_getentrycount counts the hash table's
// slot lists one by one.
inline t_atom_long dictionary_entry_total(t_dictionary *d)
{
    return d ? linklist_getsize(d->d_linklist) : 0;
}

// In the dictionary's order; empty for null.
inline std::vector<t_symbol *> dictionary_key_list(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    std::vector<t_symbol *> out;
    if (d && dictionary_getkeys_ordered(d, &n, &keys) == 0 && keys) {
        out.assign(keys, keys + n);
        dictionary_freekeys(d, n, keys);
    }
    return out;
}

// The class name of an object atom's valid object, else null.
inline t_symbol *dictionary_atom_class_name(const t_atom &a)
{
    if (a.a_type != ATOM_OBJECT || !object_is_valid(a.a_w.w_obj))
        return nullptr;
    t_class *c = object_class_of(a.a_w.w_obj);
    return c ? c->c_sym : nullptr;
}

// The atom of an entry of d, its string converted into a symbol in place
// under the dictionary's lock, as dictionary_getsym reads the entry it
// finds: a caller that holds the entry spares the hashed lookup. The class
// is asked once; a string the entry owns goes straight to its conversion.
inline t_atom dictionary_entry_getatom_converted(t_dictionary *d, t_dictionary_entry *e)
{
    zov_dictionary::lock_guard lock(d);
    t_atom &v = e->de_value;
    if (dictionary_atom_class_name(v) == _sym_string && !zov_dictionary::entry_is_block(e)) {
        if (zov_dictionary::entry_unowned(e))
            zov_dictionary::convert_string(&v, false);
        else
            string_object_toatom(&v);
    }
    return v;
}

// The keys of a dictionary, read once in one walk of its entries: building a
// box probes many names, most of them absent from what was saved, and a miss
// is then a pointer compare instead of a locked lookup. Present keys are read
// from the entries the walk found, which spares a hashed lookup (table, slot
// list, entry: each a cache miss in a large patcher) per key; after the
// dictionary is changed (forget_entries) they are read from the dictionary
// itself. A dictionary of more keys than are held in place counts every name
// as present, so each probe asks the dictionary. A box probes some forty
// names against a handful of keys: a mask of one bit per key answers most
// misses before the keys are searched.
class dictionary_keyset {
public:
    explicit dictionary_keyset(t_dictionary *d) : d_(d)
    {
        if (d)
            dictionary_funall(d, fn_cast<method>(&dictionary_keyset::visit), this);
        if (all_)
            n_ = 0;
        for (long i = 0; i < n_; ++i)
            mask_ |= bit_of(keys_[i]);
    }
    dictionary_keyset(const dictionary_keyset &) = delete;
    dictionary_keyset &operator=(const dictionary_keyset &) = delete;

    t_dictionary *dict() const { return d_; }
    bool has(t_symbol *key) const
    {
        return all_ || ((mask_ & bit_of(key)) && std::find(keys_, keys_ + n_, key) != keys_ + n_);
    }

    // The dictionary's atoms under key, as dictionary_getatoms gives them.
    t_zov_err getatoms(t_symbol *key, long *ac, t_atom **av) const
    {
        if (t_dictionary_entry *e = entry(key))
            return dictionary_entry_getvalues(e, ac, av);
        if (!has(key))
            return ERR_FAILED;
        return dictionary_getatoms(d_, key, ac, av);
    }
    // The symbol under key, as dictionary_getsym gives it; null without one.
    t_symbol *getsym(t_symbol *key) const
    {
        if (!has(key))
            return nullptr;
        if (t_dictionary_entry *e = entry(key)) {
            t_atom a = dictionary_entry_getatom_converted(d_, e);
            return a.a_type == ATOM_SYMBOL ? a.a_w.w_sym : nullptr;
        }
        t_symbol *s = nullptr;
        return dictionary_getsym(d_, key, &s) == ERR_NONE ? s : nullptr;
    }
    // The text under key, as dictionary_getstring gives it for a string or a
    // symbol; other values take the dictionary's own reading. Null without one.
    const char *getstring(t_symbol *key) const
    {
        if (!has(key))
            return nullptr;
        if (t_dictionary_entry *e = entry(key)) {
            const t_atom &v = e->de_value;
            if (v.a_type == ATOM_SYMBOL && v.a_w.w_sym)
                return v.a_w.w_sym->s_name;
            if (object_class_name(v) == _sym_string && !is_block(e))
                if (const char *text = string_getptr(static_cast<t_string *>(v.a_w.w_obj)))
                    return text;
        }
        const char *text = nullptr;
        return dictionary_getstring(d_, key, &text) == ERR_NONE ? text : nullptr;
    }
    // The object under key, as dictionary_getobject gives it; null without one.
    t_object *getobject(t_symbol *key) const
    {
        if (!has(key))
            return nullptr;
        // An entry that does not own its object never converts it.
        if (t_dictionary_entry *e = entry(key);
            e && e->de_value.a_type == ATOM_OBJECT && (e->de_flags & (CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA)))
            return static_cast<t_object *>(e->de_value.a_w.w_obj);
        t_object *o = nullptr;
        return dictionary_getobject(d_, key, &o) == ERR_NONE ? o : nullptr;
    }
    // Whether some value may take a patcher's arguments: only a symbol or a
    // string whose text begins with '#' ("#1", "#2 ..."), alone or in an
    // atom array, can, so a box of names, numbers and other objects is left
    // as it is without a lookup and a copy per key. True whenever the walk
    // no longer stands for the whole dictionary.
    bool may_take_arguments() const
    {
        if (all_ || !entries_valid_ || !same_count())
            return true;
        for (long i = 0; i < n_; ++i) {
            t_dictionary_entry *e = entries_[i];
            // A memory block is never replaced.
            if (is_block(e))
                continue;
            const t_atom &v = e->de_value;
            if (v.a_type != ATOM_OBJECT) {
                if (begins_with_pound(v))
                    return true;
                continue;
            }
            // An object is asked its class once. Read as they stand:
            // converting strings would change the dictionary.
            t_symbol *cls = object_class_name(v);
            if (cls == _sym_string && string_begins_with_pound(v))
                return true;
            if (cls == _sym_atomarray) {
                long ac = 0;
                t_atom *av = nullptr;
                atomarray_getatoms(static_cast<t_atomarray *>(v.a_w.w_obj), &ac, &av);
                for (long j = 0; j < ac; ++j)
                    if (begins_with_pound(av[j]))
                        return true;
            }
        }
        return false;
    }
    // The dictionary was changed: its entries may have been replaced.
    void forget_entries() { entries_valid_ = false; }
    // Whether the dictionary holds as many keys as the walk found: a set kept
    // across other steps answers for the dictionary only while this holds.
    bool same_count() const { return all_ || (d_ && dictionary_entry_total(d_) == n_); }

private:
    static constexpr long kHeld = 32;

    static void visit(t_dictionary_entry *e, dictionary_keyset *k)
    {
        if (k->n_ == kHeld) {
            k->all_ = true;
            return;
        }
        k->keys_[k->n_] = dictionary_entry_getkey(e);
        k->entries_[k->n_++] = e;
    }
    // An entry holding a memory block rather than an object.
    static bool is_block(const t_dictionary_entry *e)
    {
        return !(e->de_flags & (CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA)) && (e->de_flags & CONTAINER_FLAG_MEMORY);
    }
    static t_symbol *object_class_name(const t_atom &a) { return dictionary_atom_class_name(a); }
    static bool begins_with_pound(const t_atom &a)
    {
        if (a.a_type == ATOM_SYMBOL)
            return a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '#';
        return object_class_name(a) == _sym_string && string_begins_with_pound(a);
    }
    // For an atom known to hold a string object.
    static bool string_begins_with_pound(const t_atom &a)
    {
        const char *text = string_getptr(static_cast<t_string *>(a.a_w.w_obj));
        return text && text[0] == '#';
    }
    t_dictionary_entry *entry(t_symbol *key) const
    {
        if (!entries_valid_ || all_ || !(mask_ & bit_of(key)))
            return nullptr;
        t_symbol *const *at = std::find(keys_, keys_ + n_, key);
        return at == keys_ + n_ ? nullptr : entries_[at - keys_];
    }
    // One of 64 bits, from the top bits of the address times a Fibonacci constant.
    static uint64_t bit_of(t_symbol *key)
    {
        return uint64_t{1} << ((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ULL) >> 58);
    }

    t_dictionary *d_;
    long n_ = 0;
    uint64_t mask_ = 0;
    bool all_ = false;
    bool entries_valid_ = true;
    t_symbol *keys_[kHeld];
    t_dictionary_entry *entries_[kHeld];
};

// The entry under key, found in one walk of the dictionary's entries, or
// null. A load reads a key or two of many small cold dictionaries: the walk
// touches fewer cache lines than a hashed lookup (table, slot, slot list).
// The entry is good until the dictionary next changes.
inline t_dictionary_entry *dictionary_walk_entry(t_dictionary *d, t_symbol *key)
{
    struct search {
        t_symbol *key;
        t_dictionary_entry *found;
    } s{key, nullptr};
    auto visit = +[](t_dictionary_entry *e, search *s) {
        if (!s->found && dictionary_entry_getkey(e) == s->key)
            s->found = e;
    };
    if (d)
        dictionary_funall(d, fn_cast<method>(visit), &s);
    return s.found;
}

// The dictionary under key, as dictionary_getdictionary finds it, or null.
inline t_dictionary *dictionary_walk_getdictionary(t_dictionary *d, t_symbol *key)
{
    t_dictionary_entry *e = dictionary_walk_entry(d, key);
    if (!e)
        return nullptr;
    t_atom a;
    dictionary_entry_getvalue(e, &a);
    return object_dictionaryarg(1, &a);
}
