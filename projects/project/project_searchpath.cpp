// The project's search path (its folder first, then the entries the user
// adds through the path slots), the path cache built from those folders,
// and the folder filter of every walk through a project folder.
#include "projects/project/project_record.h"

#include "core/object/interfaces/zovdb_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "database/packages/packages.h"
#include "zov/class.h"
#include "zov/dictionary_text.h"
#include "zov/eventcontext.h"
#include "zov/linklist.h"
#include "zov/common_symbols.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool empty_path(t_symbol *p)
{
    return !p || !p->s_name[0] || p == S("<none>");
}

// x->searchpath must exist; after project_searchpath_free it is null and this must not be called.
std::vector<t_searchpath_entry *> &entries(t_project *x)
{
    return *x->searchpath;
}

// Slots count from 1 and the vector from 0. With three entries, slot 3 gives entries[2], while
// slots 0 and 4 give null.
t_searchpath_entry *slot_entry(t_project *x, long slot)
{
    return slot >= 1 && slot <= static_cast<long>(entries(x).size()) ? entries(x)[slot - 1] : nullptr;
}

// Trailing slashes are dropped first, so "/a/b/" gives "b". Text that ends in a colon, such as
// "Disk:", gives an empty string, which resolve_inside refuses.
std::string last_component(const char *text)
{
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    const size_t slash = s.find_last_of("/:");
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

std::string full_path(short folder)
{
    char full[MAX_PATH_CHARS] = "";
    return path_topathname(folder, "", full) == 0 ? full : "";
}

// Names are collected and the folder closed before returning, so the recursive walks built on this
// hold no folder open while they descend.
std::vector<std::string> subfolder_names(short folder)
{
    std::vector<std::string> out;
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return out;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(state, &type, name, 0))
        if (type == path_fourcc("fold"))
            out.emplace_back(name);
    path_closefolder(state);
    return out;
}

bool folder_holds_file(short folder, const char *name)
{
    t_fileinfo info{};
    return path_fileinfo(name, folder, &info) == 0;
}

// "package.json" with both "name" and "version": a package's own folder.
bool holds_package(short folder)
{
    // The cheap look for the file comes first, so folders without one are not parsed.
    if (!folder_holds_file(folder, "package.json"))
        return false;
    t_dictionary *d = nullptr;
    if (dictionary_read("package.json", folder, &d) != ERR_NONE || !d)
        return false;
    const bool both = dictionary_hasentry(d, S("name")) && dictionary_hasentry(d, S("version"));
    object_free(d);
    return both;
}

// A sub-folder that names the folder of the entry: a parent or the folder.
bool holds_entry_folder(t_project *x, short folder)
{
    // The project folder's entry is passed over, and so are unresolved entries, whose vol is 0.
    for (const t_searchpath_entry *e : entries(x))
        if (!e->isprojectfolder && e->vol && (e->vol == folder || path_inpath(e->vol, folder)))
            return true;
    return false;
}

// Matches the entry of a folder.
auto project_searchpath_findbyvol(short folder)
{
    // The folder is captured by value, as the returned matcher outlives this call.
    return [folder](const t_searchpath_entry *e) { return e->vol == folder; };
}

// The entry owns its properties dictionary, a clone made in project_searchpath_doadd. Its path and
// label are symbols and are not freed.
void free_entry(t_searchpath_entry *e)
{
    if (e->properties)
        object_free(e->properties);
    delete e;
}

