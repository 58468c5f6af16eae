// Services the category owners share: the collection member test, the tab
// label, the module prefixes of "definemodule" and the recent drags.
#include "browsers/categories/categoryowner.h"

#include "app/prefs/simple_prefs.h"
#include "browsers/search/collection.h"
#include "core/object/messages/dispatch.h"
#include "database/packages/packages.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

namespace {

// Holds the state behind the owners' shared services: a test dictionary for each collection, the
// module prefixes and the recent drags. categoryowner_setupcollections fills the testers; until it
// has run, the member test yields package keys alone and categoryowner_collectionholds is false.
// categoryowner_definemodule stores what categoryowner_moduleprefix looks up. Recent drags live in
// the preferences dictionary, in one slice per categoryowner_hash key.
hashtab *s_testers = nullptr;
bool s_testers_built = false;
hashtab *s_modules = nullptr;
// Borrowed from the preferences dictionary, which owns it, so code that replaces the "recentdrags"
// entry must renew this pointer too.
t_dictionary *s_recentdrags = nullptr;

// Keys and labels grow together, so equal indices belong together. Callers check seen first, as
// nothing here rejects a duplicate.
void add_key(_membertest *r, t_symbol *key, t_symbol *label)
{
    linklist_append(r->keys, key);
    if (r->labels)
        linklist_append(r->labels, label);
    hashtab_storelong(r->seen, key, 1);
}

t_symbol *package_label(t_symbol *package)
{
    t_dictionary *info = packages_getpackageinfo(package);
    t_symbol *name = nullptr;
    if (info && dictionary_getsym(info, gensym("displayname"), &name) == ERR_NONE && name && *name->s_name)
        return name;
    return package;
}

void gather_package(_membertest *r)
{
    // This runs for each collection that misses and once more after the walk; the test on seen
    // keeps the package to a single key.
    if (r->package && *r->package->s_name && !hashtab_hasentry(r->seen, r->package))
        add_key(r, r->package, package_label(r->package));
}

// A dictionary made here is appended to d before it is returned, so d owns it and the caller must
// not free it.
t_dictionary *sub_dictionary(t_dictionary *d, t_symbol *key, bool make)
{
    t_object *o = nullptr;
    if (dictionary_getdictionary(d, key, &o) == ERR_NONE && o)
        return reinterpret_cast<t_dictionary *>(o);
    if (!make)
        return nullptr;
    t_dictionary *made = dictionary_new();
    dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(made));
    return made;
}

t_dictionary *recentdrags()
{
    // While there are no preferences the pointer stays null, and the next call tries again.
    if (!s_recentdrags)
        if (t_dictionary *prefs = simpleprefs_dictionary())
            s_recentdrags = sub_dictionary(prefs, gensym("recentdrags"), true);
    return s_recentdrags;
}

}

extern "C" {

void categoryowner_setupcollections(void)
{
    if (s_testers_built)
        return;
    if (!s_testers) {
        s_testers = hashtab_new(0);
        // With this flag the table owns the test dictionaries and frees them when it is cleared.
        hashtab_flags(s_testers, CONTAINER_FLAG_OBJ);
    }
    t_atomarray *names = nullptr;
    if (collection_getallnames(&names, COLLECTION_PLACE_USER | COLLECTION_PLACE_PACKAGES) == 0) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(names, &ac, &av);
        for (long i = 0; i < ac; ++i) {
            t_object *c = collection_findnamed(atom_getsym(av + i), COLLECTION_PLACE_USER | COLLECTION_PLACE_PACKAGES);
            if (!c)
                continue;
            t_dictionary *test = nullptr;
            collection_maketestdictionary(c, &test);
            if (test)
                hashtab_store(s_testers, collection_getname(c), test);
            // The collection object is needed only to make its test dictionary, which stays behind
            // in the table.
            object_free(c);
        }
        object_free(names);
    }
    // Set even when no collection was found, so the names are not read again until
    // categoryowner_discardcollections clears the flag.
    s_testers_built = true;
}

void categoryowner_discardcollections(void)
{
    if (s_testers)
        hashtab_clear(s_testers);
    s_testers_built = false;
}

