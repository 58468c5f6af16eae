// Project items: made, located, filed by category, watched, opened and
// removed; the walk over all of them and the folders they live in.
#include "projects/project/project_record.h"

#include "core/object/classes/external_load.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "zov/attr.h"
#include "zov/eventcontext.h"
#include "zov/external.h"
#include "zov/fileformat.h"
#include "zov/filewatcher.h"
#include "zov/jed.h"
#include "zov/loader.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// A record of name and folder for the clients' "add" and "delete".
struct item_notice {
    // Points into the sender's buffer, and the record itself lives on the stack of
    // project_item_notify, so a client must copy what it wants to keep before returning.
    const char *name;
    short path;
};

// The file types of the item's kind: none for "file" or an unknown kind.
struct kind_types {
    uint32_t *types = nullptr;
    short count = 0;
    // The list stays null and the count 0 when there is nothing to restrict, and the locating
    // calls then get no types.
    explicit kind_types(t_symbol *kind)
    {
        long n = 0, found = 0;
        if (kind && std::strcmp(kind->s_name, "file") != 0 && filekind_getfiletypes(kind, &n, &types, &found) == 0)
            count = static_cast<short>(n);
    }
    ~kind_types()
    {
        // The list was allocated by filekind_getfiletypes and belongs to this object.
        if (types)
            sysmem_freeptr(types);
    }
    // A copy would free the same list a second time.
    kind_types(const kind_types &) = delete;
    kind_types &operator=(const kind_types &) = delete;
};

short watched_folder(const t_dataspec *item)
{
    // The watcher's path attribute is where the item was last found. 0 means that nothing is being
    // watched.
    return item->watcher ? static_cast<short>(object_attr_getlong(item->watcher, gensym("path"))) : 0;
}

int category_of(const t_dataspec *item)
{
    return project_category_of_kind(item->kind);
}

long itfn_getvol(t_project *x, t_dataspec *item, t_symbol *, void *data)
{
    auto *out = static_cast<std::vector<short> *>(data);
    // Missing items and patchers without a file have no folder to offer. The result is 0 in every
    // case, because project_iterate_specs would remove the item on 1 and stop on 2.
    if (item->missing || item->path == k_project_nofolder)
        return 0;
    char name[MAX_PATH_CHARS];
    short path = 0;
    if (project_locate_dataspec(x, item, name, &path, nullptr) == 0 && path)
        out->push_back(path);
    return 0;
}

// Adds every subfolder depth first, a parent before its children. A filtered folder is left out
// together with all that lies below it.
void add_subfolders(t_project *x, short folder, std::vector<short> *out)
{
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    // The names are collected and the folder closed before descending, so a deep tree does not
    // hold one open folder per level.
    std::vector<std::string> subs;
    while (path_foldernextfile(state, &type, name, 0))
        if (type == path_fourcc("fold"))
            subs.emplace_back(name);
    path_closefolder(state);
    for (const std::string &s : subs) {
        short sub = 0;
        if (project_folder_filtered_impl(x, folder, s.c_str(), 0) || path_getpath(folder, s.c_str(), &sub))
            continue;
        out->push_back(sub);
        add_subfolders(x, sub, out);
    }
}

} // namespace

void project_item_notify(t_project *x, const char *what, const char *name, short path)
{
    item_notice n{name, path};
    object_notify(x, gensym(what), &n);
}

// The first pass takes the item's name out of all dependents sets; the second removes and frees
// whatever is then neither explicit nor depended upon. That can include a listed item passed in
// here, so a caller should not touch one afterwards unless it is explicit.
void project_item_update_dependencies(t_project *x, t_dataspec *item)
{
    project_iterate_specs(x, project_itfn_update_deps1, item);
    project_iterate_specs(x, project_itfn_update_deps2, nullptr);
}

