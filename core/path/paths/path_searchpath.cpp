// The search path's start-up steps.
#include "core/path/paths/pathlist.h"

#include "core/object/interfaces/zovcore_interface.h"

extern "C" {

// The support folder, then its package-style sub-folders with theirs.
void path_buildresources(void)
{
    short support = path_getsupportpath();
    if (!support)
        return;
    if (t_pathlink *entry = static_cast<t_pathlink *>(sysmem_newptrclear(sizeof(t_pathlink)))) {
        entry->l_path = entry->l_root = support;
        entry->l_recursive = 1;
        if (!pathlink_append(&path_searchlist, entry, nullptr))
            sysmem_freeptr(entry);
    }
    const char **names = zovcore_get_interface()->packages_getsearchpaths();
    static const char *const skipped[] = {"unibrowser", "userguide", nullptr};
    path_skip_set(true, skipped);
    for (; names && *names; ++names) {
        short sub = 0;
        if (path_getpath(support, *names, &sub))
            continue;
        t_pathobject folder;
        if (!path_indexlookup(sub, &folder))
            continue;
        pathlink_add(&path_searchlist, &folder, support, support);
        path_eachdo(sub, pathlink_add, &path_searchlist, support);
    }
    path_skip_set(false, nullptr);
}

// No collective or project replaces the search path yet.
short path_getsearchpath_forcontext(short *count, short **paths)
{
    if (count)
        *count = 0;
    if (paths)
        *paths = nullptr;
    return 0;
}

}