void remove_projectfolder_entries(t_project *x)
{
    auto &list = entries(x);
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->isprojectfolder) {
            free_entry(*it);
            // erase invalidates the iterator and returns the next one, so the loop advances only
            // in the other branch.
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

// Appends one full path per line, a folder before its sub-folders. A filtered folder is left out
// with everything below it.
void project_searchpath_dolistpaths(t_project *x, short folder, std::string *text)
{
    for (const std::string &name : subfolder_names(folder)) {
        short sub = 0;
        if (project_folder_filtered_impl(x, folder, name.c_str(), 0) || path_getpath(folder, name.c_str(), &sub))
            continue;
        *text += full_path(sub) + "\n";
        project_searchpath_dolistpaths(x, sub, text);
    }
}

// An entry outside the project folder that the folder moved away from:
// found again by its last component inside the project folder.
bool resolve_inside(t_searchpath_entry *e, short folder)
{
    // Only direct sub-folders of the project folder are tried. An entry "/old/proj/media" becomes
    // "./media" if the project folder has a "media"; otherwise the entry stays as it was.
    const std::string name = last_component(e->path ? e->path->s_name : "");
    short sub = 0;
    if (name.empty() || path_getpath(folder, name.c_str(), &sub) != 0)
        return false;
    e->path = gensym(("./" + name).c_str());
    e->vol = sub;
    return true;
}

void project_pathcache_do_rebuild(t_project *x, t_searchpath_entry *e)
{
    if (!e->vol && e->properties) {
        // The stored properties are read into a copy, so a failed retry leaves the entry
        // unresolved and still holding them for the next rebuild.
        t_searchpath_entry again = *e;
        project_searchpath_getproperties(x, e->properties, &again);
        char file[MAX_PATH_CHARS] = "";
        short folder = 0;
        if (again.valid && path_frompathname(again.path->s_name, &folder, file) == 0 && !file[0]) {
            // Properties are kept just while an entry is unresolved; from here on the folder in
            // vol takes their place.
            object_free(e->properties);
            e->properties = nullptr;
            e->path = again.path;
            e->vol = folder;
            e->valid = 1;
        }
    }
    if (e->enabled && e->vol && e->valid)
        project_pathcache_addfolder(x, e->vol, e->recursive);
}

void add_to_cache(t_project *x, t_searchpath_entry *e)
{
    // A folder already in the cache is not added twice. An entry with vol 0 is let through
    // regardless, as project_pathcache_do_rebuild may still resolve it.
    if (!pathcache_fast_containsfolder(x->pathcache, e->vol) || !e->vol)
        project_pathcache_do_rebuild(x, e);
}

void add_own_packages(t_project *x, short packages)
{
    const char **subs = packages_getsearchpaths();
    for (const std::string &name : subfolder_names(packages)) {
        short pkg = 0;
        if (path_getpath(packages, name.c_str(), &pkg) != 0)
            continue;
        // A package counts only if the registry gives this same folder for its name. When the name
        // leads elsewhere, the copy here is skipped.
        if (packages_getpackagepath(name.c_str()) != pkg || !subs)
            continue;
        // The list of sub-folder names ends with a null pointer.
        for (const char **s = subs; *s; ++s) {
            short sub = 0;
            if (path_getpath(pkg, *s, &sub) == 0)
                project_pathcache_addfolder(x, sub, 1);
        }
    }
}

// A package folder of the project is its own when the registry, asked for
// the name as this project's event, names that very folder; the cache is
// rebuilt from watchers and windows too, outside any event of the project.
void add_packages(t_project *x, short folder)
{
    // The folder filter skips "packages" in every recursive walk, so its contents reach the cache
    // only through this function. The return for a missing folder comes before the event context
    // is opened, which keeps begin and end paired.
    short packages = 0;
    if (path_getpath(folder, "packages", &packages) != 0)
        return;
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->ob);
    add_own_packages(x, packages);
    eventcontext_end();
}

// The path slots of the search-path window; slot 1 is the project folder.

void slot_getname(t_project *x, long slot, t_symbol **name)
{
    if (slot == 1) {
        *name = S("project default");
        return;
    }
    t_searchpath_entry *e = slot_entry(x, slot);
    if (e && e->label && e->label->s_name[0]) {
        *name = e->label;
        return;
    }
    // Entries without a label get a numbered name that leaves out the project folder: slot 2 gives
    // "project_searchpath_1".
    char text[64];
    std::snprintf(text, sizeof text, "project_searchpath_%ld", slot - 1);
    *name = S(text);
}

