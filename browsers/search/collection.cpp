// Collections and collection lists: the two classes, their dictionary
// form, and the files they are written to and read from.
#include "browsers/search/collection.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstdio>
#include <cstring>

namespace {

// The object header comes first, which is what lets a t_object pointer be cast to this type. The
// name is an interned symbol and is not freed.
struct t_collection {
    t_object ob;
    t_symbol *name;
    std::vector<t_atom> *contents; // none without members; object members owned
    long type;
};

struct t_collectionlist {
    t_object ob;
    std::vector<t_object *> *items; // owned
};

// All four are null until collection_initclass has run, so code that allocates must call it first.
t_class *s_collection = nullptr;
t_class *s_list = nullptr;
t_class *s_manager = nullptr;
t_object *s_manager_object = nullptr;

t_collection *as_collection(t_object *x)
{
    // Symbols are interned, so comparing pointers compares class names. The exported functions go
    // through this check before touching fields, which is why they accept null or an object of
    // another class.
    return x && object_classname(x) == gensym("collection") ? reinterpret_cast<t_collection *>(x) : nullptr;
}

bool is_class(const t_atom &a, const char *name)
{
    // The null test matters: collection_new can store an object atom that holds no object.
    return atom_gettype(&a) == ATOM_OBJECT && atom_getobj(&a) &&
           object_classname(atom_getobj(&a)) == gensym(name);
}

void collection_free(t_collection *x)
{
    // Nested collections are members too, so freeing a container frees the whole tree below it.
    // Slots without an object are passed over.
    if (x->contents)
        for (t_atom &a : *x->contents)
            if (atom_gettype(&a) == ATOM_OBJECT && atom_getobj(&a))
                object_free(atom_getobj(&a));
    delete x->contents;
    x->contents = nullptr;
}

void collectionlist_free(t_collectionlist *x)
{
    if (x->items)
        for (t_object *c : *x->items)
            object_free(c);
    delete x->items;
    x->items = nullptr;
}

// The inverse of type_of_name. Dictionaries carry the type as this word, so a new type needs an
// entry in both functions, or it reads back as unknown.
const char *type_name(long type)
{
    switch (type) {
    case COLLECTION_TYPE_CONTAINER:
        return "container";
    case COLLECTION_TYPE_FILELIST:
        return "filelist";
    case COLLECTION_TYPE_QUERY:
        return "query";
    default:
        return "unknown";
    }
}

long type_of_name(t_symbol *s)
{
    if (s == gensym("container"))
        return COLLECTION_TYPE_CONTAINER;
    if (s == gensym("filelist"))
        return COLLECTION_TYPE_FILELIST;
    if (s == gensym("query"))
        return COLLECTION_TYPE_QUERY;
    return COLLECTION_TYPE_UNKNOWN;
}

// Makes a deep copy: nested collections turn into dictionaries, strings and other objects are
// cloned, and plain atoms are copied as they stand. The collection's own objects never enter the
// array, which is created with the owned flag. Without members the result is an empty array, not
// null.
t_atomarray *members_toatomarray(const std::vector<t_atom> *members)
{
    t_atomarray *out = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    if (!members)
        return out;
    for (const t_atom &m : *members) {
        t_atom a = m;
        if (atom_gettype(&m) == ATOM_OBJECT && atom_getobj(&m)) {
            t_object *o = static_cast<t_object *>(atom_getobj(&m));
            // Calls back into collection_todictionary, which calls this function for the nested
            // contents, so a container is converted to its full depth.
            if (as_collection(o))
                atom_setobj(&a, collection_todictionary(o));
            else if (object_classname(o) == gensym("string"))
                atom_setobj(&a, string_clone(reinterpret_cast<t_string *>(o)));
            else
                atom_setobj(&a, object_clone(o));
        }
        atomarray_appendatom(out, &a);
    }
    return out;
}

t_object *collection_clone(t_collection *x)
{
    // Containers and unknown types are not cloned and give null.
    if (x->type != COLLECTION_TYPE_FILELIST && x->type != COLLECTION_TYPE_QUERY)
        return nullptr;
    t_atomarray *a = members_toatomarray(x->contents);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(a, &ac, &av);
    t_object *copy = collection_new(x->name, x->type, ac, av);
    // The array can go because collection_new has cloned the strings it kept.
    object_free(a);
    return copy;
}

// Messages of the classes.
t_symbol *m_getname(t_collection *x)
{
    return x->name;
}
// The caller receives a new array to free; changing it does not change the collection.
t_atomarray *m_getcontents(t_collection *x)
{
    return members_toatomarray(x->contents);
}
t_symbol *m_gettype(t_collection *x)
{
    return gensym(type_name(x->type));
}
t_object *m_clone(t_collection *x)
{
    return collection_clone(x);
}

long list_size(t_collectionlist *x)
{
    return x->items ? static_cast<long>(x->items->size()) : 0;
}
// The list keeps ownership of what it returns, so the pointer is good only while the list lives.
// An index out of range gives null.
t_object *list_getindex(t_collectionlist *x, long index)
{
    return index >= 0 && index < list_size(x) ? (*x->items)[static_cast<size_t>(index)] : nullptr;
}

// A leaf whose path (container names and its own, "/" between) is name.
t_object *find_by_path(t_collection *c, const std::string &prefix, const std::string &name)
{
    if (!c->contents)
        return nullptr;
    for (const t_atom &a : *c->contents) {
        t_collection *m = as_collection(atom_gettype(&a) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(&a))
                                                                         : nullptr);
        if (!m)
            continue;
        // The prefix is the path of c itself. Looking for "A/B/x" from container A, the member B
        // gives "A/B" and is searched in turn, where x gives "A/B/x". The search is depth first
        // and the first match wins; containers are never returned themselves.
        const std::string path = prefix + "/" + m->name->s_name;
        if (m->type == COLLECTION_TYPE_CONTAINER) {
            if (t_object *found = find_by_path(m, path, name))
                return found;
        } else if (path == name) {
            return &m->ob;
        }
    }
    return nullptr;
}

