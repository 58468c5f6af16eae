#include "database/index/zovdb_config.h"

#include "core/path/paths/pathcache.h"
#include "database/index/fakeobject_index.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "database/packages/packages.h"
#include "database/packages/packages_paths.h"
#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/external.h"
#include "zov/linklist.h"
#include "zov/class.h"
#include "zov/sched.h"
#include "zov/dictionary_text.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/packages.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr size_t k_config_size = 4096;

std::mutex s_filters_mutex;
// Folder path -> kind -> filter name; ordered by path.
std::map<t_symbol *, std::map<t_symbol *, t_symbol *>> s_hash_filters;
std::mutex s_exclusions_mutex;
std::set<t_symbol *> s_exclusions;

std::string s_app_created, s_app_modified;

// Runs of white space become one space and the end is trimmed; single
// quotes are doubled when the text goes into a quoted SQL literal.
std::string collapse_space(const char *text, bool double_quotes)
{
    std::string out;
    for (const char *p = text; *p; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            if (out.empty() || out.back() != ' ')
                out += ' ';
            continue;
        }
        out += *p;
        if (*p == '\'' && double_quotes)
            out += '\'';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char *atom_text(const t_atom *a)
{
    if (a->a_type == ATOM_SYMBOL)
        return atom_getsym(a)->s_name;
    if (a->a_type == ATOM_OBJECT && atom_getobj(a) && object_classname(atom_getobj(a)) == gensym("string"))
        return string_getptr(static_cast<t_string *>(atom_getobj(a)));
    return nullptr;
}

std::string entry_text(t_dictionary *d, const char *key)
{
    const char *text = nullptr;
    if (dictionary_getstring(d, gensym(key), &text) == 0 && text)
        return text;
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == 0 && s)
        return s->s_name;
    return "";
}

// The entries of an array key.
template <typename F>
void each_atom(t_dictionary *d, const char *key, F fn)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != 0)
        return;
    for (long i = 0; i < ac; ++i)
        fn(av + i);
}

void app_dates()
{
    if (!s_app_created.empty())
        return;
    uint64_t c = 0, m = 0;
    path_getfiledatesandsize(path_getappfilename(), path_getapppath(), &c, &m, nullptr, nullptr);
    char text[32];
    db_util_datetostring(c, text);
    s_app_created = text;
    db_util_datetostring(m, text);
    s_app_modified = text;
}

std::string folder_name(short folder);

// The folder of every installed package, slash style without a final "/".
std::vector<std::string> package_roots()
{
    std::vector<std::string> out;
    linklist *list = zovdb_config_initpackagepaths();
    if (!list)
        return out;
    for (long i = 0, n = linklist_getsize(list); i < n; ++i)
        out.push_back(string_getptr(static_cast<t_string *>(linklist_getindex(list, i))));
    object_free(list);
    return out;
}