void slot_setname(t_project *x, long slot, t_symbol *name)
{
    if (t_searchpath_entry *e = slot_entry(x, slot)) {
        // A label does not affect which folders are searched, so searchpathdirty is not set,
        // unlike in the setters of path and flags.
        e->label = name ? name : S("");
        project_changed(x);
    }
}

void slot_getpath(t_project *x, long slot, t_symbol **path)
{
    t_searchpath_entry *e = slot_entry(x, slot);
    *path = e && e->path ? e->path : S("");
}

void slot_setpath(t_project *x, long slot, t_symbol *path)
{
    char recursive = 0, enabled = 1, include = 0;
    t_symbol *label = nullptr;
    // The old entry's settings are carried over to the new path. A slot without an entry uses the
    // defaults above: enabled, not recursive, not in the collective.
    if (t_searchpath_entry *e = slot_entry(x, slot)) {
        recursive = e->recursive;
        enabled = e->enabled;
        include = e->includeincollective;
        label = e->label;
        entries(x).erase(entries(x).begin() + (slot - 1));
        free_entry(e);
    }
    // The new entry goes to the index the old one had. 255 asks project_searchpath_doadd to work
    // out for itself whether the path is relative to the project.
    project_searchpath_doadd(x, path, recursive, slot - 1, enabled, include, 255, label, nullptr);
    x->searchpathdirty = 1;
    project_changed(x);
}

void slot_getflags(t_project *x, long slot, long *flags)
{
    *flags = 0;
    if (t_searchpath_entry *e = slot_entry(x, slot)) {
        // Bit 1 stands for recursive and 0x100 for inclusion in the collective. Inclusion reports
        // bit 1 too, so an entry set with 0x100 alone reads back as 0x101. Slot 1 does not report
        // 0x100.
        if (e->recursive || e->includeincollective)
            *flags |= 1;
        if (e->includeincollective && slot != 1)
            *flags |= 0x100;
    }
}

void slot_setflags(t_project *x, long slot, long flags)
{
    if (t_searchpath_entry *e = slot_entry(x, slot)) {
        e->recursive = flags & 1 ? 1 : 0;
        e->includeincollective = slot != 1 && (flags & 0x100) ? 1 : 0;
        x->searchpathdirty = 1;
        project_changed(x);
    }
}

long slot_isreadonly(t_project *, long slot)
{
    return slot == 1;
}

long slot_isincludedincollective(t_project *, long slot)
{
    return slot == 1;
}

long slot_getprefsize(t_project *x)
{
    // The project folder's entry is counted, so the result is also the highest slot in use.
    return static_cast<long>(entries(x).size());
}

void slot_addslot(t_project *x, long slot, t_symbol *path, long flags, t_symbol *label)
{
    // Takes the same flag bits as slot_setflags. Adding at an occupied slot pushes that entry and
    // the later ones up by one.
    project_searchpath_doadd(x, path, flags & 1, slot - 1, 1, slot != 1 && (flags & 0x100), 255, label, nullptr);
    x->searchpathdirty = 1;
    project_changed(x);
}

void slot_removeslot(t_project *x, long slot)
{
    t_searchpath_entry *e = slot_entry(x, slot);
    // The project folder's own entry cannot be removed this way. After a removal, the later
    // entries move down one slot.
    if (!e || e->isprojectfolder)
        return;
    entries(x).erase(entries(x).begin() + (slot - 1));
    free_entry(e);
    x->searchpathdirty = 1;
    project_changed(x);
}

t_handle slot_listpaths(t_project *x)
{
    std::string text;
    for (const t_searchpath_entry *e : entries(x)) {
        // Real folders have negative numbers here, so vol >= 0 leaves out unresolved entries and
        // the in-memory marker 0x7fff.
        if (empty_path(e->path) || e->vol >= 0 || !e->valid)
            continue;
        text += full_path(e->vol) + "\n";
        if (e->recursive)
            project_searchpath_dolistpaths(x, e->vol, &text);
    }
    if (text.empty())
        return nullptr;
    // One byte more than the text, for the terminating zero copied with it. An empty list gives a
    // null handle rather than an empty one.
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(text.size() + 1));
    if (h)
        std::memcpy(*h, text.c_str(), text.size() + 1);
    return h;
}

