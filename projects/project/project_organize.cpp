// Keeping the project folder in order: organising files into their
// category folders, the category folders themselves, copying a file into
// one, and the folder watchers that report changes in the project folder.
// Watchers are freed with object_free, which runs filewatcher_free and
// gives back the object.
#include "projects/project/project_record.h"

#include "zov/attr.h"
#include "zov/fileformat.h"
#include "zov/filewatcher.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systime.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The folder of each watcher slot; slot 0 watches the project folder.
constexpr const char *k_watched[k_project_categories] = {nullptr, "patchers", "media", "data", "code", "other"};

constexpr size_t k_name_limit = 2048;

// One planned step of an organising pass over one folder.
struct pending_move {
    // A copy, because the entry list it was read from is gone by the time the plan is carried out.
    std::string name;
    short from;
    t_symbol *category; // null for an emptied folder to delete
};

// Category names are matched exactly, so the folder name is lowered first: "Media" is looked up as
// "media". Only ASCII letters are lowered; other bytes pass unchanged.
bool lowered_is_category(const std::string &name)
{
    std::string low;
    for (char c : name)
        low += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return project_category_named(gensym(low.c_str())) >= 0;
}

// Both copies must answer both queries. A failed date or size query counts as a difference, so the
// caller treats the files as distinct.
bool same_date_and_size(const char *name, short a, short b)
{
    uint64_t da = 0, db = 0, sa = 0, sb = 0;
    return path_getfilemoddate(name, a, &da) == 0 && path_getfilemoddate(name, b, &db) == 0 &&
           path_getfilesize(name, a, &sa) == 0 && path_getfilesize(name, b, &sb) == 0 && da == db && sa == sb;
}

// A folder below the project folder, made when missing.
short made_folder(short parent, const char *name)
{
    // Returns 0 when the folder can be neither found nor created; callers test for that before
    // moving anything.
    short out = 0;
    if (path_getpath(parent, name, &out) == 0 && out)
        return out;
    return path_createfolder(parent, name, &out) == 0 ? out : 0;
}

void carry_out(t_project *x, short root, const pending_move &m, const char *dated)
{
    if (!m.category) {
        short emptied = 0;
        // The folder was empty when the step was planned, but an earlier step of the same plan may
        // since have moved a file into it, so it is looked at again just before deletion.
        if (path_getpath(m.from, m.name.c_str(), &emptied) == 0 && path_folder_is_essentially_empty(emptied))
            path_deletefolder(m.from, m.name.c_str());
        return;
    }
    const char *name = m.name.c_str();
    t_dataspec *item = project_item_named(x, gensym(name));
    // The item's own watcher is bound to the old place of the file. It goes before the move, and a
    // new one is asked for at the end with the folder the file ended up in.
    if (item && item->watcher) {
        object_free(item->watcher);
        item->watcher = nullptr;
    }
    const short target = made_folder(root, m.category->s_name);
    if (!target)
        return;
    short watch = 0;
    // The move goes ahead when the name is free in the category folder, or when the file there has
    // the same date and size and so counts as the same file.
    if (!path_exists(target, name) || same_date_and_size(name, m.from, target)) {
        if (path_movefile(m.from, name, target, name) == 0)
            watch = target;
    } else if (m.from == root) {
        // A differing copy in the project folder itself gives way to the one in the category
        // folder: it is parked in duplicates/<dated>. The folder filter skips names starting with
        // "duplicates", so later passes do not pick it up again.
        const short duplicates = made_folder(root, "duplicates");
        const short parked = duplicates ? made_folder(duplicates, dated) : 0;
        if (parked && path_movefile(m.from, name, parked, name) == 0) {
            object_warn(nullptr,
                        "Multiple files named %s were found in the project folder. The copy in the root was disabled "
                        "to %s.",
                        name, dated);
            watch = parked;
        }
    } else {
        // Two differing copies, neither directly in the project folder: nothing is moved, and the
        // user is told to choose.
        object_bug(nullptr,
                   "Multiple files named %s were found in the project folder (this one in %s). Please remove or "
                   "rename any unused copies.",
                   name, m.category->s_name);
    }
    // `watch` is still 0 when no move succeeded, and the file is then watched where it was.
    if (item)
        project_watch_dataspec_forfile(x, item, watch ? watch : m.from);
}

} // namespace

bool project_is_folder_type(uint32_t type)
{
    return type == path_fourcc("fold");
}

