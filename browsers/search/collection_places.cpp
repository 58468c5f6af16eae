// Where collections are found: the user's "collections" folder, the factory
// list file and the packages' "collections" folders, in that order.
#include "browsers/search/collection.h"

#include "database/packages/packages_paths.h"
#include "zov/atom.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t k_type_collection = 0x6d517572; // 'mQur'

// The files of type 'mQur' in the folder whose names hold ".zovcoll", in
// folder order.
std::vector<std::string> collection_files(short folder)
{
    // Folder 0 or a folder that can't be opened gives an empty list, so callers need no check of
    // their own.
    std::vector<std::string> out;
    t_folderstate *state = folder ? path_openfolder(folder) : nullptr;
    if (!state)
        return out;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    // Both tests must hold: the file's type and the extension text, which may stand anywhere in
    // the name. The name buffer is overwritten at each step, so the name is copied into the list.
    while (path_foldernextfile(state, &type, name, 0))
        if (type == k_type_collection && std::strstr(name, ".zovcoll"))
            out.emplace_back(name);
    path_closefolder(state);
    return out;
}

// Turns a failed read into null, so callers test one pointer. A list that comes back is theirs to
// free.
t_object *read_list(const char *filename, short folder)
{
    t_object *list = nullptr;
    return collectionlist_read(filename, folder, &list) == 0 ? list : nullptr;
}

void append_names(std::vector<t_symbol *> &all, const char *filename, short folder)
{
    long count = 0;
    t_symbol **names = nullptr;
    // The symbols are copied out before the array that held them is freed. The free doesn't depend
    // on the result, because the pointer stays null unless an array was made.
    if (collection_getnamesinvol(filename, folder, &count, &names) == 0)
        all.insert(all.end(), names, names + count);
    if (names)
        sysmem_freeptr(names);
}

// Empties one folder's array into the larger one; a null array, meaning no folder, adds nothing.
void append_atomarray(t_atomarray *all, const char *filename, short folder)
{
    t_atomarray *some = collection_getatomarrayforvol(filename, folder);
    if (!some)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(some, &ac, &av);
    for (long i = 0; i < ac; ++i) {
        t_atom a = av[i];
        atomarray_appendatom(all, &a);
    }
    // The entries moved to all.
    atomarray_flags(some, 0);
    object_free(some);
}

}

// Looks the folder up first and creates it only when make is true. The lookups in this file pass
// false, so a mere search leaves the disk unchanged.
short collection_userfolder(bool make)
{
    const short user = path_userzovfolder();
    short folder = 0;
    if (!user)
        return 0;
    if (path_getpath(user, "collections", &folder) == 0 && folder)
        return folder;
    if (make && path_createfolder(user, "collections", &folder) == 0)
        return folder;
    return 0;
}

short collection_factoryfolder(void)
{
    short folder = 0;
    return path_sysnameinpath("interfaces", &folder) == 0 ? folder : 0;
}

// Pairs each package's "collections" folder with the name of the folder above it: a folder
// "Drums/collections" gives "Drums" and the path of its "collections" folder.
std::vector<std::pair<std::string, short>> collection_packagefolders(void)
{
    std::vector<std::pair<std::string, short>> out;
    linklist *records = nullptr;
    linklist *folders = packages_createsubpathlist_ext("collections", 0, &records);
    const short user = collection_userfolder(false);
    if (records) {
        const t_atom_long n = linklist_getsize(records);
        for (t_atom_long i = 0; i < n; ++i) {
            auto *r = static_cast<t_packages_subpath *>(linklist_getindex(records, i));
            char own[MAX_PATH_CHARS] = "", package[MAX_PATH_CHARS] = "";
            short parent = 0, grand = 0;
            // The user's own folder is left out, or its collections would be listed a second time
            // as a package's. The first path_getname climbs to the package folder and the second
            // reads that folder's name; own and grand are just places for results not needed here.
            if (!r || r->path == user || path_getname(r->path, own, &parent) != 0 || !parent ||
                path_getname(parent, package, &grand) != 0 || !*package)
                continue;
            out.emplace_back(package, r->path);
        }
        object_free(records);
    }
    if (folders)
        object_free(folders);
    return out;
}

