// Dependency lists: what a patcher needs, gathered from its own list, its
// boxes' externals and file usage, the sub-patchers it holds or names, and
// the folders and packages reported; consolidated and written into a
// collective. A refresh copies the entries of unchanged patcher files from
// the last build instead of loading them again.
#include "database/dependency_list.h"

#include "core/object/classes/external_load.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "patcher/documents/jpatcher_save.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "parameters/snapshotlist.h"
#include "ui/editing/dependencies/patcher_dependencies.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/fileformat.h"
#include "zov/fileusage.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systime.h"
#include "zov/xpcoll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr uint32_t fourcc(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

constexpr uint32_t k_folder = fourcc("fold");
constexpr uint32_t k_package = fourcc("pkg@");
constexpr uint32_t k_external = fourcc("iLaX");
constexpr uint32_t k_json = fourcc("JSON");
constexpr uint32_t k_text = fourcc("TEXT");
constexpr uint32_t k_binary = fourcc("zovb");
constexpr uint32_t k_application = fourcc("APPL");

const uint32_t k_externals[] = {k_external};
const uint32_t k_patchers_externals[] = {k_json, k_binary, k_text, fourcc("TrnX"), fourcc("zPrj"), fourcc("zZip"),
                                         fourcc("zLsn"), fourcc("zPak"), k_external, fourcc("zdev"),
                                         fourcc("tDSP"), fourcc("tVDR")};
const uint32_t k_patchers[] = {k_json, k_binary, k_text, fourcc("TrnX"), fourcc("zPrj"), fourcc("zZip"),
                               fourcc("zLsn"), fourcc("zPak"), fourcc("zdev"), fourcc("tDSP"), fourcc("tVDR")};
constexpr short k_npatchers_externals = short(std::size(k_patchers_externals));
constexpr short k_npatchers = short(std::size(k_patchers));

t_class *s_list_class = nullptr;
t_class *s_dependency_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool empty(t_symbol *s)
{
    return !s || !s->s_name[0];
}

bool has_source(t_dependency *e, t_symbol *source)
{
    long n = 0;
    t_atom *av = nullptr;
    if (!e->sources || atomarray_getatoms(e->sources, &n, &av) != 0)
        return false;
    for (long i = 0; i < n; ++i)
        if (atom_getsym(av + i) == source)
            return true;
    return false;
}

void add_source(t_dependency *e, t_symbol *source)
{
    if (empty(source) || has_source(e, source))
        return;
    t_atom a;
    atom_setsym(&a, source);
    atomarray_appendatom(e->sources, &a);
}

t_dependency *dependency_make(t_symbol *name, uint32_t type, short path, long modtime, long size, t_symbol *classname)
{
    auto *e = static_cast<t_dependency *>(object_alloc(s_dependency_class));
    if (!e)
        return nullptr;
    e->name = name;
    e->type = type;
    e->sources = atomarray_new(0, nullptr);
    e->flags = 0;
    e->path = path;
    e->modtime = modtime;
    e->size = size;
    e->classname = classname;
    return e;
}

void free_entries(std::vector<t_dependency *> *entries)
{
    if (!entries)
        return;
    for (t_dependency *e : *entries)
        object_free(e);
    delete entries;
}

// The entry of that name, or of that name with a suffix of one of the types.
t_dependency *findname(std::vector<t_dependency *> *entries, t_symbol *name, const uint32_t *types, short ntypes)
{
    if (!entries || !name)
        return nullptr;
    const size_t len = std::strlen(name->s_name);
    for (t_dependency *e : *entries) {
        if (e->name == name)
            return e;
        const char *other = e->name->s_name;
        if (std::strncmp(other, name->s_name, len) != 0 || other[len] != '.')
            continue;
        for (short t = 0; t < ntypes; ++t) {
            t_symbol *suffixes[64];
            long count = 0;
            fileformat_typetosuffix(types[t], suffixes, &count);
            for (long s = 0; s < count; ++s)
                if (suffixes[s] && std::string(name->s_name) + suffixes[s]->s_name == other)
                    return e;
        }
    }
    return nullptr;
}

// "#CX" is bound to the list only while its reports are evaluated.
void evaluate_reports(t_dependencylist *list, t_binbuf *reports)
{
    t_symbol *cx = sym("#CX");
    void *previous = cx->s_thing;
    cx->s_thing = &list->ob;
    binbuf_eval(reports, 0, nullptr, nullptr);
    cx->s_thing = static_cast<t_object *>(previous);
}