// The conformed (slash-style) path name of a folder, without a final "/".
std::string folder_name(short folder)
{
    char name[MAX_PATH_CHARS], conformed[MAX_PATH_CHARS];
    if (!folder || path_topathname(folder, "", name) != 0 || !name[0])
        return "";
    path_nameconform(name, conformed, 0, 10);
    std::string out = conformed;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// The filter paths of a "package@NAME:/path" text: every installed
// package's for "*", the configuration folder's package's for "this", else
// the named one's; the text itself when the package is not found. A path
// that is not a package path is used as it stands.
std::vector<std::string> filter_paths(const std::string &text, short folder)
{
    const std::string prefix = "package@";
    if (text.compare(0, prefix.size(), prefix) != 0)
        return {text};
    std::string rest = text.substr(prefix.size());
    rest = rest.substr(0, rest.find_first_of("\t\n"));
    const size_t colon = rest.find(':');
    if (colon == std::string::npos)
        return {text};
    std::string package = rest.substr(0, colon);
    const std::string below = rest.substr(colon + 1);
    if (package == "*") {
        std::vector<std::string> out;
        for (const std::string &root : package_roots()) {
            short found = 0;
            char file[MAX_PATH_CHARS];
            if (path_frompathname((root + below).c_str(), &found, file) == 0 && found && !file[0])
                out.push_back(root + below);
        }
        return out;
    }
    if (package == "this") {
        char name[512];
        if (!zovdb_path2package(folder_name(folder).c_str(), folder, name))
            return {text};
        package = name;
    }
    short vol = packages_getpackagepath(package.c_str());
    const std::string base = folder_name(vol);
    if (base.empty())
        return {text};
    return {base + below};
}

void apply_filters(t_dictionary *config, short folder)
{
    each_atom(config, "filters", [folder](const t_atom *a) {
        auto *entry = a->a_type == ATOM_OBJECT ? static_cast<t_dictionary *>(atom_getobj(a)) : nullptr;
        if (!entry)
            return;
        const std::string filter = entry_text(entry, "filter");
        const std::string path = entry_text(entry, "path");
        const std::string kind = entry_text(entry, "kind");
        if (filter.empty() || path.empty() || kind.empty())
            return;
        const bool every = path.compare(0, 10, "package@*:") == 0;
        for (const std::string &each : filter_paths(path, folder)) {
            std::string stored = each;
            if (!every && !each.empty() && each[0] != '*') {
                char conformed[MAX_PATH_CHARS];
                path_nameconform(each.c_str(), conformed, 0, 10);
                stored = conformed;
            }
            if (!stored.empty())
                zovdb_filter(gensym(filter.c_str()), gensym(stored.c_str()), gensym(kind.c_str()));
        }
    });
}

void apply_exclusions(t_dictionary *config)
{
    each_atom(config, "exclusions", [](const t_atom *a) {
        const char *name = atom_text(a);
        if (name && name[0]) {
            std::lock_guard<std::mutex> l(s_exclusions_mutex);
            s_exclusions.insert(gensym(name));
        }
    });
}

void apply_internals(t_dictionary *config)
{
    const std::string added = zovdb_update_datetime();
    each_atom(config, "internals", [&](const t_atom *a) {
        const char *name = atom_text(a);
        if (!name || !name[0])
            return;
        char help[512] = "";
        nametab_helpname(help, gensym(name));
        const char *key[] = {name};
        t_db_result *r = nullptr;
        zovdb_query_bound_nofb(&r, "SELECT _id FROM _things WHERE _name = ? AND _typedesc = 'Internal object'", 1,
                               key);
        const bool known = db_result_numrecords(r) > 0;
        if (r)
            object_free(r);
        if (known) {
            zovdb_query_bound_nofb(nullptr,
                                   "UPDATE _things SET _status = '' WHERE _name = ? AND _typedesc = 'Internal object'",
                                   1, key);
        } else {
            const char *row[] = {name, help[0] ? help : name, s_app_created.c_str(), s_app_modified.c_str(),
                                 added.c_str()};
            zovdb_query_bound_nofb(nullptr,
                                   "INSERT INTO _things (_name, _filename, _kind, _typedesc, _created, _modified, "
                                   "_added, _used, _desc, _tags, _package, _status) VALUES (?, ?, 'object', "
                                   "'Internal object', ?, ?, ?, 0, '', '', 'Zov', '')",
                                   5, row);
        }
        const char *alias[] = {s_app_created.c_str(), s_app_modified.c_str(), name};
        zovdb_query_bound_nofb(nullptr,
                               "UPDATE _things SET _status = '', _typedesc = 'Internal object', _created = ?, "
                               "_modified = ?, _package = 'Zov' WHERE _kind = 'object' AND _aliasof = ?",
                               3, alias);
    });
}

// "An object row of that name": kind "object", type empty or 'iLaX'.
bool object_row_exists(const char *name)
{
    const char *key[] = {name};
    t_db_result *r = nullptr;
    zovdb_query_bound_nofb(&r,
                           "SELECT _id FROM _things WHERE _name = ? AND _kind = 'object' AND (_type IS NULL OR _type "
                           "= '' OR _type = 'iLaX')",
                           1, key);
    const bool found = db_result_numrecords(r) > 0;
    if (r)
        object_free(r);
    return found;
}

// The keys of an object key, with their values.
template <typename F>
void each_entry(t_dictionary *config, const char *key, F fn)
{
    t_object *inner = nullptr;
    if (dictionary_getdictionary(config, gensym(key), &inner) != 0 || !inner)
        return;
    auto *d = reinterpret_cast<t_dictionary *>(inner);
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != 0 || !keys)
        return;
    for (long i = 0; i < n; ++i) {
        t_atom value;
        if (dictionary_getatom(d, keys[i], &value) == 0)
            fn(keys[i], &value);
    }
    dictionary_freekeys(d, n, keys);
}