long categoryowner_membertest_cb(hashtab_entry *entry, _membertest *record)
{
    auto *test = static_cast<t_dictionary *>(entry->he_value);
    // A hit adds the collection's name as both key and label. A miss adds the row's package at
    // once, so the package can precede collections found later: if A misses and B holds the file,
    // the keys are the package, then B.
    if (test && record->name && dictionary_hasentry(test, record->name)) {
        if (!hashtab_hasentry(record->seen, entry->he_key))
            add_key(record, entry->he_key, entry->he_key);
        return 0;
    }
    gather_package(record);
    return 0;
}

void categoryowner_membertest(_membertest *record)
{
    if (s_testers)
        hashtab_funall(s_testers, fn_cast<method>(categoryowner_membertest_cb), record);
    // The package is a key whatever the collections, none included.
    gather_package(record);
}

bool categoryowner_collectionholds(t_symbol *collection, t_symbol *file)
{
    void *test = nullptr;
    return s_testers && collection && file && hashtab_lookup(s_testers, collection, &test) == ERR_NONE && test &&
           dictionary_hasentry(static_cast<t_dictionary *>(test), file);
}

void categoryowner_getouclabel(t_dictionary *filter, t_symbol **label)
{
    *label = nullptr;
    t_atom_long which = 0;
    if (!filter)
        return;
    // A category wins over the numeric label, and an empty category symbol is returned as it is.
    if (dictionary_getsym(filter, gensym("category"), label) == ERR_NONE && *label)
        return;
    *label = nullptr;
    if (dictionary_getlong(filter, gensym("label"), &which) == ERR_NONE)
        *label = gensym_tr(which ? "Recent" : "All");
}

void categoryowner_definemodule(long argc, t_atom *argv)
{
    if (argc < 2 || atom_gettype(argv) != ATOM_SYMBOL || !*atom_getsym(argv)->s_name)
        return;
    if (!s_modules) {
        s_modules = hashtab_new(5);
        // The values are symbols or null, which the table must not free.
        hashtab_flags(s_modules, CONTAINER_FLAG_DATA);
    }
    // An empty prefix, "xx" or an atom that is no symbol is stored as null. The package is then
    // known but has no prefix: categoryowner_moduleprefix returns null with found true.
    t_symbol *prefix = atom_gettype(argv + 1) == ATOM_SYMBOL ? atom_getsym(argv + 1) : nullptr;
    if (prefix && (!*prefix->s_name || prefix == gensym("xx")))
        prefix = nullptr;
    hashtab_store(s_modules, atom_getsym(argv), prefix);
}

t_symbol *categoryowner_moduleprefix(t_symbol *package, bool *found)
{
    void *prefix = nullptr;
    const bool known = s_modules && package && hashtab_lookup(s_modules, package, &prefix) == ERR_NONE;
    if (found)
        *found = known;
    return known ? static_cast<t_symbol *>(prefix) : nullptr;
}

void categoryowner_addrecentdrag(t_symbol *command, t_symbol *classnamespace, t_symbol *itemkey, t_symbol *dragname)
{
    t_dictionary *prefs = simpleprefs_dictionary();
    t_dictionary *store = recentdrags();
    if (!prefs || !store || !itemkey)
        return;
    t_dictionary *slice = sub_dictionary(store, categoryowner_hash(command, classnamespace), true);
    // A slice that already holds 15 entries loses its first key before the new one goes in, which
    // keeps it at 15 or fewer.
    if (dictionary_getentrycount(slice) > 14) {
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(slice, &n, &keys);
        if (n > 0)
            dictionary_deleteentry(slice, keys[0]);
        dictionary_freekeys(slice, n, keys);
    }
    dictionary_appendsym(slice, itemkey, dragname ? dragname : itemkey);
    // The preferences keep a clone, which becomes the store.
    t_dictionary *clone = dictionary_clone(store);
    // The clone has to exist by now, since deleting the entry frees the old store with its slices.
    // A dictionary obtained earlier from categoryowner_getrecentdrags must not be used after this.
    dictionary_deleteentry(prefs, gensym("recentdrags"));
    dictionary_appenddictionary(prefs, gensym("recentdrags"), reinterpret_cast<t_object *>(clone));
    s_recentdrags = clone;
}

t_dictionary *categoryowner_getrecentdrags(t_symbol *command, t_symbol *classnamespace)
{
    t_dictionary *store = recentdrags();
    // Reading makes no slice: null means nothing was dragged for this command yet, and
    // categoryowner_tabkeeps then shows no row on the Recent tab.
    return store ? sub_dictionary(store, categoryowner_hash(command, classnamespace), false) : nullptr;
}

}
