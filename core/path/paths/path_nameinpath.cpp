// Folders found by their own name: among the application's folders, then
// on the search path, then among the current project's folders.
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstring>

namespace {

// A folder of the search list whose own name is the name (exact,
// case-sensitive); with a parent other than 0 only that folder and its
// sub-folders count.
t_pathlink *listed(short path)
{
    for (t_pathlink *l = path_searchlist; l; l = l->l_next)
        if (l->l_path == path)
            return l;
    return nullptr;
}

short search_list_folder(const char *name, short parent, short *outpath)
{
    if (!name || !*name)
        return -1;
    for (t_pathlink *l = path_searchlist; l; l = l->l_next) {
        short at = l->l_path;
        char own[MAX_PATH_CHARS] = "";
        short up = 0;
        bool named = path_getname(at, own, &up) == 0 && (!parent || at == parent || up == parent) &&
                     std::strcmp(own, name) == 0;
        if (named) {
            if (outpath)
                *outpath = at;
            return 0;
        }
        // Asking a folder's name may change the list: find the place again.
        if (!(l = listed(at)))
            return -1;
    }
    return -1;
}

bool own_name_is(short path, const char *name)
{
    char own[MAX_PATH_CHARS] = "";
    short up = 0;
    return path_getname(path, own, &up) == 0 && std::strcmp(own, name) == 0;
}

// A folder of the current project whose own name is the name; with a parent
// other than 0 only the project's entry for that folder is compared.
short project_folder(const char *name, short parent, short *outpath)
{
    t_object *project = name && *name ? zovcore_event_getproject(nullptr) : nullptr;
    auto *list = project ? static_cast<linklist *>(object_method(project, gensym("getpathlist"))) : nullptr;
    if (!list)
        return -1;
    linklist_readonly(list, 1);
    short found = 0;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n && !found; ++i) {
        auto at = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(list, i)));
        if ((!parent || at == parent) && own_name_is(at, name))
            found = at;
    }
    linklist_readonly(list, 0);
    object_free(list);
    if (!found)
        return -1;
    if (outpath)
        *outpath = found;
    return 0;
}

short subfolder(short folder, const char *name, short *outpath)
{
    return folder && path_getpath(folder, name, outpath) == 0 ? 0 : -1;
}

} // namespace

extern "C" {

short nameinpath(const char *name, short *outpath)
{
    return path_nameinpath(name, 0, outpath);
}

short path_nameinpath(const char *name, short parent, short *outpath)
{
    return search_list_folder(name, parent, outpath) == 0 || project_folder(name, parent, outpath) == 0 ? 0 : -1;
}

short path_sysnameinpath(const char *name, short *outpath)
{
    if (!name || !*name)
        return -1;
    short resources = path_resourcespath();
    if (subfolder(resources, name, outpath) == 0 || subfolder(path_getapppath(), name, outpath) == 0)
        return 0;
    short support = 0;
    if ((zov_target_flags_get() & ZOV_TARGET_RUNTIME) && subfolder(resources, "support", &support) == 0 &&
        path_nameinpath(name, support, outpath) == 0)
        return 0;
    return nameinpath(name, outpath);
}

}
