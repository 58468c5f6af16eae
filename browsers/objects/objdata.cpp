/*
 * Builds an in-memory index of object classes by category from JSON dictionaries and answers
 * questions about it. objdata_load reads the main file, merges the package files into it, then
 * stamps each record with its name and flags and files it under its categories. The statics below
 * hold the merged dictionary, the sorted categories, a symbol lookup for them and the badges, and
 * objdata_reset empties them together. The index functions read the sorted categories, while
 * objdata_performfilter goes back to the records' category atoms and builds a separate table. That
 * table refers to loaded records, so it must not be read after a reset or a new load.
 */
#include "browsers/objects/objdata.h"

#include "app/object/translation.h"
#include "database/packages/packages_paths.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace {

// Bits of a record's "flags" entry, set by categorise and handed to the filter callback. They
// combine: a palette record in a category containing "Audio" gets 1 | 8 = 9.
constexpr long k_flag_palette = 1;
constexpr long k_flag_audio = 8;
constexpr long k_flag_video = 16;

// Each instance is held by both s_objdata_categories and s_objdata_cathashtab; objdata_reset
// deletes it through the vector alone.
struct category {
    t_symbol *name;
    std::vector<t_dictionary *> objects; // name order, records owned by the data
};

// The merged data owns every record; the categories refer to them.
t_dictionary *s_objdata_objlist = nullptr;
std::vector<category *> s_objdata_categories; // name order, case-insensitive
// Keyed by symbol, so "Math" and "math" are two categories even though the vector's order treats
// them as equal.
std::unordered_map<t_symbol *, category *> s_objdata_cathashtab;
std::unordered_map<t_symbol *, t_symbol *> s_objdata_categorybadges;

t_symbol *record_name(t_dictionary *r)
{
    t_symbol *s = nullptr;
    dictionary_getsym(r, gensym("name"), &s);
    // The empty symbol replaces a missing name, so the strcasecmp calls on the result have a
    // string to read.
    return s ? s : gensym("");
}

// Before the first greater name, so equal names go after the existing ones.
template <class T, class Name>
void insert_by_name(std::vector<T> &v, T item, t_symbol *name, Name name_of)
{
    // Relies on v being in order already. With "abs" and "cycle~" held, "Button" stops at "cycle~"
    // and goes in before it; when no name is greater, the item lands at the end.
    auto at = std::find_if(v.begin(), v.end(),
                           [&](T e) { return strcasecmp(name_of(e)->s_name, name->s_name) > 0; });
    v.insert(at, item);
}

void file_in(category *c, t_dictionary *r)
{
    insert_by_name(c->objects, r, record_name(r), record_name);
}

category *find_or_make(t_symbol *name)
{
    auto found = s_objdata_cathashtab.find(name);
    if (found != s_objdata_cathashtab.end())
        return found->second;
    auto *c = new category{name, {}};
    insert_by_name(s_objdata_categories, c, name, [](category *e) { return e->name; });
    s_objdata_cathashtab.emplace(name, c);
    return c;
}

// The result still belongs to r, and callers use it without freeing it.
t_dictionary *sub_dictionary(t_dictionary *r, const char *key)
{
    t_object *d = nullptr;
    if (dictionary_getdictionary(r, gensym(key), &d) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(d);
}

// The category atoms of a record: its palette's when asked, else its own.
void categories_of(t_dictionary *r, bool palette, long *ac, t_atom **av)
{
    *ac = 0;
    *av = nullptr;
    // When the palette is asked for and the record has none, both outputs stay empty; there is no
    // fallback to the record's own categories here.
    t_dictionary *from = palette ? sub_dictionary(r, "palette") : r;
    if (from)
        dictionary_getatoms(from, gensym("category"), ac, av);
}

void categorise(t_symbol *key, t_dictionary *r)
{
    // Has to come first: file_in sorts by this entry, and objdata_ismemberofcategory compares it
    // with the class symbol.
    dictionary_appendsym(r, gensym("name"), key);
    long flags = 0;
    t_dictionary *palette = sub_dictionary(r, "palette");
    if (palette) {
        flags = k_flag_palette;
        t_symbol *s = nullptr;
        if (dictionary_getsym(palette, gensym("action"), &s) == ERR_NONE && s)
            dictionary_appendsym(r, gensym("palette_action"), s);
        s = nullptr;
        // The caption gets a value in any case, falling back to the class name, while the action
        // and pic entries are added only when the palette has them.
        if (dictionary_getsym(palette, gensym("caption"), &s) != ERR_NONE || !s)
            s = key;
        dictionary_appendsym(r, gensym("palette_caption"), s);
        s = nullptr;
        if (dictionary_getsym(palette, gensym("pic"), &s) == ERR_NONE && s)
            dictionary_appendsym(r, gensym("pic"), s);
    }
    long ac = 0;
    t_atom *av = nullptr;
    // Once a palette exists its categories replace the record's own, even if it lists none.
    categories_of(r, palette != nullptr, &ac, &av);
    for (long i = 0; i < ac; ++i) {
        t_symbol *name = atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i) : nullptr;
        if (!name || !*name->s_name) {
            cpost("%s has an empty category\n", key->s_name);
            continue;
        }
        // The flags are worked out before the "Unlisted" test, so a category named "Unlisted
        // Audio" sets the audio bit although nothing is filed under it.
        if (std::strstr(name->s_name, "Sonra") || std::strstr(name->s_name, "Audio"))
            flags |= k_flag_audio;
        if (std::strstr(name->s_name, "Vidra"))
            flags |= k_flag_video;
        // "Unlisted" ends the walk: the categories before it keep the class.
        if (std::strstr(name->s_name, "Unlisted"))
            break;
        file_in(find_or_make(name), r);
    }
    // Written after the walk because each category may add a bit: "Sonra" and "Vidra" in a palette
    // record give 1 | 8 | 16 = 25.
    dictionary_appendlong(r, gensym("flags"), flags);
}

