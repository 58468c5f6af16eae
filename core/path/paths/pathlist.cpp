// The path lists (search, start-up, help, default, support) and the walk
// that adds a folder's sub-folders. The lists have no lock: they change on
// the thread that runs the application's messages.
#include "core/path/paths/pathlist.h"

#include "core/path/paths/path_folders.h"
#include "core/path/paths/pathobject.h"
#include "core/path/paths/pathcache.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstring>
#include <set>
#include <string>

// Keeps five singly linked lists of folder ids, where each entry records the root it was built
// from and the folder it was found in. Building a list appends the root, then walks the disk depth
// first and hands each sub-folder to an action that decides whether to go deeper. The search list
// is special: appending to it or removing from it also updates the path cache and the database,
// and it is recognised by its address. When a folder on disk changes, a mark-and-sweep pass
// reconciles the search list with what a fresh walk finds.
t_pathlink *path_searchlist = nullptr;
t_pathlink *path_startuplist = nullptr;
t_pathlink *path_helplist = nullptr;
t_pathlink *path_defaultlist = nullptr;
t_pathlink *path_supportlist = nullptr;

namespace {

constexpr uint32_t kTypeFolder = path_fourcc("fold");

bool s_skip_on = false;
std::set<std::string> s_skip;

t_object *pathsync()
{
    return static_cast<t_object *>(gensym("##remotezovpathsync_instance##")->s_thing);
}

// The memory is zeroed, so l_next and l_mark start clear. The caller owns the link until
// pathlink_append accepts it.
t_pathlink *new_link(short path, short root, short parent, short recursive)
{
    auto *l = static_cast<t_pathlink *>(sysmem_newptrclear(sizeof(t_pathlink)));
    if (!l)
        return nullptr;
    l->l_path = path;
    l->l_root = root;
    l->l_parent = parent;
    l->l_recursive = recursive;
    return l;
}

// A search-list folder leaves the cache and the database with it.
void forget(t_pathlink **list, short path)
{
    // The test is on the address of the list head, so a copy of the search list or any other list
    // never touches the cache or database.
    if (list != &path_searchlist)
        return;
    if (auto *cache = static_cast<t_pathcache_fast *>(path_getcache()))
        pathcache_fast_removefolder(cache, path);
    interface_zovdb_removefolder(path);
}

void unlink_entry(t_pathlink **list, t_pathlink *entry)
{
    for (t_pathlink **p = list; *p; p = &(*p)->l_next) {
        if (*p == entry) {
            *p = entry->l_next;
            // Must run before the free, as it reads the path from the entry.
            forget(list, entry->l_path);
            sysmem_freeptr(entry);
            return;
        }
    }
}

t_pathlink *find(t_pathlink *list, short path)
{
    for (; list; list = list->l_next)
        if (list->l_path == path)
            return list;
    return nullptr;
}

bool entered(const char *name)
{
    // The dot test covers "." and "..", which would otherwise make the walk loop or climb, along
    // with every hidden folder.
    if (name[0] == '.' || !std::strcmp(name, "node_modules"))
        return false;
    return !(s_skip_on && s_skip.count(name));
}

} // namespace

// Returns 1 when the list takes ownership of the entry. It returns 0 when the path is already
// listed, whatever its root; the entry then still belongs to the caller, who must free it.
long pathlink_append(t_pathlink **list, t_pathlink *entry, t_pathlink **existing)
{
    t_pathlink **tail = list;
    for (; *tail; tail = &(*tail)->l_next) {
        if ((*tail)->l_path == entry->l_path) {
            if (existing)
                *existing = *tail;
            return 0;
        }
    }
    entry->l_next = nullptr;
    *tail = entry;
    if (list == &path_searchlist) {
        // The database hears of folders the path cache took in.
        auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
        if (cache && pathcache_fast_addfolder(cache, entry->l_path) == 0)
            interface_zovdb_addfolder(entry->l_path);
        // Only a root is announced to the sync object; sub-folders found by the walk have a
        // different l_root and stay silent.
        if (entry->l_root == entry->l_path) {
            if (t_object *sync = pathsync())
                object_method(sync, gensym("notifypathadded"), reinterpret_cast<void *>(t_ptr_int{entry->l_path}),
                              reinterpret_cast<void *>(t_ptr_int{entry->l_recursive}));
        }
    }
    return 1;
}