extern "C" {

// Both ways return a separate object that the caller frees: a clone out of a list file, or a
// collection built from the name's own file.
t_object *collection_getnamedinvol(const char *filename, short folder, t_symbol *name)
{
    if (!name)
        return nullptr;
    if (!folder)
        folder = collection_userfolder(false);
    if (!folder)
        return nullptr;
    if (filename) {
        t_object *list = read_list(filename, folder);
        if (!list)
            return nullptr;
        t_object *found = static_cast<t_object *>(object_method(list, gensym("getnamed"), name));
        // The clone is taken before the list is freed, so the result doesn't hang on the list's
        // life.
        t_object *copy = found ? static_cast<t_object *>(object_method(found, gensym("object_clone"))) : nullptr;
        object_free(list);
        return copy;
    }
    // The name is a file name in the folder: nothing outside it is read.
    if (!collection_name_is_valid(name->s_name))
        return nullptr;
    char file[512];
    // The name "drums" reads the file "drums.zovcoll".
    std::snprintf(file, sizeof file, "%s.zovcoll", name->s_name);
    t_dictionary *d = nullptr;
    if (dictionary_read(file, folder, &d) != ERR_NONE || !d)
        return nullptr;
    t_object *c = collection_fromdictionary(d);
    // The dictionary is freed whether or not a collection came of it.
    object_free(d);
    return c;
}

// Null means there is no folder. A list file that can't be read, or a folder without collection
// files, gives an empty array instead.
t_atomarray *collection_getatomarrayforvol(const char *filename, short folder)
{
    if (!folder)
        folder = collection_userfolder(false);
    if (!folder)
        return nullptr;
    t_atomarray *out = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    if (filename) {
        t_object *list = read_list(filename, folder);
        // The messages return and take pointer-sized values, so the size and the index are passed
        // through casts. An unread list counts as size 0 and skips the loop.
        const long n = list ? reinterpret_cast<long>(object_method(list, gensym("getsize"))) : 0;
        for (long i = 0; i < n; ++i) {
            auto *c = static_cast<t_object *>(object_method(list, gensym("getindex"), reinterpret_cast<void *>(i)));
            t_atom a;
            // The dictionary form is made anew for each entry, so it outlives the list freed
            // below.
            atom_setobj(&a, collection_todictionary(c));
            atomarray_appendatom(out, &a);
        }
        if (list)
            object_free(list);
        return out;
    }
    for (const std::string &file : collection_files(folder)) {
        t_dictionary *d = nullptr;
        // A file that can't be read is skipped and the others still count. The dictionary isn't
        // freed here, as the owned array takes it over.
        if (dictionary_read(file.c_str(), folder, &d) == ERR_NONE && d) {
            t_atom a;
            atom_setobj(&a, d);
            atomarray_appendatom(out, &a);
        }
    }
    return out;
}

// Count and names are cleared before anything can fail, so a caller may test the pointer after an
// error. An array that is returned must be freed with sysmem_freeptr.
long collection_getnamesinvol(const char *filename, short folder, long *count, t_symbol ***names)
{
    *count = 0;
    *names = nullptr;
    if (!folder)
        folder = collection_userfolder(false);
    if (!folder)
        return -1;
    if (filename) {
        t_object *list = read_list(filename, folder);
        if (!list)
            return -1;
        object_method(list, gensym("getnames"), count, names);
        object_free(list);
        return 0;
    }
    const std::vector<std::string> files = collection_files(folder);
    *names = static_cast<t_symbol **>(sysmem_newptr(static_cast<long>((files.size() + 1) * sizeof(t_symbol *))));
    for (const std::string &f : files)
        (*names)[(*count)++] = gensym(f.substr(0, f.find(".zovcoll")).c_str());
    return 0;
}

// Names keep the order of the places, and one found in two places is listed twice. With names null
// the call serves as a test of whether there are collections at all; finding none gives -1.
long collection_getallnames(t_atomarray **names, long flags)
{
    std::vector<t_symbol *> all;
    // The flags are bits: 5, for example, asks for the user's folder and the packages but not the
    // factory list.
    if (flags & COLLECTION_PLACE_USER)
        if (const short user = collection_userfolder(false))
            append_names(all, nullptr, user);
    if (flags & COLLECTION_PLACE_FACTORY)
        if (const short factory = collection_factoryfolder())
            append_names(all, k_collection_factoryfile, factory);
    if (flags & COLLECTION_PLACE_PACKAGES)
        for (const auto &p : collection_packagefolders())
            append_names(all, nullptr, p.second);
    if (names)
        *names = nullptr;
    if (all.empty())
        return -1;
    if (names) {
        *names = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
        for (t_symbol *s : all) {
            t_atom a;
            atom_setsym(&a, s);
            atomarray_appendatom(*names, &a);
        }
    }
    return 0;
}

// Unlike collection_getallnames, finding nothing is a success here and gives an empty array, which
// the caller owns.
long collection_getall(t_atomarray **collections, long flags)
{
    if (!collections)
        return -1;
    *collections = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    if (flags & COLLECTION_PLACE_USER)
        if (const short user = collection_userfolder(false))
            append_atomarray(*collections, nullptr, user);
    if (flags & COLLECTION_PLACE_FACTORY)
        if (const short factory = collection_factoryfolder())
            append_atomarray(*collections, k_collection_factoryfile, factory);
    if (flags & COLLECTION_PLACE_PACKAGES)
        for (const auto &p : collection_packagefolders())
            append_atomarray(*collections, nullptr, p.second);
    return 0;
}

// The first place that lists the name decides the result. If reading it there fails, null is
// returned and the later places aren't tried.
t_object *collection_findnamed(t_symbol *name, long flags)
{
    if (!name)
        return nullptr;
    const auto holds = [&](const char *filename, short folder) {
        std::vector<t_symbol *> names;
        append_names(names, filename, folder);
        for (t_symbol *s : names)
            if (s == name)
                return true;
        return false;
    };
    if (flags & COLLECTION_PLACE_USER)
        if (const short user = collection_userfolder(false); user && holds(nullptr, user))
            return collection_getnamedinvol(nullptr, user, name);
    if (flags & COLLECTION_PLACE_FACTORY)
        if (const short factory = collection_factoryfolder(); factory && holds(k_collection_factoryfile, factory))
            return collection_getnamedinvol(k_collection_factoryfile, factory, name);
    if (flags & COLLECTION_PLACE_PACKAGES)
        for (const auto &p : collection_packagefolders())
            if (holds(nullptr, p.second))
                return collection_getnamedinvol(nullptr, p.second, name);
    return nullptr;
}

}
