// The patcher's explicit dependency list.
#include "ui/editing/dependencies/patcher_dependencies.h"
#include "ui/editing/dependencies/dependency_cache.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/fileformat.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

// The list frees an entry as raw memory, so a member with a destructor would never have it run.
// The same record also serves on the stack as a search key.
struct dependency_entry {
    t_symbol *name;
    uint32_t type;
};

constexpr uint32_t k_folder = 0x666f6c64; // 'fold'

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Null for something that is no patcher and also for a patcher that has had nothing added yet;
// callers take both as an empty list.
linklist *list_of(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x ? static_cast<linklist *>(x->p_dependencies) : nullptr;
}

dependency_entry *entry_at(linklist *list, long i)
{
    return static_cast<dependency_entry *>(linklist_getindex(list, i));
}

// Never null, so dump and save can use the result directly. Type 0 and a code without a symbol
// both give the empty symbol, which restoring reads back as type 0.
t_symbol *type_symbol(uint32_t type)
{
    if (!type)
        return S("");
    t_symbol *out = nullptr;
    fileformat_filetypetosym(type, &out);
    return out ? out : S("");
}

// Matches on the name alone and gives the lowest index, so of two entries with one name but
// different types the earlier is found.
long index_of(linklist *list, t_symbol *name)
{
    for (long i = 0, n = list ? static_cast<long>(linklist_getsize(list)) : 0; i < n; ++i)
        if (dependency_entry *e = entry_at(list, i); e && e->name == name)
            return i;
    return -1;
}

void dump(t_object *patcher)
{
    post("patcher dependencies:");
    linklist *list = list_of(patcher);
    for (long i = 0, n = list ? static_cast<long>(linklist_getsize(list)) : 0; i < n; ++i)
        if (dependency_entry *e = entry_at(list, i))
            post("  %s (%s)", e->name->s_name, type_symbol(e->type)->s_name);
}

void *getdependencylist(t_object *patcher)
{
    return jpatcher_getdependencylist(patcher);
}

}

extern "C" {

// The wildcard works one way only. With a folder entry "a" stored, seeking "a" with type 0 matches
// it; with "a" stored as type 0, seeking "a" as a folder does not, so both can end up in the list.
long jpatcher_finddependency(void *entry, void *sought)
{
    auto *e = static_cast<dependency_entry *>(entry);
    auto *s = static_cast<dependency_entry *>(sought);
    return e && s && e->name == s->name && (s->type == 0 || s->type == e->type);
}

// Searches before allocating, so a refused duplicate changes nothing. A null name and failed
// memory also give -1; if only the entry's allocation fails, a newly made list stays, and readers
// treat it like no list.
long jpatcher_adddependency(t_object *patcher, t_symbol *name, uint32_t type)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !name)
        return -1;
    auto *list = static_cast<linklist *>(x->p_dependencies);
    dependency_entry sought{name, type};
    for (long i = 0, n = list ? static_cast<long>(linklist_getsize(list)) : 0; i < n; ++i)
        if (jpatcher_finddependency(entry_at(list, i), &sought))
            return -1;
    if (!list) {
        list = linklist_new();
        if (!list)
            return -1;
        // The entries are not objects: the flag tells the list to release them as plain memory,
        // which pairs with sysmem_newptr below.
        linklist_flags(list, CONTAINER_FLAG_MEMORY);
        x->p_dependencies = list;
    }
    auto *e = static_cast<dependency_entry *>(sysmem_newptr(sizeof(dependency_entry)));
    if (!e)
        return -1;
    *e = sought;
    linklist_append(list, e);
    // Comes after the append, so an editor that reads the list in answer already finds the new
    // entry.
    jpatcher_updatedependencies(patcher);
    return 0;
}

long jpatcher_getnumdependencies(t_object *patcher)
{
    linklist *list = list_of(patcher);
    return list ? static_cast<long>(linklist_getsize(list)) : 0;
}

// Both outputs are optional and are cleared before any check, so a failed call leaves no stale
// values. With three entries, 0 to 2 answer, while -1 and 3 fail.
long jpatcher_getdependencyat(t_object *patcher, long index, t_symbol **name, uint32_t *type)
{
    if (name)
        *name = nullptr;
    if (type)
        *type = 0;
    linklist *list = list_of(patcher);
    dependency_entry *e = list && index >= 0 && index < linklist_getsize(list) ? entry_at(list, index) : nullptr;
    if (!e)
        return -1;
    if (name)
        *name = e->name;
    if (type)
        *type = e->type;
    return 0;
}

void jpatcher_cleardependencies(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_dependencies)
        return;
    object_free(x->p_dependencies);
    // Back to null so that the next add makes a new list instead of appending to the freed one.
    x->p_dependencies = nullptr;
}

// The editor is found through the patcher's obex under "dependencies_editor". The method test lets
// the call pass quietly when no editor is attached or it doesn't answer the message.
void jpatcher_updatedependencies(t_object *patcher)
{
    t_object *editor = nullptr;
    if (patcher)
        object_obex_lookup(patcher, S("dependencies_editor"), &editor);
    if (editor && zgetfn(editor, S("updatedependencies")))
        object_method(editor, S("updatedependencies"));
}