t_dictionary *as_dictionary(const t_atom *a)
{
    t_object *o = a->a_type == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(a)) : nullptr;
    return o && object_classname(o) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

std::string type_text(uint32_t type)
{
    char text[5];
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((type >> (24 - 8 * i)) & 0xff);
    text[4] = 0;
    return text;
}

void apply_externals(t_dictionary *config)
{
    const std::string added = zovdb_update_datetime();
    uint32_t types[TYPELIST_MAXTYPES];
    short ntypes = 0;
    typelist_make(types, 2, &ntypes);
    each_entry(config, "externals", [&](t_symbol *name, const t_atom *value) {
        t_dictionary *entry = as_dictionary(value);
        const std::string object = entry ? entry_text(entry, "object") : "";
        if (object.empty() || object.size() >= MAX_FILENAME_CHARS)
            return;
        char file[MAX_FILENAME_CHARS];
        std::snprintf(file, sizeof file, "%s", object.c_str());
        short folder = 0;
        uint32_t type = 0;
        if (locatefile_extended(file, &folder, &type, types, ntypes) != 0)
            return;
        const std::string path = folder_name(folder);
        std::string package = entry_text(entry, "package");
        if (package.empty()) {
            char found[512];
            if (zovdb_path2package(path.c_str(), folder, found))
                package = found;
        }
        uint64_t c = 0, m = 0;
        path_getfiledatesandsize(file, folder, &c, &m, nullptr, nullptr);
        char created[32], modified[32];
        db_util_datetostring(c, created);
        db_util_datetostring(m, modified);
        const char *dot = std::strrchr(file, '.');
        t_symbol *desc = dot ? fileformat_suffixtodesc(gensym(dot)) : nullptr;
        if (object_row_exists(name->s_name))
            return;
        const std::string kind = type_text(type);
        const char *row[] = {name->s_name, file,     path.c_str(),    kind.c_str(),   desc ? desc->s_name : "",
                             created,      modified, added.c_str(),   package.c_str()};
        zovdb_query_bound_nofb(nullptr,
                               "INSERT INTO _things (_name, _filename, _path, _kind, _type, _typedesc, _created, "
                               "_modified, _added, _used, _desc, _tags, _package, _status) VALUES (?, ?, ?, "
                               "'object', ?, ?, ?, ?, ?, 0, '', '', ?, '')",
                               9, row);
    });
}

void apply_aliases(t_dictionary *config)
{
    each_entry(config, "aliases", [](t_symbol *alias, const t_atom *value) {
        const char *of = atom_text(value);
        if (!of || !of[0] || object_row_exists(alias->s_name))
            return;
        const char *row[] = {alias->s_name, of};
        zovdb_query_bound_nofb(nullptr,
                               "INSERT INTO _things (_name, _kind, _used, _tags, _status, _aliasof) VALUES (?, "
                               "'object', 0, '', 'stub', ?)",
                               2, row);
    });
}

void index_search_row(const char *name, const char *kind)
{
    const char *key[] = {name, kind};
    zovdb_query_bound_nofb(nullptr,
                           "INSERT OR REPLACE INTO _search (docid, _name, _kind) SELECT _id as docid, _name, _kind "
                           "FROM _things WHERE _name = ? AND _kind = ?",
                           2, key);
}

