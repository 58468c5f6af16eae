// The path cache. Entries are looked up by interned lower-cased names;
// only the candidates of one base name, or the one entry of a full name,
// are checked on disk, with one lstat each.
#include "core/path/paths/pathcache.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "core/path/paths/pathlist.h"
#include "core/path/paths/pathobject.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "zov/class.h"
#include "zov/dictionary_text.h"
#include "zov/filewatcher.h"
#include "zov/linklist.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

struct t_cache_folder_entry;

// One file or folder in the cache. The names are interned symbols, so equal names are equal
// pointers and the code compares them without strcmp. An entry is listed under its base name, may
// also hold the slot of its full name, and belongs to its folder's list unless it was added
// singly.
struct t_cache_file_entry {
    uint32_t type;
    t_symbol *name;
    t_symbol *lower;
    t_symbol *base;
    short path;
    // Set when the file was gone at the last check; restore_slot passes over such entries.
    short stale;
    long flags;
    uint64_t date;
    uint64_t size;
    // Null for a file added singly through pathcache_fast_addfile.
    t_cache_folder_entry *folder;
    t_pathcache_fast *cache;
};

// One folder of the cache and the owner of its file entries, which go with it in folder_free. The
// object header has to stay the first member, because the entry is allocated and freed as an
// object.
struct t_cache_folder_entry {
    t_object ob;
    std::vector<t_cache_file_entry *> *files;
    // The newest date among the entries, gathered while the folder was read.
    uint64_t latest;
    short path;
    t_object *watcher;
    t_pathcache_fast *cache;
    t_symbol *posix; // the folder's POSIX path, for the checks on disk
};

// The entries sharing one base name, such as "foo.txt" and "foo.wav" under "foo", in the order
// they were added. It does not own them, and free_entry deletes the whole record with its last
// entry.
struct basename_entry {
    t_symbol *base;
    std::vector<t_cache_file_entry *> files;
};

// Three tables over the same entries: folders owns the folder entries, bases lists the entries by
// base name, and names holds one entry for each full lower-cased name, the first one added. The
// tables are null after cache_release, which is why many functions test them.
struct t_pathcache_fast {
    t_object ob;
    std::unordered_map<short, t_cache_folder_entry *> *folders;
    std::unordered_map<t_symbol *, basename_entry *> *bases;
    std::unordered_map<t_symbol *, t_cache_file_entry *> *names;
    pathcache_folderchanged_fn callback;
    void *userdata;
};

