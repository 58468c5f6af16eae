// The gathered dependency list of a patcher: made when first asked,
// refreshed while the tree has unsaved changes, dropped when the patcher is
// saved, changes on disk or goes; written as "dependency_cache" with the
// externals the patcher uses, shown by "dumpall" and built into a
// collective by "build".
#include "ui/editing/dependencies/dependency_cache.h"

#include "core/object/classes/external_load.h"
#include "core/object/interfaces/dialog_interface.h"
#include "core/path/paths/path_relative.h"
#include "database/dependency_list.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/xpcoll.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

// One dependency list is kept per patcher in a map shared by these functions, and it stays there
// until it is cleared. Asking for the list makes it the first time and refreshes it while a
// patcher in the tree is dirty. The dictionary writer and the dump read that kept list, while
// building a collective gathers one of its own and frees it. The writer collects its entries by
// file name, so a later entry takes the place of an earlier one, and adds the externals found in
// the patcher last.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The first character lands in the top byte: "APPL" becomes 0x4150504C. The array parameter
// accepts only four characters and their closing zero.
constexpr uint32_t fourcc(const char (&c)[5])
{
    return static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 | static_cast<uint32_t>(c[2]) << 8 |
           static_cast<uint32_t>(c[3]);
}

constexpr uint32_t k_external = fourcc("iLaX");

// Made on the first call, so it is ready whatever the order in which other static objects are set
// up. The map owns the lists it points to.
std::map<t_object *, t_dependencylist *> &lists()
{
    static std::map<t_object *, t_dependencylist *> m;
    return m;
}

long dirty_one(t_object *patcher, void *arg)
{
    // The flag is only ever raised, so a clean patcher visited after a dirty one does not hide it.
    if (jpatcher_get_dirty(patcher))
        *static_cast<bool *>(arg) = true;
    return 0;
}

t_symbol *type_symbol(uint32_t type)
{
    char text[5];
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((type >> (24 - 8 * i)) & 0xff);
    text[4] = 0;
    // Only blanks at the end are padding and cut, so "abc " gives "abc" while a blank between
    // letters stays.
    for (int i = 3; i >= 0 && text[i] == ' '; --i)
        text[i] = 0;
    return type ? S(text) : S("");
}

t_dictionary *entry_dictionary(t_object *patcher, const t_dependency &e)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, S("name"), e.name);
    char full[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
    // The location is written only if a full path can be built and conformed; otherwise the entry
    // has no "bootpath" and no relative path either.
    if (e.path < 0 && path_topathname(e.path, e.name->s_name, full) == 0 &&
        path_nameconform(full, conformed, 0, 10) == 0 && conformed[0]) {
        dictionary_appendstring(d, S("bootpath"), conformed);
        // While a save runs the folder saved to stands for the patcher's.
        t_jpatcher *x = jpatcher_cast(patcher);
        const short own = x->p_dependencycache ? x->p_dependencycache : x->p_path;
        char relative[MAX_PATH_CHARS] = "";
        // Paths conformed to this prefix, in either spelling, are not also written relative to the
        // patcher.
        const bool orv = !std::strncmp(conformed, "ORV:/", 5) || !std::strncmp(conformed, "orv:/", 5);
        if (own && !orv && path_torelativepath(own, conformed, relative) == 0 && relative[0])
            dictionary_appendstring(d, S("patcherrelativepath"), relative);
    }
    dictionary_appendsym(d, S("type"), type_symbol(e.type));
    // Written only when neither flag is set: flags of 0 give "implicit" 1, and an explicit
    // dependency has no such key.
    if (!(e.flags & (DEPENDENCY_FLAG_EXPLICIT | DEPENDENCY_FLAG_FROMONLYFOLDER)))
        dictionary_appendlong(d, S("implicit"), 1);
    return d;
}

long external_one(void *arg, t_object *o)
{
    jpatcher_unique3rdpartyexternslist(static_cast<std::map<t_symbol *, t_symbol *> *>(arg), o);
    return 0;
}

std::string when(uint64_t seconds)
{
    // Seconds since 1 January 1904; 2,082,844,800 of them before 1970.
    const std::time_t t = static_cast<std::time_t>(seconds) - 2082844800LL;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

} // namespace

extern "C" {

// The list and its map entry go together, so the next request gathers afresh. Pointers handed out
// earlier are dead after this.
void jpatcher_cleardependencylist(t_object *patcher)
{
    auto it = lists().find(patcher);
    if (it == lists().end())
        return;
    dependencylist_free(it->second);
    lists().erase(it);
}

}

t_dependencylist *jpatcher_getdependencylist(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return nullptr;
    // Indexing adds an empty slot for a new patcher. The reference stays good even if gathering
    // adds other patchers, since inserting into a std::map does not move its elements.
    t_dependencylist *&list = lists()[patcher];
    if (!list) {
        list = dependencylist_new(patcher);
        return list;
    }
    bool dirty = false;
    long result = 0;
    // The tree of a collective is not searched for changes, so its list stays as first gathered.
    // The list returned still belongs to the map, and callers must not free it.
    if (!x->p_collective)
        jpatcher_traverse(patcher, dirty_one, &dirty, &result);
    if (dirty)
        dependencylist_refresh(list);
    return list;
}