extern "C" {

t_dataspec *project_init_dataspec(void *, t_symbol *name, t_symbol *kind, long isexplicit, long local, long toplevel,
                                  short path)
{
    auto *d = new t_dataspec{};
    d->name = name ? name : gensym("");
    // Without a given kind, the file name decides; if that tells nothing, the kind is "file".
    if (!kind && filekind_getname_fromfilename(d->name->s_name, 0, &kind) != 0)
        kind = nullptr;
    d->kind = kind ? kind : gensym("file");
    d->explicit_ = isexplicit;
    d->local = local;
    d->toplevel = toplevel;
    d->path = path;
    size_t i = 0;
    // The bound leaves room for the closing zero, so a longer name is cut in lowername while name
    // keeps it whole.
    for (const char *s = d->name->s_name; *s && i < sizeof d->lowername - 1; ++s)
        d->lowername[i++] = char_tolower(*s);
    d->lowername[i] = 0;
    return d;
}

// Makes a record and settles it against the file actually found. A file that cannot be found still
// gives a record, marked missing; null comes back only when an ordinary project meets a file in a
// collective.
t_dataspec *project_create_dataspec(t_project *x, t_symbol *name, t_symbol *kind, long isexplicit, long local,
                                    long toplevel, short path)
{
    t_dataspec *d = project_init_dataspec(nullptr, name, kind, isexplicit, local, toplevel, path);
    char found[MAX_PATH_CHARS] = "";
    short folder = 0;
    long reported = local;
    if (project_locate_dataspec(x, d, found, &folder, &reported) != 0) {
        d->kind = kind ? kind : gensym("file");
        d->missing = 1;
        return d;
    }
    // An ordinary project never takes its files out of a collective.
    if (!project_is_device(x) && folder > 0 && folder != k_project_nofolder) {
        delete d;
        return nullptr;
    }
    // A path is kept only if the file was really found there. 0 makes later lookups search again
    // instead of trying a wrong folder first.
    if (folder != d->path)
        d->path = 0;
    // The search can return a different spelling of the name. lowername is derived from name, so
    // both are renewed together.
    if (std::strcmp(found, d->name->s_name) != 0) {
        d->name = gensym(found);
        size_t i = 0;
        for (const char *s = found; *s && i < sizeof d->lowername - 1; ++s)
            d->lowername[i++] = char_tolower(*s);
        d->lowername[i] = 0;
    }
    // The file's own kind overrides the one asked for, since the category and the allowed file
    // types follow from it.
    t_symbol *found_kind = nullptr;
    if (folder != k_project_nofolder && filekind_getname(found, folder, &found_kind) == 0 && found_kind)
        d->kind = found_kind;
    // localchanged records that the local flag came from the search and not from the caller.
    if (reported != local) {
        d->localchanged = 1;
        d->local = reported;
    }
    d->missing = 0;
    return d;
}

// Makes a record for a patcher that has no file. k_project_nofolder tells the other functions not
// to search for one. The record is not filed in a category, so the walk over the items does not
// reach it.
t_dataspec *project_create_dataspec_forjpatcher(t_project *x, t_object *patcher)
{
    t_dataspec *d = project_init_dataspec(nullptr, x ? x->name : gensym(""), gensym("patcher"), 1, 1, 1,
                                          k_project_nofolder);
    d->patcher = patcher;
    d->openobject = patcher;
    if (x && patcher) {
        project_item_update_dependencies(x, d);
        ++x->openitemcount;
    }
    return d;
}

// Tries the cheapest sources first: the patcher itself, the watched folder, the remembered path,
// then the project and the wider search. Returns 0 when found and -1 when not. The name buffer
// needs MAX_PATH_CHARS, the search may rewrite it, and local may be null.
long project_locate_dataspec(t_project *x, t_dataspec *item, char *name, short *path, long *local)
{
    std::snprintf(name, MAX_PATH_CHARS, "%s", item->name->s_name);
    if (item->path == k_project_nofolder) {
        *path = item->patcher ? k_project_nofolder : 0;
        return item->patcher ? 0 : -1;
    }
    // The watched folder is taken without checking that the file is still there. A caller that
    // needs a fresh answer must set the watcher aside, as project_watch_dataspec_forfile does.
    if (short watched = watched_folder(item)) {
        *path = watched;
        return 0;
    }
    if (item->path && path_exists(item->path, name)) {
        *path = item->path;
        return 0;
    }
    kind_types types(item->kind);
    uint32_t type = 0;
    if (item->local) {
        short found = 0;
        if (project_doresolvefile(x, name, &found, 1) == 0) {
            // A file inside the project needs no remembered path, because this same step finds it
            // again.
            item->path = 0;
            *path = found;
            return 0;
        }
        long reported = local ? *local : 1;
        if (project_locatefile_flags(x, name, &found, &type, types.types, types.count, local ? &reported : nullptr,
                                     0) != 0)
            return -1;
        *path = found;
        // The folder is remembered only when the caller asked about local and the search reported
        // it so; otherwise later lookups search again.
        item->path = local && reported ? found : 0;
        if (local)
            *local = reported;
        return 0;
    }
    // Starts at 0 and comes back through local, which is how the caller learns that an item not
    // marked local is local after all.
    long global = 0;
    short found = 0;
    if (project_locatefile_flags(x, name, &found, &type, types.types, types.count, &global, 0) != 0)
        return -1;
    *path = found;
    if (local)
        *local = global;
    return 0;
}

// Takes over the item when it returns 0. With -1, for a kind that has no category, the item still
// belongs to the caller.
long project_add_dataspec(t_project *x, t_dataspec *item)
{
    const int category = category_of(item);
    if (category < 0)
        return -1;
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    // An item that cannot be located is filed all the same, and its notice carries folder 0.
    if (project_locate_dataspec(x, item, name, &folder, nullptr) != 0) {
        std::snprintf(name, sizeof name, "%s", item->name->s_name);
        folder = 0;
    }
    auto &items = project_category_items(x, category);
    auto same = std::find_if(items.begin(), items.end(), [&](t_dataspec *d) { return d->name == item->name; });
    if (same == items.end()) {
        items.push_back(item);
    } else if (*same != item) {
        // The replaced record goes; its open document stays open, now the
        // new record's.
        t_dataspec *old = *same;
        *same = item;
        // Clearing the old record's pointer keeps project_free_dataspec from closing the document
        // and from lowering openitemcount, which still counts it. If both records have a document,
        // the old one's is closed.
        if (old->openobject && !item->openobject) {
            item->openobject = old->openobject;
            old->openobject = nullptr;
        }
        if (x->selectioncache == old)
            x->selectioncache = item;
        project_free_dataspec(x, old);
    }
    project_watch_dataspec_forfile(x, item, folder);
    project_item_notify(x, "add", name, folder);
    project_changed(x);
    return 0;
}

// Makes the item's watcher follow the given folder, or with folder 0 the place where a new search
// finds the file. An unchanged folder keeps its watcher.
long project_watch_dataspec_forfile(t_project *x, t_dataspec *item, short folder)
{
    if (x->freeing)
        return 0;
    if (!folder) {
        // With the watcher in place, project_locate_dataspec would just return the watched folder.
        // It is set aside for the search and put back, so that the second call can compare and
        // free it, and so that a failed search leaves it running.
        t_object *kept = item->watcher;
        item->watcher = nullptr;
        char name[MAX_PATH_CHARS];
        short found = 0;
        long local = item->local;
        const long err = project_locate_dataspec(x, item, name, &found, &local);
        item->watcher = kept;
        if (err == 0 && found)
            return project_watch_dataspec_forfile(x, item, found);
        return 0;
    }
    if (item->watcher && watched_folder(item) == folder)
        return 0;
    if (item->watcher) {
        object_free(item->watcher);
        item->watcher = nullptr;
    }
    // Only files in real folders, which have negative ids, are watched. Missing items and patchers
    // without a file get no watcher.
    if (!item->missing && folder < 0 && item->path != k_project_nofolder) {
        item->watcher = filewatcher_new(&x->ob, folder, item->name->s_name);
        if (item->watcher)
            filewatcher_start(item->watcher);
    }
    return 0;
}

// Does not take the item out of its category, so the caller must do that first or a dangling
// pointer stays in the list.
void project_free_dataspec(t_project *x, t_dataspec *item)
{
    if (x->selectioncache == item)
        x->selectioncache = nullptr;
    // Name and folder are fetched while the record and its watcher still exist, because the notice
    // goes out after both are gone.
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (project_locate_dataspec(x, item, name, &folder, nullptr) != 0)
        folder = 0;
    if (item->watcher)
        object_free(item->watcher);
    delete item->dependents;
    if (item->openobject) {
        // Detached before the window closes, so the project does not get the closing document's
        // notices while its record is being taken apart.
        object_detach_byptr(x, item->openobject);
        // A document that outlives the project must not point at it.
        if (item->path != k_project_nofolder && object_attr_getobj(item->openobject, gensym("project")) == &x->ob)
            object_attr_setobj(item->openobject, gensym("project"), nullptr);
        object_method(item->openobject, gensym("wclose"));
        item->openobject = nullptr;
        // Balances the increment made when the document was opened or its patcher recorded.
        --x->openitemcount;
        if (x->autoorganize && !x->freeing)
            project_organize(x, 0);
    }
    delete item;
    project_item_notify(x, "delete", name, folder);
}

// Without force, an item that others depend on stays in the list and only loses its explicit mark;
// it goes once its last dependent has gone. Otherwise it is removed and freed.
void project_delete_dataspec(t_project *x, t_dataspec *item, long force)
{
    if (!force && item->dependents && !item->dependents->empty()) {
        item->explicit_ = 0;
        project_iterate_specs(x, project_itfn_delete_dataspec, item);
        project_changed(x);
        return;
    }
    const int category = category_of(item);
    if (category >= 0) {
        auto &items = project_category_items(x, category);
        // Taken out of the list before the walk, which may free further items, and before the item
        // itself is freed.
        items.erase(std::remove(items.begin(), items.end(), item), items.end());
    }
    // Must come before the item is freed, since the callback reads its name.
    project_iterate_specs(x, project_itfn_delete_dataspec, item);
    project_free_dataspec(x, item);
    project_changed(x);
}

t_dataspec *project_spec_from_cat_item_impl(t_project *x, t_symbol *category, t_symbol *name, long caseinsensitive)
{
    const int c = project_category_named(category);
    if (!x || c < 0 || !name)
        return nullptr;
    const auto &items = project_category_items(x, c);
    // An exact match wins over one that differs in case, even one earlier in the list: with
    // "a.zov" before "A.zov", asking for "A.zov" gives the second.
    for (t_dataspec *d : items)
        if (d->name == name)
            return d;
    if (caseinsensitive)
        for (t_dataspec *d : items)
            if (!strcasecmp(d->name->s_name, name->s_name))
                return d;
    return nullptr;
}

// Calls fn on each item, from the last to the first in each category. A result of 1 removes and
// frees the item, 2 stops the walk and returns -1, and other values go on.
long project_iterate_specs(t_project *x, project_itemfn fn, void *data)
{
    for (int c = 0; c < k_project_categories; ++c) {
        // A copy: the function may remove the items it is given.
        const std::vector<t_dataspec *> walk = project_category_items(x, c);
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            auto &items = project_category_items(x, c);
            // An earlier callback may have removed and freed this item. Only the pointer is
            // compared until it is known to be listed still.
            if (std::find(items.begin(), items.end(), *it) == items.end())
                continue;
            const long r = fn(x, *it, project_category_name(c), data);
            if (r == 1) {
                items.erase(std::remove(items.begin(), items.end(), *it), items.end());
                project_free_dataspec(x, *it);
            } else if (r == 2) {
                return -1;
            }
        }
    }
    return 0;
}

