#include "database/dependency_list.h"

#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "ui/editing/dependencies/patcher_dependencies.h"
#include "core/path/files/locatefile.h"
#include "zov/jpatcher_api.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/xpcoll.h"

#include <algorithm>
#include <cstdio>

namespace {

short path_of(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x ? x->p_path : 0;
}

t_symbol *name_of(t_object *patcher)
{
    t_symbol *s = patcher ? jpatcher_get_name(patcher) : nullptr;
    return s ? s : gensym("");
}

void add(t_dependencylist *list, t_symbol *name, short path, long flags, t_symbol *source)
{
    for (t_dependency &e : list->entries)
        if (e.name == name && e.path == path) {
            if (std::find(e.sources.begin(), e.sources.end(), source) == e.sources.end())
                e.sources.push_back(source);
            e.flags |= flags;
            return;
        }
    t_dependency e{name, 0, flags, path, 0, 0, {source}};
    t_fileinfo info{};
    if (path_fileinfo(name->s_name, path, &info) == 0)
        e.type = info.type;
    path_getfiledatesandsize(name->s_name, path, nullptr, &e.modtime, nullptr, &e.size);
    list->entries.push_back(e);
}

long add_abstraction(t_object *patcher, void *arg)
{
    auto *list = static_cast<t_dependencylist *>(arg);
    t_symbol *file = jpatcher_get_filename(patcher);
    const short path = path_of(patcher);
    if (patcher != list->patcher && file && file->s_name[0] && path)
        add(list, file, path, 0, name_of(jpatcher_get_parentpatcher(patcher)));
    return 0;
}

void gather(t_dependencylist *list)
{
    list->entries.clear();
    t_object *p = list->patcher;
    for (long i = 0, n = jpatcher_getnumdependencies(p); i < n; ++i) {
        t_symbol *name = nullptr;
        uint32_t type = 0;
        if (jpatcher_getdependencyat(p, i, &name, &type) != 0 || !name)
            continue;
        char found[MAX_PATH_CHARS];
        std::snprintf(found, sizeof found, "%s", name->s_name);
        short path = 0;
        uint32_t outtype = 0;
        if (locatefile_extended(found, &path, &outtype, type ? &type : nullptr, type ? 1 : 0) == 0)
            add(list, gensym(found), path, DEPENDENCY_FLAG_EXPLICIT, name_of(p));
    }
    long result = 0;
    jpatcher_traverse(p, add_abstraction, list, &result);
}

bool add_file(t_xpcoll *coll, t_symbol *name, short path, uint32_t type, uint64_t modtime)
{
    t_filehandle f = nullptr;
    if (path_opensysfile(name->s_name, path, &f, PATH_READ_PERM) != 0 || !f)
        return false;
    const bool added = xpcoll_addfilehandle(coll, name->s_name, f, type, static_cast<uint32_t>(modtime), 0);
    sysfile_close(f);
    return added;
}

} // namespace

t_dependencylist *dependencylist_new(t_object *patcher)
{
    auto *list = new t_dependencylist{patcher, {}};
    if (patcher)
        gather(list);
    return list;
}

void dependencylist_free(t_dependencylist *list)
{
    delete list;
}

void dependencylist_refresh(t_dependencylist *list)
{
    if (list && list->patcher)
        gather(list);
}

long dependencylist_getsize(t_dependencylist *list)
{
    return list ? static_cast<long>(list->entries.size()) : 0;
}

t_dependency *dependencylist_getindex(t_dependencylist *list, long index)
{
    if (!list || index < 0 || index >= dependencylist_getsize(list))
        return nullptr;
    return &list->entries[static_cast<size_t>(index)];
}

long dependencylist_buildcollective(t_dependencylist *list, t_object *collective, long)
{
    auto *coll = reinterpret_cast<t_xpcoll *>(collective);
    if (!list || !coll)
        return -1;
    long result = 0;
    t_symbol *own = list->patcher ? jpatcher_get_filename(list->patcher) : nullptr;
    const short path = list->patcher ? path_of(list->patcher) : 0;
    if (own && own->s_name[0] && path) {
        t_fileinfo info{};
        path_fileinfo(own->s_name, path, &info);
        if (!add_file(coll, own, path, info.type, 0))
            result = -1;
    }
    for (const t_dependency &e : list->entries)
        if (!add_file(coll, e.name, e.path, e.type, e.modtime))
            result = -1;
    return result;
}
