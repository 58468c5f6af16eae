// Single files in the search path, known locations and project folders.
#include "core/path/paths/path_prefs.h"
#include "core/path/paths/pathcache.h"
#include "core/path/paths/pathlist.h"
#include "core/path/paths/pathobject.h"
#include "core/object/interfaces/project_interface.h"
#include "core/object/interfaces/zovdb_interface.h"

#include "core/path/collectives/xpcoll.h"
#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kProjectType = path_fourcc("zPrj");

t_pathcache_fast *searchcache()
{
    return static_cast<t_pathcache_fast *>(path_getcache());
}

// The absolute form of a path name; the text itself when it cannot be had.
void absolute_of(const char *pathname, char *out)
{
    if (path_nameconform(pathname, out, pathstyle_default, pathform_absolute))
        std::snprintf(out, MAX_PATH_CHARS, "%s", pathname);
}

short doremovefile(const char *pathname, bool forget);

short doaddfile(const char *pathname, bool remember)
{
    t_pathobject folder;
    char name[MAX_PATH_CHARS];
    short path = 0;
    if (!pathname || pathobject_parse(pathname, &folder, name, 0) || !name[0] ||
        !(path = pathobject_genpath_dir(&folder))) {
        doremovefile(pathname, true);
        return -1;
    }
    if (!path_canaddpath(path))
        return -1;
    if (short err = pathcache_fast_addfile(searchcache(), name, path, 0))
        return err;
    char absolute[MAX_PATH_CHARS];
    absolute_of(pathname, absolute);
    interface_zovdb_addfile(absolute, 0);
    if (remember)
        interface_zovdb_user_singleton_add(absolute);
    return 0;
}

short doremovefile(const char *pathname, bool forget)
{
    if (!pathname)
        return -1;
    char absolute[MAX_PATH_CHARS];
    absolute_of(pathname, absolute);
    bool recorded = interface_zovdb_user_singleton_exists(absolute);
    t_pathobject folder;
    char name[MAX_PATH_CHARS];
    short path = 0;
    if (pathobject_parse(pathname, &folder, name, 0) || !name[0] || !(path = pathobject_genpath_dir(&folder))) {
        if (!recorded)
            return -1;
        interface_zovdb_removefile(absolute);
        if (forget)
            interface_zovdb_user_singleton_remove(absolute);
        return 0;
    }
    // An unrecorded file of a search-path folder belongs to its folder.
    if (path_insearchpath(path) && !recorded)
        return -1;
    char lower[MAX_PATH_CHARS];
    size_t i = 0;
    for (; name[i] && i < sizeof lower - 1; ++i)
        lower[i] = (name[i] >= 'A' && name[i] <= 'Z') ? static_cast<char>(name[i] + 32) : name[i];
    lower[i] = 0;
    short cached = pathcache_fast_removefileinfolder(searchcache(), lower, path);
    long db = interface_zovdb_removefile(absolute);
    if (forget)
        interface_zovdb_user_singleton_remove(absolute);
    return cached && db ? -1 : 0;
}

bool inside(short a, short b)
{
    return path_inpath(a, b) != 0;
}

} // namespace