long jpatcher_unique3rdpartyexternslist(std::map<t_symbol *, t_symbol *> *table, t_object *o)
{
    t_class *c = o ? object_class(o) : nullptr;
    // A class without a file name did not come from an external, so it adds nothing.
    if (!table || !c || !c->c_filename || !c->c_filename->s_name[0])
        return 0;
    // Either property set to "yes" keeps the class out of the table.
    for (const char *key : {"orvfactoryexternal", "orvexcludefromcollectives"})
        if (class_getproperty(c, S(key)) == S("yes"))
            return 0;
    // The file name is made from the class name, not from the recorded file: class "foo" gives
    // "foo.zvo".
    if (!table->count(c->c_sym)) {
        char file[2048];
        std::snprintf(file, sizeof file, "%s.%s", c->c_sym->s_name, "zvo");
        (*table)[c->c_sym] = S(file);
    }
    return 0;
}

extern "C" void *jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_dictionary *d, long filtered)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Only a patcher without a parent gets the cache written; for a subpatcher the dictionary is
    // left as it was.
    if (!x || !d || jpatcher_get_parentpatcher(patcher))
        return nullptr;
    std::map<std::string, t_dictionary *> table;
    t_dependencylist *list = jpatcher_getdependencylist(patcher);
    for (long i = 0, n = dependencylist_getsize(list); i < n; ++i) {
        const t_dependency *e = dependencylist_getindex(list, i);
        // With filtering on, an entry stays if it is explicit or has a type other than the
        // external one. An implicit external is dropped here and can come back below, from the
        // objects in the patcher.
        const bool taken = !filtered || (e->flags & DEPENDENCY_FLAG_EXPLICIT) || (e->type && e->type != k_external);
        if (!taken || !e->path)
            continue;
        t_dictionary *&slot = table[e->name->s_name];
        // Two dependencies may share a name. The later one wins, and the entry it displaces is
        // freed, as the table holds its only reference.
        if (slot)
            object_free(slot);
        slot = entry_dictionary(patcher, *e);
    }
    if (x->p_classnamespace == S("box")) {
        std::map<t_symbol *, t_symbol *> externals;
        t_object *found = nullptr;
        jpatcher_iterate(patcher, external_one, &externals, 9, &found);
        std::map<t_symbol *, bool> seen;
        for (const auto &[cls, file] : externals) {
            if (seen[file])
                continue;
            seen[file] = true;
            t_dictionary *e = dictionary_new();
            dictionary_appendsym(e, S("name"), file);
            dictionary_appendsym(e, S("type"), type_symbol(k_external));
            // An external found in the patcher replaces a gathered entry of the same name, so what
            // remains is its name and type without a location.
            t_dictionary *&slot = table[file->s_name];
            if (slot)
                object_free(slot);
            slot = e;
        }
    }
    // The map's order is byte-wise.
    std::vector<t_atom> elements;
    // Sorted keys give the same entries the same order on every save; capitals come before small
    // letters, so "B" precedes "a".
    for (auto &[name, entry] : table) {
        elements.emplace_back();
        atom_setobj(&elements.back(), entry);
    }
    // The owned flag passes the entries on to the array, which is why the table does not free
    // them.
    auto *aa = atomarray_newflags(static_cast<long>(elements.size()), elements.data(), ATOMARRAY_FLAG_OWNED);
    dictionary_appendatomarray(d, S("dependency_cache"), reinterpret_cast<t_object *>(aa));
    return nullptr;
}

void jpatcher_dumpdependencylist(t_object *patcher)
{
    t_dependencylist *list = jpatcher_getdependencylist(patcher);
    const long n = dependencylist_getsize(list);
    post("dependencies: %d total\n", static_cast<int>(n));
    for (long i = 0; i < n; ++i) {
        const t_dependency *e = dependencylist_getindex(list, i);
        post("  name=%s\n", e->name->s_name);
        post("    type=%lld\n", static_cast<long long>(e->type));
        std::string flags = "    flags=";
        if (e->flags & DEPENDENCY_FLAG_EXPLICIT)
            flags += "DEPENDENCY_FLAG_EXPLICIT";
        if (e->flags & DEPENDENCY_FLAG_FROMONLYFOLDER)
            flags += ", DEPENDENCY_FLAG_FROMONLYFOLDER";
        post("%s\n", flags.c_str());
        post("    diskfilemodtime=%s\n", when(e->modtime).c_str());
        post("    diskfilesize=%ld\n", static_cast<long>(e->size));
        std::string sources;
        long count = 0;
        t_atom *names = nullptr;
        // An entry without sources prints empty brackets.
        if (e->sources && atomarray_getatoms(e->sources, &count, &names) == 0)
            for (long s = 0; s < count; ++s)
                sources += (sources.empty() ? "" : ", ") + std::string(atom_getsym(names + s)->s_name);
        post("    sources=[%s]\n", sources.c_str());
    }
}

void jpatcher_builddependencies(t_object *patcher)
{
    // A list of its own, separate from the kept one, so it can be freed at the end without
    // touching the map.
    t_dependencylist *list = dependencylist_new(patcher);
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = fourcc("zv@c");
    const uint32_t types[] = {fourcc("zv@c"), fourcc("APPL")};
    interface_dialog_setkey(fourcc("cbld"));
    // Any result but 0 skips the writing, yet the list is still freed below.
    if (interface_saveasdialog_extended(name, &path, &type, types, 2) == 0) {
        t_xpcoll *coll = nullptr;
        // The collective is closed and freed only if it was really begun, and it has to be filled
        // before the write ends.
        if (xpcoll_beginwrite(name, path, &coll) == 0 && coll) {
            dependencylist_buildcollective(list, reinterpret_cast<t_object *>(coll), 0);
            xpcoll_endwrite(coll);
            xpcoll_free(coll);
        }
    }
    dependencylist_free(list);
}