void merge_package_folder(t_dictionary *data, short folder)
{
    t_folderstate *state = folder ? path_openfolder(folder) : nullptr;
    if (!state)
        return;
    std::vector<std::string> files;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(state, &type, name, 0))
        if (std::strstr(name, "obj-qlookup.json"))
            files.emplace_back(name);
    path_closefolder(state);
    // Merging in name order makes the outcome independent of the order in which the folder lists
    // its files.
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
        t_dictionary *d = nullptr;
        if (dictionary_read(file.c_str(), folder, &d) != ERR_NONE || !d) {
            object_error(nullptr, "objdata_init: error reading dictionary %s", file.c_str());
            continue;
        }
        dictionary_copyunique(data, d);
        object_free(d);
    }
}

long lookup_ismember(t_symbol *classname, t_symbol *cat)
{
    return objdata_ismemberofcategory(classname, cat);
}

t_symbol *lookup_badge(t_symbol *cat)
{
    return objdata_getcategorybadge(cat);
}

t_objdata_category *result_record(hashtab *result, t_symbol *name)
{
    void *held = nullptr;
    if (hashtab_lookup(result, name, &held) == ERR_NONE && held)
        return static_cast<t_objdata_category *>(held);
    auto *c = new t_objdata_category{name, linklist_new()};
    // The list only refers to its records, which belong to the loaded data or to the result's
    // "#owned" vector, so freeing the list must leave them alone.
    linklist_flags(c->objects, CONTAINER_FLAG_REF);
    hashtab_store(result, name, c);
    return c;
}

void result_insert(t_objdata_category *c, t_dictionary *r)
{
    t_symbol *name = record_name(r);
    const t_atom_long n = linklist_getsize(c->objects);
    t_atom_long at = 0;
    // Same order as insert_by_name, but for a linklist: the walk passes equal names, so a newcomer
    // lands behind them.
    while (at < n &&
           strcasecmp(record_name(static_cast<t_dictionary *>(linklist_getindex(c->objects, at)))->s_name,
                      name->s_name) <= 0)
        ++at;
    if (at == n)
        linklist_append(c->objects, r);
    else
        linklist_insertindex(c->objects, r, at);
}

// The members of a query-kind item; filed under its label when one passes.
void filter_item(hashtab *result, std::vector<t_dictionary *> &owned, objdata_filterfn fn, void *data,
                 t_object *item)
{
    long count = 0;
    t_symbol **names = nullptr, **roles = nullptr, *label = nullptr;
    object_method(item, gensym("execute"), &count, &names, &roles);
    object_method(item, gensym("getlabel"), &label);
    t_objdata_category *c = nullptr;
    // Without a label there is nothing to file under: the loop is skipped and the arrays are still
    // released below.
    for (long i = 0; i < count && label; ++i) {
        t_symbol *role = roles ? roles[i] : gensym("");
        if (!names || !names[i] || !fn(data, names[i], nullptr, 2, role))
            continue;
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("name"), names[i]);
        dictionary_appendlong(d, gensym("flags"), 2);
        dictionary_appendsym(d, gensym("rolename"), role);
        // The category list holds just a reference, so this vector is what lets objdata_freefilter
        // release the record.
        owned.push_back(d);
        // Made on the first member that passes, so an item whose members are all refused adds no
        // empty category. A label equal to a category already in the result joins it.
        if (!c)
            c = result_record(result, label);
        result_insert(c, d);
    }
    sysmem_freeptr(names);
    sysmem_freeptr(roles);
}

}

