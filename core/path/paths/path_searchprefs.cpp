// The numbered search-path entries the file preferences show, the messages
// that set them, their preference file and the start-up assembly of the
// search path from it.
#include "core/path/paths/path_prefs.h"
#include "core/path/paths/pathlist.h"
#include "core/path/paths/pathobject.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/textpreferences.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr long kBuiltin = 16;
constexpr long kRecursive = 1;
constexpr long kFirstUserEntry = 5;

struct searchpath_entry {
    t_symbol *path;
    t_symbol *label;
    long flags;
};

std::vector<searchpath_entry> *s_entries = nullptr; // index 0 is entry 1
bool s_reading = false;
t_symbol *s_helppath = nullptr;
t_symbol *s_startuppath = nullptr;

t_symbol *none()
{
    return gensym("<none>");
}

bool empty(t_symbol *s)
{
    return !s || s == none();
}

long count()
{
    return s_entries ? static_cast<long>(s_entries->size()) : 0;
}

void grow(long n)
{
    s_entries->resize(static_cast<size_t>(n), searchpath_entry{none(), none(), 0});
}

searchpath_entry &entry_at(long n)
{
    return (*s_entries)[static_cast<size_t>(std::clamp(n, 1L, count()) - 1)];
}

// The as-is slash form of a path name; the text itself when it cannot be
// converted.
t_symbol *conformed(t_symbol *s, bool report)
{
    char out[MAX_PATH_CHARS];
    if (path_nameconform(s->s_name, out, pathstyle_default, pathform_asis)) {
        if (report)
            error("path_getprefstring: path_nameconform");
        return gensym(out[0] ? out : s->s_name);
    }
    return gensym(out);
}

bool editor_only()
{
    unsigned flags = zov_target_flags_get();
    return (flags & ZOV_TARGET_EDITOR) && !(flags & ZOV_TARGET_EDITOR_NODB);
}

bool editor_any()
{
    return zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR;
}

// The folder of an existing path name; 0 when it names none.
short folder_named(const char *name)
{
    t_pathobject folder;
    if (!name || pathobject_fromstring(&folder, name))
        return 0;
    return pathobject_genpath_dir(&folder);
}

// A folder in the parent, made when missing, added with its sub-folders
// and recorded as the next built-in entry.
void builtin_entry(short parent, const char *name, const char *label, long *next, bool create)
{
    char pathname[MAX_PATH_CHARS];
    if (!parent || path_topotentialname(parent, name, pathname, 0))
        return;
    short id = 0;
    if (create)
        path_createfolder(parent, name, &id);
    if (short found = folder_named(pathname))
        path_build(&path_searchlist, found, 1);
    path_setprefstring(1, (*next)++, gensym(pathname), kBuiltin | kRecursive, gensym(label), 0);
}

} // namespace