long slot_isvalid(t_project *x, long slot)
{
    t_searchpath_entry *e = slot_entry(x, slot);
    return e && !empty_path(e->path) && e->vol < 0 && e->valid ? 1 : 0;
}

} // namespace

void project_searchpath_free(t_project *x)
{
    if (!x->searchpath)
        return;
    for (t_searchpath_entry *e : *x->searchpath)
        free_entry(e);
    delete x->searchpath;
    x->searchpath = nullptr;
}

void project_searchpath_install_messages(t_class *c)
{
    // The cast drops each function's parameter types and the messages are called with native
    // arguments, so changing a signature here means changing the callers of its message as well.
    const std::pair<method, const char *> slots[] = {
        {fn_cast<method>(slot_getname), "pathslot_getname"},
        {fn_cast<method>(slot_setname), "pathslot_setname"},
        {fn_cast<method>(slot_getpath), "pathslot_getpath"},
        {fn_cast<method>(slot_setpath), "pathslot_setpath"},
        {fn_cast<method>(slot_getflags), "pathslot_getflags"},
        {fn_cast<method>(slot_setflags), "pathslot_setflags"},
        {fn_cast<method>(slot_isreadonly), "pathslot_isreadonly"},
        {fn_cast<method>(slot_isincludedincollective), "pathslot_isincludedincollective"},
        {fn_cast<method>(slot_getprefsize), "pathslot_getprefsize"},
        {fn_cast<method>(slot_addslot), "pathslot_addslot"},
        {fn_cast<method>(slot_removeslot), "pathslot_removeslot"},
        {fn_cast<method>(slot_listpaths), "pathslot_listpaths"},
        {fn_cast<method>(slot_isvalid), "pathslot_isvalid"},
    };
    for (const auto &[m, name] : slots)
        project_class_addmessage(c, m, name);
}

// Returns 1 for a folder to skip. x may be null; it is read only when packagecheck is set, for the
// comparison with the search-path entries.
long project_folder_filtered_impl(t_project *x, short parent, const char *name, long packagecheck)
{
    if (!name || name[0] == '.')
        return 1;
    for (const char *skip : {"CVS", "_DeletedItems", "node_modules", "packages"})
        if (!std::strcmp(name, skip))
            return 1;
    // Prefix matches: the dated folders that organising makes below "duplicates" are skipped along
    // with it, and so is a name such as "discarded2".
    if (!std::strncmp(name, "discarded", 9) || !std::strncmp(name, "duplicates", 10))
        return 1;
    short folder = 0;
    // A folder that cannot be resolved counts as filtered, so walks pass over it.
    if (path_getpath(parent, name, &folder) != 0)
        return 1;
    if (folder_holds_file(folder, ".zovignore"))
        return 1;
    // Ordinary walks stop here. The tests below also leave out package folders, "export" and
    // folders that hold another entry's folder.
    if (!packagecheck)
        return 0;
    if (holds_package(folder) || !std::strcmp(name, "export"))
        return 1;
    return x && holds_entry_folder(x, folder) ? 1 : 0;
}