namespace {

// Separate bits of the flags field. kDuplicate marks the entry in the name slot when a second file
// of that name is added, kWarned keeps the warning to one per entry, and kSingle marks files added
// without a folder.
constexpr long kDuplicate = 1;
constexpr long kWarned = 2;
constexpr long kSingle = 4;

t_class *s_cache_class = nullptr;
t_class *s_folder_class = nullptr;
// The cache over the search path, made by path_buildcache. It alone feeds s_duplicates.
t_pathcache_fast *s_searchcache = nullptr;
// Names found again in later folders of the search path: the folders.
std::unordered_map<t_symbol *, std::vector<short>> *s_duplicates = nullptr;

// Hidden names and "node_modules" stay out of the cache, both as files and as whole folders.
bool skipped_name(const char *name)
{
    return !name || name[0] == '.' || !std::strcmp(name, "node_modules");
}

// ASCII letters lower-cased, at most max characters.
void lower_into(const char *src, char *dst, size_t max)
{
    size_t i = 0;
    for (; src[i] && i < max; ++i)
        dst[i] = (src[i] >= 'A' && src[i] <= 'Z') ? static_cast<char>(src[i] + 32) : src[i];
    dst[i] = 0;
}

// The name without the suffix of its type, lower-cased.
t_symbol *base_symbol(const char *name, uint32_t type)
{
    char buf[MAX_PATH_CHARS];
    lower_into(name, buf, 507);
    uint32_t own = 0;
    // The suffix is dropped only when it belongs to the given type: "Foo.txt" with the text type
    // gives "foo", but with another type "foo.txt". A dot at the very start is no suffix.
    if (type && fileformat_type(buf, &own) && own == type) {
        if (char *dot = std::strrchr(buf, '.'); dot && dot != buf)
            *dot = 0;
    }
    return gensym(buf);
}

// The lowered name and the base of an entry, whose suffix was typed once
// (strip: the suffix is its type's own): a name already lowered, or a base
// that keeps its suffix, is the symbol made before it.
void entry_names(t_cache_file_entry *e, const char *name, bool strip)
{
    char buf[MAX_PATH_CHARS];
    lower_into(name, buf, std::min<size_t>(1019, sizeof buf - 1));
    e->lower = std::strcmp(buf, name) == 0 ? e->name : gensym(buf);
    // A longer name goes through base_symbol, which cuts it at 507 characters, so that entries and
    // later searches by base name arrive at the same symbol.
    if (std::strlen(buf) > 507) {
        e->base = base_symbol(name, e->type);
        return;
    }
    char *dot = strip ? std::strrchr(buf, '.') : nullptr;
    if (!dot || dot == buf) {
        e->base = e->lower;
        return;
    }
    *dot = 0;
    e->base = gensym(buf);
}

// Called by the folder's watcher. The cache does not re-read the folder itself; it passes the
// folder on to the callback, if there is one.
void folder_filechanged(t_cache_folder_entry *f)
{
    if (f->cache && f->cache->callback)
        f->cache->callback(f->cache->userdata, f->path);
}

t_object *cache_getpaths(t_pathcache_fast *x)
{
    return pathcache_fast_getpaths(x);
}

void cache_release(t_pathcache_fast *x);

// The entry leaves the name table (only when its slot holds this entry),
// its base-name list and, when asked, its folder's list.
void free_entry(t_cache_file_entry *e, bool from_folder)
{
    t_pathcache_fast *x = e->cache;
    auto n = x->names->find(e->lower);
    // Another entry of the same name may hold the slot, and it must survive the removal of its
    // duplicate. When the holder itself goes, the slot stays empty until restore_slot fills it
    // from the base-name list.
    if (n != x->names->end() && n->second == e)
        x->names->erase(n);
    auto b = x->bases->find(e->base);
    if (b != x->bases->end()) {
        auto &v = b->second->files;
        v.erase(std::remove(v.begin(), v.end(), e), v.end());
        if (v.empty()) {
            delete b->second;
            x->bases->erase(b);
        }
    }
    if (from_folder && e->folder) {
        auto &v = *e->folder->files;
        v.erase(std::remove(v.begin(), v.end(), e), v.end());
    }
    delete e;
}

void folder_free(t_cache_folder_entry *f)
{
    // The watcher goes first, so that no change message reaches an entry whose files are being
    // freed.
    if (f->watcher) {
        object_free(f->watcher);
        f->watcher = nullptr;
    }
    if (f->files) {
        for (t_cache_file_entry *e : *f->files)
            free_entry(e, false);
        delete f->files;
        f->files = nullptr;
    }
}

void initclasses()
{
    // Both pathcache_fast_init and pathcache_fast_new come through here, and the classes must be
    // registered only once.
    if (s_cache_class)
        return;
    s_cache_class = class_new("pathcache_fast", nullptr, fn_cast<method>(cache_release), sizeof(t_pathcache_fast),
                              nullptr, 0);
    class_addmethod(s_cache_class, fn_cast<method>(cache_getpaths), "getpaths", 0);
    class_register(gensym("nobox"), s_cache_class);
    s_folder_class = class_new("folder_entry", nullptr, fn_cast<method>(folder_free),
                               sizeof(t_cache_folder_entry), nullptr, 0);
    class_addmethod(s_folder_class, fn_cast<method>(folder_filechanged), "filechanged", ATOM_VARARGS, 0);
    class_register(gensym("nobox"), s_folder_class);
}

// The entry's facts afresh from disk, with one lstat; false when it is gone.
bool refresh(t_cache_file_entry *e, bool *alias)
{
    char full[MAX_PATH_CHARS];
    const char *dir = nullptr;
    std::string owned;
    // The stored POSIX path spares a path lookup for each check; single files have no folder entry
    // and need the lookup.
    if (e->folder && e->folder->posix) {
        dir = e->folder->posix->s_name;
    } else {
        if (!path_posixname(e->path, nullptr, &owned))
            return false;
        dir = owned.c_str();
    }
    // For the root folder the directory part is left empty, so the result is "/name" and not
    // "//name".
    int n = std::snprintf(full, sizeof full, "%s/%s", std::strcmp(dir, "/") ? dir : "", e->name->s_name);
    struct stat st;
    // lstat describes a link itself and does not follow it, which is how an alias is noticed; date
    // and size are then those of the link. A path too long for the buffer counts as gone.
    if (n < 0 || n >= static_cast<int>(sizeof full) || ::lstat(full, &st) != 0)
        return false;
    *alias = S_ISLNK(st.st_mode);
    // A bundle is a folder that stands for one file: it keeps its package
    // type, or a class lookup would pass over every external in the cache.
    uint32_t package = 0;
    if (S_ISDIR(st.st_mode))
        e->type = fileformat_ispkg(e->name->s_name, e->path, nullptr, &package) && package ? package
                                                                                           : FILETYPE_FOLDER;
    // st_mtime counts seconds from 1970; the constant moves it to the epoch of the other dates in
    // the cache.
    e->date = static_cast<uint64_t>(st.st_mtime) + kPlatformEpoch1904;
    e->size = static_cast<uint64_t>(st.st_size);
    return true;
}

// The position in the caller's list is also the rank: a lower index is preferred. -1 means that
// the type is not wanted.
long type_index(uint32_t type, const uint32_t *types, short n)
{
    for (short i = 0; i < n; ++i)
        if (types[i] == type)
            return i;
    return -1;
}

void warn_duplicate(t_pathcache_fast *x, t_cache_file_entry *e)
{
    char full[MAX_PATH_CHARS] = "";
    warn("you have multiple files in your search path with the name %s", e->name->s_name);
    // Absolute path names in the volume form, as every other path row shows them.
    path_topathname(e->path, e->name->s_name, full);
    warn("  using this file: %s", full);
    // Set before the list of other files is printed, so the early returns below do not cause a
    // second warning.
    e->flags |= kWarned;
    if (x != s_searchcache || !s_duplicates)
        return;
    warn("here are the other files with this name:");
    auto d = s_duplicates->find(e->name);
    if (d == s_duplicates->end())
        return;
    for (short path : d->second) {
        if (path_topathname(path, e->name->s_name, full) == 0)
            warn("  %s", full);
    }
}

// A full name missing from the name table: its first entry of the base
// name's list takes the slot again.
t_cache_file_entry *restore_slot(t_pathcache_fast *x, t_symbol *full)
{
    uint32_t type = 0;
    fileformat_type(full->s_name, &type);
    auto b = x->bases->find(base_symbol(full->s_name, type));
    if (b == x->bases->end())
        return nullptr;
    for (t_cache_file_entry *e : b->second->files) {
        // Comparing the symbols is enough, since both names are lower-cased and interned.
        if (e->lower == full && !e->stale) {
            (*x->names)[full] = e;
            return e;
        }
    }
    return nullptr;
}

} // namespace