// Writes no key for an empty list or a patcher with a project; restoring takes the absent key as
// an empty list. The result is null in every case, so it tells nothing about whether something was
// saved.
void *jpatcher_savedependencies(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    linklist *list = list_of(patcher);
    if (!x || !d || x->p_project || !list || linklist_getsize(list) == 0)
        return nullptr;
    std::vector<t_atom> atoms;
    for (long i = 0, n = static_cast<long>(linklist_getsize(list)); i < n; ++i) {
        dependency_entry *e = entry_at(list, i);
        if (!e)
            continue;
        t_dictionary *one = dictionary_new();
        dictionary_appendsym(one, S("name"), e->name);
        dictionary_appendsym(one, S("type"), type_symbol(e->type));
        atoms.emplace_back();
        atom_setobj(&atoms.back(), one);
    }
    // The dictionaries made above have no other holder here: the owned flag passes them to the
    // array, and the array goes to d.
    t_atomarray *aa = atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), ATOMARRAY_FLAG_OWNED);
    dictionary_appendatomarray(d, S("dependencies"), reinterpret_cast<t_object *>(aa));
    return nullptr;
}

// Entries go to one of two places: the patcher's own list without a project, or the project
// itself, in which case that list is not added to. Entries already in the list are kept when the
// key is present, and duplicates are turned away by jpatcher_adddependency.
void *jpatcher_restoredependencies(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (!dictionary_hasentry(d, S("dependencies")) ||
        dictionary_getatoms(d, S("dependencies"), &ac, &av) != ERR_NONE) {
        jpatcher_cleardependencies(patcher);
        return nullptr;
    }
    t_object *project = x->p_project;
    for (long i = 0; i < ac; ++i) {
        auto *one = atom_gettype(av + i) == ATOM_OBJECT ? static_cast<t_dictionary *>(atom_getobj(av + i)) : nullptr;
        // An atom can hold any kind of object, so the class is checked before the dictionary calls
        // below read from it.
        if (!one || object_classname(one) != S("dictionary"))
            continue;
        t_symbol *name = nullptr, *typesym = nullptr;
        dictionary_getsym(one, S("name"), &name);
        dictionary_getsym(one, S("type"), &typesym);
        if (!name)
            continue;
        // Stays 0 when the type is missing or empty, so an untyped entry survives saving and
        // loading unchanged.
        uint32_t type = 0;
        if (typesym && typesym != S(""))
            fileformat_symtofiletype(typesym, &type);
        if (!project) {
            jpatcher_adddependency(patcher, name, type);
            continue;
        }
        // A project wants a path number, not the saved name: a folder name resolves to the number
        // alone, another name to a number and a file name. An entry that doesn't resolve is
        // skipped without a message.
        short path = 0;
        char file[2048] = "";
        if (type == k_folder) {
            if (nameinpath(name->s_name, &path) == 0)
                object_method(project, S("addfolder"), reinterpret_cast<void *>(static_cast<t_ptr_int>(path)));
        } else if (path_frompathname(name->s_name, &path, file) == 0) {
            object_method(project, S("add"), gensym(file), reinterpret_cast<void *>(static_cast<t_ptr_int>(path)));
        }
    }
    // Sent once after the loop rather than for each entry, and also when no entry was added.
    if (project)
        object_method(project, S("update"));
    return nullptr;
}

long jpatchercontroller_adddependency(t_object *, t_symbol *, uint32_t)
{
    return -1;
}

long jpatchercontroller_removedependencyat(t_object *, long)
{
    return -1;
}

// Commands that need an argument are compared only when one is present, so "remove" alone matches
// nothing. Other commands ignore extra arguments: "dump x" passes the first block and still dumps.
void jpatcher_dependency(t_object *patcher, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL || !patcher)
        return;
    t_symbol *cmd = atom_getsym(argv);
    t_object *controller = jpatcher_get_controller(patcher);
    if (argc >= 2) {
        // Adding and removing go through the controller, which refuses them.
        if (cmd == S("addfolder")) {
            jpatchercontroller_adddependency(controller, atom_getsym(argv + 1), k_folder);
            return;
        }
        if (cmd == S("remove")) {
            // The name is turned into an index first, and an unknown name ends here because -1 is
            // no position.
            const long i = index_of(list_of(patcher), atom_getsym(argv + 1));
            if (i >= 0)
                jpatchercontroller_removedependencyat(controller, i);
            return;
        }
        if (cmd == S("removeat")) {
            jpatchercontroller_removedependencyat(controller, static_cast<long>(atom_getlong(argv + 1)));
            return;
        }
        if (cmd == S("add"))
            return;
    }
    if (cmd == S("dump"))
        dump(patcher);
    else if (cmd == S("dumpall"))
        jpatcher_dumpdependencylist(patcher);
    else if (cmd == S("cleardependencylist"))
        jpatcher_cleardependencylist(patcher);
    else if (cmd == S("build"))
        jpatcher_builddependencies(patcher);
}

void jpatcher_register_dependencies(t_class *c)
{
    // The variable-argument type supplies the symbol, count and atoms that jpatcher_dependency
    // takes. The two private messages are for calls from code and are not type-checked.
    class_addmethod(c, fn_cast<method>(jpatcher_dependency), "dependency", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(getdependencylist), "getdependencylist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_updatedependencies), "updatedependencies", ATOM_PRIVATE, 0);
}

}