t_object *list_getnamed(t_collectionlist *x, t_symbol *name)
{
    for (long i = 0; i < list_size(x); ++i) {
        t_collection *c = as_collection(list_getindex(x, i));
        if (!c)
            continue;
        // A leaf at the top level has no path, so its symbol is compared directly. Inside
        // containers the path is built as text and compared as text.
        if (c->type == COLLECTION_TYPE_CONTAINER) {
            if (t_object *found = find_by_path(c, c->name->s_name, name->s_name))
                return found;
        } else if (c->name == name) {
            return &c->ob;
        }
    }
    return nullptr;
}

// Here too the prefix is c's full path, so a name collected here is one that list_getnamed can
// find. A container adds its leaves but not itself; an empty one adds nothing.
void names_of(t_collection *c, const std::string &prefix, std::vector<t_symbol *> &out)
{
    if (c->type != COLLECTION_TYPE_CONTAINER) {
        out.push_back(gensym(prefix.c_str()));
        return;
    }
    if (c->contents)
        for (const t_atom &a : *c->contents)
            if (t_collection *m = as_collection(
                    atom_gettype(&a) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(&a)) : nullptr))
                names_of(m, prefix + "/" + m->name->s_name, out);
}

std::vector<t_symbol *> list_names(t_collectionlist *x)
{
    std::vector<t_symbol *> out;
    for (long i = 0; i < list_size(x); ++i)
        if (t_collection *c = as_collection(list_getindex(x, i)))
            names_of(c, c->name->s_name, out);
    return out;
}

t_dictionary *list_todictionary(t_collectionlist *x)
{
    // An empty list gives null and not an empty dictionary, and list_write turns that into -1
    // without writing.
    if (list_size(x) == 0)
        return nullptr;
    t_dictionary *d = dictionary_new();
    t_atomarray *all = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (long i = 0; i < list_size(x); ++i) {
        t_atom a;
        atom_setobj(&a, collection_todictionary(list_getindex(x, i)));
        atomarray_appendatom(all, &a);
    }
    // The same key that collectionlist_fromdictionary reads.
    dictionary_appendatomarray(d, gensym("collections"), reinterpret_cast<t_object *>(all));
    return d;
}

long list_write(t_collectionlist *x, const char *filename, short folder)
{
    t_dictionary *d = list_todictionary(x);
    if (!d)
        return -1;
    const long err = dictionary_write(d, filename, folder);
    object_free(d);
    return err;
}

void list_getnames(t_collectionlist *x, long *count, t_symbol ***names)
{
    // The names go out in a sysmem block that the caller must free; the symbols in it are not the
    // caller's. Space for one extra entry keeps the request above zero bytes when there are no
    // names.
    const std::vector<t_symbol *> all = list_names(x);
    *count = static_cast<long>(all.size());
    *names = static_cast<t_symbol **>(sysmem_newptr(static_cast<long>((all.size() + 1) * sizeof(t_symbol *))));
    for (size_t i = 0; i < all.size(); ++i)
        (*names)[i] = all[i];
}

