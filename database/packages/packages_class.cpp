// The "packages" instance (its "getsubpaths" answers the folders of a
// sub-folder name as path names) and the watcher of the roots, whose bursts
// of changes collapse into one rebuild on the main thread.
#include "database/packages/packages.h"
#include "database/packages/packages_paths.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/filewatcher.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct packagewatcher {
    t_object ob;
    t_object *watchers[17];
    t_qelem *qelem;
};

t_class *s_packages_class = nullptr;
t_class *s_watcher_class = nullptr;
t_object *s_packages_globalobj = nullptr;
packagewatcher *s_package_watcher = nullptr;

t_zov_err packages_getsubpaths(t_object *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return -1;
    const short base = ac > 1 ? static_cast<short>(atom_getlong(av + 1)) : 0;
    linklist *list = packages_createsubpathlist(atom_getsym(av)->s_name, base);
    if (!list)
        return 0;
    const long n = linklist_getsize(list);
    if (n > 0 && rv) {
        std::vector<t_atom> names(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i) {
            char name[MAX_PATH_CHARS] = "";
            path_topathname(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(list, i))), "", name);
            atom_setsym(&names[static_cast<size_t>(i)], gensym(name));
        }
        atom_setobj(rv, atomarray_new(n, names.data()));
    }
    object_free(list);
    return 0;
}

void packagewatcher_qfn(packagewatcher *)
{
    packages_rebuild(1);
}

void packagewatcher_filechanged(packagewatcher *x, t_symbol *, short)
{
    qelem_set(x->qelem);
}

void packagewatcher_free(packagewatcher *x)
{
    for (t_object **w = x->watchers; *w; ++w) {
        filewatcher_stop(*w);
        object_free(*w);
    }
    if (x->qelem)
        qelem_free(x->qelem);
}

void packagewatcher_quittask(void *)
{
    if (s_package_watcher)
        object_free(s_package_watcher);
    s_package_watcher = nullptr;
}

packagewatcher *packagewatcher_new()
{
    auto *x = static_cast<packagewatcher *>(object_alloc(s_watcher_class));
    if (!x)
        return nullptr;
    std::memset(x->watchers, 0, sizeof x->watchers);
    x->qelem = qelem_new(x, fn_cast<method>(packagewatcher_qfn));
    size_t n = 0;
    for (const short *root = packages_roots(); *root && n < 16; ++root)
        if (t_object *w = filewatcher_new(&x->ob, *root, nullptr)) {
            filewatcher_start(w);
            x->watchers[n++] = w;
        }
    quittask_install(fn_cast<method>(packagewatcher_quittask), nullptr);
    return x;
}

} // namespace

extern "C" {

void packages_initclass(void)
{
    if (!s_packages_class) {
        t_class *c = class_new("packages", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(c, fn_cast<method>(packages_getsubpaths), "getsubpaths", ATOM_VARARGS_RESULT, 0);
        class_register(gensym("nobox"), c);
        s_packages_class = c;
        c = class_new("packagewatcher", nullptr, fn_cast<method>(packagewatcher_free), sizeof(packagewatcher),
                      nullptr, 0);
        class_addmethod(c, fn_cast<method>(packagewatcher_filechanged), "filechanged", ATOM_SYMBOL, ATOM_LONG, 0);
        class_register(gensym("nobox"), c);
        s_watcher_class = c;
    }
    if (!s_packages_globalobj)
        s_packages_globalobj = static_cast<t_object *>(object_alloc(s_packages_class));
}

void packages_startwatching(void)
{
    if (!s_package_watcher && s_watcher_class)
        s_package_watcher = packagewatcher_new();
}

void packages_stopwatchers(void)
{
    if (s_package_watcher)
        for (t_object **w = s_package_watcher->watchers; *w; ++w)
            filewatcher_stop(*w);
}

void packages_startwatchers(void)
{
    if (s_package_watcher)
        for (t_object **w = s_package_watcher->watchers; *w; ++w)
            filewatcher_start(*w);
}

void packages_watchroot(short folder)
{
    if (!s_package_watcher)
        return;
    size_t n = 0;
    while (n < 16 && s_package_watcher->watchers[n])
        ++n;
    if (n >= 16)
        return;
    if (t_object *w = filewatcher_new(&s_package_watcher->ob, folder, nullptr)) {
        filewatcher_start(w);
        s_package_watcher->watchers[n] = w;
    }
}

t_object *packages_globalobj(void)
{
    return s_packages_globalobj;
}

long packages_getsubpathcontents(const char *name, const char *extension, short base, linklist **list_out,
                                 t_dictionary **dict_out)
{
    if (list_out)
        *list_out = nullptr;
    if (dict_out)
        *dict_out = nullptr;
    linklist *list = packages_createsubpathlist(name, base);
    // Base name -> entry, sorted by the first letter of the file name.
    t_dictionary *contents = dictionary_new();
    struct found {
        t_symbol *file, *basename;
        short path;
    };
    std::vector<found> entries;
    std::map<t_symbol *, bool> seen;
    for (long i = 0, n = list ? linklist_getsize(list) : 0; i < n; ++i) {
        const short folder = static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(list, i)));
        t_folderstate *state = path_openfolder(folder);
        char file[MAX_PATH_CHARS];
        uint32_t type = 0;
        while (state && path_foldernextfile(state, &type, file, 0)) {
            const char *dot = std::strrchr(file, '.');
            if (!dot || !extension || std::strcmp(dot, extension) != 0)
                continue;
            t_symbol *basename = gensym(std::string(file, static_cast<size_t>(dot - file)).c_str());
            if (seen.count(basename)) {
                warn("multiple %s files named '%s', only the first one will be used", name, basename->s_name);
                continue;
            }
            seen[basename] = true;
            entries.push_back({gensym(file), basename, folder});
        }
        if (state)
            path_closefolder(state);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const found &a, const found &b) {
        return std::tolower(static_cast<unsigned char>(a.file->s_name[0])) <
               std::tolower(static_cast<unsigned char>(b.file->s_name[0]));
    });
    for (const found &e : entries) {
        auto *entry = static_cast<t_packages_subpath_entry *>(sysmem_newptrclear(sizeof(t_packages_subpath_entry)));
        entry->file = e.file;
        entry->basename = e.basename;
        entry->path = e.path;
        dictionary_appendobject_flags(contents, e.basename, reinterpret_cast<t_object *>(entry), CONTAINER_FLAG_MEMORY);
    }
    if (dict_out)
        *dict_out = contents;
    else
        object_free(contents);
    if (list_out)
        *list_out = list;
    else if (list)
        object_free(list);
    return 0;
}

}