// The return value steers the walk: 0 for a folder already listed keeps it from being entered
// again, which also ends loops made by folder links.
long pathlink_add(t_pathlink **list, t_pathobject *sub, short root, short parent)
{
    short id = pathobject_genpath_dir(sub);
    if (!id)
        return 0;
    t_pathlink *entry = new_link(id, root, parent, 1);
    if (!entry)
        return 0;
    if (!pathlink_append(list, entry, nullptr)) {
        sysmem_freeptr(entry);
        return 0;
    }
    return 1;
}

void path_getsubdirectories(t_pathobject *folder, path_walk_action action, t_pathlink **list, short root)
{
    short id = pathobject_genpath_dir(folder);
    if (!id)
        return;
    // Each level of the recursion holds its own folder open until its sub-folders are done.
    t_folderstate *state = path_openfolder(id);
    if (!state)
        return;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(state, &type, name, 0)) {
        if (type != kTypeFolder || !entered(name))
            continue;
        t_pathobject sub;
        if (pathobject_subfolder(folder, name, &sub))
            continue;
        if (action(list, &sub, root, id))
            path_getsubdirectories(&sub, action, list, root);
    }
    path_closefolder(state);
}

void path_eachdo(short path, path_walk_action action, t_pathlink **list, short root)
{
    t_pathobject folder;
    if (!path_indexlookup(path, &folder))
        return;
    path_getsubdirectories(&folder, action, list, root);
}

void path_remove(t_pathlink **list, short path, short children)
{
    // Descendants go first, while their l_parent chain to this folder can still be followed.
    if (children)
        path_removechildren(list, path, 1);
    if (t_pathlink *entry = find(*list, path))
        unlink_entry(list, entry);
}

void path_removechildren(t_pathlink **list, short path, short recursive)
{
    // The search restarts from the head after every removal, because the recursive call may have
    // freed any entry, including a saved next pointer.
    for (;;) {
        t_pathlink *child = *list;
        while (child && !(child->l_parent == path && child->l_path != path))
            child = child->l_next;
        if (!child)
            return;
        short id = child->l_path;
        if (recursive)
            path_removechildren(list, id, 1);
        // Looked up again by id since the recursion could already have freed the child.
        if (t_pathlink *again = find(*list, id))
            unlink_entry(list, again);
    }
}

namespace {

// Set while a rescan walks: the folders it entered.
std::set<short> *s_rescan_seen = nullptr;

// The rescan's action: a new sub-folder is appended; a listed one is kept
// (its mark cleared). Each folder is entered once.
long rescan_add(t_pathlink **list, t_pathobject *sub, short root, short parent)
{
    short id = pathobject_genpath_dir(sub);
    if (!id || !s_rescan_seen->insert(id).second)
        return 0;
    // A listed folder still returns 1, so that new folders deeper down are found.
    if (t_pathlink *listed = find(*list, id)) {
        listed->l_mark = 0;
        return 1;
    }
    t_pathlink *entry = new_link(id, root, parent, 1);
    if (entry && !pathlink_append(list, entry, nullptr))
        sysmem_freeptr(entry);
    return entry ? 1 : 0;
}

// Marks every entry whose chain of parents leads to the folder.
void mark_descendants(t_pathlink *list, short path)
{
    std::set<short> marked{path};
    // Repeats until a pass marks nothing, since a child may stand before its parent in the list.
    // With C (parent B) listed ahead of B (parent A), a call for A marks B in the first pass, C in
    // the second, and stops after the third.
    for (bool grew = true; grew;) {
        grew = false;
        for (t_pathlink *l = list; l; l = l->l_next) {
            if (!l->l_mark && l->l_path != path && marked.count(l->l_parent)) {
                l->l_mark = 1;
                marked.insert(l->l_path);
                grew = true;
            }
        }
    }
}

} // namespace