t_dependency *adddependency(t_dependencylist *list, t_symbol *name, short path, const uint32_t *types, short ntypes,
                            long flags, t_symbol *source, t_symbol *classname, bool noinvestigate);
void appendpatcher(t_dependencylist *list, t_object *patcher, t_symbol *source);

// Re-adds what the patcher file brought in last time; a patcher file that
// did not change since is not loaded again.
void copysource(t_dependencylist *list, t_symbol *patcher, std::set<t_symbol *> &copied)
{
    if (!copied.insert(patcher).second)
        return;
    for (t_dependency *p : *list->previous) {
        if (!has_source(p, patcher))
            continue;
        uint64_t now = 0;
        if (p->type != k_folder && p->path)
            path_getfiledatesandsize(p->name->s_name, p->path, nullptr, &now, nullptr, nullptr);
        const bool unchanged = p->modtime && static_cast<uint64_t>(p->modtime) == now;
        const uint32_t type = p->type;
        const bool known = type != 0;
        adddependency(list, p->name, p->path, known ? &type : nullptr, known ? 1 : 0, 0, patcher, p->classname,
                      unchanged);
        if (unchanged && type == k_json)
            copysource(list, p->name, copied);
    }
}

void investigatepatcher(t_dependencylist *list, t_dependency *e)
{
    if (list->previous) {
        for (t_dependency *p : *list->previous) {
            if (p->name == e->name && p->type == e->type && p->modtime && p->modtime == e->modtime) {
                std::set<t_symbol *> copied;
                copysource(list, e->name, copied);
                return;
            }
        }
    }
    auto *patcher = static_cast<t_object *>(primload(e->name->s_name, e->path));
    if (!patcher)
        return;
    appendpatcher(list, patcher, e->name);
    object_free(patcher);
}

void investigatefolder(t_dependencylist *list, t_dependency *e)
{
    short folder = 0;
    if (nameinpath(e->name->s_name, &folder) != 0 || !folder)
        return;
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return;
    const long saved = list->foldermode;
    list->foldermode = 1;
    char item[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(state, &type, item, 0)) {
        if (item[0] == '.' || type == k_application || type == k_folder)
            continue;
        adddependency(list, sym(item), folder, &type, 1, 0, e->name, nullptr, false);
    }
    list->foldermode = saved;
    path_closefolder(state);
}

bool is_patcher_file(t_dependency *e)
{
    if (e->type != k_json && e->type != k_text && e->type != k_binary)
        return false;
    t_symbol *kind = nullptr;
    return filekind_getname(e->name->s_name, e->path, &kind) == 0 && kind == sym("patcher");
}

t_dependency *adddependency(t_dependencylist *list, t_symbol *name, short path, const uint32_t *types, short ntypes,
                            long flags, t_symbol *source, t_symbol *classname, bool noinvestigate)
{
    if (!name)
        return nullptr;
    t_dependency *e = findname(list->entries, name, types, ntypes);
    if (!e) {
        uint32_t type = 0;
        if (std::find(types, types + ntypes, k_folder) != types + ntypes) {
            type = k_folder;
        } else if (path) {
            t_fileinfo info {};
            if (path_extendedfileinfo(name->s_name, path, &info, types, ntypes, 0) == 0)
                type = info.type;
        } else {
            char found[MAX_PATH_CHARS];
            std::snprintf(found, sizeof found, "%s", name->s_name);
            short at = 0;
            if (locatefile_extended(found, &at, &type, types, ntypes) == 0) {
                path = at;
                name = sym(found);
            } else {
                type = 0;
            }
        }
        uint64_t modtime = 0, size = 0;
        if (type != k_folder && path)
            path_getfiledatesandsize(name->s_name, path, nullptr, &modtime, nullptr, &size);
        e = dependency_make(name, type, path, static_cast<long>(modtime), static_cast<long>(size), classname);
        if (!e)
            return nullptr;
        e->flags = list->foldermode ? DEPENDENCY_FLAG_FROMONLYFOLDER : 0;
        list->entries->push_back(e);
        if (!noinvestigate) {
            if (is_patcher_file(e))
                investigatepatcher(list, e);
            else if (type == k_folder)
                investigatefolder(list, e);
        }
    }
    e->flags |= flags;
    if (!list->foldermode)
        e->flags &= ~DEPENDENCY_FLAG_FROMONLYFOLDER;
    add_source(e, source);
    return e;
}

// The external's file name for a class: the name table's, else the class name.
t_symbol *class_file(t_symbol *classname)
{
    char file[512];
    nametab_filename(file, classname);
    return sym(file);
}

