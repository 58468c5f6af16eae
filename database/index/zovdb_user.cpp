#include "database/index/zovdb_user.h"

#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

bool can_write()
{
    return zovdb_gate() && zovdb_flags().userdb_canwrite;
}

// The slash-style path, or empty when it cannot be made.
std::string conformed(const char *pathname)
{
    if (!pathname || !pathname[0])
        return {};
    char out[MAX_PATH_CHARS] = "";
    if (path_nameconform(pathname, out, 0, 10) != 0)
        return {};
    return out;
}

std::string text_at(t_db_result *r, long record, long field)
{
    const char *t = db_result_numrecords(r) > record ? db_result_string(r, record, field) : nullptr;
    return t ? t : "";
}

// The bundle's conformed path and its modification date in seconds.
bool bundle_of(short path, const char *filename, std::string &conformed_path, uint64_t &modified)
{
    char full[MAX_PATH_CHARS] = "";
    if (!filename || path_topathname(path, filename, full) != 0 || !full[0])
        return false;
    conformed_path = conformed(full);
    modified = 0;
    if (path_getfiledatesandsize(filename, path, nullptr, &modified, nullptr, nullptr) != 0)
        modified = 0;
    return !conformed_path.empty();
}

} // namespace

extern "C" {

void zovdb_user_singleton_add(const char *pathname)
{
    const std::string path = conformed(pathname);
    if (!can_write() || path.empty())
        return;
    const char *values[] = {path.c_str()};
    userdb_query_bound(nullptr, "INSERT OR IGNORE INTO _singletons (_path) VALUES (?)", 1, values);
}

void zovdb_user_singleton_remove(const char *pathname)
{
    const std::string path = conformed(pathname);
    if (!can_write() || path.empty())
        return;
    const char *values[] = {path.c_str()};
    userdb_query_bound(nullptr, "DELETE FROM _singletons WHERE _path = ?", 1, values);
}

long zovdb_user_singleton_exists(const char *pathname)
{
    const std::string path = conformed(pathname);
    if (!zovdb_gate() || path.empty())
        return 0;
    const char *values[] = {path.c_str()};
    t_db_result *r = nullptr;
    userdb_query_bound(&r, "SELECT _id FROM _singletons WHERE _path = ?", 1, values);
    const long found = db_result_numrecords(r) > 0 ? 1 : 0;
    if (r)
        object_free(r);
    return found;
}

t_atomarray *zovdb_user_singleton_getall(void)
{
    if (!zovdb_gate())
        return nullptr;
    t_db_result *r = nullptr;
    userdb_query_bound(&r, "SELECT _path FROM _singletons", 0, nullptr);
    std::vector<t_atom> paths;
    for (long i = 0, n = db_result_numrecords(r); i < n; ++i) {
        t_atom a;
        atom_setsym(&a, gensym(text_at(r, i, 0).c_str()));
        paths.push_back(a);
    }
    if (r)
        object_free(r);
    return paths.empty() ? nullptr : atomarray_new(static_cast<long>(paths.size()), paths.data());
}

long zovdb_user_singleton_import(t_atomarray *paths)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!paths || atomarray_getatoms(paths, &ac, &av) != ERR_NONE)
        return 0;
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_SYMBOL)
            zovdb_user_singleton_add(atom_getsym(av + i)->s_name);
    return 0;
}

void zovdb_user_singleton_drop(void)
{
    if (can_write())
        userdb_query_bound(nullptr, "DELETE FROM _singletons", 0, nullptr);
}

void zovdb_user_singleton_purge(void)
{
    if (!can_write())
        return;
    t_db_result *r = nullptr;
    userdb_query_bound(&r, "SELECT _path FROM _singletons", 0, nullptr);
    std::vector<std::string> covered;
    for (long i = 0, n = db_result_numrecords(r); i < n; ++i) {
        const std::string path = text_at(r, i, 0);
        short folder = 0;
        char name[MAX_PATH_CHARS] = "";
        if (path_frompathname(path.c_str(), &folder, name) == 0 && name[0] && path_canaddpath(folder) == 0)
            covered.push_back(path);
    }
    if (r)
        object_free(r);
    if (covered.empty())
        return;
    userdb_query_bound(nullptr, "BEGIN", 0, nullptr);
    for (const std::string &path : covered) {
        const char *values[] = {path.c_str()};
        userdb_query_bound(nullptr, "DELETE FROM _singletons WHERE _path = ?", 1, values);
    }
    userdb_query_bound(nullptr, "COMMIT", 0, nullptr);
}

void userdb_reset_validatedexterns(void)
{
    if (can_write())
        userdb_query_bound(nullptr, "DELETE FROM _validatedexterns;", 0, nullptr);
}

void userdb_external_bundleload_markaschecked(short path, const char *filename)
{
    std::string bundle;
    uint64_t modified = 0;
    if (!can_write() || !bundle_of(path, filename, bundle, modified))
        return;
    char date[32] = "";
    db_util_datetostring(static_cast<t_ptr_uint>(modified), date);
    const char *values[] = {bundle.c_str(), date};
    userdb_query_bound(nullptr, "INSERT OR REPLACE INTO _validatedexterns (_path, _moddate) VALUES (?, ?)", 2, values);
}