void path_pathcache_notifyfolderchanged(void *, short path)
{
    t_pathobject folder;
    t_fileref r;
    // A folder with no known path or no longer on disk is dropped with its descendants, before
    // notifications are turned off.
    if (!path_indexlookup(path, &folder) || pathobject_getfileref_name_doit(&folder, &r, nullptr, true)) {
        path_remove(&path_searchlist, path, 1);
        return;
    }
    interface_zovdb_enablenotifications(0);
    t_pathlink *own = find(path_searchlist, path);
    if (own && own->l_recursive) {
        for (t_pathlink *l = path_searchlist; l; l = l->l_next)
            l->l_mark = 0;
        mark_descendants(path_searchlist, path);
        own->l_mark = 1;
        // Seeding the set with the folder itself stops a link back to it from being walked again.
        // The set is local, so the global pointer is valid only during the walk.
        std::set<short> seen{path};
        s_rescan_seen = &seen;
        path_getsubdirectories(&folder, rescan_add, &path_searchlist, own->l_root);
        s_rescan_seen = nullptr;
        own->l_mark = 0;
        // Entries still marked were descendants that the walk did not meet, so they leave the
        // list.
        for (t_pathlink **p = &path_searchlist; *p;) {
            t_pathlink *entry = *p;
            if (!entry->l_mark) {
                p = &entry->l_next;
                continue;
            }
            *p = entry->l_next;
            forget(&path_searchlist, entry->l_path);
            sysmem_freeptr(entry);
        }
    }
    interface_zovdb_enablenotifications(1);
    // The folder's own entries are read again, and the database hears of
    // them anew.
    if (auto *cache = static_cast<t_pathcache_fast *>(path_getcache()); cache && find(path_searchlist, path)) {
        pathcache_fast_removefolder(cache, path);
        if (pathcache_fast_addfolder(cache, path) == 0)
            interface_zovdb_addfolder(path);
    }
}

void path_skip_set(bool on, const char *const *names)
{
    // The names are copied into the set, so the null-terminated array need not outlive the call.
    // Turning the table off also empties it.
    s_skip.clear();
    for (; on && names && *names; ++names)
        s_skip.insert(*names);
    s_skip_on = on;
}

extern "C" {

// A root entry has itself as l_root and 0 as parent. Building -3 recursively, with -7 inside it
// and -9 inside that, gives -7 root -3 and parent -3, and -9 root -3 and parent -7.
void path_build(t_pathlink **list, short path, short recursive)
{
    if (!list || path == 0)
        return;
    if (recursive && path_isroot(path)) {
        error("cannot build search path from root directory");
        return;
    }
    if (t_pathlink *entry = new_link(path, path, 0, recursive)) {
        if (!pathlink_append(list, entry, nullptr))
            sysmem_freeptr(entry);
    }
    // Runs even if the root was already listed, so missing sub-folders are still added.
    if (recursive)
        path_eachdo(path, pathlink_add, list, path);
}

// Removes by root, not by path: the root and everything its walk added go together. Passing a
// sub-folder that was added under another root removes nothing.
void path_removefromlist(t_pathlink **list, short path)
{
    if (!list)
        return;
    for (t_pathlink **p = list; *p;) {
        t_pathlink *entry = *p;
        if (entry->l_root != path) {
            p = &entry->l_next;
            continue;
        }
        // The sync object is told while the entry is still in the list.
        if (list == &path_searchlist && entry->l_path == entry->l_root) {
            if (t_object *sync = pathsync())
                object_method(sync, gensym("notifypathwillberemoved"),
                              reinterpret_cast<void *>(t_ptr_int{entry->l_path}));
        }
        *p = entry->l_next;
        forget(list, entry->l_path);
        sysmem_freeptr(entry);
    }
}

// Links are chained directly, without pathlink_append, so copying never touches the cache or
// database. An empty list leaves *out unchanged, and a failed allocation yields a shorter copy.
void path_copylist(t_pathlink *list, t_pathlink **out)
{
    t_pathlink *head = nullptr, **tail = &head;
    for (; list; list = list->l_next) {
        t_pathlink *copy = new_link(list->l_path, list->l_root, list->l_parent, list->l_recursive);
        if (!copy)
            break;
        *tail = copy;
        tail = &copy->l_next;
    }
    if (head && out)
        *out = head;
}

// Frees the links only; nothing is removed from the cache or database.
void path_freelist(t_pathlink *list)
{
    while (list) {
        t_pathlink *next = list->l_next;
        sysmem_freeptr(list);
        list = next;
    }
}

void path_setdefault(short path, short recursive)
{
    // Path ids of real folders are negative here, so zero and positive values are ignored, as are
    // calls made while a project is current or the start-up context is active.
    if (path >= 0 || zovcore_event_getproject(nullptr) || path_startup_context_active())
        return;
    path_freelist(path_defaultlist);
    path_defaultlist = nullptr;
    path_build(&path_defaultlist, path, recursive);
}

short path_getdefault(void)
{
    return path_defaultlist ? path_defaultlist->l_path : 0;
}

void path_removepath(short path)
{
    path_removefromlist(&path_searchlist, path);
}

void path_setpermanent(void)
{
}

}