extern "C" {

short path_addfile(const char *pathname)
{
    return doaddfile(pathname, true);
}

short path_removefile(const char *pathname)
{
    return doremovefile(pathname, true);
}

long path_addfiles(long count, t_symbol **paths)
{
    long added = 0;
    interface_zovdb_transaction_start();
    for (long i = 0; i < count; ++i)
        if (paths[i] && doaddfile(paths[i]->s_name, true) == 0)
            ++added;
    interface_zovdb_transaction_end();
    return added;
}

long path_removefiles(long count, t_symbol **paths)
{
    interface_zovdb_transaction_start();
    for (long i = 0; i < count; ++i)
        if (paths[i])
            doremovefile(paths[i]->s_name, true);
    interface_zovdb_transaction_end();
    return 0;
}

long path_file_inpreferences(const char *pathname)
{
    char absolute[MAX_PATH_CHARS];
    if (!pathname)
        return 0;
    absolute_of(pathname, absolute);
    return interface_zovdb_user_singleton_exists(absolute);
}

void path_readfiles_frompreferences(void)
{
    short prefs = 0;
    if (preferences_path(nullptr, 1, &prefs))
        return;
    t_dictionary *d = nullptr;
    if (path_exists(prefs, "zovfilepaths.json") && dictionary_read("zovfilepaths.json", prefs, &d) == 0 && d) {
        t_atom_long imported = 0;
        dictionary_getlong(d, gensym("imported"), &imported);
        t_object *paths = nullptr;
        if (!imported && dictionary_getatomarray(d, gensym("filepaths"), &paths) == 0 && paths) {
            interface_zovdb_user_singleton_import(reinterpret_cast<t_atomarray *>(paths));
            dictionary_deleteentry(d, gensym("imported"));
            dictionary_appendlong(d, gensym("imported"), 1);
            dictionary_write(d, "zovfilepaths.json", prefs);
        }
        object_free(d);
    }
    t_atomarray *all = interface_zovdb_user_singleton_getall();
    if (!all)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(all, &ac, &av);
    interface_zovdb_transaction_start();
    for (long i = 0; i < ac; ++i)
        if (t_symbol *s = atom_getsym(av + i); s && s->s_name[0])
            doaddfile(s->s_name, false);
    interface_zovdb_transaction_end();
    object_free(reinterpret_cast<t_object *>(all));
}

long path_addfolders(long count, t_symbol **paths)
{
    long added = 0;
    if (!searchcache())
        return 0;
    for (long i = 0; i < count; ++i) {
        t_pathobject folder;
        char name[MAX_PATH_CHARS];
        if (!paths[i] || pathobject_parse(paths[i]->s_name, &folder, name, 0) || name[0])
            continue;
        short path = pathobject_genpath_dir(&folder);
        if (!path || !path_canaddpath(path))
            continue;
        t_atom av[2];
        atom_setsym(av, paths[i]);
        long ac = 1;
        const char *slash = std::strrchr(paths[i]->s_name, '/');
        if (slash && slash[1])
            atom_setsym(av + ac++, gensym(slash + 1));
        path_setsearchpath(ac, av, 1);
        ++added;
    }
    return added;
}

long path_canaddpath(short path)
{
    if (path_insearchpath(path))
        return 0;
    short user = path_userzovfolder(), shared = path_systemzovfolder();
    if ((user && inside(path, user)) || (shared && inside(path, shared)))
        return 0;
    return !path_inprojectfolder(path);
}

long path_insearchpath(short path)
{
    return pathcache_fast_containsfolder(searchcache(), path);
}

long path_inpath(short a, short b)
{
    if (!a || !b)
        return 0;
    for (short at = a;;) {
        if (at == b)
            return 1;
        char name[MAX_PATH_CHARS];
        short parent = 0;
        if (path_getname(at, name, &parent) || !name[0] || !parent || parent == at)
            return 0;
        at = parent;
    }
}

long path_isknownlocation(short path)
{
    if (!path)
        return 0;
    short known[] = {path_getapppath(),   path_resourcespath(), path_desktopfolder(), path_tempfolder(),
                     path_userfolder(),   path_userdocfolder(), 0, path_appsupport_zovfolder(),
                     path_systemzovfolder()};
    // The maker's folder, the parent of the application-support folder.
    char name[MAX_PATH_CHARS];
    if (short support = known[7])
        path_getname(support, name, &known[6]);
    for (short k : known)
        if (k && k == path)
            return 1;
    return 0;
}

long path_inprojectfolder(short path)
{
    if (!path || path_isknownlocation(path))
        return 0;
    // The folders new projects and devices are made in hold projects even
    // before any project file is there.
    for (bool device : {false, true})
        if (short made = interface_project_getdefaultpotentialvol(device); made && path_inpath(path, made))
            return 1;
    if (path_inprojectfolder_test(path))
        return 1;
    char name[MAX_PATH_CHARS];
    short parent = 0;
    return path_getname(path, name, &parent) == 0 && parent && parent != path && path_inprojectfolder_test(parent);
}

long path_inprojectfolder_test(short path)
{
    if (!path || path_isknownlocation(path))
        return 0;
    t_folderstate *state = path_openfolder(path);
    if (!state)
        return 0;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    long found = 0;
    while (!found && path_foldernextfile(state, &type, name, 0))
        found = type == kProjectType;
    path_closefolder(state);
    return found;
}

long path_namesfolder(short path, const char *name, long packages)
{
    t_fileinfo info;
    if (!name || path_fileinfo(name, path, &info))
        return 0;
    if (info.flags & FILEINFO_ALIAS) {
        char resolved[MAX_PATH_CHARS];
        short at = 0;
        std::snprintf(resolved, sizeof resolved, "%s", name);
        if (path_resolvefile(resolved, path, &at) || path_fileinfo(resolved, at, &info))
            return 0;
    }
    if (!(info.flags & FILEINFO_FOLDER))
        return 0;
    return !packages || !(info.flags & FILEINFO_PACKAGE);
}

short path_collpathnamefrompath(short vol, short *path, char *name)
{
    t_xpcoll *x = xpcoll_fromvolid(vol);
    if (!x)
        return -1;
    if (path)
        *path = xpcoll_getpath(x);
    if (name)
        std::snprintf(name, MAX_PATH_CHARS, "%s", x->c_name ? x->c_name->s_name : "");
    return 0;
}

}
