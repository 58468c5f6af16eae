// Consolidating (the project folder rebuilt from the item list),
// deconsolidating (items found elsewhere pointed there) and archiving a
// consolidated copy of the project as a dated zip file.
#include "projects/project/project_record.h"

#include "app/dialogs/file_dialogs.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/filewatcher.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systime.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Made directly in the project folder. move_aside skips this name, as it would otherwise try to
// move the work folder into itself.
constexpr const char *k_work = "_ConsolidateTemp";
constexpr const char *k_deleted = "_DeletedItems";

// Handed to the item walks through their data pointer. work stays 0 until consolidate has created
// the folder, so the closing walk must not use it.
struct walk_state {
    short root;
    short work;
    bool device;
};

t_symbol *category_of(const t_dataspec *item)
{
    return project_category_name(project_category_of_kind(item->kind));
}

// In a device project, items that have a patcher are not closed, moved or pointed elsewhere by the
// walks.
bool keeps_patcher(const walk_state *w, const t_dataspec *item)
{
    return w->device && item->patcher;
}

// Reopened once the folder is whole again: opened during the walk, its
// files would be looked for while they still lie in the work folder, or
// while the project folder is left out of the search. By name, so that an
// item removed meanwhile stays closed.
void reopen_deferred(t_project *x, t_symbol *name, long argc, t_atom *argv)
{
    // Counted down even if the item has gone, to match the count made in reopen_later. Otherwise
    // the check below might not come true.
    --x->reopening;
    t_symbol *category = argc > 0 ? atom_getsym(argv) : nullptr;
    t_dataspec *item = category ? project_spec_from_cat_item_impl(x, category, name, 0) : nullptr;
    if (item && !item->openobject)
        project_open_dataspec_vis(x, item, 1);
    // The last pending reopening frees the project if that was put off until now.
    if (x->reopening <= 0 && x->freeafterreopen) {
        x->freeafterreopen = 0;
        project_free_when_unused(x);
    }
}

void reopen_later(t_project *x, t_dataspec *item)
{
    if (!item->reopen)
        return;
    // The mark is cleared as the reopening is queued, so one closing leads to at most one
    // reopening.
    item->reopen = 0;
    t_atom category;
    atom_setsym(&category, category_of(item));
    // Raised before the call is queued, so the count covers reopenings that are still waiting.
    ++x->reopening;
    defer_low(x, fn_cast<method>(reopen_deferred), item->name, 1, &category);
}

long itfn_preconsolidate(t_project *x, t_dataspec *item, t_symbol *, void *data)
{
    auto *w = static_cast<walk_state *>(data);
    // Items that are not open need neither closing nor the dependency update below.
    if (!item->openobject)
        return 0;
    if (!keeps_patcher(w, item)) {
        // Closed as the user would: a cancelled close leaves the document
        // attached, and stops everything before the folder is touched.
        object_method(item->openobject, gensym("wclose"));
        if (item->openobject)
            return 2;
        // Set only once the document has really closed, so reopen_later acts on just those items
        // this walk closed.
        item->reopen = 1;
    } else if (jpatcher_get_dirty(item->patcher)) {
        if (t_object *view = jpatcher_get_firstview(item->patcher))
            object_method(view, gensym("rawsave"));
    }
    // Runs after the close or the save, when the user has settled what happens to any edits.
    project_item_update_dependencies(x, item);
    return 0;
}

// A mark left over would reopen the item at the next consolidation.
long itfn_forgetreopen(t_project *, t_dataspec *item, t_symbol *, void *)
{
    item->reopen = 0;
    return 0;
}

long itfn_disablewatchers(t_project *, t_dataspec *item, t_symbol *, void *)
{
    // The item's watcher would otherwise see its file being moved. The walks that follow set up a
    // new one through project_watch_dataspec_forfile.
    if (item->watcher) {
        object_free(item->watcher);
        item->watcher = nullptr;
    }
    return 0;
}