long project_itfn_update_deps1(t_project *, t_dataspec *item, t_symbol *, void *data)
{
    auto *gone = static_cast<t_dataspec *>(data);
    if (gone && item->dependents) {
        item->dependents->erase(gone->name);
        // An empty set is deleted at once, because the other functions take a null pointer to mean
        // that nothing depends on the item.
        if (item->dependents->empty()) {
            delete item->dependents;
            item->dependents = nullptr;
        }
    }
    return 0;
}

long project_itfn_update_deps2(t_project *, t_dataspec *item, t_symbol *, void *)
{
    // 1 asks project_iterate_specs to remove and free the item: nobody added it explicitly and
    // nothing uses it any longer.
    return !item->explicit_ && !item->dependents ? 1 : 0;
}

long project_itfn_delete_dataspec(t_project *, t_dataspec *item, t_symbol *, void *data)
{
    auto *gone = static_cast<t_dataspec *>(data);
    if (!gone || item == gone || !item->dependents)
        return 0;
    // Goes on only if the departing item was in the set and was the last one there. With
    // dependents a and b, removing a leaves the item alone; removing b afterwards lets an item
    // that is not explicit go.
    if (!item->dependents->erase(gone->name) || !item->dependents->empty())
        return 0;
    delete item->dependents;
    item->dependents = nullptr;
    return item->explicit_ ? 0 : 1;
}