namespace zov_browsers {

long objdata_load(short mainfolder, const short *packagefolders, long count)
{
    // The old data goes first, so a failed load leaves an empty index and not the earlier one.
    objdata_reset();
    t_dictionary *data = nullptr;
    if (!mainfolder)
        return -1;
    if (dictionary_read("obj-qlookup.json", mainfolder, &data) != ERR_NONE || !data) {
        cpost("no obj-qlookup.json in your interfaces folder\n");
        return -1;
    }
    // Packages must be merged before the walk below, which is what gives records their "name",
    // "flags" and categories.
    for (long i = 0; i < count; ++i)
        merge_package_folder(data, packagefolders[i]);
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(data, &n, &keys);
    for (long i = 0; i < n; ++i)
        if (t_dictionary *r = sub_dictionary(data, keys[i]->s_name))
            categorise(keys[i], r);
    if (keys)
        dictionary_freekeys(data, n, keys);
    // Publishes both lookups on their symbols, where s_thing gives access to them by name;
    // objdata_reset takes them down again.
    gensym("objdata_ismemberofcategory")->s_thing = reinterpret_cast<t_object *>(lookup_ismember);
    gensym("objdata_getcategorybadge")->s_thing = reinterpret_cast<t_object *>(lookup_badge);
    s_objdata_objlist = data;
    return 0;
}

void objdata_reset()
{
    // Deletes the categories but not the records they point to, which go with s_objdata_objlist
    // below.
    for (category *c : s_objdata_categories)
        delete c;
    s_objdata_categories.clear();
    s_objdata_cathashtab.clear();
    // objdata_load starts with this function, so badges have to be set after loading.
    s_objdata_categorybadges.clear();
    if (s_objdata_objlist)
        object_free(s_objdata_objlist);
    s_objdata_objlist = nullptr;
    gensym("objdata_ismemberofcategory")->s_thing = nullptr;
    gensym("objdata_getcategorybadge")->s_thing = nullptr;
}

long objdata_categorycount()
{
    return static_cast<long>(s_objdata_categories.size());
}

t_symbol *objdata_categoryname(long index)
{
    return index >= 0 && index < objdata_categorycount() ? s_objdata_categories[index]->name : nullptr;
}

long objdata_categorysize(long index)
{
    return index >= 0 && index < objdata_categorycount()
               ? static_cast<long>(s_objdata_categories[index]->objects.size())
               : 0;
}

t_dictionary *objdata_categoryobject(long index, long n)
{
    // Also catches a bad index: objdata_categorysize gives 0 for it, so even n = 0 meets 0 >= 0
    // and the vector is not touched.
    if (n < 0 || n >= objdata_categorysize(index))
        return nullptr;
    return s_objdata_categories[index]->objects[n];
}

t_dictionary *objdata_record(t_symbol *classname)
{
    return s_objdata_objlist && classname ? sub_dictionary(s_objdata_objlist, classname->s_name) : nullptr;
}

}

extern "C" {

long objdata_init(void)
{
    short mainfolder = 0;
    if (translation_getinterfacepath("obj-qlookup.json", &mainfolder) != 0) {
        zov_browsers::objdata_reset();
        return -1;
    }
    std::vector<short> folders;
    if (linklist *list = packages_createsubpathlist("interfaces", 0)) {
        const t_atom_long n = linklist_getsize(list);
        // The list carries folder numbers in its pointer slots, hence the cast through an integer.
        for (t_atom_long i = 0; i < n; ++i)
            folders.push_back(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(list, i))));
        object_free(list);
    }
    // The user's own folder and the main one may be listed as well: the
    // main file is read once.
    folders.erase(std::remove(folders.begin(), folders.end(), mainfolder), folders.end());
    return zov_browsers::objdata_load(mainfolder, folders.data(), static_cast<long>(folders.size()));
}

long objdata_ismemberofcategory(t_symbol *classname, t_symbol *cat)
{
    auto found = s_objdata_cathashtab.find(cat);
    if (found == s_objdata_cathashtab.end())
        return 0;
    // Comparing addresses is enough because gensym returns one symbol per string.
    for (t_dictionary *r : found->second->objects)
        if (record_name(r) == classname)
            return 1;
    return 0;
}

t_symbol *objdata_getcategorybadge(t_symbol *cat)
{
    auto found = s_objdata_categorybadges.find(cat);
    return found == s_objdata_categorybadges.end() ? nullptr : found->second;
}