// Whether a folder inside the project folder sits below a folder that
// organising and consolidating never enter.
bool below_filtered_folder(t_project *x, short folder, short root)
{
    // Climbs from the folder towards the root, testing each name in its parent. For root/a/b it
    // tests "b" in a, then "a" in root, and stops. A folder that is its own parent ends the climb,
    // which would otherwise not end.
    for (short at = folder; at && at != root;) {
        char name[MAX_PATH_CHARS];
        short parent = 0;
        if (path_getname(at, name, &parent) != 0 || parent == at)
            return false;
        if (project_folder_filtered_impl(x, parent, name, 0))
            return true;
        at = parent;
    }
    return false;
}

long itfn_postconsolidate(t_project *x, t_dataspec *item, t_symbol *, void *data)
{
    auto *w = static_cast<walk_state *>(data);
    if (keeps_patcher(w, item))
        return 0;
    char name[MAX_PATH_CHARS];
    short found = 0;
    long local = item->local;
    // An item that cannot be located keeps its reopen mark, which itfn_forgetreopen removes at the
    // end.
    if (project_locate_dataspec(x, item, name, &found, &local) != 0 || !found)
        return 0;
    const short target = project_getpathforcategory(x, category_of(item));
    if (!target)
        return 0;
    // A file in the work folder came from the project itself, so it is moved and not copied. One
    // of kind "imagefile", for example, goes to the folder for "media".
    if (path_inpath(found, w->work)) {
        if (found != target)
            path_movefile(found, name, target, name);
    } else {
        // A file below a filtered folder of the project was not moved aside, and it is left where
        // it is. The root itself is not tested, as it lies below no such folder.
        if (found != w->root && path_inpath(found, w->root) && below_filtered_folder(x, found, w->root))
            return 0;
        // Items found elsewhere on the search path are copied in.
        if (found != target)
            path_copyfile(found, name, target, name);
    }
    // The file now belongs in the category's folder, so the new watcher is set there.
    project_watch_dataspec_forfile(x, item, target);
    reopen_later(x, item);
    return 0;
}

long itfn_deconsolidate(t_project *x, t_dataspec *item, t_symbol *, void *data)
{
    auto *w = static_cast<walk_state *>(data);
    if (keeps_patcher(w, item))
        return 0;
    // The lookup runs with the application folder as default, so its result does not hang on
    // whichever folder was current. The saved one is put back before the item is watched and
    // reopened.
    const short saved = path_getdefault();
    path_setdefault(path_getapppath(), 0);
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", item->name->s_name);
    short found = 0, kept = 0;
    uint32_t type = 0;
    long local = 0;
    // A match outside the project folder wins. The project's own copy, if there is one, then stays
    // in the work folder and ends up in "_DeletedItems" through clear_work.
    if (project_locatefile_flags(x, name, &found, &type, nullptr, 0, &local, 0) == 0 && found &&
        !path_inpath(found, w->root)) {
        item->local = local ? 1 : 0;
        kept = found;
    } else {
        short inside = 0;
        // The name is written afresh, since the first search works on the same buffer and may have
        // altered it.
        std::snprintf(name, sizeof name, "%s", item->name->s_name);
        if (project_path_resolvefile_recursive(name, w->work, &inside) == 0 && inside) {
            if (const short target = project_getpathforcategory(x, category_of(item))) {
                // The source is deleted only after a successful copy, so a failed copy does not
                // lose the file.
                if (path_copyfile(inside, name, target, name) == 0)
                    path_deletefile(name, inside);
                kept = target;
            }
        }
    }
    path_setdefault(saved, 0);
    // With no place found, the item gets no watcher and is not reopened.
    if (kept) {
        project_watch_dataspec_forfile(x, item, kept);
        reopen_later(x, item);
        item->localchanged = 0;
    }
    return 0;
}