// Confirms the row of that name and kind, or inserts it from the rest.
void confirm_or_insert(const char *name, const char *kind, const char *typedesc, const char *package,
                       const char *meta)
{
    const char *key[] = {name, kind};
    t_db_result *r = nullptr;
    zovdb_query_bound_nofb(&r, "SELECT _id FROM _things WHERE _name = ? AND _kind = ?", 2, key);
    const bool known = db_result_numrecords(r) > 0;
    if (r)
        object_free(r);
    if (known) {
        zovdb_query_bound_nofb(nullptr, "UPDATE _things SET _status = '' WHERE _name = ? AND _kind = ?", 2, key);
    } else {
        const std::string added = zovdb_update_datetime();
        const char *row[] = {name, name, kind, typedesc, s_app_created.c_str(), s_app_modified.c_str(),
                             added.c_str(), package, meta};
        zovdb_query_bound_nofb(nullptr,
                               "INSERT INTO _things (_name, _filename, _kind, _typedesc, _created, _modified, "
                               "_added, _used, _desc, _tags, _package, _status, _meta) VALUES (?, ?, ?, ?, ?, ?, "
                               "?, 0, '', '', ?, '', ?)",
                               9, row);
    }
    index_search_row(name, kind);
}

void apply_operators(t_dictionary *config)
{
    each_entry(config, "tarnobjects", [](t_symbol *key, const t_atom *value) {
        const char *prefix = "tarnobject_";
        if (std::strncmp(key->s_name, prefix, std::strlen(prefix)) != 0 || value->a_type != ATOM_OBJECT)
            return;
        char desc[256];
        std::snprintf(desc, sizeof desc, "Tarn operator (%s)", key->s_name + std::strlen(prefix));
        long n = 0;
        t_atom *names = nullptr;
        t_object *array = static_cast<t_object *>(atom_getobj(value));
        if (!array || object_classname(array) != gensym("atomarray") ||
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &n, &names) != 0)
            return;
        for (long i = 0; i < n; ++i)
            if (const char *name = atom_text(names + i); name && name[0])
                confirm_or_insert(name, key->s_name, desc, "Tarn", "");
    });
}

void apply_fakeobjects(t_dictionary *config)
{
    each_entry(config, "fakeobjects", [](t_symbol *name, const t_atom *value) {
        t_dictionary *d = as_dictionary(value);
        if (!d)
            return;
        // The values are bound, so the quotes stay as they are.
        char *json = dictionary_object_stringify(d, 0);
        const std::string meta = collapse_space(json ? json : "", false);
        if (json)
            sysmem_freeptr(json);
        const std::string package = entry_text(d, "package");
        confirm_or_insert(name->s_name, "fakeobject", "Object", package.c_str(), meta.c_str());
    });
}

void apply_metadata(t_dictionary *config)
{
    t_object *metadata = nullptr;
    if (dictionary_getdictionary(config, gensym("metadata"), &metadata) != 0 || !metadata)
        return;
    each_entry(reinterpret_cast<t_dictionary *>(metadata), "tags", [](t_symbol *tag, const t_atom *value) {
        t_object *array = value->a_type == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(value)) : nullptr;
        long n = 0;
        t_atom *objects = nullptr;
        if (!array || tag == gensym("") || object_classname(array) != gensym("atomarray") ||
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &n, &objects) != 0)
            return;
        for (long i = 0; i < n; ++i) {
            t_dictionary *entry = as_dictionary(objects + i);
            const std::string kind = entry ? entry_text(entry, "kind") : "";
            if (kind.empty())
                continue;
            each_atom(entry, "names", [&](const t_atom *a) {
                const char *name = atom_text(a);
                if (!name || !name[0])
                    return;
                if (t_object *thing = dbthing_get_withdbid(name, kind.c_str(), 0))
                    zovdb_tags_append(dbthing_gettags(thing), tag->s_name);
            });
        }
    });
}

void apply_tags(t_dictionary *config)
{
    each_atom(config, "tags", [](const t_atom *a) {
        auto *entry = a->a_type == ATOM_OBJECT ? static_cast<t_dictionary *>(atom_getobj(a)) : nullptr;
        if (!entry)
            return;
        const std::string name = entry_text(entry, "name"), kind = entry_text(entry, "kind"),
                          tag = entry_text(entry, "tag");
        if (name.empty() || kind.empty() || tag.empty())
            return;
        if (t_object *thing = dbthing_get_withdbid(name.c_str(), kind.c_str(), 0))
            zovdb_tags_append(dbthing_gettags(thing), tag.c_str());
    });
}

// The meta text of an export compiler object with a help page.
std::string helpname_meta(const std::string &helpname)
{
    std::string quoted;
    for (const char c : helpname) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return "{ \"helpname\" : \"" + quoted + "\" }";
}