// Takes over the items whatever happens: if the list cannot be allocated they are freed here, so a
// caller must not free them again.
t_object *list_new(std::vector<t_object *> items)
{
    collection_initclass();
    auto *x = static_cast<t_collectionlist *>(object_alloc(s_list));
    if (!x) {
        for (t_object *c : items)
            object_free(c);
        return nullptr;
    }
    x->items = new std::vector<t_object *>(std::move(items));
    return &x->ob;
}

void notify_manager(const char *message, t_symbol *name)
{
    if (s_manager_object)
        object_notify(s_manager_object, gensym(message), name);
}

// Writes the file of a file list or query; the write's status, -1 when
// nothing may be written.
long write_file(t_collection *x, short folder)
{
    if (x->type != COLLECTION_TYPE_FILELIST && x->type != COLLECTION_TYPE_QUERY)
        return -1;
    // The name becomes a file name, so it is checked before it is joined with the extension:
    // "drums" gives "drums.zovcoll".
    if (!collection_name_is_valid(x->name->s_name)) {
        error("collection: invalid name %s", x->name->s_name);
        return -1;
    }
    char filename[512];
    std::snprintf(filename, sizeof filename, "%s.zovcoll", x->name->s_name);
    t_dictionary *d = collection_todictionary(&x->ob);
    const long err = dictionary_write(d, filename, folder);
    object_free(d);
    // The manager's listeners hear of the change only when the file has been written.
    if (err == ERR_NONE)
        notify_manager("modified", x->name);
    return err == ERR_NONE ? 0 : -1;
}

}

const char *const k_collection_factoryfile = "factory_content.json";

bool collection_name_is_valid(const char *name)
{
    // The null and empty tests come first because the comparisons read the string. "a.b" passes;
    // "..", "a/b" and "" do not.
    return name && *name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           !std::strchr(name, '/');
}

t_symbol *collection_getname(t_object *collection)
{
    t_collection *c = as_collection(collection);
    return c ? c->name : nullptr;
}

long collection_gettype(t_object *collection)
{
    t_collection *c = as_collection(collection);
    return c ? c->type : static_cast<long>(COLLECTION_TYPE_UNKNOWN);
}

t_atomarray *collection_getcontents(t_object *collection)
{
    t_collection *c = as_collection(collection);
    return c ? members_toatomarray(c->contents) : nullptr;
}

// The caller owns the dictionary. Its three keys are the ones collection_fromdictionary reads, so
// the two must change together.
t_dictionary *collection_todictionary(t_object *collection)
{
    t_collection *c = as_collection(collection);
    if (!c)
        return nullptr;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), c->name);
    dictionary_appendsym(d, gensym("type"), gensym(type_name(c->type)));
    dictionary_appendatomarray(d, gensym("contents"), reinterpret_cast<t_object *>(members_toatomarray(c->contents)));
    return d;
}

