// Adding files to a project by name and folder: where the new item's file
// is looked for (its `local` flag and folder), the first patcher made
// top-level, and moving an item within its category's order.
#include "projects/project/project_record.h"

#include "core/object/classes/external_load.h"
#include "core/path/files/locatefile.h"
#include "zov/fileformat.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool says_yes(t_symbol *value)
{
    return value && !std::strcmp(value->s_name, "yes");
}

// Externals that a project may not carry post why; the answer is true.
bool refused_external(t_symbol *name)
{
    if (says_yes(classfilename_getproperty(name, gensym("orvfactoryexternal")))) {
        object_warn(nullptr, "%s: cannot add ORV factory externals to projects", name->s_name);
        return true;
    }
    if (says_yes(classfilename_getproperty(name, gensym("orvexcludefromcollectives")))) {
        object_warn(nullptr, "%s: cannot add excluded external to projects", name->s_name);
        return true;
    }
    return false;
}

// When `known` is set, project_add_file checks the file there and builds the item with
// project_init_dataspec. While it is 0, project_create_dataspec gets the name and `folder`
// instead.
struct placement {
    long local = 1;
    short folder = 0; // the item's folder: 0 when it is found by searching
    short known = 0;  // where the file is known to be, 0 when nowhere yet
};

placement place(t_project *x, t_symbol *name, short folder, t_symbol *category)
{
    placement p;
    const bool valid = project_name_valid(x) && project_has_folder(x);
    if (valid && x->autolocalize) {
        const short root = project_getprojectpath(x);
        short inside = 0;
        // The project folder is searched first, so a file already somewhere below it is used where
        // it lies and not copied in again.
        if (root && project_path_resolvefile_recursive(name->s_name, root, &inside) == 0 && inside) {
            p.known = inside;
        } else if (folder) {
            project_copylocalfile(x, category, name->s_name, folder, &p.known);
        }
        return p;
    }
    if (!project_name_valid(x))
        project_warn_invalidname(x, "project_has_path()");
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name->s_name);
    short global = 0;
    uint32_t type = 0;
    // The general search counts only when it ends in the very folder given. A file of the same
    // name found elsewhere would otherwise stand in for the chosen one. The search gets a writable
    // copy, so the symbol's own text stays untouched.
    if (folder && locatefile_extended_flags_internal(found, &global, &type, nullptr, 0, 8) == 0 && global == folder) {
        p.local = 0;
        p.known = folder;
        return p;
    }
    short own = 0;
    // If the project's own search misses the file or finds it in another folder, the item has to
    // carry its folder. With folder 0 both values stay 0, which leaves the item to be found by
    // searching.
    if (project_doresolvefile(x, name->s_name, &own, 1) != 0 || own != folder) {
        p.folder = folder;
        p.known = folder;
        return p;
    }
    p.known = own;
    return p;
}

} // namespace

extern "C" {

long project_reorderitem(t_project *x, t_symbol *category, t_symbol *name, long index)
{
    const int c = project_category_named(category);
    if (!x || c < 0 || !name || index < 0)
        return -1;
    auto &items = project_category_items(x, c);
    auto at = std::find_if(items.begin(), items.end(), [&](t_dataspec *d) { return d->name == name; });
    if (at == items.end())
        return -1;
    const long from = static_cast<long>(at - items.begin());
    t_dataspec *moving = *at;
    items.erase(at);
    // The index counts the entries before the move.
    const long to = std::min<long>(index > from ? index - 1 : index, static_cast<long>(items.size()));
    items.insert(items.begin() + to, moving);
    project_changed(x);
    return 0;
}

long project_add_file(t_project *x, t_symbol *name, short folder, t_symbol *before, t_dataspec **out)
{
    if (out)
        *out = nullptr;
    if (!x || !name || !name->s_name[0] || folder > 0 || !project_plain_name(name->s_name))
        return 0;
    t_symbol *kind = nullptr;
    filekind_getname(name->s_name, folder, &kind);
    if (!kind || kind == gensym("folder"))
        return 0;
    const int c = project_category_of_kind(kind);
    t_symbol *category = project_category_name(c);
    if (!category)
        return 0;
    if (c == project_category_named(gensym("externals")) && refused_external(name))
        return 0;
    // A name already present adds nothing: the item at most becomes explicit, and the answer is 0
    // with `out` null. An item whose file is missing is deleted to make way for the new one.
    if (t_dataspec *existing = project_item_named(x, name)) {
        if (!existing->missing) {
            if (!existing->explicit_) {
                existing->explicit_ = 1;
                project_changed(x);
            }
            return 0;
        }
        project_delete_dataspec(x, existing, 1);
    }
    const placement p = place(x, name, folder, category);
    // This is counted after a missing item was deleted and before the new one is added, so
    // replacing the sole entry of category 0 makes the replacement top-level.
    const long toplevel = c == 0 && project_category_items(x, c).empty() ? 1 : 0;
    t_dataspec *item = nullptr;
    if (p.known) {
        if (p.known > 0 || !path_exists(p.known, name->s_name))
            return 0;
        // The kind is read again where the file was finally placed, as that folder can differ from
        // the one passed in; the first answer is the fallback.
        t_symbol *found = nullptr;
        filekind_getname(name->s_name, p.known, &found);
        item = project_init_dataspec(nullptr, name, found ? found : kind, 1, p.local, toplevel, p.folder);
    } else {
        item = project_create_dataspec(x, name, nullptr, 1, p.local, toplevel, p.folder);
    }
    if (!item)
        return 0;
    // Until the add succeeds the item belongs to this function, so a refusal must free it here.
    if (project_add_dataspec(x, item) != 0) {
        project_free_dataspec(x, item);
        return 0;
    }
    if (before && before->s_name[0]) {
        const auto &items = project_category_items(x, c);
        auto at = std::find_if(items.begin(), items.end(), [&](t_dataspec *d) { return d->name == before; });
        // The index is taken with the new item already in the list, as project_reorderitem
        // expects. If `before` is not in this category, the item stays where the add put it.
        if (at != items.end())
            project_reorderitem(x, category, item->name, static_cast<long>(at - items.begin()));
    }
    if (out)
        *out = item;
    return 1;
}

}