std::string tag_text(t_dictionary *tags)
{
    t_object *list = zovdb_tags_new();
    if (!list)
        return "";
    long n = 0;
    t_symbol **keys = nullptr;
    if (tags && dictionary_getkeys_ordered(tags, &n, &keys) == 0) {
        for (long i = 0; i < n; ++i)
            zovdb_tags_append(list, keys[i]->s_name);
        dictionary_freekeys(tags, n, keys);
    }
    const char *text = zovdb_tags_tostring(list);
    std::string out = text ? text : "";
    object_free(list);
    return out;
}

void insert_pexoobject(t_symbol *name, t_dictionary *d)
{
    const std::string classname = entry_text(d, "classname"), digest = entry_text(d, "digest"),
                      helpname = entry_text(d, "helpname");
    t_object *tags = nullptr;
    dictionary_getdictionary(d, gensym("tags"), &tags);
    const std::string tagged = tag_text(reinterpret_cast<t_dictionary *>(tags));
    const std::string meta = helpname.empty() ? "" : helpname_meta(helpname);
    const std::string added = zovdb_update_datetime();
    const char *row[] = {name->s_name, classname.empty() ? name->s_name : classname.c_str(),
                         s_app_created.c_str(), s_app_modified.c_str(), added.c_str(), digest.c_str(),
                         tagged.c_str(), meta.c_str()};
    zovdb_query_bound_nofb(nullptr,
                           "INSERT INTO _things (_name, _filename, _kind, _typedesc, _created, _modified, _added, "
                           "_used, _desc, _tags, _package, _status, _meta) VALUES (?, ?, 'pexoobject', "
                           "'Pexo Object', ?, ?, ?, 0, ?, ?, 'Pexo', '', ?)",
                           8, row);
}

void acquire_deferred(void *, t_symbol *, long, t_atom *)
{
    zovdb_acquirepexoobjects();
}

} // namespace

extern "C" {

void zovdb_addpexoobjects(t_dictionary *objects)
{
    if (!zovdb_gate())
        return;
    app_dates();
    zovdb_query_nofb(nullptr, "DELETE from _things WHERE _kind = 'pexoobject';");
    if (!objects)
        return;
    zovdb_update_datetime_set();
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(objects, &n, &keys) == 0) {
        for (long i = 0; i < n; ++i) {
            t_object *entry = nullptr;
            if (dictionary_getdictionary(objects, keys[i], &entry) == 0 && entry)
                insert_pexoobject(keys[i], reinterpret_cast<t_dictionary *>(entry));
        }
        dictionary_freekeys(objects, n, keys);
    }
    // The compiler's reference pages are indexed with its package.
    const short package = packages_getpackagepath("Pexo");
    short docs = 0;
    if (package && path_getpath(package, "docs", &docs) == 0 && docs) {
        const zovdb_folder_request request{docs, 2, nullptr, nullptr, gensym("Pexo"), nullptr};
        zovdb_addfolder_ext(&request);
    }
}

void zovdb_acquirepexoobjects(void)
{
    auto ready = reinterpret_cast<long (*)(long)>(gensym("##pexobuildserver_ready##")->s_thing);
    auto *refdict = gensym("##pexo_refdict##")->s_thing;
    if (!ready || !ready(0) || !refdict || object_classname(refdict) != gensym("dictionary"))
        return;
    zovdb_addpexoobjects(reinterpret_cast<t_dictionary *>(refdict));
}

