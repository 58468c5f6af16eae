#include "database/index/zovdb_config.h"

#include "core/path/paths/pathcache.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary_text.h"
#include "zov/nametab.h"
#include "zov/object.h"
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

// Least form: only the application's own "interfaces" folder is read (no
// package folders yet), and of its keys the filters, exclusions, internals
// and tags.

namespace {

constexpr size_t k_config_size = 4096;

std::mutex s_filters_mutex;
// Folder path -> kind -> filter name; ordered by path.
std::map<t_symbol *, std::map<t_symbol *, t_symbol *>> s_hash_filters;
std::mutex s_exclusions_mutex;
std::set<t_symbol *> s_exclusions;

std::string s_app_created, s_app_modified;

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

void apply_filters(t_dictionary *config)
{
    each_atom(config, "filters", [](const t_atom *a) {
        auto *entry = a->a_type == ATOM_OBJECT ? static_cast<t_dictionary *>(atom_getobj(a)) : nullptr;
        if (!entry)
            return;
        const std::string filter = entry_text(entry, "filter");
        const std::string path = entry_text(entry, "path");
        const std::string kind = entry_text(entry, "kind");
        if (filter.empty() || path.empty() || kind.empty())
            return;
        std::string stored = path;
        if (path[0] != '*') {
            char conformed[MAX_PATH_CHARS];
            path_nameconform(path.c_str(), conformed, 0, 10);
            stored = conformed;
        }
        zovdb_filter(gensym(filter.c_str()), gensym(stored.c_str()), gensym(kind.c_str()));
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

} // namespace

extern "C" {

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
    if (path_sysnameinpath("interfaces", &interfaces) != 0 || !interfaces) {
        zovdb_getdb_stop(0);
        return;
    }
    zovdb_flushvolatile();
    std::string record;
    auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
    char *signature = nullptr;
    t_dictionary *file = nullptr;
    if (cache && pathcache_fast_getfoldersignature(cache, interfaces, &signature) == 0 && signature &&
        dictionary_read("zov.db.json", interfaces, &file) == 0 && file) {
        t_object *inner = nullptr;
        if (dictionary_getdictionary(file, gensym("zovdb"), &inner) == 0 && inner) {
            auto *config = reinterpret_cast<t_dictionary *>(inner);
            apply_filters(config);
            apply_exclusions(config);
            // The application's own folder is applied on every pass.
            apply_internals(config);
            apply_tags(config);
        }
        record += signature;
        record += ' ';
    }
    if (file)
        object_free(file);
    if (signature)
        sysmem_freeptr(signature);
    if (!record.empty() && record.size() < k_config_size) {
        const char *values[] = {record.c_str()};
        db_query_bound(db, nullptr, "INSERT INTO _environment ('_key', '_value') VALUES ('config', ?)", 1, values);
    }
    zovdb_getdb_stop(0);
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

long zovdb_path2package(const char *path, short, char *package)
{
    if (package)
        package[0] = 0;
    if (!path || !package)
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

char *zovdb_collapsejsonstring(const char *text)
{
    std::string out;
    for (const char *p = text ? text : ""; *p; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            if (out.empty() || out.back() != ' ')
                out += ' ';
            continue;
        }
        out += *p;
        if (*p == '\'')
            out += '\'';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    char *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(out.size() + 1)));
    std::memcpy(copy, out.c_str(), out.size() + 1);
    return copy;
}

}