long itfn_updatepathids(t_project *x, t_dataspec *item, t_symbol *, void *)
{
    char name[MAX_PATH_CHARS];
    short found = 0;
    // By now clear_work has run, so the watcher is set on the place where the file finally lies.
    if (project_locate_dataspec(x, item, name, &found, nullptr) == 0 && found)
        project_watch_dataspec_forfile(x, item, found);
    if (item->openobject && (item->kind == gensym("patcher") || item->kind == gensym("helpfile"))) {
        eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->ob);
        object_method(item->openobject, gensym("updatepathids"));
        eventcontext_end();
    }
    return 0;
}

// Folders are noted during the move and deleted after it, so none goes while the listing is still
// being worked through.
struct empty_folder {
    std::string name;
    short parent;
};

void prepare_emptyfolder_deletion(std::vector<empty_folder> &list, short folder, const char *name)
{
    // The folder is looked up by name again and noted only if it is essentially empty, so one that
    // still holds files survives.
    short sub = 0;
    if (path_getpath(folder, name, &sub) == 0 && sub && path_folder_is_essentially_empty(sub))
        list.push_back({name, folder});
}

// Everything of the project folder that may be moved goes into the work
// folder, one level of folders kept.
void move_aside(t_project *x, short root, short work)
{
    std::vector<empty_folder> emptied;
    for (const auto &[name, type] : project_folder_entries(root)) {
        if (project_is_folder_type(type)) {
            short from = 0, into = 0;
            if (name == k_work || project_folder_filtered_impl(x, root, name.c_str(), 0) ||
                path_getpath(root, name.c_str(), &from) != 0 || !from)
                continue;
            // A folder that cannot be recreated in the work folder is skipped, and its contents
            // stay in place.
            if (path_createfolder(work, name.c_str(), &into) != 0 || !into)
                continue;
            for (const auto &[inner, innertype] : project_folder_entries(from)) {
                // Folders at this second level move whole. With root/media/loops, "media" is made
                // anew in the work folder and "loops" goes into it with all it contains.
                if (project_is_folder_type(innertype)) {
                    short sub = 0;
                    if (!project_folder_filtered_impl(x, from, inner.c_str(), 0) &&
                        path_getpath(from, inner.c_str(), &sub) == 0 && sub)
                        path_movefolder(sub, into, inner.c_str(), nullptr);
                } else if (!project_name_never_moved(inner.c_str())) {
                    path_movefile(from, inner.c_str(), into, inner.c_str());
                }
            }
            // Both sides are checked. The original may have been emptied by the move, and its
            // counterpart may have received nothing.
            prepare_emptyfolder_deletion(emptied, root, name.c_str());
            prepare_emptyfolder_deletion(emptied, work, name.c_str());
        } else if (!project_name_never_moved(name.c_str())) {
            path_movefile(root, name.c_str(), work, name.c_str());
        }
    }
    for (const empty_folder &e : emptied)
        path_deletefolder(e.parent, e.name.c_str());
}

// What is left in the work folder ends in "_DeletedItems".
void clear_work(short root, short work)
{
    short deleted = 0;
    // Finds or makes the folder on first need and remembers it, so a run with nothing left over
    // creates none. It gives 0 when the folder can be neither found nor made.
    auto deleted_folder = [&]() {
        if (!deleted && path_getpath(root, k_deleted, &deleted) != 0 &&
            path_createfolder(root, k_deleted, &deleted) != 0)
            deleted = 0;
        return deleted;
    };
    for (const auto &[name, type] : project_folder_entries(work)) {
        if (!project_is_folder_type(type)) {
            if (deleted_folder())
                path_movefile(work, name.c_str(), deleted, name.c_str());
            continue;
        }
        short sub = 0;
        if (path_getpath(work, name.c_str(), &sub) != 0 || !sub)
            continue;
        // An empty folder is not worth keeping and goes straight to the deletion below.
        if (!project_folder_entries(sub).empty() && deleted_folder())
            path_mergefolder(sub, deleted, name.c_str(), 1, nullptr);
        path_deletefolder(work, name.c_str());
    }
    // Comes last, once the loop has dealt with the contents.
    path_deletefolder(root, k_work);
}