extern "C" {

void pathcache_fast_init(void)
{
    initclasses();
}

t_pathcache_fast *pathcache_fast_new(long slots)
{
    initclasses();
    auto *x = static_cast<t_pathcache_fast *>(object_alloc(s_cache_class));
    if (!x)
        return nullptr;
    // The number only sizes the tables at the start; they grow as needed. Zero or less means 101.
    size_t n = static_cast<size_t>(slots > 0 ? slots : 101);
    x->folders = new std::unordered_map<short, t_cache_folder_entry *>(n);
    x->bases = new std::unordered_map<t_symbol *, basename_entry *>(n);
    x->names = new std::unordered_map<t_symbol *, t_cache_file_entry *>(n);
    return x;
}

void pathcache_fast_free(t_pathcache_fast *x)
{
    if (x)
        object_free(x);
}

}

namespace {

void cache_release(t_pathcache_fast *x)
{
    if (!x->folders)
        return;
    // The table is taken out and its pointer cleared before any folder is freed, so calls arriving
    // meanwhile find no folders. The name and base-name tables must still exist at this point,
    // because free_entry uses them for each file.
    auto folders = std::move(*x->folders);
    delete x->folders;
    x->folders = nullptr;
    for (auto &f : folders)
        object_free(f.second);
    // Single files have no folder entry to take them along.
    std::vector<t_cache_file_entry *> singles;
    // By now the entries with a folder have left the base-name lists, so what remains are the
    // single files. They are deleted directly, as the tables themselves go next.
    for (auto &b : *x->bases)
        for (t_cache_file_entry *e : b.second->files)
            singles.push_back(e);
    for (t_cache_file_entry *e : singles)
        delete e;
    for (auto &b : *x->bases)
        delete b.second;
    delete x->bases;
    delete x->names;
    x->bases = nullptr;
    x->names = nullptr;
    // Keeps path_getcache from handing out a freed cache.
    if (x == s_searchcache)
        s_searchcache = nullptr;
}

} // namespace

