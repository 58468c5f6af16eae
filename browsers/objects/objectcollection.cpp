/*
 * Keeps named lists of symbols, newest first, in collections identified by a name space and a
 * kind, and carries them across sessions in the preferences dictionary. An addition goes from
 * objectcollection_addobject or objectcollection_addtext through the lookup, which makes a missing
 * collection, to objectcollection_insert_limited; if the list changed, the collection's qelem is
 * set and later runs objectcollection_save. Saving covers every registered collection, not just
 * the changed one. objectcollection_initclass must run first, since no collection can be made
 * without the class, and it also restores the saved lists.
 */
#include "browsers/objects/objectcollection.h"

#include "app/prefs/simple_prefs.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Applies to the list named "recent" only; lists under other keys grow without a bound.
constexpr size_t k_recent_limit = 20;
constexpr size_t k_key_chars = 255;

// Owns both members, which objectcollection_free releases.
struct objectcollection {
    t_object ob;
    t_dictionary *lists; // list key → array of symbols, newest first
    t_qelem *savetask;
};

t_class *s_objectcollection_class = nullptr;
// Registry key (name space "|" kind) → collection, in the order made, so
// the saved form follows it.
std::vector<std::pair<t_symbol *, objectcollection *>> s_objectcollection_tab;

t_symbol *registry_key(t_symbol *name_space, t_symbol *kind)
{
    // Null parts count as empty, so a null name space with kind "newobj" gives "|newobj". The
    // result is a symbol, which lets registered compare keys by address.
    std::string key = std::string(name_space ? name_space->s_name : "") + "|" + (kind ? kind->s_name : "");
    // objectcollection_restore cuts saved keys to the same length, so both paths arrive at the
    // same symbol.
    if (key.size() > k_key_chars)
        key.resize(k_key_chars);
    return gensym(key.c_str());
}

objectcollection *registered(t_symbol *key)
{
    for (auto &[k, c] : s_objectcollection_tab)
        if (k == key)
            return c;
    return nullptr;
}