// An invalid name is reported to the user, while a missing folder only gives false.
bool project_folder_checked(t_project *x)
{
    if (!project_name_valid(x)) {
        project_warn_invalidname(x, "project_has_path()");
        return false;
    }
    return project_has_folder(x);
}

long consolidate(t_project *x, long consolidating)
{
    if (!project_folder_checked(x))
        return 0;
    const short root = project_getprojectpath(x);
    if (!root)
        return 0;
    walk_state w{root, 0, project_is_device(x) != 0};
    // Closing the documents comes before any change on disk, so a refusal leaves the project
    // folder as it was.
    if (project_iterate_specs(x, itfn_preconsolidate, &w) != 0) {
        // The patchers closed before the refusal stay closed.
        project_iterate_specs(x, itfn_forgetreopen, nullptr);
        return 0;
    }
    project_iterate_specs(x, itfn_disablewatchers, &w);
    // Remembered because organising is off during the walks. Left on, it could sort files while
    // they are being moved.
    const char organizing = x->autoorganize;
    if (organizing) {
        x->autoorganize = 0;
        project_organize_setup(x, 0);
    }
    // The project folder's own watcher must not see the moves either.
    project_filewatchers_stop(x);
    x->holdwatchers = 1;
    if (path_createfolder(root, k_work, &w.work) != 0 || !w.work) {
        x->holdwatchers = 0;
        project_filewatchers_start(x);
        x->autoorganize = organizing;
        return 0;
    }
    move_aside(x, root, w.work);
    // The files have just moved, so the cache is rebuilt first. itfn_postconsolidate would
    // otherwise look for them in their old places.
    if (consolidating) {
        project_pathcache_rebuild(x);
        project_iterate_specs(x, itfn_postconsolidate, &w);
    } else {
        // Entry 0 of the search path is switched off for this walk, so that lookups settle on
        // files found elsewhere. The cache is rebuilt after the switch so that it leaves the entry
        // out.
        t_searchpath_entry *self = x->searchpath && !x->searchpath->empty() ? (*x->searchpath)[0] : nullptr;
        if (self)
            self->enabled = 0;
        project_pathcache_rebuild(x);
        project_iterate_specs(x, itfn_deconsolidate, &w);
        if (self)
            self->enabled = 1;
    }
    // The cache is dropped before the work folder is cleared and rebuilt afterwards, so it does
    // not describe a folder that has gone.
    project_pathcache_free(x);
    clear_work(root, w.work);
    project_pathcache_rebuild(x);
    project_iterate_specs(x, itfn_updatepathids, &w);
    // Items that could not be found again stay closed.
    project_iterate_specs(x, itfn_forgetreopen, nullptr);
    x->holdwatchers = 0;
    project_filewatchers_start(x);
    // Organising comes back only if it was on before, and only once the files are in their final
    // places.
    if (organizing) {
        x->autoorganize = 1;
        project_organize_setup(x, 0);
    }
    qelem_set(x->updateqelem);
    // The result is 0 on every way out, so callers cannot tell from it whether the walks ran.
    return 0;
}

std::string full_path(short folder, const char *name)
{
    // Gives an empty string when no path can be formed.
    char full[MAX_PATH_CHARS] = "";
    return path_topotentialname(folder, name, full, 0) == 0 ? full : "";
}

// The dated name proposed for an archive, the save dialog, and the chosen
// name with its suffix; false when the user cancels.
bool ask_archive_name(const char *base, const t_datetime &now, const char *inner, const char *suffix,
                      uint32_t type, std::string &chosen, short &folder)
{
    char name[MAX_PATH_CHARS];
    // Every field but the year is padded to two digits, so 14:07:09 becomes "140709" and names
    // sort by time. The base is limited to 512 characters to leave room for the rest.
    std::snprintf(name, sizeof name, "%.512s_%4d%02d%02d_%02d%02d%02d%s%s", base, int(now.year), int(now.month),
                  int(now.day), int(now.hour), int(now.minute), int(now.second), inner, suffix);
    uint32_t chosentype = 0;
    const uint32_t types[] = {type};
    dialog_setkey(static_cast<long>(path_fourcc("pZIP")));
    // The same buffer carries the proposal in and the user's choice out.
    if (saveasdialog_extended(name, &folder, &chosentype, types, 1) != 0)
        return false;
    chosen = name;
    // The suffix is added only if the name does not contain it: "Song" becomes "Song.zovzip",
    // while "Song.zovzip" stays.
    if (chosen.find(suffix) == std::string::npos)
        chosen += suffix;
    return true;
}

