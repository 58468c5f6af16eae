// Folders found by their own name: among the application's folders, then
// on the search path.
#include "zov/kernel.h"
#include "zov/path.h"

#include <cstring>

namespace {

// A folder of the search list whose own name is the name (exact,
// case-sensitive); with a parent other than 0 only that folder and its
// sub-folders count. Projects have no folder lists of their own yet.
short search_list_folder(const char *name, short parent, short *outpath)
{
    if (!name || !*name)
        return -1;
    for (t_pathlink *l = path_searchlist; l; l = l->l_next) {
        char own[MAX_PATH_CHARS] = "";
        short up = 0;
        if (path_getname(l->l_path, own, &up) != 0)
            continue;
        if (parent && l->l_path != parent && up != parent)
            continue;
        if (std::strcmp(own, name) == 0) {
            if (outpath)
                *outpath = l->l_path;
            return 0;
        }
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