extern "C" {

short path_expandsearchnames(short n, short reading, long flags)
{
    long c = count();
    if (reading && !(flags & kBuiltin)) {
        if (n < 6)
            n = kFirstUserEntry;
        if (n <= c) {
            long k = n;
            while (k <= c && !empty((*s_entries)[static_cast<size_t>(k - 1)].path))
                ++k;
            n = static_cast<short>(k);
        }
    }
    if (!s_entries) {
        s_entries = new std::vector<searchpath_entry>;
        grow(std::max<long>(16, n));
        c = count();
        if (n <= 0)
            n = 1;
    }
    if (n > c) {
        grow(n);
        return n;
    }
    if (n >= 1)
        return n;
    for (long k = 1; k <= c; ++k)
        if (empty((*s_entries)[static_cast<size_t>(k - 1)].path))
            return static_cast<short>(k);
    grow(c + 10);
    return static_cast<short>(c + 10);
}

short path_setprefstring(short kind, short n, t_symbol *path, long flags, t_symbol *label, short save)
{
    if (!path)
        path = none();
    if (kind == 1) {
        if (path != none())
            path = conformed(path, false);
        short used = path_expandsearchnames(n, s_reading, flags);
        entry_at(used) = {path, label ? label : none(), flags};
        if (used != n)
            save = 1;
        if (used > 1)
            zovcore_get_interface()->filepreferences_update();
    } else if (kind == 3) {
        s_helppath = path;
    } else if (kind == 0) {
        s_startuppath = path;
    }
    if (save && editor_any())
        path_saveprefpaths();
    return 0;
}

short path_getprefstring(short kind, short n, t_symbol **out)
{
    t_symbol *s = nullptr;
    if (kind == 1) {
        path_expandsearchnames(1, 0, 0); // the array exists from here on
        s = entry_at(n).path;
        if (empty(s)) {
            *out = none();
            return 0;
        }
    } else if (kind == 3) {
        s = s_helppath ? s_helppath : none();
    } else if (kind == 0) {
        s = gensym("zov-startup");
    } else {
        s = gensym("");
    }
    *out = s->s_name[0] ? conformed(s, true) : s;
    return 0;
}

short path_getpreflabel(short, short n, t_symbol **out)
{
    path_expandsearchnames(1, 0, 0);
    *out = entry_at(n).label;
    return 0;
}

short path_getprefflags(short, short n, long *out)
{
    path_expandsearchnames(1, 0, 0);
    *out = entry_at(n).flags;
    return 0;
}

short path_getprefsize(short kind)
{
    if (kind != 1)
        return 1;
    long last = 1;
    for (long k = 1; k <= count(); ++k) {
        const searchpath_entry &e = (*s_entries)[static_cast<size_t>(k - 1)];
        if (!empty(e.path) || !empty(e.label))
            last = k;
    }
    return static_cast<short>(last);
}

short path_addpath(short path, short recursive, short entry)
{
    path_build(&path_searchlist, path, recursive);
    if (entry) {
        char name[MAX_PATH_CHARS];
        if (path_topathname(path, "", name) == 0)
            path_setprefstring(1, entry, gensym(name), recursive ? kRecursive : 0, none(), 1);
    }
    return 0;
}

void path_addnamed(long kind, const char *name, short recursive, short)
{
    static t_pathlink **const lists[] = {&path_startuplist, &path_searchlist, nullptr, &path_helplist};
    if (kind < 0 || kind > 3 || !lists[kind])
        return;
    if (short id = folder_named(name))
        path_build(lists[kind], id, recursive);
}

void path_removenamed(short, const char *name)
{
    if (short id = folder_named(name))
        path_removefromlist(&path_searchlist, id);
}

void path_setsearchpath(long argc, const t_atom *argv, short recursive)
{
    long n = 0, i = 0;
    t_symbol *path = none(), *label = none();
    if (argc > 0 && atom_gettype(argv) == ATOM_LONG)
        n = static_cast<long>(atom_getlong(argv)), i = 1;
    if (i < argc && atom_gettype(argv + i) == ATOM_SYMBOL)
        path = atom_getsym(argv + i++);
    if (i < argc && atom_gettype(argv + i) == ATOM_SYMBOL)
        label = atom_getsym(argv + i);
    if (path != none()) {
        if (short id = folder_named(path->s_name))
            path_build(&path_searchlist, id, recursive);
    }
    path_setprefstring(1, static_cast<short>(n), path, recursive ? kRecursive : 0, label, !s_reading);
}

void path_sethelppath(t_symbol *path)
{
    if (path && path != none()) {
        if (short id = folder_named(path->s_name))
            path_build(&path_helplist, id, 1);
    }
    path_setprefstring(3, 0, path ? path : none(), 0, none(), 0);
    if (!s_reading && editor_any())
        path_saveprefpaths();
}

void path_sendapppath(t_symbol *receiver)
{
    t_object *target = receiver ? static_cast<t_object *>(receiver->s_thing) : nullptr;
    char name[MAX_PATH_CHARS];
    if (!target || path_topathname(path_getapppath(), "", name))
        return;
    path_finalseparator(name, pathstyle_slash);
    typedmess(target, gensym(name), 0, nullptr);
}

void path_saveprefpaths(void)
{
    short prefs = 0;
    if (!editor_only() || preferences_path(nullptr, 1, &prefs))
        return;
    t_binbuf *b = textpreferences_open();
    for (long k = kFirstUserEntry; k <= count(); ++k) {
        const searchpath_entry &e = (*s_entries)[static_cast<size_t>(k - 1)];
        if (empty(e.path) && empty(e.label))
            continue;
        t_symbol *sel = gensym(e.flags & kRecursive ? "setsearchpath" : "setsearchpath_nonrecursive");
        textpreferences_add(b, "slss", sel, static_cast<int>(k), e.path, e.label);
    }
    textpreferences_close(b, "zovsearchpaths.txt", prefs);
}

void path_initprefs(void)
{
    path_getprefpaths();
    // The packages' folders come last, in every mode.
    zovcore_get_interface()->packages_path_build();
}

void path_getprefpaths(void)
{
    unsigned flags = zov_target_flags_get();
    if (!(flags & (ZOV_TARGET_ANY_EDITOR | ZOV_TARGET_ZFD | ZOV_TARGET_SERVER)))
        return;
    // No applications folder is known here, so the program's own folder
    // always joins, without its sub-folders.
    if (short app = path_getapppath())
        path_build(&path_searchlist, app, 0);
    s_reading = true;
    textpreferences_read("zovsearchpaths.txt", 0, 0);
    static const char *const docs[] = {"docs", nullptr};
    path_skip_set(true, flags & ZOV_TARGET_ZFD ? docs : nullptr);
    long next = 1;
    short user = path_userzovfolder();
    short shared = path_systemzovfolder();
    builtin_entry(user, "Library", "User Library", &next, true);
    builtin_entry(shared, "Library", "Global Library", &next, true);
    path_skip_set(false, nullptr);
    builtin_entry(path_appsupport_zovfolder(), "Examples", "Examples", &next, false);
    builtin_entry(user, "Snapshots", "Snapshots", &next, false);
    if (short help = folder_named("ORV:/help")) {
        path_build(&path_helplist, help, 1);
        s_helppath = gensym("ORV:/help");
    }
    s_reading = false;
}

short path_searchprefs_reading(void)
{
    return s_reading;
}

}