void objdata_addobjecttocategory(t_symbol *classname, t_symbol *cat)
{
    t_dictionary *r = zov_browsers::objdata_record(classname);
    auto found = s_objdata_cathashtab.find(cat);
    // Only a loaded class and an existing category are accepted; no category is created here.
    if (!r || found == s_objdata_cathashtab.end())
        return;
    file_in(found->second, r);
    t_dictionary *palette = sub_dictionary(r, "palette");
    t_object *array = nullptr;
    // The palette's atoms are extended as well, so that objdata_performfilter with flag 1 finds
    // the new category; the index alone would not tell it. The record's own category atoms stay as
    // they are.
    if (palette && dictionary_getatomarray(palette, gensym("category"), &array) == ERR_NONE && array) {
        t_atom a;
        atom_setsym(&a, cat);
        atomarray_appendatom(reinterpret_cast<t_atomarray *>(array), &a);
    }
}

void objdata_setcategorybadge(t_symbol *cat, t_symbol *badge)
{
    if (cat)
        s_objdata_categorybadges[cat] = badge;
}

// Bit 1 of flags files records by their palette's categories instead of their own; bit 2 adds the
// members of the given items.
hashtab *objdata_performfilter(objdata_filterfn fn, void *data, long flags, long count, t_object **items)
{
    if (!s_objdata_objlist || !fn)
        return nullptr;
    hashtab *result = hashtab_new(0);
    hashtab_flags(result, CONTAINER_FLAG_DATA);
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(s_objdata_objlist, &n, &keys);
    for (long i = 0; i < n; ++i) {
        t_dictionary *r = sub_dictionary(s_objdata_objlist, keys[i]->s_name);
        if (!r)
            continue;
        // A record without a digest hands the filter none, never the empty
        // symbol, which is a digest of its own.
        t_symbol *digest = nullptr;
        t_atom_long rflags = 0;
        if (dictionary_getsym(r, gensym("digest"), &digest) != ERR_NONE)
            digest = nullptr;
        dictionary_getlong(r, gensym("flags"), &rflags);
        // One call decides for the whole record, which is then filed under each of its usable
        // categories and so may appear several times in the result.
        if (!fn(data, record_name(r), digest, static_cast<long>(rflags), gensym("object")))
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        categories_of(r, (flags & 1) != 0, &ac, &av);
        for (long k = 0; k < ac; ++k) {
            t_symbol *name = atom_gettype(av + k) == ATOM_SYMBOL ? atom_getsym(av + k) : nullptr;
            // Here "Unlisted" must match exactly and skips only itself; names after it are still
            // filed, whereas categorise stops there.
            if (!name || !*name->s_name || std::strcmp(name->s_name, "Unlisted") == 0)
                continue;
            result_insert(result_record(result, name), r);
        }
    }
    if (keys)
        dictionary_freekeys(s_objdata_objlist, n, keys);
    if (flags & 2) {
        // The member records made here belong to the result: they hang off
        // the table so objdata_freefilter finds them.
        auto *owned = new std::vector<t_dictionary *>;
        for (long i = 0; i < count; ++i)
            if (items && items[i])
                filter_item(result, *owned, fn, data, items[i]);
        // Stored last, so no result_record call above can meet the vector in place of a category.
        // Code walking the table has to skip this key.
        hashtab_store(result, gensym("#owned"), owned);
    }
    return result;
}

void objdata_freefilter(hashtab *result)
{
    if (!result)
        return;
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(result, &n, &keys);
    for (long i = 0; i < n; ++i) {
        void *held = nullptr;
        hashtab_lookup(result, keys[i], &held);
        if (keys[i] == gensym("#owned")) {
            auto *owned = static_cast<std::vector<t_dictionary *> *>(held);
            for (t_dictionary *d : *owned)
                object_free(d);
            delete owned;
        } else if (auto *c = static_cast<t_objdata_category *>(held)) {
            object_free(c->objects);
            delete c;
        }
    }
    sysmem_freeptr(keys);
    hashtab_chuck(result);
}

long objdata_categoryname_sort(void *a, void *b)
{
    auto *x = static_cast<t_objdata_category *>(a);
    auto *y = static_cast<t_objdata_category *>(b);
    // The result is a yes or no for "a may stand before b", not strcmp's three-way value. "Audio"
    // against "Basic" gives 0 at the second test, although it is first in byte order.
    if (x->name == gensym("Basic"))
        return 1;
    if (y->name == gensym("Basic"))
        return 0;
    return std::strcmp(x->name->s_name, y->name->s_name) <= 0;
}

}