std::vector<t_symbol *> list_of_dictionary(t_dictionary *lists, t_symbol *listkey)
{
    std::vector<t_symbol *> out;
    long ac = 0;
    // A missing list gives an empty vector, and atoms that are not symbols are dropped.
    t_atom *av = nullptr;
    if (dictionary_getatoms(lists, listkey, &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            if (atom_gettype(av + i) == ATOM_SYMBOL)
                out.push_back(atom_getsym(av + i));
    return out;
}

std::vector<t_symbol *> list_of(objectcollection *x, t_symbol *listkey)
{
    return list_of_dictionary(x->lists, listkey);
}

void store_list(objectcollection *x, t_symbol *listkey, const std::vector<t_symbol *> &list)
{
    std::vector<t_atom> atoms(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        atom_setsym(&atoms[i], list[i]);
    // The old entry is removed first, so the new atoms replace the list and are not added to it.
    dictionary_deleteentry(x->lists, listkey);
    dictionary_appendatoms(x->lists, listkey, static_cast<long>(atoms.size()), atoms.data());
}

void objectcollection_savetask(objectcollection *)
{
    objectcollection_save();
}

void *objectcollection_alloc(t_symbol *key)
{
    auto *x = static_cast<objectcollection *>(object_alloc(s_objectcollection_class));
    if (!x)
        return nullptr;
    x->lists = dictionary_new();
    x->savetask = qelem_new(x, fn_cast<method>(objectcollection_savetask));
    // Registers without looking for an existing entry under the key; objectcollection_lookup does
    // that check before it comes here.
    s_objectcollection_tab.emplace_back(key, x);
    return x;
}

void objectcollection_free(objectcollection *x)
{
    // Leaves the registry before its parts are freed, so that neither a lookup nor a save can
    // reach a half-released collection.
    s_objectcollection_tab.erase(std::remove_if(s_objectcollection_tab.begin(), s_objectcollection_tab.end(),
                                                [x](const auto &e) { return e.second == x; }),
                                 s_objectcollection_tab.end());
    qelem_free(x->savetask);
    object_free(x->lists);
}

void changed(t_object *c, long did)
{
    // Leaves the save to the qelem, and only when the insertion reported a change, so repeating
    // the newest entry causes no save.
    if (did)
        qelem_set(reinterpret_cast<objectcollection *>(c)->savetask);
}

// The text of a box's field, empty when it has none.
bool box_text_empty(t_object *box)
{
    t_object *tf = jbox_get_textfield(box);
    // A box without a text field counts as empty.
    if (!tf)
        return true;
    char *text = nullptr;
    long size = 0;
    object_method(tf, _sym_gettextptr, &text, &size);
    return !text || !*text;
}

}

extern "C" {

void objectcollection_initclass(void)
{
    if (s_objectcollection_class)
        return;
    t_class *c = class_new("objectcollection", nullptr, fn_cast<method>(objectcollection_free),
                           sizeof(objectcollection), nullptr, 0);
    class_register(_sym_nobox, c);
    // Must be set before the restore below: objectcollection_new returns null while it is null,
    // and every saved collection would be skipped.
    s_objectcollection_class = c;
    objectcollection_restore();
}

t_object *objectcollection_new(t_symbol *name_space, t_symbol *kind)
{
    if (!s_objectcollection_class)
        return nullptr;
    return static_cast<t_object *>(objectcollection_alloc(registry_key(name_space, kind)));
}

t_object *objectcollection_lookup(t_symbol *name_space, t_symbol *kind)
{
    if (objectcollection *c = registered(registry_key(name_space, kind)))
        return &c->ob;
    return objectcollection_new(name_space, kind);
}

// Returns 1 when the list changed and 0 when the input is unusable or the value is already the
// newest. It queues no save itself; objectcollection_addtext does that from the result.
long objectcollection_insert_limited(t_object *collection, t_symbol *listkey, t_symbol *value)
{
    auto *x = reinterpret_cast<objectcollection *>(collection);
    if (!x || !listkey || !value || !*value->s_name)
        return 0;
    std::vector<t_symbol *> list = list_of(x, listkey);
    if (!list.empty() && list.front() == value)
        return 0;
    const bool recent = listkey == gensym("recent");
    auto held = std::find(list.begin(), list.end(), value);
    // A value already held moves to the front: inserting c into a, b, c gives c, a, b. The length
    // stays the same, so nothing is trimmed; a new value in a "recent" list of 20 drops the oldest
    // and leaves 20 again.
    if (held != list.end()) {
        list.erase(held);
    } else if (recent && list.size() == k_recent_limit) {
        // Only a list of exactly the limit is trimmed: a longer one restored
        // from the file keeps its entries.
        list.pop_back();
    }
    list.insert(list.begin(), value);
    store_list(x, listkey, list);
    return 1;
}

void objectcollection_addtext(t_symbol *name_space, t_symbol *kind, t_symbol *listkey, t_symbol *text)
{
    t_object *c = objectcollection_lookup(name_space, kind);
    if (c)
        changed(c, objectcollection_insert_limited(c, listkey, text));
}

void objectcollection_addobject(t_symbol *name_space, t_symbol *listkey, t_object *box)
{
    if (!box)
        return;
    // A "newobj" box without text names no class yet, so it is not recorded.
    if (object_classname(box) == gensym("newobj") && box_text_empty(box))
        return;
    t_object *ob = jbox_get_object(box);
    // Takes the class of the object inside the box, or of the box itself when it holds none.
    // Either way the name is filed under the kind "newobj".
    t_symbol *name = object_classname(ob ? ob : box);
    objectcollection_addtext(name_space, gensym("newobj"), listkey, name);
}

void objectcollection_itemsforkind(t_symbol *name_space, t_symbol *kind, t_symbol *listkey, long *count,
                                   t_symbol ***items)
{
    *count = 0;
    *items = nullptr;
    // Uses registered and not objectcollection_lookup, so asking for items does not create a
    // collection. An unknown collection or an empty list leaves count 0 and items null; otherwise
    // the new array is the caller's to free.
    objectcollection *c = registered(registry_key(name_space, kind));
    if (!c)
        return;
    const std::vector<t_symbol *> list = list_of(c, listkey);
    if (list.empty())
        return;
    *items = static_cast<t_symbol **>(sysmem_newptr(static_cast<long>(list.size() * sizeof(t_symbol *))));
    std::copy(list.begin(), list.end(), *items);
    *count = static_cast<long>(list.size());
}

void objectcollection_save(void)
{
    t_dictionary *prefs = simpleprefs_dictionary();
    if (!prefs)
        return;
    // The new form is built in full beside the old one, which is still needed below.
    t_dictionary *saved = dictionary_new();
    for (auto &[key, c] : s_objectcollection_tab) {
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(c->lists, &n, &keys);
        t_dictionary *lists = nullptr;
        for (long i = 0; i < n; ++i) {
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(c->lists, keys[i], &ac, &av) != ERR_NONE || ac <= 0)
                continue;
            // Made only once a list with entries turns up, so a collection without any is left out
            // of the saved form.
            if (!lists)
                lists = dictionary_new();
            dictionary_appendatoms(lists, keys[i], ac, av);
        }
        if (keys)
            dictionary_freekeys(c->lists, n, keys);
        if (lists)
            dictionary_appenddictionary(saved, key, reinterpret_cast<t_object *>(lists));
    }
    // Keys of other builds' kinds or without a name space stay as saved.
    t_object *old = nullptr;
    if (dictionary_getdictionary(prefs, gensym("objectcollection"), &old) == ERR_NONE && old) {
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(reinterpret_cast<t_dictionary *>(old), &n, &keys);
        for (long i = 0; i < n; ++i)
            if (!std::strchr(keys[i]->s_name, '|')) {
                // Cloned because the original belongs to the old entry, which is deleted from the
                // preferences below.
                t_atom a;
                if (dictionary_getatom(reinterpret_cast<t_dictionary *>(old), keys[i], &a) == ERR_NONE &&
                    atom_gettype(&a) == ATOM_OBJECT)
                    dictionary_appenddictionary(saved, keys[i], reinterpret_cast<t_object *>(dictionary_clone(
                                                    reinterpret_cast<t_dictionary *>(atom_getobj(&a)))));
            }
        if (keys)
            dictionary_freekeys(reinterpret_cast<t_dictionary *>(old), n, keys);
    }
    // Only now may the old entry go, after its keys have been read and copied. The saved
    // dictionary then takes its place.
    dictionary_deleteentry(prefs, gensym("objectcollection"));
    dictionary_appenddictionary(prefs, gensym("objectcollection"), reinterpret_cast<t_object *>(saved));
}

void objectcollection_restore(void)
{
    t_dictionary *prefs = simpleprefs_dictionary();
    t_object *held = nullptr;
    if (!prefs || dictionary_getdictionary(prefs, gensym("objectcollection"), &held) != ERR_NONE || !held)
        return;
    auto *saved = reinterpret_cast<t_dictionary *>(held);
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(saved, &n, &keys);
    for (long i = 0; i < n; ++i) {
        std::string key(keys[i]->s_name);
        if (key.size() > k_key_chars)
            key.resize(k_key_chars);
        // Splits at the first bar. "a|b|c" gives "a" and "b|c", which registry_key joins to the
        // same key again.
        const size_t bar = key.find('|');
        t_object *lists_held = nullptr;
        // A key without the separator names no collection: skipped.
        if (bar == std::string::npos ||
            dictionary_getdictionary(saved, keys[i], &lists_held) != ERR_NONE || !lists_held)
            continue;
        // Creates the collections in saved order, which keeps the registry, and with it the next
        // save, in that order.
        t_object *c = objectcollection_lookup(gensym(key.substr(0, bar).c_str()), gensym(key.substr(bar + 1).c_str()));
        if (!c)
            continue;
        auto *x = reinterpret_cast<objectcollection *>(c);
        auto *lists = reinterpret_cast<t_dictionary *>(lists_held);
        long ln = 0;
        t_symbol **lkeys = nullptr;
        dictionary_getkeys_ordered(lists, &ln, &lkeys);
        // Lists are stored whole, replacing any held under the same key. Going past
        // objectcollection_insert_limited keeps their order and length, and no save is queued.
        for (long k = 0; k < ln; ++k)
            store_list(x, lkeys[k], list_of_dictionary(lists, lkeys[k]));
        if (lkeys)
            dictionary_freekeys(lists, ln, lkeys);
    }
    if (keys)
        dictionary_freekeys(saved, n, keys);
}

}