void zovdb_config(void)
{
    if (!zovdb_gate() || !zovdb_flags().zovdb_canwrite || zovdb_update_running())
        return;
    t_database *db = zovdb_getdb_start_internal(0);
    if (!db)
        return;
    app_dates();
    {
        std::lock_guard<std::mutex> l(s_filters_mutex);
        s_hash_filters.clear();
    }
    {
        std::lock_guard<std::mutex> l(s_exclusions_mutex);
        s_exclusions.clear();
    }
    short interfaces = 0;
    if (path_sysnameinpath("interfaces", &interfaces) != 0)
        interfaces = 0;
    // The application's own folder first, then the packages'.
    linklist *folders = packages_createsubpathlist_ext("interfaces", interfaces ? interfaces : 0, nullptr);
    if (!folders) {
        zovdb_getdb_stop(0);
        return;
    }
    zovdb_flushvolatile();
    std::string previous;
    {
        t_db_result *r = nullptr;
        db_query_direct(db, &r, "SELECT _value FROM _environment WHERE _key = 'config'");
        if (db_result_numrecords(r) > 0 && db_result_string(r, 0, 0))
            previous = db_result_string(r, 0, 0);
        if (r)
            object_free(r);
    }
    std::string record;
    auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
    for (long i = 0, n = linklist_getsize(folders); i < n; ++i) {
        const short folder = static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(folders, i)));
        char *signature = nullptr;
        if (!cache || pathcache_fast_getfoldersignature(cache, folder, &signature) != 0 || !signature) {
            if (signature)
                sysmem_freeptr(signature);
            continue;
        }
        t_dictionary *file = nullptr;
        t_object *inner = nullptr;
        if (dictionary_read("zov.db.json", folder, &file) == 0 && file &&
            dictionary_getdictionary(file, gensym("zovdb"), &inner) == 0 && inner) {
            auto *config = reinterpret_cast<t_dictionary *>(inner);
            apply_filters(config, folder);
            apply_exclusions(config);
            // A package folder whose signature the record holds is unchanged
            // since its rows were made; the application's own is applied on
            // every pass.
            if (folder == interfaces || previous.find(signature) == std::string::npos) {
                apply_externals(config);
                apply_aliases(config);
                apply_internals(config);
                apply_operators(config);
                apply_fakeobjects(config);
            }
            apply_tags(config);
            apply_metadata(config);
        }
        if (file)
            object_free(file);
        record += signature;
        record += ' ';
        sysmem_freeptr(signature);
    }
    object_free(folders);
    if (!record.empty() && record.size() < k_config_size) {
        const char *values[] = {record.c_str()};
        db_query_bound(db, nullptr, "INSERT INTO _environment ('_key', '_value') VALUES ('config', ?)", 1, values);
    }
    fakeobject_zovdb_add();
    zovdb_getdb_stop(0);
    defer_low(nullptr, reinterpret_cast<method>(reinterpret_cast<void (*)()>(acquire_deferred)), nullptr, 0, nullptr);
}

void zovdb_config_free(void)
{
    {
        std::lock_guard<std::mutex> l(s_filters_mutex);
        s_hash_filters.clear();
    }
    std::lock_guard<std::mutex> l(s_exclusions_mutex);
    s_exclusions.clear();
}

void zovdb_filter(t_symbol *filter, t_symbol *path, t_symbol *kind)
{
    if (!filter || !path || !kind)
        return;
    std::lock_guard<std::mutex> l(s_filters_mutex);
    s_hash_filters[path][kind] = filter;
}

long zovdb_getfiltered_kinds(t_symbol *folder, t_dictionary **kinds, short *include)
{
    if (kinds)
        *kinds = nullptr;
    if (include)
        *include = 0;
    if (!folder)
        return 0;
    static t_symbol *const ignore = gensym("ignore");
    static t_symbol *const folder_kind = gensym("folder");
    static t_symbol *const any = gensym("*");
    t_dictionary *copy = nullptr;
    {
        std::lock_guard<std::mutex> l(s_filters_mutex);
        if (s_hash_filters.empty())
            return 0;
        auto exact = s_hash_filters.find(folder);
        if (exact != s_hash_filters.end()) {
            // An ignored folder is skipped itself, not only the folders
            // whose paths begin with its own.
            auto rule = exact->second.find(folder_kind);
            if (rule != exact->second.end() && rule->second == ignore)
                return -1;
            copy = dictionary_new();
            for (const auto &[kind, name] : exact->second)
                dictionary_appendsym(copy, kind, name);
        } else {
            const std::string path = folder->s_name;
            for (const auto &[key, rules] : s_hash_filters) {
                const std::string k = key->s_name;
                bool applies = path.compare(0, k.size(), k) == 0;
                if (!applies && k.size() >= 3 && k.compare(0, 2, "*/") == 0) {
                    const std::string tail = k.substr(1);
                    const size_t at = path.find(tail);
                    applies = at != std::string::npos &&
                              (at + tail.size() == path.size() || path[at + tail.size()] == '/');
                }
                if (!applies)
                    continue;
                auto rule = rules.find(folder_kind);
                if (rule == rules.end())
                    rule = rules.find(any);
                if (rule != rules.end() && rule->second == ignore)
                    return -1;
            }
        }
    }
    if (copy) {
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys(copy, &n, &keys);
        for (long i = 0; i < n; ++i) {
            t_symbol *value = nullptr;
            dictionary_getsym(copy, keys[i], &value);
            if (value == gensym("include") && include)
                *include = 1;
        }
        if (keys)
            dictionary_freekeys(copy, n, keys);
        if (kinds)
            *kinds = copy;
        else
            object_free(copy);
    }
    return 0;
}

