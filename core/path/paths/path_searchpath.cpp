// The search path's start-up steps, and the folders that stand in for it
// while a collective's patcher loads or a project is current.
#include "core/path/paths/path_context.h"
#include "core/path/paths/pathlist.h"

#include "core/object/interfaces/xpcoll_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

t_object *path_eventcontext_loadingpatcher(const t_eventcontext *ec)
{
    // Asked by every file lookup of a load.
    static t_symbol *const ps_jpatcher = gensym("jpatcher"), *const ps_patcher = gensym("#P");
    if (!ec || ec->ec_class != EVENTCONTEXT_CLASS_LOADING || !ec->ec_object || !object_valid(ec->ec_object))
        return nullptr;
    if (object_classname(ec->ec_object) == ps_jpatcher)
        return ec->ec_object;
    t_object *patcher = nullptr;
    return object_obex_lookup(ec->ec_object, ps_patcher, &patcher) == ERR_NONE ? patcher : nullptr;
}

namespace {

// The volume of the collective a load record's patcher was read from, or 0.
short collective_of(const t_eventcontext *ec)
{
    static t_symbol *const ps_vol = gensym("vol");
    t_object *patcher = path_eventcontext_loadingpatcher(ec);
    t_atom_long vol = patcher ? object_attr_getlong(patcher, ps_vol) : 0;
    return vol > 0 ? static_cast<short>(vol) : 0;
}

}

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

// Innermost record first: a collective's load gives its own temporary
// folder; while a project is current the first record gives the project's.
short path_getsearchpath_forcontext(short *count, short **paths)
{
    short found = 0;
    short *folders = nullptr;
    t_object *project = zovcore_event_getproject(nullptr);
    static t_symbol *const ps_getsearchpath = gensym("getsearchpath");
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous) {
        if (short vol = collective_of(ec)) {
            short temp = interface_xpcoll_gettemppath_forinstance(interface_xpcoll_fromvolid(vol));
            if (temp && (folders = static_cast<short *>(sysmem_newptr(sizeof(short))))) {
                folders[0] = temp;
                found = 1;
            }
            break;
        }
        if (project) {
            long n = 0;
            object_method(project, ps_getsearchpath, &n, &folders);
            found = folders && n > 0 ? static_cast<short>(n) : 0;
            if (!found && folders) {
                sysmem_freeptr(folders);
                folders = nullptr;
            }
            break;
        }
    }
    if (count)
        *count = found;
    if (paths)
        *paths = folders;
    else if (folders)
        sysmem_freeptr(folders);
    return found;
}

}