// Opens the item's document, or a text editor for files that are not documents, and returns 1 on
// success. An item that is already open comes to the front even when show is 0.
long project_open_dataspec_vis(t_project *x, t_dataspec *item, long show)
{
    if (item->openobject) {
        object_method(item->openobject, gensym("front"));
        return 1;
    }
    // Paired with eventcontext_end at the bottom, so the code between them must not return early.
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->ob);
    // These maps serve the lookups made during one opening. A nested opening uses the maps of the
    // outer one, and only the call that made them deletes them.
    const bool made_misses = !x->locatemisses, made_defaults = !x->testeddefaults;
    if (made_misses)
        x->locatemisses = new std::map<std::string, t_locate_miss>;
    if (made_defaults)
        x->testeddefaults = new std::map<short, char>;
    long result = 0;
    t_object *document = nullptr;
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    long local = item->local;
    if (project_locate_dataspec(x, item, name, &folder, &local) == 0) {
        if (item->path == k_project_nofolder && item->patcher) {
            document = item->patcher;
        } else {
            uint32_t types[TYPELIST_MAXTYPES];
            short count = 0;
            typelist_make(types, TYPELIST_ZOVFILES | TYPELIST_DEVICES | TYPELIST_SNIPPETS, &count);
            t_fileinfo info{};
            // The type the file's suffix or contents tell when the folder has none.
            if ((path_extendedfileinfo(name, folder, &info, types, count, 1) != 0 || !info.type) &&
                !fileformat_filetype(name, folder, &info.type, types, count, 1))
                info.type = 0;
            // Plain text is a document only for the items filed as patchers.
            const bool as_document = typelist_included(info.type, types, count) &&
                                     (info.type != path_fourcc("TEXT") || category_of(item) == 0);
            // The editor window is not recorded in openobject and not counted, so such an item
            // does not count as open afterwards.
            if (!as_document) {
                result = jed_openfile(name, folder) ? 1 : 0;
            } else if ((document = static_cast<t_object *>(fileload_type(name, folder, info.type)))) {
                zovpatcher_recent_add(name, folder, info.type, 0);
                // The link back to the project that project_free_dataspec clears again; a device
                // does not get it.
                if (info.type != path_fourcc("zdev"))
                    object_attr_setobj(document, gensym("project"), &x->ob);
            }
        }
        if (document) {
            if (show)
                object_method(document, gensym("vis"));
            // project_free_dataspec undoes this attachment before it closes the document.
            object_attach_byptr_register(x, document, gensym("nobox"));
            item->openobject = document;
            // openobject is set before this, and the item is not used after it, since the update
            // may free it.
            project_item_update_dependencies(x, item);
            ++x->openitemcount;
            result = 1;
        }
    }
    if (made_misses) {
        delete x->locatemisses;
        x->locatemisses = nullptr;
    }
    if (made_defaults) {
        delete x->testeddefaults;
        x->testeddefaults = nullptr;
    }
    eventcontext_end();
    return result;
}