extern "C" {

void collection_initclass(void)
{
    // Safe to call again: the first class pointer doubles as the "already done" mark, so the
    // manager object is made once.
    if (s_collection)
        return;
    for (const char *name : {"contents", "collection", "collections", "collectionlist", "container", "filelist",
                             "query", "unknown"})
        gensym(name);
    fileformat_add(gensym(".zovcoll"), gensym("mQur"), 0, gensym("Zov collection"), gensym("collection"));

    t_class *c = class_new("collection", nullptr, fn_cast<method>(collection_free), sizeof(t_collection), nullptr, 0);
    class_addmethod(c, fn_cast<method>(m_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(m_getcontents), "getcontents", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(m_gettype), "gettype", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(m_clone), "object_clone", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_collection = c;

    t_class *l = class_new("collectionlist", nullptr, fn_cast<method>(collectionlist_free),
                           sizeof(t_collectionlist), nullptr, 0);
    class_addmethod(l, fn_cast<method>(list_size), "getsize", ATOM_PRIVATE, 0);
    class_addmethod(l, fn_cast<method>(list_getindex), "getindex", ATOM_PRIVATE, 0);
    class_addmethod(l, fn_cast<method>(list_getnamed), "getnamed", ATOM_PRIVATE, 0);
    class_addmethod(l, fn_cast<method>(list_write), "write", ATOM_PRIVATE, 0);
    class_addmethod(l, fn_cast<method>(list_todictionary), "todictionary", ATOM_PRIVATE, 0);
    class_addmethod(l, fn_cast<method>(list_getnames), "getnames", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, l);
    s_list = l;

    s_manager = class_new("collectionmanager", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(_sym_nobox, s_manager);
    // The manager carries no data; it exists as a sender of notifications. It can be reached
    // through its registered name or through the bound symbol below.
    s_manager_object = static_cast<t_object *>(object_alloc(s_manager));
    object_register_unique(_sym_nobox, gensym("collectionmanager"), s_manager_object);
    gensym("##collectionmanager##")->s_thing = s_manager_object;
}

t_object *collection_manager(void)
{
    // Makes sure the object exists, so a client can ask for it before any collection has been
    // made.
    collection_initclass();
    return s_manager_object;
}

// Copies what it keeps, so the atoms and their objects remain the caller's. The name must not be
// empty, but whether it can serve as a file name is tested only on writing or deleting.
t_object *collection_new(t_symbol *name, long type, long count, t_atom *atoms)
{
    if (!name || !*name->s_name)
        return nullptr;
    collection_initclass();
    auto *x = static_cast<t_collection *>(object_alloc(s_collection));
    if (!x)
        return nullptr;
    x->name = name;
    x->type = type;
    x->contents = nullptr;
    // No atoms leaves contents null, so readers must test the pointer before walking it.
    if (count <= 0 || !atoms)
        return &x->ob;
    x->contents = new std::vector<t_atom>;
    for (long i = 0; i < count; ++i) {
        const t_atom &a = atoms[i];
        if (atom_gettype(&a) != ATOM_OBJECT) {
            x->contents->push_back(a);
            continue;
        }
        t_atom m;
        // Strings are cloned for any type, while a dictionary is taken only by a container, where
        // it becomes a nested collection. Any other object is dropped, so contents may end up
        // shorter than count.
        if (is_class(a, "string")) {
            atom_setobj(&m, string_clone(static_cast<t_string *>(atom_getobj(&a))));
        } else if (type == COLLECTION_TYPE_CONTAINER && is_class(a, "dictionary")) {
            t_object *nested = collection_fromdictionary(static_cast<t_dictionary *>(atom_getobj(&a)));
            // A dictionary that yields no collection still takes a slot, holding a null object;
            // that is why code walking the contents checks for null.
            if (nested)
                atom_setobj(&m, nested);
            else
                atom_setobj(&m, nullptr);
        } else {
            continue;
        }
        x->contents->push_back(m);
    }
    return &x->ob;
}

t_object *collection_fromdictionary(t_dictionary *d)
{
    t_symbol *name = nullptr, *type = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    // Both a name and a "contents" entry are required. The type is optional, and a missing or
    // unfamiliar one gives an unknown collection.
    if (!d || dictionary_getsym(d, gensym("name"), &name) != ERR_NONE || !name ||
        !dictionary_hasentry(d, gensym("contents")))
        return nullptr;
    // The status is not needed: if no atoms come back, ac is still 0 and the collection has no
    // members.
    dictionary_getatoms(d, gensym("contents"), &ac, &av);
    if (dictionary_getsym(d, gensym("type"), &type) != ERR_NONE)
        type = nullptr;
    return collection_new(name, type_of_name(type), ac, av);
}

// Containers and unknown types have no file of their own and are passed over. The result is 0 in
// every case.
long collection_write(t_object *collection, short folder)
{
    if (t_collection *c = as_collection(collection))
        if (c->type == COLLECTION_TYPE_FILELIST || c->type == COLLECTION_TYPE_QUERY)
            write_file(c, folder);
    return 0;
}

t_object *collectionlist_fromdictionary(t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!d || dictionary_getatoms(d, gensym("collections"), &ac, &av) != ERR_NONE || ac <= 0)
        return nullptr;
    // Entries that are not dictionaries, or that give no collection, are left out. The list can
    // therefore be empty although ac was positive, a case that collectionlist_read tests for.
    std::vector<t_object *> items;
    for (long i = 0; i < ac; ++i)
        if (is_class(av[i], "dictionary"))
            if (t_object *c = collection_fromdictionary(static_cast<t_dictionary *>(atom_getobj(av + i))))
                items.push_back(c);
    return list_new(std::move(items));
}

long collectionlist_read(const char *filename, short path, t_object **list)
{
    // Cleared first, so the caller finds null after any failure.
    if (list)
        *list = nullptr;
    t_dictionary *d = nullptr;
    if (!filename || dictionary_read(filename, path, &d) != ERR_NONE || !d)
        return -1;
    t_object *l = collectionlist_fromdictionary(d);
    // The list holds copies, so the dictionary is no longer needed, whether or not a list was
    // made.
    object_free(d);
    if (!l || list_size(reinterpret_cast<t_collectionlist *>(l)) == 0) {
        if (l)
            object_free(l);
        return -1;
    }
    // With a null list argument the call only tests that the file holds a usable list; otherwise
    // the caller owns the result.
    if (list)
        *list = l;
    else
        object_free(l);
    return 0;
}

long collection_deletenamed(t_symbol *name)
{
    if (!name || !collection_name_is_valid(name->s_name)) {
        error("collection: invalid name %s", name ? name->s_name : "");
        return -1;
    }
    const short folder = collection_userfolder(false);
    char filename[512];
    std::snprintf(filename, sizeof filename, "%s.zovcoll", name->s_name);
    // No folder or no such file gives -1, and the manager is not told.
    if (!folder || !path_exists(folder, filename))
        return -1;
    path_deletefile(filename, folder);
    notify_manager("delete", name);
    return 0;
}

long collection_renamenamed(t_symbol *oldname, t_symbol *newname)
{
    if (!oldname || !newname)
        return -1;
    for (t_symbol *n : {oldname, newname})
        if (!collection_name_is_valid(n->s_name)) {
            error("collection: invalid name %s", n->s_name);
            return -1;
        }
    const short folder = collection_userfolder(false);
    // The collection is loaded and renamed in memory, then written under the new name. It belongs
    // to this function and is freed before the write's status is looked at, so both outcomes
    // release it.
    t_collection *c = folder ? as_collection(collection_getnamedinvol(nullptr, folder, oldname)) : nullptr;
    if (!c)
        return -1;
    c->name = newname;
    // The old file goes only once the new one is written.
    const long written = write_file(c, folder);
    object_free(&c->ob);
    if (written != 0)
        return -1;
    // With equal names the file just written is the old one, and deleting it would lose the
    // collection. Otherwise listeners get "modified" for the new name and then "delete" for the
    // old.
    if (oldname != newname)
        collection_deletenamed(oldname);
    return 0;
}

long collection_updatefromdictionary(t_dictionary *collections)
{
    t_object *l = collectionlist_fromdictionary(collections);
    if (!l)
        return -1;
    const short folder = collection_userfolder(true);
    if (folder) {
        auto *list = reinterpret_cast<t_collectionlist *>(l);
        // Only file lists and queries at the top level of the list get a file, since
        // collection_write passes over containers. The list is freed below even when there is no
        // folder.
        for (long i = 0; i < list_size(list); ++i)
            collection_write(list_getindex(list, i), folder);
    }
    object_free(l);
    return folder ? 0 : -1;
}

// Builds a set of file names for membership tests: each name is a key with the value 1, so a
// repeated name still means one key. Whenever 0 is returned the caller has a dictionary to free;
// it is empty for containers, unknown types and anything that is not a collection.
long collection_maketestdictionary(t_object *collection, t_dictionary **test)
{
    t_collection *c = as_collection(collection);
    if (!test)
        return -1;
    *test = dictionary_new();
    if (!c || !c->contents)
        return 0;
    if (c->type == COLLECTION_TYPE_FILELIST) {
        for (const t_atom &a : *c->contents) {
            // Members may be string objects or symbols; other atoms give no name and are skipped.
            const char *name = is_class(a, "string") ? string_getptr(static_cast<t_string *>(atom_getobj(&a)))
                               : atom_gettype(&a) == ATOM_SYMBOL ? atom_getsym(&a)->s_name
                                                                 : nullptr;
            if (name && *name)
                dictionary_appendlong(*test, gensym(name), 1);
        }
    } else if (c->type == COLLECTION_TYPE_QUERY) {
        long size = 0;
        char *text = nullptr;
        // The query's atoms are joined into one text. Size and pointer start at 0 and null so that
        // the function allocates the buffer, which is freed at the end.
        atom_gettext(static_cast<long>(c->contents->size()), c->contents->data(), &size, &text, TEXTFLAG_SYMBOL_PLAIN);
        t_dictionary *found = dictionary_new();
        if (text && unibrowser_search_dosearch(text, found) == 0) {
            long ac = 0;
            t_atom *av = nullptr;
            dictionary_getatoms(found, gensym("sqlresult"), &ac, &av);
            for (long i = 0; i < ac; ++i) {
                t_symbol *name = nullptr;
                auto *row = static_cast<t_dictionary *>(atom_getobj(av + i));
                // Rows without a usable "_filename" are skipped. The names are symbols, so they
                // outlive the search result freed below.
                if (row && dictionary_getsym(row, gensym("_filename"), &name) == ERR_NONE && name && *name->s_name)
                    dictionary_appendlong(*test, name, 1);
            }
        }
        object_free(found);
        if (text)
            sysmem_freeptr(text);
    }
    return 0;
}

}