extern "C" {

// Returns 0 when an entry was added and -1 when it was refused.
long project_searchpath_doadd(t_project *x, t_symbol *path, long recursive, long index, long enabled,
                              long includeincollective, long projectrelative, t_symbol *label,
                              t_dictionary *properties)
{
    auto *e = new t_searchpath_entry{};
    e->owner = x;
    short folder = 0;
    if (empty_path(path)) {
        e->path = S("<none>");
    } else {
        char name[MAX_PATH_CHARS];
        // The lookup works on a scratch copy because it changes the name; the symbol's own text
        // must stay as it is.
        std::snprintf(name, sizeof name, "%s", path->s_name);
        uint32_t type = 0;
        char file[MAX_PATH_CHARS] = "";
        // Only a folder makes an entry: a folder is found with an empty name.
        if ((locatefile_extended_flags_internal(name, &folder, &type, nullptr, 0, LOCATEFILE_NO_PATCHER_FOLDER) == 0 &&
             !name[0]) ||
            (path_frompathname(path->s_name, &folder, file) == 0 && !file[0])) {
            auto &list = entries(x);
            auto same = std::find_if(list.begin(), list.end(), project_searchpath_findbyvol(folder));
            // A folder has one entry at most: the new one replaces an older entry for the same
            // folder.
            if (same != list.end()) {
                free_entry(*same);
                list.erase(same);
            }
        } else {
            folder = 0;
            // An unresolved path is accepted only with properties, from which a later cache
            // rebuild can try again.
            if (!properties) {
                delete e;
                return -1;
            }
        }
        e->path = path;
    }
    const short own = project_getprojectpath(x);
    if (folder && folder == own && project_is_frozen(x)) {
        delete e;
        return -1;
    }
    e->vol = folder;
    e->recursive = recursive ? 1 : 0;
    e->enabled = enabled ? 1 : 0;
    e->includeincollective = includeincollective ? 1 : 0;
    e->label = label ? label : S("");
    e->valid = folder ? 1 : 0;
    // For 255, a resolved folder is relative when it lies in the project folder, and an unresolved
    // path when it starts with "./". An unresolved "./media" therefore gives 1, and an unresolved
    // "/lib" gives 0.
    if (projectrelative == 255)
        e->projectrelative = folder ? (own && own != k_project_nofolder && path_inpath(folder, own) ? 1 : 0)
                                    : (!std::strncmp(e->path->s_name, "./", 2) ? 1 : 0);
    else
        e->projectrelative = projectrelative ? 1 : 0;
    auto &list = entries(x);
    // The project folder goes to the front whatever index was given, and is recursive and enabled
    // whatever was asked; the slot functions rely on it being slot 1.
    if (folder && folder == own) {
        e->recursive = e->enabled = e->isprojectfolder = 1;
        e->includeincollective = 0;
        list.insert(list.begin(), e);
    } else if (index < 0 || index > static_cast<long>(list.size())) {
        list.push_back(e);
    } else {
        list.insert(list.begin() + index, e);
    }
    // A clone, so that the entry can free its dictionary without touching the caller's.
    if (!folder && properties)
        e->properties = dictionary_clone(properties);
    return 0;
}

void project_searchpath_addself(t_project *x)
{
    if (!project_name_valid(x)) {
        project_warn_invalidname(x, "project_has_path()");
        return;
    }
    std::string path;
    if (project_has_folder(x)) {
        path = full_path(x->projectpath);
    } else {
        const short folder = project_getprojectpath(x);
        if (!folder || folder == k_project_nofolder)
            return;
        path = full_path(folder);
    }
    // Checked before the old entry is removed, so a failed lookup leaves the search path as it
    // was.
    if (path.empty())
        return;
    // Every entry marked as the project folder goes first, so that a moved project does not keep
    // its former folder beside the new one.
    remove_projectfolder_entries(x);
    project_searchpath_doadd(x, gensym(path.c_str()), 1, 0, 1, 0, 0, nullptr, nullptr);
    if (!entries(x).empty() && entries(x)[0]->vol == project_getprojectpath(x))
        entries(x)[0]->isprojectfolder = 1;
}

void project_pathcache_free(t_project *x)
{
    if (!x->pathcache)
        return;
    // The list of folders has to be fetched before the cache is freed, as it tells which folders
    // to take out of the database.
    auto *list = reinterpret_cast<linklist *>(pathcache_fast_getpaths(x->pathcache));
    const t_atom_long n = linklist_getsize(list);
    // The list holds folder numbers stored as pointer values, not pointers to anything.
    for (t_atom_long i = 0; i < n; ++i)
        interface_zovdb_removefolder(static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(list, i))));
    object_free(list);
    pathcache_fast_free(x->pathcache);
    x->pathcache = nullptr;
}