void project_open_dataspec(t_project *x, t_dataspec *item)
{
    project_open_dataspec_vis(x, item, 1);
}

// Finds the patcher whatever the case of its name. One that is already open is returned without
// being brought to the front, and the result is null if no document was opened.
t_object *project_open_patcher(t_project *x, t_symbol *name, long show)
{
    t_dataspec *d = project_spec_from_cat_item_impl(x, gensym("patchers"), name, 1);
    if (!d)
        return nullptr;
    if (!d->openobject)
        project_open_dataspec_vis(x, d, show);
    return d->openobject;
}

// Loads the file anew each time. The result is neither attached to the project nor stored in the
// record, so keeping track of it is up to the caller.
t_object *project_spec_getfilepatcher(t_project *x, t_dataspec *item)
{
    char name[MAX_PATH_CHARS];
    short folder = 0;
    long local = item->local;
    if (item->path == k_project_nofolder || project_locate_dataspec(x, item, name, &folder, &local) != 0)
        return nullptr;
    uint32_t types[TYPELIST_MAXTYPES];
    short count = 0;
    typelist_make(types, TYPELIST_ZOVFILES, &count);
    t_fileinfo info{};
    if (path_extendedfileinfo(name, folder, &info, types, count, 1) != 0 || !typelist_included(info.type, types, count))
        return nullptr;
    return static_cast<t_object *>(fileload_type(name, folder, info.type));
}