long archive(t_project *x)
{
    if (!project_folder_checked(x))
        return 0;
    t_datetime now{};
    systime_datetime(&now);
    std::string chosen;
    short folder = 0;
    if (!ask_archive_name(x->name->s_name, now, "", ".zovzip", path_fourcc("zZip"), chosen, folder))
        return 0;
    // ask_archive_name guarantees the suffix, so the cut finds it: "Song.zovzip" gives "Song", the
    // name of the clone.
    const std::string base = chosen.substr(0, chosen.find(".zovzip"));
    const short temp = path_tempfolder();
    t_project *clone = temp ? project_clone(x, gensym(base.c_str()), temp) : nullptr;
    if (!clone)
        return 0;
    // Read before the clone is freed, because the zip step still needs the folder.
    const short copy = clone->projectpath;
    // Only the clone in the temporary folder is consolidated, so the project's own files keep
    // their places.
    consolidate(clone, 1);
    object_free(clone);
    t_object *zip = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zovzlib")));
    if (!zip)
        return 0;
    const std::string from = full_path(copy, ""), to = full_path(folder, chosen.c_str());
    const long r = reinterpret_cast<t_ptr_int>(object_method(zip, gensym("zovzip"), from.c_str(), to.c_str()));
    object_free(zip);
    // The temporary copy is deleted only when the zip step reports 0, so after a failure it is
    // still there.
    if (r == 0)
        path_deletefolder(temp, base.c_str());
    return 0;
}

// A device project is archived as its device file, frozen, in a zip file.
long archive_device(t_project *x)
{
    const char *name = x->name ? x->name->s_name : "";
    std::string base = name;
    // Cut at the first ".zdev", because the suffix is added again below. "Synth.zdev" gives
    // "Synth" and not a doubled ending.
    if (const size_t at = base.find(".zdev"); at != std::string::npos)
        base.resize(at);
    t_datetime now{};
    systime_datetime(&now);
    std::string chosen;
    short folder = 0;
    if (!ask_archive_name(base.c_str(), now, ".zdev", ".zip", path_fourcc("zip "), chosen, folder))
        return 0;
    char inner[MAX_PATH_CHARS];
    // The device file inside the zip gets the proposed dated name, even if the user called the zip
    // something else. Both use the same time reading, so their stamps agree.
    std::snprintf(inner, sizeof inner, "%.512s_%4d%02d%02d_%02d%02d%02d%s", base.c_str(), int(now.year),
                  int(now.month), int(now.day), int(now.hour), int(now.minute), int(now.second), ".zdev");
    const long r = project_freezedevice_and_ziptofile(x, inner, folder, chosen.c_str());
    // Unlike archive, this reports a failure and passes the result on to the caller.
    if (r != 0)
        object_error(nullptr, "%s: could not create device project archive", name);
    return r;
}

} // namespace

extern "C" {

long project_consolidate(t_project *x, long consolidating, long archiving)
{
    // When archiving, the consolidating argument is not looked at, because archive consolidates
    // its clone by itself.
    if (!archiving)
        return consolidate(x, consolidating);
    return project_is_device(x) || project_in_device_load() ? archive_device(x) : archive(x);
}

long project_toolbar_consolidate(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    return project_consolidate(x, 1, 0);
}

long project_toolbar_archive(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    return project_consolidate(x, 1, 1);
}

long project_toolbar_deconsolidate(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    // The first 0 selects deconsolidating, the second means that no archive is made.
    return project_consolidate(x, 0, 0);
}

}
