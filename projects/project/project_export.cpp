// Exporting a project with one top-level patcher as a device file: the
// patcher, loaded from its file, gets a device project holding the other
// items and saves itself frozen.
#include "projects/project/project_record.h"

#include "app/dialogs/file_dialogs.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

constexpr uint32_t k_audio_effect = 0x61616161; // 'aaaa'

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Filled by project_itfn_counttoplevel. The item pointer goes back to null once a second top-level
// item is seen, so it is set exactly when count is 1.
struct toplevel_count {
    long count;
    t_dataspec *item;
};

long count_toplevel(t_project *x, toplevel_count &c)
{
    c = {0, nullptr};
    project_iterate_specs(x, project_itfn_counttoplevel, &c);
    return c.count;
}

// The project that the exported patcher embeds: the other items, the search
// path and the settings of the source.
t_project *export_project(t_project *x, t_symbol *name, t_object *patcher, uint32_t kind)
{
    // The 1 leaves the top-level patcher out of the items, as it is the very patcher the new
    // project is embedded in. Both dictionaries are built here and freed below, whether or not
    // project_new succeeds.
    t_dictionary *items = project_serialize_contents(x, 1);
    t_dictionary *searchpath = project_serialize_searchpath(x);
    t_project *made = project_new(name, k_project_nofolder,
                                  PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE | PROJECT_FLAG_NOCREATEFOLDER);
    if (made) {
        made->hideprojectwindow = 1;
        made->devicepatcher = patcher;
        project_embed_in_existing_patcher(made, patcher);
        project_disable_zdevtype_in_host(made);
        // Set before the search path and the items are read back: both resolve their
        // projectrelativepath entries against this folder.
        made->projectpath = x->projectpath;
        made->zdevtype = kind;
        made->browsertext = x->browsertext;
        made->readonly = x->readonly;
        made->devpathtype = x->devpathtype;
        made->devpath = x->devpath;
        made->viewmode = x->viewmode;
        made->includepackages = x->includepackages;
        made->autoorganize = x->autoorganize;
        // The entry stays, holding none: the patcher still saves as a device.
        object_obex_store(patcher, S("##zdev##"), nullptr);
        project_deserialize_searchpath(made, searchpath);
        project_searchpath_addself(made);
        project_pathcache_rebuild(made);
        project_deserialize_contents(made, items);
    }
    object_free(items);
    object_free(searchpath);
    return made;
}

} // namespace

extern "C" {

long project_itfn_counttoplevel(t_project *, t_dataspec *item, t_symbol *, void *data)
{
    auto *c = static_cast<toplevel_count *>(data);
    if (item->toplevel) {
        // With two top-level items, the first gives item set and count 1, the second gives item
        // null and count 2.
        c->item = c->count == 0 ? item : nullptr;
        ++c->count;
    }
    return 0;
}

// Gives -1 only for a wrong number of top-level patchers. A patcher that does not load, a
// cancelled dialog and a project that cannot be made all end with 0, just as an export does.
long project_do_exportzdev(t_project *x)
{
    toplevel_count top{};
    if (count_toplevel(x, top) != 1 || !top.item) {
        object_error(nullptr, "Project needs to have exactly one top-level patcher.");
        return -1;
    }
    auto kind = static_cast<uint32_t>(x->zdevtype);
    // Zero counts as no type chosen. The fallback goes into the local kind, so the source project
    // keeps its zdevtype of 0.
    if (!kind) {
        object_warn(nullptr, "No Zov for Dova device type specified in the Project Inspector, exporting as Audio Effect");
        kind = k_audio_effect;
    }
    t_object *patcher = project_spec_getfilepatcher(x, top.item);
    if (!patcher)
        return 0;
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s.zdev", x->name ? x->name->s_name : "");
    short folder = 0;
    uint32_t type = 0;
    const uint32_t types[] = {path_fourcc("zdev")};
    saveas_promptset("Export as Zov for Dova Device...");
    saveas_autoextension(1);
    saveas_setselectedtype(types[0]);
    dialog_setkey(static_cast<long>(types[0]));
    if (saveasdialog_extended(name, &folder, &type, types, 1) != 0) {
        // No project is embedded yet, so the loaded patcher is all there is to free.
        object_free(patcher);
        return 0;
    }
    t_symbol *chosen = gensym(name);
    // The patcher owns the project it embeds: freeing it frees the project.
    if (!export_project(x, chosen, patcher, kind)) {
        object_free(patcher);
        return 0;
    }
    // Stored before saveto goes out, so that the patcher already carries the mark while it saves.
    object_obex_storelong(patcher, S("frozen"), 1);
    object_method(patcher, S("saveto"), nullptr, chosen, reinterpret_cast<void *>(static_cast<t_ptr_int>(folder)),
                  nullptr);
    object_free(patcher);
    return 0;
}

long project_exportzdev(t_project *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    project_do_exportzdev(x);
    if (rv)
        atom_setlong(rv, 1);
    return 0;
}

// Applies the same count test as the export but posts nothing, then also asks that the patcher's
// file be found in a real folder.
long project_exportzdev_enable(t_project *x, t_symbol *)
{
    toplevel_count top{};
    if (count_toplevel(x, top) != 1 || !top.item)
        return 0;
    char name[MAX_PATH_CHARS];
    short found = 0;
    // A copy, so that whatever the lookup writes back leaves the item's own local field alone.
    long local = top.item->local;
    return project_locate_dataspec(x, top.item, name, &found, &local) == 0 && found &&
                   found != k_project_nofolder
               ? 1
               : 0;
}

}