void appendbox(t_dependencylist *list, t_object *box)
{
    t_object *o = jbox_get_object(box);
    if (!o)
        return;
    t_symbol *classname = object_classname(o);
    if (classname && classname_isexternal(classname)) {
        t_symbol *file = class_file(classname);
        adddependency(list, file, 0, k_externals, 1, 0, list->source, file != classname ? classname : nullptr,
                      false);
    }
    if (t_binbuf *reports = binbuf_new()) {
        long found = 0;
        fileutils_fileusage(reports, o, box, &found);
        if (found && binbuf_countatoms(reports) > 0) {
            t_symbol *source = classname ? class_file(classname) : sym("");
            if (t_dependency *known = findname(list->entries, source, k_externals, 1))
                source = known->name;
            t_symbol *saved = list->source;
            list->source = source;
            evaluate_reports(list, reports);
            list->source = saved;
        }
        object_free(reports);
    }
    long index = 0;
    while (auto *sub = static_cast<t_object *>(object_subpatcher(o, &index, nullptr))) {
        t_jpatcher *x = jpatcher_cast(sub);
        t_symbol *file = x ? x->p_filename : nullptr;
        if (x && x->p_path && !empty(file))
            adddependency(list, file, x->p_path, k_patchers, k_npatchers, 0, list->source, nullptr, true);
        appendpatcher(list, sub, empty(file) ? list->source : file);
    }
}

void appendpatcher(t_dependencylist *list, t_object *patcher, t_symbol *source)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || x->p_classnamespace != sym("box"))
        return;
    const short saved_default = path_getdefault();
    if (x->p_path) {
        if (!empty(x->p_filename))
            source = x->p_filename;
        else if (empty(source))
            source = list->source;
        path_setdefault(x->p_path, 0);
    }
    t_symbol *saved_source = list->source;
    list->source = source;
    for (long i = 0, n = jpatcher_getnumdependencies(patcher); i < n; ++i) {
        t_symbol *name = nullptr;
        uint32_t type = 0;
        if (jpatcher_getdependencyat(patcher, i, &name, &type) != 0 || !name)
            continue;
        if (!type)
            fileformat_type(name->s_name, &type);
        adddependency(list, name, 0, type ? &type : nullptr, type ? 1 : 0,
                      patcher == list->patcher ? DEPENDENCY_FLAG_EXPLICIT : 0, source, nullptr, false);
    }
    if (auto *snapshots = static_cast<t_object *>(object_method(patcher, sym("getsnapshotlist")))) {
        if (t_binbuf *reports = binbuf_new()) {
            snapshotlist_fileusage(snapshots, reports);
            evaluate_reports(list, reports);
            object_free(reports);
        }
    }
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box))
        appendbox(list, box);
    list->source = saved_source;
    path_setdefault(saved_default, 0);
}

void consolidate(t_dependencylist *list)
{
    std::vector<t_dependency *> &entries = *list->entries;
    auto folder_of = [](t_dependency *e) -> short {
        if (e->type != k_folder)
            return e->path;
        short own = 0;
        return e->path && path_getpath(e->path, e->name->s_name, &own) == 0 ? own : 0;
    };
    for (t_dependency *f : entries) {
        if (f->type != k_folder)
            continue;
        const short folder = folder_of(f);
        if (!folder)
            continue;
        for (t_dependency *e : entries) {
            if (e == f || !(e->flags & (DEPENDENCY_FLAG_FOLDER | DEPENDENCY_FLAG_USAGE4)) ||
                (e->flags & DEPENDENCY_FLAG_COVERED))
                continue;
            const short at = folder_of(e);
            if (at && (at == folder || path_inpath(at, folder)))
                e->flags |= DEPENDENCY_FLAG_COVERED;
        }
    }
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i]->flags & DEPENDENCY_FLAG_COVERED) {
            object_free(entries[i]);
            entries.erase(entries.begin() + static_cast<long>(i));
        }
    }
}

void build(t_dependencylist *list, bool refresh)
{
    if (!list->patcher)
        return;
    if (refresh) {
        free_entries(list->previous);
        list->previous = list->entries;
        list->entries = new std::vector<t_dependency *>;
    }
    appendpatcher(list, list->patcher, sym(""));
    free_entries(list->previous);
    list->previous = nullptr;
    consolidate(list);
}

// File-usage reports, each with the current source.
t_symbol *current_source(t_dependencylist *x)
{
    return x->source ? x->source : sym("");
}