extern "C" {

void pathcache_fast_setfolderchangedcallback(t_pathcache_fast *x, pathcache_folderchanged_fn fn, void *userdata)
{
    x->callback = fn;
    x->userdata = userdata;
}

short pathcache_fast_addfolder(t_pathcache_fast *x, short path)
{
    char name[MAX_PATH_CHARS] = "";
    short parent = 0;
    t_pathobject po;
    if (!x || !path_indexlookup(path, &po) || !po.po_ref.path)
        return -1;
    // Only a folder whose name is known and unwanted is refused; when the name cannot be found
    // out, the folder is still added.
    if (path_getname(path, name, &parent) == 0 && skipped_name(name))
        return -1;
    auto *f = static_cast<t_cache_folder_entry *>(object_alloc(s_folder_class));
    if (!f)
        return -1;
    f->files = new std::vector<t_cache_file_entry *>;
    f->path = path;
    f->cache = x;
    f->posix = po.po_ref.path;
    // Started before the folder is read, so a change made during the reading is reported too.
    if ((f->watcher = filewatcher_new(&f->ob, path, nullptr)))
        filewatcher_start(f->watcher);
    t_folderstate *state = path_openfolder(path);
    if (!state) {
        object_free(f);
        return -1;
    }
    t_fileref ref;
    while (path_foldernextfileref(state, &ref)) {
        char item[MAX_PATH_CHARS];
        if (fileref_getname(&ref, item))
            continue;
        // Sub-folders are entered by name like files but are not read in turn; each folder to be
        // searched has to be added by its own call.
        if (t_cache_file_entry *e = pathcache_fast_addfileinfolder(x, f, item, path, 0, &ref)) {
            f->files->push_back(e);
            f->latest = std::max(f->latest, e->date);
        }
    }
    path_closefolder(state);
    auto old = x->folders->find(path);
    // Adding a folder again replaces it. The new entries were made while the old ones still held
    // the name slots; freeing the old folder empties those slots, and restore_slot gives them to
    // the new entries at the next lookup.
    if (old != x->folders->end()) {
        object_free(old->second);
        x->folders->erase(old);
    }
    (*x->folders)[path] = f;
    return 0;
}

void pathcache_fast_removefolder(t_pathcache_fast *x, short path)
{
    if (!x || !x->folders)
        return;
    auto f = x->folders->find(path);
    if (f == x->folders->end())
        return;
    t_cache_folder_entry *entry = f->second;
    // Taken out of the table before it is freed, so that the table never points to a freed folder.
    x->folders->erase(f);
    object_free(entry);
}

// Enters a file in the name and base-name tables. It does not add the entry to the folder's own
// list; pathcache_fast_addfolder does that with the returned pointer. Null means that the name is
// skipped or there is no cache.
t_cache_file_entry *pathcache_fast_addfileinfolder(t_pathcache_fast *x, void *folder, const char *name, short path,
                                                   uint32_t type, t_fileref *ref)
{
    if (!x || skipped_name(name))
        return nullptr;
    auto *e = new t_cache_file_entry{};
    uint32_t own = 0;
    const bool typed = fileformat_type(name, &own);
    // A type given by the caller wins; 0 asks for the type of the suffix.
    if (!type && typed)
        type = own;
    e->type = type;
    e->name = gensym(name);
    // Has to follow the two assignments above, because entry_names reads both the type and the
    // name of the entry.
    entry_names(e, name, type && typed && own == type);
    e->path = path;
    e->folder = static_cast<t_cache_folder_entry *>(folder);
    e->cache = x;
    e->flags = folder ? 0 : kSingle;
    if (ref)
        fileref_getdatesandsize(ref, &e->date, nullptr, nullptr, &e->size);
    else
        path_getfiledatesandsize(name, path, nullptr, &e->date, nullptr, &e->size);
    // The table makes a null slot for a new base name, and the reference lets the next lines fill
    // it in place.
    basename_entry *&b = (*x->bases)[e->base];
    if (!b)
        b = new basename_entry{e->base, {}};
    auto n = x->names->find(e->lower);
    // The first file added keeps the slot, so the order in which folders are added is the order of
    // preference. Later files of the same name are still listed under their base name.
    if (n != x->names->end()) {
        n->second->flags |= kDuplicate;
        if (x == s_searchcache) {
            if (!s_duplicates)
                s_duplicates = new std::unordered_map<t_symbol *, std::vector<short>>;
            std::vector<short> &folders = (*s_duplicates)[e->name];
            // A folder is noted once per name, even when it is read again.
            if (std::find(folders.begin(), folders.end(), path) == folders.end())
                folders.push_back(path);
        }
    } else {
        (*x->names)[e->lower] = e;
    }
    b->files.push_back(e);
    return e;
}

short pathcache_fast_addfile(t_pathcache_fast *x, const char *name, short path, uint32_t type)
{
    return pathcache_fast_addfileinfolder(x, nullptr, name, path, type, nullptr) ? 0 : -1;
}

// With a path, removes the entry only when the name slot belongs to that folder. With path 0,
// finds the entry through the normal lookup. The name must already be lower-cased for the first
// way, because it is looked up as it stands.
short pathcache_fast_removefileinfolder(t_pathcache_fast *x, const char *lowername, short path)
{
    if (!x || !lowername)
        return -1;
    t_cache_file_entry *e = nullptr;
    if (path) {
        auto n = x->names->find(gensym(lowername));
        if (n == x->names->end())
            return -1;
        e = n->second;
        bool alias = false;
        refresh(e, &alias);
        if (e->path != path) {
            // The copy in that folder was the duplicate.
            e->flags &= ~kDuplicate;
            return 0;
        }
    } else {
        char name[MAX_PATH_CHARS];
        // The lookup writes the found name back into its argument, so it gets a copy and not the
        // caller's constant text.
        std::snprintf(name, sizeof name, "%s", lowername);
        short found = 0;
        uint32_t type = 0;
        // The lookup still returns an entry whose file has vanished from disk, so files that were
        // deleted can be removed here as well.
        if (pathcache_fast_locate_entry(x, name, &found, &type, nullptr, 0, &e) || !e)
            return -1;
    }
    free_entry(e, true);
    return 0;
}

short pathcache_fast_locatefile(t_pathcache_fast *x, char *name, short *outpath, uint32_t *outtype,
                                const uint32_t *types, short numtypes)
{
    return pathcache_fast_locate_entry(x, name, outpath, outtype, types, numtypes, nullptr);
}

// Looks a name up in one of two ways and checks the result on disk. The name is both input and
// output and needs room for MAX_PATH_CHARS: on success it holds the file's real spelling, or the
// target's name if the file is a link. The result is -1 when nothing fits.
short pathcache_fast_locate_entry(t_pathcache_fast *x, char *name, short *outpath, uint32_t *outtype,
                                  const uint32_t *types, short numtypes, t_cache_file_entry **entry)
{
    if (!x || !name || !x->names)
        return -1;
    char key[MAX_PATH_CHARS];
    lower_into(name, key, 508);
    char base[MAX_PATH_CHARS];
    std::memcpy(base, key, std::strlen(key) + 1);
    if (types && numtypes > 0)
        fileformat_stripsuffixnosub(base, types, numtypes, 1);
    t_symbol *full = gensym(key);
    t_cache_file_entry *found = nullptr;
    bool alias = false;
    // A type list with a name that has no suffix to strip searches by base name: "foo" can then
    // find "foo.txt". Any other name has to match in full.
    if (types && numtypes > 0 && !std::strcmp(base, key)) {
        auto b = x->bases->find(full);
        if (b == x->bases->end())
            return -1;
        // Missing files are collected first and freed after the loop, because free_entry erases
        // from the list being walked and may delete it altogether.
        std::vector<t_cache_file_entry *> stale;
        long best_index = 0;
        bool best_alias = false;
        for (t_cache_file_entry *c : b->second->files) {
            bool a = false;
            if (!refresh(c, &a)) {
                c->stale = 1;
                stale.push_back(c);
                continue;
            }
            long i = type_index(c->type, types, numtypes);
            if (i < 0)
                continue;
            // An entry whose whole name equals the request beats the order of types and ends the
            // search.
            if (c->lower == full) {
                found = c, best_alias = a;
                break;
            }
            // With wanted types A and B, an entry of type A (index 0) replaces an earlier one of
            // type B (index 1). At equal index the earlier entry stays, which keeps the order of
            // the folders.
            if (!found || i < best_index)
                found = c, best_index = i, best_alias = a;
        }
        alias = best_alias;
        for (t_cache_file_entry *c : stale)
            if (c->folder && c != found)
                free_entry(c, true);
        if (!found)
            return -1;
    } else {
        auto n = x->names->find(full);
        // The slot can be empty although a file of that name is cached, after the entry that held
        // it was freed; restore_slot then looks for a successor.
        found = n != x->names->end() ? n->second : restore_slot(x, full);
        if (!found)
            return -1;
        if (!refresh(found, &alias)) {
            // Gone: it no longer answers full-name lookups; the caller's
            // open fails on it.
            found->stale = 1;
            auto slot = x->names->find(full);
            if (slot != x->names->end() && slot->second == found)
                x->names->erase(slot);
        }
    }
    // The warning waits until a file with duplicates is really looked up, so names nobody asks for
    // cause none.
    if ((found->flags & kDuplicate) && !(found->flags & kWarned))
        warn_duplicate(x, found);
    std::snprintf(name, MAX_PATH_CHARS, "%s", found->name->s_name);
    short result = 0;
    short path = found->path;
    if (alias)
        result = path_resolvefile(name, found->path, &path);
    if (outpath)
        *outpath = path;
    if (outtype)
        *outtype = found->type;
    if (entry)
        *entry = found;
    return result;
}

// Gives 0 for a null cache and for one already released.
long pathcache_fast_containsfolder(t_pathcache_fast *x, short path)
{
    return x && x->folders && x->folders->count(path);
}

// Hashes name, date and size of each entry, so a file added, removed, renamed or changed in the
// cache gives another signature. The order of the entries counts too. The text comes back through
// signature and is freed with sysmem_freeptr, as the dump does; an unknown or empty folder gives
// -1.
short pathcache_fast_getfoldersignature(t_pathcache_fast *x, short path, char **signature)
{
    if (!x || !x->folders)
        return -1;
    auto f = x->folders->find(path);
    if (f == x->folders->end() || f->second->files->empty())
        return -1;
    std::string text;
    text.reserve(4096);
    char line[MAX_PATH_CHARS + 48];
    for (t_cache_file_entry *e : *f->second->files) {
        int n = std::snprintf(line, sizeof line, "%s%lu%lu", e->name->s_name, static_cast<unsigned long>(e->date),
                              static_cast<unsigned long>(e->size));
        // snprintf returns the length it wanted to write, which can exceed the buffer, or a
        // negative number on error; clamping keeps the append within line.
        text.append(line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1)));
        // The zero separates entries: "a" with date 100 and size 5 adds "a1005" and a zero, so the
        // size cannot run into the next name.
        text.push_back(0);
    }
    return md5_hash(text.data(), static_cast<long>(text.size()), signature) ? -1 : 0;
}

