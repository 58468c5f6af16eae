// Folders found by their own name: among the application's folders, then
// on the search path.
#include "zov/kernel.h"
#include "zov/path.h"

#include <cstring>

namespace {

// A folder of the search list whose own name is the name (exact,
// case-sensitive); with a parent other than 0 only that folder and its
// sub-folders count. Projects have no folder lists of their own yet.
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

short subfolder(short folder, const char *name, short *outpath)
{
    return folder && path_getpath(folder, name, outpath) == 0 ? 0 : -1;
}

} // namespace

extern "C" {

short nameinpath(const char *name, short *outpath)
{
    return search_list_folder(name, 0, outpath);
}

short path_nameinpath(const char *name, short parent, short *outpath)
{
    return search_list_folder(name, parent, outpath);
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