void project_pathcache_addfolder(t_project *x, short folder, long recursive)
{
    // A non-zero result ends this branch: neither the database nor the sub-folders are visited.
    if (pathcache_fast_addfolder(x->pathcache, folder) != 0)
        return;
    if (!x->nodatabase) {
        eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->ob);
        interface_zovdb_addfolder(folder);
        eventcontext_end();
    }
    if (!recursive)
        return;
    for (const std::string &name : subfolder_names(folder)) {
        short sub = 0;
        // Called without a project and without the package check, so just the name rules, the
        // ignore file and unresolvable folders prune the walk.
        if (project_folder_filtered_impl(nullptr, folder, name.c_str(), 0) || path_getpath(folder, name.c_str(), &sub))
            continue;
        project_pathcache_addfolder(x, sub, 1);
    }
}

void project_pathcache_rebuild(t_project *x)
{
    const short f = project_getprojectpath(x);
    // A saved project has a negative folder number. With 0 or the in-memory marker there is
    // nothing to resolve entries against.
    const bool real = f < 0;
    // The old cache is dropped first, which also takes its folders out of the database; the new
    // one must exist before any entry is added.
    project_pathcache_free(x);
    x->pathcache = pathcache_fast_new(0);
    t_searchpath_entry *self = nullptr;
    for (t_searchpath_entry *e : entries(x)) {
        if (e->isprojectfolder) {
            // Held back and added after the other entries.
            self = e;
            continue;
        }
        int inside = -1; // undecided
        if (!e->vol && real)
            resolve_inside(e, f);
        if (e->vol && e->projectrelative && real) {
            if (path_inpath(e->vol, f)) {
                inside = 1;
            } else {
                // A relative entry that lies outside the project folder is looked up inside it by
                // name. Whether or not that succeeds, it goes to the cache below with the folder
                // it then has.
                inside = 0;
                resolve_inside(e, f);
            }
        }
        // Neither a folder nor properties to retry with.
        if (!e->vol && !e->properties)
            continue;
        if (!real || inside == 0) {
            add_to_cache(x, e);
            continue;
        }
        // With the project in /p, an entry for /p/media is marked valid and not added, while one
        // for /lib goes to the cache on its own.
        if (inside == 1 || (e->vol && path_inpath(e->vol, f))) {
            // The recursive project folder entry covers it.
            e->valid = 1;
            continue;
        }
        add_to_cache(x, e);
    }
    if (self)
        add_to_cache(x, self);
    if (real)
        add_packages(x, f);
}

long project_path_contains_project(short folder)
{
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return 0;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    long found = 0;
    // Stops at the first file of the project type; the folder is closed whether one was found or
    // not. Sub-folders are not searched.
    while (!found && path_foldernextfile(state, &type, name, 0))
        found = type == path_fourcc("zPrj");
    path_closefolder(state);
    return found;
}

short project_path_resolvefile_recursive(const char *name, short folder, short *outpath)
{
    if (!name || !folder || !outpath)
        return -1;
    // The folder itself comes before its sub-folders, and each sub-folder is searched to the
    // bottom before the next. If "a" is listed before "b", a match in a/deep wins over one in b.
    if (path_exists(folder, name)) {
        *outpath = folder;
        return 0;
    }
    for (const std::string &sub_name : subfolder_names(folder)) {
        short sub = 0;
        if (project_folder_filtered_impl(nullptr, folder, sub_name.c_str(), 0) ||
            path_getpath(folder, sub_name.c_str(), &sub))
            continue;
        if (project_path_resolvefile_recursive(name, sub, outpath) == 0)
            return 0;
    }
    // *outpath is left as it was when nothing is found.
    return -1;
}

}