long userdb_external_bundleload_alreadychecked(short path, const char *filename)
{
    std::string bundle;
    uint64_t modified = 0;
    if (!zovdb_gate() || !bundle_of(path, filename, bundle, modified))
        return 0;
    const char *values[] = {bundle.c_str()};
    t_db_result *r = nullptr;
    if (userdb_query_bound(&r, "SELECT _moddate FROM _validatedexterns WHERE _path = ?", 1, values) != 0 ||
        db_result_numrecords(r) == 0) {
        if (r)
            object_free(r);
        return 0;
    }
    const t_ptr_uint recorded = db_result_datetimeinseconds(r, 0, 0);
    object_free(r);
    return recorded && modified && recorded == static_cast<t_ptr_uint>(modified) ? 1 : 0;
}

long zovdb_user_tags_apply(t_object *tags, const char *name, const char *filename, const char *path,
                           const char *kind, const char *package, const char *project)
{
    if (!zovdb_gate() || !tags)
        return -1;
    const char *text = zovdb_tags_tostring(tags);
    const char *row[] = {text, filename, path};
    t_zov_err err =
        zovdb_query_bound_nofb(nullptr, "UPDATE _things SET _tags = ? WHERE _filename = ? AND _path = ?", 3, row);
    if (err != 0 || !can_write())
        return err;
    const char *meta[] = {name, filename, kind, package, text, project};
    userdb_query_bound(nullptr,
                       "INSERT INTO _filemeta (_name, _filename, _kind, _package, _tags, _project) SELECT ?1, ?2, ?3, "
                       "?4, ?5, ?6 WHERE NOT EXISTS (SELECT 1 FROM _filemeta WHERE _name = ?1 AND _filename = ?2 AND "
                       "_kind = ?3 AND _package = ?4 AND _project = ?6)",
                       6, meta);
    return userdb_query_bound(nullptr,
                              "UPDATE _filemeta SET _tags = ?5 WHERE _name = ?1 AND _filename = ?2 AND _kind = ?3 "
                              "AND _package = ?4 AND _project = ?6",
                              6, meta);
}

long zovdb_user_tags_doset(t_object *tags, const char *filename, const char *folder, long mode)
{
    if (!zovdb_gate() || !tags || !filename || !folder)
        return -1;
    const char *key[] = {filename, folder};
    t_db_result *r = nullptr;
    zovdb_query_bound_nofb(&r,
                           "SELECT _name, _filename, _path, _kind, _package, _tags, _status FROM _things WHERE "
                           "_filename = ? AND _path = ?",
                           2, key);
    if (db_result_numrecords(r) == 0) {
        if (r)
            object_free(r);
        return -1;
    }
    const std::string name = text_at(r, 0, 0), file = text_at(r, 0, 1), path = text_at(r, 0, 2),
                      kind = text_at(r, 0, 3), package = text_at(r, 0, 4), stored = text_at(r, 0, 5),
                      status = text_at(r, 0, 6);
    object_free(r);
    const size_t at = status.find("project:");
    const std::string project = at == std::string::npos ? "" : status.substr(at + 8, 511);
    t_object *list = tags;
    t_object *made = nullptr;
    if (mode == 1 || mode == 2) {
        made = zovdb_tags_new();
        zovdb_tags_fromstring(made, stored.c_str(), ",");
        if (mode == 2)
            zovdb_tags_remove_fromtags(made, tags);
        else
            zovdb_tags_append_fromtags(made, tags);
        list = made;
    }
    const long err = zovdb_user_tags_apply(list, name.c_str(), file.c_str(), path.c_str(), kind.c_str(),
                                           package.c_str(), project.c_str());
    if (made)
        object_free(made);
    return err;
}

long zovdb_user_tags_set(t_atomarray *files, const char *tags, char **out)
{
    if (!zovdb_gate())
        return -1;
    if (!zovdb_flags().userdb_canwrite)
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    if (!files || atomarray_getatoms(files, &ac, &av) != ERR_NONE || ac == 0)
        return -1;
    t_object *list = zovdb_tags_new();
    zovdb_tags_fromstring(list, tags ? tags : "", ",");
    long result = -1;
    for (long i = 0; i < ac; ++i) {
        auto *file = static_cast<t_dictionary *>(atom_getobjclass(av + i, gensym("dictionary")));
        const char *filename = nullptr, *path = nullptr;
        if (!file || dictionary_getstring(file, gensym("filename"), &filename) != ERR_NONE ||
            dictionary_getstring(file, gensym("path"), &path) != ERR_NONE)
            continue;
        result = zovdb_user_tags_doset(list, filename, path, 0);
        if (out && result == 0) {
            const char *text = zovdb_tags_tostring(list);
            if (*out)
                sysmem_freeptr(*out);
            *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(std::strlen(text) + 1)));
            std::strcpy(*out, text);
        }
    }
    object_free(list);
    return result;
}

}