// Lists the items' folders first, then the enabled search path entries, with their subfolders
// where asked. The caller frees the array, which is null when the count is 0.
long project_getsearchpath(t_project *x, long *count, short **paths)
{
    std::vector<short> found;
    project_iterate_specs(x, itfn_getvol, &found);
    for (const t_searchpath_entry *e : *x->searchpath) {
        if (!e->enabled || !e->vol)
            continue;
        found.push_back(e->vol);
        if (e->recursive)
            add_subfolders(x, e->vol, &found);
    }
    std::vector<short> once;
    std::set<short> seen;
    for (short p : found)
        if (seen.insert(p).second)
            once.push_back(p);
    *count = static_cast<long>(once.size());
    *paths = nullptr;
    if (once.empty())
        return 0;
    *paths = static_cast<short *>(sysmem_newptr(static_cast<long>(once.size() * sizeof(short))));
    std::copy(once.begin(), once.end(), *paths);
    return *count;
}

void project_setup_itemdict(t_project *x)
{
    // Existing contents are kept, so calling this again does no harm to the items.
    if (!x->contents)
        x->contents = new std::array<std::vector<t_dataspec *>, k_project_categories>;
}

long project_dataspec_flags(const t_dataspec *d)
{
    // One bit per property: an explicit, local, top-level item gives 1 + 2 + 4 = 7, and 15 if its
    // file is missing.
    return (d->toplevel ? 1 : 0) | (d->explicit_ ? 2 : 0) | (d->local ? 4 : 0) | (d->missing ? 8 : 0) |
           (d->localchanged ? 16 : 0) | (d->mark ? 32 : 0);
}

t_symbol *project_dataspec_name(const t_dataspec *d)
{
    return d->name;
}

t_symbol *project_dataspec_kind(const t_dataspec *d)
{
    return d->kind;
}

t_object *project_dataspec_openobject(const t_dataspec *d)
{
    return d->openobject;
}

}

// File usage: a file a patcher of the project uses is copied into the
// category folder of its kind.
long project_fileusage_addfile(t_project *x, long flags, t_symbol *name, short folder)
{
    // The name comes from a patcher: a copy never lands outside the folder.
    if ((flags & 1) || !name || !project_plain_name(name->s_name))
        return 0;
    t_symbol *kind = nullptr;
    if (filekind_getname(name->s_name, folder, &kind) != 0 || !kind)
        return 0;
    const int category = project_category_of_kind(kind);
    if (category < 0)
        return 0;
    const short target = project_getpathforcategory(x, project_category_name(category));
    // A file of that name already in the category folder is not overwritten, which also covers a
    // file that is already in its place.
    if (!target || path_exists(target, name->s_name))
        return 0;
    // The cache is rebuilt only when a file was really added, so that later lookups can find the
    // copy.
    if (path_copyfile(folder, name->s_name, target, name->s_name) == 0)
        project_pathcache_rebuild(x);
    return 0;
}

long project_fileusage_addfilename(t_project *x, long flags, t_symbol *name)
{
    if (!name)
        return 0;
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name->s_name);
    short folder = 0;
    uint32_t type = 0;
    long local = 0;
    if (project_locatefile_flags(x, found, &folder, &type, nullptr, 0, &local, 0) != 0)
        return 0;
    // The search may have rewritten the name, so the copy uses the found spelling and not the one
    // asked for.
    return project_fileusage_addfile(x, flags, gensym(found), folder);
}