long zovdb_excluded(const char *basename)
{
    if (!basename)
        return 0;
    std::lock_guard<std::mutex> l(s_exclusions_mutex);
    return s_exclusions.count(gensym(basename)) ? 1 : 0;
}

long zovdb_path2package(const char *path, short pathid, char *package)
{
    if (package)
        package[0] = 0;
    if (!package)
        return 0;
    if (t_symbol *owner = pathid ? packages_packagenameofpath(pathid) : nullptr) {
        std::snprintf(package, 512, "%s", owner->s_name);
        return 1;
    }
    if (!path)
        return 0;
    static std::string user_packages, shared_packages;
    static std::once_flag once;
    std::call_once(once, [] {
        char name[MAX_PATH_CHARS], conformed[MAX_PATH_CHARS];
        for (auto [root, out] : {std::pair{path_userzovfolder(), &user_packages},
                                 std::pair{path_systemzovfolder(), &shared_packages}})
            if (root && path_topathname(root, "packages", name) == 0 && name[0]) {
                path_nameconform(name, conformed, 0, 10);
                *out = lower(conformed);
            }
    });
    const std::string own = path;
    const std::string low = lower(own);
    auto begins = [&](const std::string &p) { return !p.empty() && low.compare(0, p.size(), p) == 0; };
    if (low.find("/packages/") != std::string::npos &&
        (begins("orv:/packages/") || begins("./packages/") || begins(user_packages) || begins(shared_packages))) {
        const size_t at = low.find("packages/") + 9;
        const std::string name = own.substr(at, std::min(own.find('/', at), own.size()) - at).substr(0, 511);
        if (!name.empty()) {
            std::snprintf(package, 512, "%s", name.c_str());
            return 1;
        }
    }
    if (!begins("orv:/") && !begins("./"))
        return 0;
    auto has = [&](std::initializer_list<const char *> parts, const char *end) {
        for (const char *p : parts)
            if (low.find(p) != std::string::npos)
                return true;
        const size_t n = std::strlen(end);
        return low.size() >= n && low.compare(low.size() - n, n, end) == 0;
    };
    const char *name = has({"/sonra-", "/sonra/"}, "/sonra")            ? "Sonra"
                       : has({"/vidra-", "/vdr-", "/vidra/"}, "/vidra") ? "Vidra"
                       : has({"/z4d-", "/z4d/"}, "/z4d")                ? "Zov for Dova"
                                                                        : "Zov";
    std::snprintf(package, 512, "%s", name);
    return 1;
}

linklist *zovdb_config_initpackagepaths(void)
{
    linklist *folders = packages_createsubpathlist_ext(".", 0, nullptr);
    if (!folders)
        return nullptr;
    linklist *roots = linklist_new_readonly(1);
    for (long i = 0, n = linklist_getsize(folders); i < n; ++i) {
        const std::string name =
            folder_name(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(folders, i))));
        if (!name.empty())
            linklist_append(roots, string_new(name.c_str()));
    }
    object_free(folders);
    if (linklist_getsize(roots) == 0) {
        object_free(roots);
        return nullptr;
    }
    return roots;
}

char *zovdb_collapsejsonstring(const char *text)
{
    const std::string out = collapse_space(text ? text : "", true);
    char *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(out.size() + 1)));
    std::memcpy(copy, out.c_str(), out.size() + 1);
    return copy;
}

}