long usage_flags(long flags)
{
    return ((flags & 1) ? DEPENDENCY_FLAG_USAGE1 : 0) | ((flags & 4) ? DEPENDENCY_FLAG_USAGE4 : 0);
}

void list_addfile(t_dependencylist *x, long flags, t_symbol *name, long path)
{
    adddependency(x, name, static_cast<short>(path), k_patchers_externals, k_npatchers_externals, usage_flags(flags),
                  current_source(x), nullptr, false);
}

void list_addfilename(t_dependencylist *x, long flags, t_symbol *name)
{
    adddependency(x, name, 0, k_patchers_externals, k_npatchers_externals, usage_flags(flags), current_source(x),
                  nullptr, false);
}

void list_addfolder(t_dependencylist *x, long path, long option)
{
    char name[MAX_PATH_CHARS] = "";
    short parent = 0;
    if (path_getname(static_cast<short>(path), name, &parent) != 0 || !name[0])
        return;
    const uint32_t type = k_folder;
    adddependency(x, sym(name), parent, &type, 1,
                  DEPENDENCY_FLAG_FOLDER | (option ? DEPENDENCY_FLAG_FOLDEROPTION : 0), current_source(x), nullptr,
                  true);
}

void list_addpackage(t_dependencylist *x, t_symbol *name, t_symbol *source)
{
    dependencylist_addpackagedependency(x, name, source);
}

void list_ignore(t_dependencylist *, t_symbol *, long) {}
void list_ignore_name(t_dependencylist *, t_symbol *) {}

long list_buildtofile(t_dependencylist *)
{
    return -1;
}

void *list_getnamed(t_dependencylist *x, t_symbol *name, const uint32_t *types, long ntypes)
{
    return findname(x->entries, name, types, static_cast<short>(ntypes));
}

void list_funall(t_dependencylist *x, method fn, void *arg)
{
    if (fn)
        for (t_dependency *e : *x->entries)
            fn(e, arg);
}

void *list_new(t_object *patcher)
{
    auto *x = static_cast<t_dependencylist *>(object_alloc(s_list_class));
    if (!x)
        return nullptr;
    x->patcher = patcher;
    x->entries = new std::vector<t_dependency *>;
    x->source = sym("");
    x->foldermode = 0;
    x->previous = nullptr;
    build(x, false);
    return x;
}

void list_free(t_dependencylist *x)
{
    free_entries(x->entries);
    free_entries(x->previous);
    x->entries = x->previous = nullptr;
}

void dependency_free(t_dependency *x)
{
    if (x->sources)
        object_free(x->sources);
    x->sources = nullptr;
}

t_zov_err dependency_attrgetsources(t_dependency *x, t_object *, long *ac, t_atom **av)
{
    long n = 0;
    t_atom *sources = nullptr;
    if (!ac || !av || !x->sources || atomarray_getatoms(x->sources, &n, &sources) != 0)
        return -1;
    if (*ac && *av) {
        if (*ac < n)
            return -1;
    } else {
        *av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(std::max<long>(n, 1)) * sizeof(t_atom)));
        if (!*av)
            return -1;
    }
    for (long i = 0; i < n; ++i)
        atom_setsym(*av + i, atom_getsym(sources + i));
    *ac = n;
    return 0;
}

} // namespace

extern "C" {

void dependency_initclass(void)
{
    if (s_dependency_class)
        return;
    t_class *c = class_new("dependency", nullptr, fn_cast<method>(dependency_free), sizeof(t_dependency), nullptr, 0);
    class_addattr(c, attr_offset_new("name", _sym_symbol, 0, nullptr, nullptr, offsetof(t_dependency, name)));
    class_addattr(c, attr_offset_new("type", _sym_int32, 0, nullptr, nullptr, offsetof(t_dependency, type)));
    class_addattr(c, attribute_new("sources", _sym_symbol, ATTR_FLAG_NO_SET,
                                   fn_cast<method>(dependency_attrgetsources), nullptr));
    class_addattr(c, attr_offset_new("flags", _sym_long, 0, nullptr, nullptr, offsetof(t_dependency, flags)));
    class_addattr(c, attr_offset_new("path", _sym_filepath, 0, nullptr, nullptr, offsetof(t_dependency, path)));
    class_register(sym("nobox"), c);
    s_dependency_class = c;
}

void dependencylist_initclass(void)
{
    if (s_list_class)
        return;
    dependency_initclass();
    t_class *c = class_new("dependencylist", fn_cast<method>(list_new), fn_cast<method>(list_free),
                           sizeof(t_dependencylist), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dependencylist_refresh), "refresh", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dependencylist_getsize), "getsize", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dependencylist_getindex), "getindex", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dependencylist_getfilteredsize), "getfilteredsize", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(list_getnamed), "getnamed", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(list_funall), "funall", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dependencylist_buildcollective), "buildcollective", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(list_buildtofile), "buildtofile", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(list_addfile), "addfile", ATOM_LONG, ATOM_SYMBOL, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(list_addfilename), "addfilename", ATOM_LONG, ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(list_addfilename), "addpathname", ATOM_LONG, ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(list_addfolder), "addfolder", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(list_addpackage), "addpackage", ATOM_SYMBOL, ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(list_ignore), "copyfolder", ATOM_SYMBOL, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(list_ignore_name), "makefolder", ATOM_SYMBOL, 0);
    class_register(sym("nobox"), c);
    s_list_class = c;
}