std::vector<std::pair<std::string, uint32_t>> project_folder_entries(short folder)
{
    // The whole listing is read and the folder closed before returning, so callers can move files
    // or descend while going through the result.
    std::vector<std::pair<std::string, uint32_t>> out;
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return out;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(state, &type, name, 0))
        out.emplace_back(name, type);
    path_closefolder(state);
    return out;
}

t_dataspec *project_item_named(t_project *x, t_symbol *name)
{
    // Categories are tried in table order, so a name present in two of them gives the item of the
    // earlier one.
    for (int c = 0; c < k_project_categories; ++c)
        if (t_dataspec *d = project_spec_from_cat_item_impl(x, project_category_name(c), name, 1))
            return d;
    return nullptr;
}

bool project_name_never_moved(const char *name)
{
    // The two extensions match anywhere in the name, so "a.zdev.old" stays put as well. All
    // comparisons here are case-sensitive.
    return name[0] == '.' || !std::strcmp(name, "openactions.txt") || std::strstr(name, ".zdev") ||
           std::strstr(name, ".zovproj") || !std::strcmp(name, "package.json") ||
           !std::strcmp(name, "package-lock.json");
}

extern "C" {

// Returns non-zero when at least one step was planned. That is a flag, not a count of files.
long project_organize(t_project *x, long all)
{
    if (!project_name_valid(x)) {
        project_warn_invalidname(x, "project_has_path()");
        return 0;
    }
    if (!project_has_folder(x))
        return 0;
    // Without `all`, organising waits until no item patcher is open.
    if (!all && x->openitemcount > 0)
        return 0;
    const short root = project_getprojectpath(x);
    if (!root)
        return 0;
    project_filewatchers_stop(x);
    t_datetime now{};
    systime_datetime(&now);
    char dated[64];
    // Built once per pass, so all duplicates parked by one pass share a folder. The fields run
    // from year to second and are zero-padded, which makes the names sort by time.
    std::snprintf(dated, sizeof dated, "duplicates_%.4u-%.2u-%.2u_%.2u-%.2u-%.2u", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    long moved = 0;
    const char held = x->holdwatchers;
    // While this is set, project_filewatchers_start returns at once, so nothing called during the
    // pass can restart the folder watchers.
    x->holdwatchers = 1;
    project_do_organize(x, root, x->name->s_name, &moved, dated, all);
    // The former value is put back rather than 0: a caller that already held the watchers keeps
    // them held, and the start below then does nothing.
    x->holdwatchers = held;
    // Moved files may lie in folders that were just created and that the path cache does not hold
    // yet.
    if (moved)
        project_pathcache_rebuild(x);
    project_filewatchers_start(x);
    return moved;
}

// Works depth first and returns 1 when the folder ends up empty, which lets the parent's call plan
// its removal. The early returns leave *moved untouched, so callers set it to 0 beforehand.
long project_do_organize(t_project *x, short folder, const char *foldername, long *moved, const char *dated,
                         long all)
{
    if (!all && (!project_name_valid(x) || !project_has_folder(x))) {
        if (!project_name_valid(x))
            project_warn_invalidname(x, "project_has_path()");
        return 0;
    }
    char own[MAX_PATH_CHARS] = "";
    short parent = 0;
    // The folder itself is put to the same filter as its sub-folders, under its own name in its
    // parent.
    if (path_getname(folder, own, &parent) == 0 && parent != folder &&
        project_folder_filtered_impl(x, parent, own, 0))
        return 0;
    *moved = 0;
    const short root = project_getprojectpath(x);
    std::vector<pending_move> plan;
    for (const auto &[name, type] : project_folder_entries(folder)) {
        if (name.size() >= k_name_limit)
            continue;
        if (project_is_folder_type(type)) {
            short sub = 0;
            if (name == "_ConsolidateTemp" || project_folder_filtered_impl(x, folder, name.c_str(), 0) ||
                path_getpath(folder, name.c_str(), &sub) != 0 || !sub)
                continue;
            long submoved = 0;
            // The sub-folder's moves are finished before this folder's plan is carried out, so
            // `empty` describes its state after them.
            const long empty = project_do_organize(x, sub, name.c_str(), &submoved, dated, all);
            *moved += submoved;
            // Emptied folders are planned for deletion only when they bear a category name; other
            // folders of the user stay even if empty.
            if (empty && lowered_is_category(name))
                plan.push_back({name, folder, nullptr});
            continue;
        }
        if (project_name_never_moved(name.c_str()))
            continue;
        // Without `all`, files that are not items of the project are left alone.
        if (!all && !project_item_named(x, gensym(name.c_str())))
            continue;
        t_symbol *kind = nullptr;
        if (filekind_getname(name.c_str(), folder, &kind) != 0 || !kind)
            continue;
        t_symbol *category = project_category_name(project_category_of_kind(kind));
        // Only the name of the immediate folder is compared. A media file in media/old is planned
        // for media, as "old" differs, while one directly in media stays.
        if (category && std::strcmp(category->s_name, foldername) != 0)
            plan.push_back({name, folder, category});
    }
    if (!plan.empty()) {
        *moved = 1;
        // Moving starts after the walk over the entries has ended, so the walk does not meet its
        // own moves.
        for (const pending_move &m : plan)
            carry_out(x, root, m, dated);
    }
    // Listed afresh, since the plan may just have taken out the last file.
    return project_folder_entries(folder).empty() ? 1 : 0;
}

short project_getpathforcategory(t_project *x, t_symbol *category)
{
    if (!project_name_valid(x)) {
        project_warn_invalidname(x, "project_has_path()");
        return 0;
    }
    if (!project_has_folder(x) || !category)
        return 0;
    const short root = project_getprojectpath(x);
    if (!root)
        return 0;
    // An existing folder is returned without touching the watchers; they are stopped only when one
    // has to be made.
    short out = 0;
    if (path_getpath(root, category->s_name, &out) == 0 && out)
        return out;
    // Making the folder must not come back as a change of the project folder.
    project_filewatchers_stop(x);
    if (path_createfolder(root, category->s_name, &out) != 0)
        out = 0;
    project_filewatchers_start(x);
    return out;
}

void project_copylocalfile(t_project *x, t_symbol *category, const char *name, short from, short *out)
{
    // Cleared first, so that a caller reads 0 when there is no category folder.
    if (out)
        *out = 0;
    const short target = project_getpathforcategory(x, category);
    if (!target)
        return;
    // A file already in the category folder is not copied onto itself, but the cache is still
    // rebuilt.
    if (target != from)
        path_copyfile(from, name, target, name);
    project_pathcache_rebuild(x);
    if (out)
        *out = target;
}

// Can be called repeatedly: an existing watcher is kept, and it is started only if its "started"
// attribute is 0.
void project_filewatchers_start(t_project *x)
{
    if (x->freeing || x->holdwatchers)
        return;
    const short root = project_getprojectpath(x);
    for (int i = 0; i < k_project_categories; ++i) {
        // Without automatic organising the loop ends after slot 0. Watchers in the later slots are
        // not freed here; project_organize_setup does that.
        if (i > 0 && (!x->autoorganize || x->freeing))
            break;
        t_object *&w = x->categoryfolderwatchers[i];
        short folder = 0;
        if (root && (i == 0 ? (folder = root) != 0 : path_getpath(root, k_watched[i], &folder) == 0 && folder)) {
            if (!w)
                w = filewatcher_new(&x->ob, folder, nullptr);
            if (w && !object_attr_getlong(w, gensym("started")))
                filewatcher_start(w);
        } else if (w) {
            // The folder is gone or the project has none, so the slot is emptied and a later start
            // can make a new watcher.
            object_free(w);
            w = nullptr;
        }
    }
}

// The watcher objects stay in their slots, which lets project_filewatchers_start resume them.
void project_filewatchers_stop(t_project *x)
{
    for (t_object *w : x->categoryfolderwatchers)
        if (w)
            filewatcher_stop(w);
}

void project_filewatchers_free(t_project *x)
{
    for (t_object *&w : x->categoryfolderwatchers)
        if (w) {
            object_free(w);
            // Cleared so that a later stop or start does not reach a freed object.
            w = nullptr;
        }
}

void project_organize_setup(t_project *x, long all)
{
    if (!x->pathcache)
        return;
    if (x->autoorganize) {
        // The pass covers the watchers too: once its checks are passed, it ends with
        // project_filewatchers_start, which fills the category slots.
        project_organize(x, all);
        return;
    }
    // Organising is off: only the project folder's own watcher stays.
    for (int i = 1; i < k_project_categories; ++i)
        if (x->categoryfolderwatchers[i]) {
            object_free(x->categoryfolderwatchers[i]);
            x->categoryfolderwatchers[i] = nullptr;
        }
}

}