t_object *pathcache_fast_getpaths(t_pathcache_fast *x)
{
    linklist *list = linklist_new();
    // The items are folder numbers stored as pointer values, not objects, so the list must not try
    // to free them.
    linklist_flags(list, CONTAINER_FLAG_REF);
    if (x && x->folders)
        for (auto &f : *x->folders)
            linklist_append(list, reinterpret_cast<void *>(t_ptr_int{f.first}));
    return reinterpret_cast<t_object *>(list);
}

void pathcache_fast_dump(t_pathcache_fast *x)
{
    if (!x || !x->folders)
        return;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "pathcache_fast_dump: %d folders, %d files, and %d basenames\n",
                  static_cast<int>(x->folders->size()), static_cast<int>(x->names->size()),
                  static_cast<int>(x->bases->size()));
    for (auto &f : *x->folders) {
        char *sig = nullptr;
        char where[MAX_PATH_CHARS] = "";
        // An empty folder has no signature; sig then stays null, which the print and the free
        // below both allow for.
        pathcache_fast_getfoldersignature(x, f.first, &sig);
        path_topathname(f.first, nullptr, where);
        t_datetime d{};
        systime_secondstodate(f.second->latest, &d);
        zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "folder: %s    %4lu-%02lu-%02lu %02lu:%02lu:%02lu    %s\n",
                      sig ? sig : "", static_cast<unsigned long>(d.year), static_cast<unsigned long>(d.month),
                      static_cast<unsigned long>(d.day), static_cast<unsigned long>(d.hour),
                      static_cast<unsigned long>(d.minute), static_cast<unsigned long>(d.second), where);
        if (sig)
            sysmem_freeptr(sig);
        for (t_cache_file_entry *e : *f.second->files) {
            systime_secondstodate(e->date, &d);
            // The type is four characters packed into 32 bits, printed from the highest byte down:
            // 0x54455854 shows as 'TEXT'.
            zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "%10lu    '%c%c%c%c'    %4u-%02u-%02u %02u:%02u:%02u    %s\n",
                          static_cast<unsigned long>(e->size), static_cast<char>(e->type >> 24),
                          static_cast<char>(e->type >> 16), static_cast<char>(e->type >> 8),
                          static_cast<char>(e->type), d.year, d.month, d.day, d.hour, d.minute, d.second,
                          e->name->s_name);
        }
        zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "%s", std::string(76, '-').c_str());
    }
}