t_dependencylist *dependencylist_new(t_object *patcher)
{
    dependencylist_initclass();
    return static_cast<t_dependencylist *>(list_new(patcher));
}

void dependencylist_free(t_dependencylist *list)
{
    if (list)
        object_free(list);
}

void dependencylist_refresh(t_dependencylist *list)
{
    if (list)
        build(list, true);
}

long dependencylist_getsize(t_dependencylist *list)
{
    return list && list->entries ? static_cast<long>(list->entries->size()) : 0;
}

t_dependency *dependencylist_getindex(t_dependencylist *list, long index)
{
    if (index < 0 || index >= dependencylist_getsize(list))
        return nullptr;
    return (*list->entries)[static_cast<size_t>(index)];
}

long dependencylist_isexcludedfromcollective(t_dependency *e, long flags)
{
    if (!e)
        return 0;
    if ((flags & 8) && e->type == k_package)
        return 1;
    if (e->type != k_external)
        return 0;
    if ((flags & 1) && classfilename_getproperty(e->name, sym("orvfactoryexternal")) == sym("yes"))
        return 1;
    return classfilename_getproperty(e->name, sym("orvexcludefromcollectives")) == sym("yes") ? 1 : 0;
}

long dependencylist_getfilteredsize(t_dependencylist *list, long flags)
{
    long n = 0;
    for (long i = 0, size = dependencylist_getsize(list); i < size; ++i) {
        t_dependency *e = dependencylist_getindex(list, i);
        if (!dependencylist_isexcludedfromcollective(e, flags) && !(e->type == k_folder && e->path))
            ++n;
    }
    return n;
}

long dependencylist_buildcollective(t_dependencylist *list, t_object *collective, long flags)
{
    auto *coll = reinterpret_cast<t_xpcoll *>(collective);
    if (!list || !coll)
        return 0;
    t_handle h = nullptr;
    if (list->patcher && jpatcher_savetohandle(list->patcher, &h) == 0 && h) {
        t_jpatcher *x = jpatcher_cast(list->patcher);
        t_symbol *name = x ? x->p_filename : nullptr;
        if (empty(name))
            name = jpatcher_get_name(list->patcher);
        if (empty(name))
            name = jpatcher_get_title(list->patcher);
        if (!empty(name))
            xpcoll_addhandle(coll, h, name->s_name, k_json, 0, 0, 17, static_cast<uint32_t>(systime_seconds()));
        sysmem_freehandle(h);
    }
    consolidate(list);
    // The per-entry step adds nothing: the collective holds the patcher text.
    if ((flags & 2) && !object_method(collective, sym("haslowpriority"))) {
        cpost("adding the fake data thingie\n");
        static t_handle fake = [] {
            t_handle block = sysmem_newhandleclear(16);
            return block;
        }();
        if (fake)
            xpcoll_addhandle(coll, fake, "fff888aaakkkeee", fourcc("bJAM"), 0, 0, 0x20,
                             static_cast<uint32_t>(systime_seconds()));
    }
    return 0;
}

t_dependency *dependencylist_addpackagedependency(t_dependencylist *list, t_symbol *name, t_symbol *source)
{
    if (!list || !name)
        return nullptr;
    const uint32_t type = k_package;
    if (t_dependency *e = findname(list->entries, name, &type, 1))
        return e;
    t_dependency *e = dependency_make(name, k_package, 0, 0, 0, nullptr);
    if (!e)
        return nullptr;
    e->flags = DEPENDENCY_FLAG_PACKAGE;
    add_source(e, source);
    list->entries->push_back(e);
    return e;
}

}