void path_buildcache(void)
{
    if (s_searchcache) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "error: s_pathcache_fast is already allocated!");
        t_pathcache_fast *old = s_searchcache;
        // Cleared before the old cache is freed, so nothing reaches it through path_getcache
        // during the release.
        s_searchcache = nullptr;
        object_free(old);
    }
    t_pathcache_fast *x = pathcache_fast_new(997);
    if (!x)
        return;
    // Set before any folder is added, since each folder's watcher starts during
    // pathcache_fast_addfolder and may report a change.
    pathcache_fast_setfolderchangedcallback(x, path_pathcache_notifyfolderchanged, nullptr);
    // Also needed before the loop: duplicates are recorded only for the cache that s_searchcache
    // points to.
    s_searchcache = x;
    for (t_pathlink *l = path_searchlist; l; l = l->l_next)
        if (pathcache_fast_addfolder(x, l->l_path) == 0)
            interface_zovdb_addfolder(l->l_path);
}

void *path_getcache(void)
{
    return s_searchcache;
}

void path_dumppathcache(void)
{
    if (s_searchcache)
        pathcache_fast_dump(s_searchcache);
}

}

// Tables that do not exist count as 0. The second number counts distinct full names, so two files
// of the same name in different folders add one.
void pathcache_fast_counts(t_pathcache_fast *x, long *folders, long *names, long *bases)
{
    *folders = x && x->folders ? static_cast<long>(x->folders->size()) : 0;
    *names = x && x->names ? static_cast<long>(x->names->size()) : 0;
    *bases = x && x->bases ? static_cast<long>(x->bases->size()) : 0;
}
