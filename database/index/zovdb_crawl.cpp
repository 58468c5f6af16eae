#include "database/index/zovdb_crawl.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "core/path/paths/pathcache.h"
#include "database/index/zovdb_config.h"
#include "database/index/zovdb_harvest_json.h"
#include "database/index/zovdb_harvest_xml.h"
#include "database/index/zovdb_metadata.h"
#include "database/index/zovdb_object_rows.h"
#include "database/index/zovdb_things.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

// What the kind of a file decides.
enum class harvest { none, json, xml };

struct kind_class {
    const char *kind;
    harvest how;
    bool metadata; // queued for the metadata pass
    bool search;   // gets a full-text row (objects follow their own rule)
    bool hidable;  // the exclusion table applies
};

constexpr kind_class k_kinds[] = {
    {"patcher", harvest::json, false, true, true},      {"helpfile", harvest::json, false, false, true},
    {"tarndsp", harvest::json, false, true, true},      {"tarnvdr", harvest::json, false, true, true},
    {"project", harvest::json, false, true, true},      {"snippetfile", harvest::json, true, true, true},
    {"clipping", harvest::json, false, true, true},     {"reffile", harvest::xml, false, false, true},
    {"tutorial", harvest::xml, false, true, false},     {"vignette", harvest::xml, false, true, false},
    {"object", harvest::none, false, false, true},       {"audioplugin", harvest::none, true, true, false},
    {"zovfordova", harvest::none, true, true, false},   {"zovsnapshot", harvest::none, true, false, false},
    {"audiofile", harvest::none, true, false, false},   {"tarnexpr", harvest::none, false, true, false},
};

const kind_class *class_of(t_symbol *kind)
{
    if (!kind)
        return nullptr;
    for (const kind_class &c : k_kinds)
        if (std::strcmp(c.kind, kind->s_name) == 0)
            return &c;
    return nullptr;
}

void default_pathbuild()
{
    zovcore_get_interface()->packages_path_build();
}

void (*s_pathbuild)(void) = default_pathbuild;

bool skipped_name(const char *name)
{
    return !name[0] || name[0] == '.' || std::strncmp(name, "_orv_", 5) == 0;
}

std::string first_text(t_db_result *r, long field)
{
    const char *t = db_result_numrecords(r) > 0 ? db_result_string(r, 0, field) : nullptr;
    return t ? t : "";
}

// Runs the package path build on the main thread and waits, testing the
// stop flag: the registry and the search list are the main thread's. One
// update thread runs at a time, so one flag serves.
std::atomic<bool> s_pathbuild_done{false};

void pathbuild_on_main_thread()
{
    s_pathbuild_done = false;
    defer_low(nullptr, fn_cast<method>(+[](void *, t_symbol *, short, t_atom *) {
                  s_pathbuild();
                  s_pathbuild_done = true;
              }),
              nullptr, 0, nullptr);
    while (!s_pathbuild_done && !(zovdb_flags().kill_update & 1))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void worker_finalize(void *, t_symbol *, short, t_atom *)
{
    zovdb_notify(nullptr);
}

// The conformed "examples" folder of the application support folder, with
// a final separator: files below it are tagged as examples.
const std::string &examples_path()
{
    static const std::string path = [] {
        char name[MAX_PATH_CHARS] = "";
        const short support = path_appsupport_zovfolder();
        if (!support || path_topotentialname(support, "examples", name, 0) != 0 || !name[0])
            return std::string();
        char conformed[MAX_PATH_CHARS];
        zovdb_pathname_conform(name, conformed);
        std::string out = conformed;
        if (!out.empty() && out.back() != '/')
            out += '/';
        return out;
    }();
    return path;
}

bool below_examples(const char *folder)
{
    const std::string &examples = examples_path();
    if (std::strncmp(folder, "./", 2) == 0)
        return true;
    std::string dir = std::string(folder) + "/";
    return !examples.empty() && dir.size() >= examples.size() &&
           strncasecmp(dir.c_str(), examples.c_str(), examples.size()) == 0;
}

// The harvest of a new or changed file and the row's update with it.
void harvest_file(const zovdb_insert_record &record, t_symbol *kind, harvest how, const std::string &status,
                  const char *modified, const std::string &id, t_object *tags)
{
    char description[1024] = "";
    char *text = nullptr, *icon = nullptr, *package = nullptr;
    if (how == harvest::json)
        zovdb_harvest_json(record.filename, record.path, record.row_id, kind, description, tags, &text, &icon);
    else
        zovdb_harvest_xml(record.filename, record.path, record.row_id, kind, description, tags, &text,
                          record.package, &package);
    if (below_examples(record.folderpath))
        zovdb_tags_append(tags, "orvexample");
    std::string sql = "UPDATE _things SET _modified = ?, _status = ?, _desc = ?, _tags = ?, _text = ?";
    std::vector<const char *> values = {modified, status.c_str(), description, zovdb_tags_tostring(tags),
                                        text ? text : ""};
    if (icon) {
        sql += ", _icon = ?";
        values.push_back(icon);
    }
    if (package) {
        sql += ", _package = ?";
        values.push_back(package);
    }
    sql += " WHERE _id = ?";
    values.push_back(id.c_str());
    zovdb_query_bound_nofb(nullptr, sql.c_str(), static_cast<long>(values.size()), values.data());
    for (char *owned : {text, icon, package})
        if (owned)
            sysmem_freeptr(owned);
    if (!zovdb_flags().initial_build && std::strcmp(kind->s_name, "patcher") == 0 &&
        std::strstr(zovdb_tags_tostring(tags), "abstraction")) {
        const char *which[] = {id.c_str()};
        zovdb_query_bound_nofb(nullptr,
                               "INSERT INTO _autocomplete (_id, _kind, _tags, _desc) SELECT _id, _kind, _tags, _desc "
                               "FROM _things WHERE _id = ?",
                               1, which);
    }
}

void abort_update()
{
    cpost("Zov: aborting zovdb update\n");
    zovdb_getdb_stop(0);
    zovdb_enablenotifications(1);
}

} // namespace

void zovdb_crawl_set_pathbuild(void (*build)(void))
{
    s_pathbuild = build ? build : default_pathbuild;
}

extern "C" {

void zovdb_update_do(void *)
{
    auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
    if (!zovdb_getdb_start_internal(0))
        return;
    zovdb_run_flags &f = zovdb_flags();
    while (!f.kill_update && !f.update_ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (f.kill_update) {
        abort_update();
        return;
    }
    zovdb_validate_db_paths();
    zovdb_flushorphans();
    zovdb_flushpackages();
    t_pathlink *copy = nullptr;
    path_copylist(path_searchlist, &copy);
    long n = 0;
    for (t_pathlink *l = copy; l; l = l->l_next)
        ++n;
    path_freelist(copy);
    const float divisor = static_cast<float>(n + 1);
    copy = nullptr;
    path_copylist(path_searchlist, &copy);
    long i = 0;
    t_atom_long last = -1;
    int pause = 0;
    for (t_pathlink *l = copy; l && !(f.kill_update & 1); l = l->l_next) {
        ++i;
        zovdb_folder_request request{};
        request.path = l->l_path;
        char *signature = nullptr;
        if (!cache || pathcache_fast_getfoldersignature(cache, l->l_path, &signature) != 0 || !signature) {
            signature = static_cast<char *>(sysmem_newptrclear(16));
            std::snprintf(signature, 16, "<null>");
        }
        zovdb_transaction_start();
        zovdb_addfolder_do(&request, signature);
        zovdb_transaction_end();
        t_atom_long progress = static_cast<t_atom_long>(std::floor(static_cast<double>(i / divisor) * 100.0));
        if (progress != last) {
            last = progress;
            zovdb_notify(&progress);
        }
        if (pause == 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            pause = 0;
        } else {
            ++pause;
        }
        sysmem_freeptr(signature);
    }
    path_freelist(copy);
    if (f.kill_update == 1) {
        abort_update();
        return;
    }
    short projects = 0;
    if (const short user = path_userzovfolder(); user && path_getpath(user, "Projects", &projects) == 0 && projects) {
        zovdb_folder_request request{};
        request.path = projects;
        request.flags = 2;
        request.kind = gensym("project");
        zovdb_addfolder_ext(&request);
    }
    zovdb_appendsnippets();
    if (f.initial_build)
        pathbuild_on_main_thread();
    if (f.kill_update == 1) {
        abort_update();
        return;
    }
    zovdb_addfolder_thread();
    zovdb_metadata_harvest_thread();
    zovdb_finalize(nullptr);
    zovdb_getdb_stop(0);
}

void zovdb_worker_thread(void)
{
    zovdb_run_flags &f = zovdb_flags();
    if (f.kill_worker)
        return;
    zovdb_update_datetime_set();
    zovdb_enablenotifications(0);
    zovdb_transaction_start();
    bool worked = false;
    while (!f.kill_worker) {
        const long folders = zovdb_addfolder_thread();
        const long files = zovdb_metadata_harvest_thread();
        if (!folders && !files)
            break;
        worked = true;
    }
    zovdb_transaction_end();
    zovdb_enablenotifications(1);
    if (!f.kill_worker && worked)
        defer_low(nullptr, fn_cast<method>(worker_finalize), nullptr, 0, nullptr);
}

long zovdb_addfolder_thread(void)
{
    if (!zovdb_gate())
        return 0;
    std::vector<zovdb_folder_request> queue;
    zovdb_folder_queue_take(queue);
    if (zovdb_flags().freeing)
        return 0;
    auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
    for (const zovdb_folder_request &request : queue) {
        if (zovdb_flags().freeing)
            break;
        char *signature = nullptr;
        auto *owner_cache = request.owner ? reinterpret_cast<t_pathcache_fast *>(request.owner) : cache;
        if (!owner_cache || pathcache_fast_getfoldersignature(owner_cache, request.path, &signature) != 0 ||
            !signature) {
            signature = static_cast<char *>(sysmem_newptrclear(16));
            std::snprintf(signature, 16, "<null>");
        }
        zovdb_transaction_start();
        zovdb_addfolder_do(&request, signature);
        zovdb_transaction_end();
        sysmem_freeptr(signature);
    }
    if (!queue.empty())
        zovdb_tag_dequeue();
    return queue.empty() ? 0 : 1;
}

long zovdb_addfolder_do(const zovdb_folder_request *request, const char *signature)
{
    if (!request)
        return -1;
    t_database *db = zovdb_getdb_start_internal(0);
    if (!db)
        return -1;
    struct release {
        ~release() { zovdb_getdb_stop(0); }
    } held;
    char name[MAX_PATH_CHARS] = "";
    short parent = 0;
    path_getname(request->path, name, &parent);
    if (skipped_name(name))
        return 0;
    std::string folder;
    if (!zovdb_conformed_folder(request->path, folder))
        return 0;
    const std::string pattern = "*" + folder.substr(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
    t_dictionary *rules = nullptr;
    short include = 0;
    if (zovdb_getfiltered_kinds(gensym(folder.c_str()), &rules, &include) != 0)
        return 0;
    if (!rules && !include && zovdb_getfiltered_kinds(gensym(pattern.c_str()), &rules, &include) != 0)
        return 0;
    struct free_rules {
        t_dictionary *&d;
        ~free_rules()
        {
            if (d)
                object_free(d);
        }
    } owned{rules};
    if (rules && dictionary_hasentry(rules, gensym("*")))
        return 0;

    // The update and worker threads may both be given a folder (the path
    // cache queues what it adds): one folder's change test and its record
    // are one step, or both insert it.
    static std::mutex folder_mutex;
    std::lock_guard<std::mutex> one_at_a_time(folder_mutex);
    const char *values[3] = {folder.c_str(), signature, nullptr};
    t_db_result *r = nullptr;
    db_query_bound(db, &r, "SELECT _id, _signature FROM _paths WHERE _fullpath = ?", 1, values);
    std::string row_id;
    if (db_result_numrecords(r) > 0) {
        row_id = first_text(r, 0);
        if (first_text(r, 1) == signature) {
            object_free(r);
            values[1] = row_id.c_str();
            const char *same[] = {signature, row_id.c_str()};
            db_query_bound(db, nullptr, "UPDATE _paths SET _signature = ? WHERE _id = ?", 2, same);
            return 0;
        }
    }
    if (r)
        object_free(r);
    t_folderstate *state = path_openfolder(request->path);
    if (!state)
        return 0;
    db_query_bound(db, nullptr, "UPDATE _things SET _status = 'orphan' WHERE _path = ?", 1, values);
    std::string package;
    if (request->package && request->package->s_name[0])
        package = std::string(request->package->s_name).substr(0, 512);
    else if (char found[512]; zovdb_path2package(folder.c_str(), request->path, found))
        package = found;
    long result = 0;
    uint32_t type = 0;
    char entry[MAX_PATH_CHARS];
    while (path_foldernextfile(state, &type, entry, 0)) {
        if (request->kind) {
            t_symbol *kind = nullptr;
            filekind_getname(entry, request->path, &kind);
            if (kind != request->kind)
                continue;
        }
        if (skipped_name(entry))
            continue;
        zovdb_insert_record record{};
        record.filename = entry;
        record.path = request->path;
        record.type = type;
        record.folderpath = folder.c_str();
        record.package = package.c_str();
        record.kind = request->kind;
        record.kindrules = rules;
        record.include = include;
        record.project = (request->flags & 1) ? request->project : nullptr;
        record.index = db;
        result = zovdb_insertfile(&record);
    }
    path_closefolder(state);
    if (row_id.empty()) {
        db_query_bound(db, nullptr, "INSERT INTO _paths (_fullpath, _signature) VALUES (?, ?)", 2, values);
    } else {
        const char *update[] = {signature, row_id.c_str()};
        db_query_bound(db, nullptr, "UPDATE _paths SET _signature = ? WHERE _id = ?", 2, update);
    }
    return result;
}

long zovdb_insertfile(zovdb_insert_record *record)
{
    if (!zovdb_gate() || !record)
        return 0;
    if (record->type == FILETYPE_FOLDER)
        return -1;
    t_database *db = record->index ? record->index : zovdb_getdb_start_internal(0);
    if (!db)
        return -1;
    struct release {
        bool own;
        ~release()
        {
            if (own)
                zovdb_getdb_stop(0);
        }
    } held{record->index == nullptr};

    t_symbol *kind = nullptr;
    filekind_getname(record->filename, record->path, &kind);
    if (!kind)
        kind = gensym("");
    if (record->kindrules) {
        t_symbol *rule = nullptr;
        dictionary_getsym(record->kindrules, kind, &rule);
        if (record->include ? rule != gensym("include") : rule == gensym("ignore"))
            return 0;
    }
    const kind_class *cls = class_of(kind);
    // A plug-in's row names it as its maker does; the disk keeps it sanitized.
    const bool plugin = std::strcmp(kind->s_name, "audioplugin") == 0;
    char file[MAX_PATH_CHARS];
    if (plugin)
        path_desanitizeplugname(record->filename, file);
    else
        std::snprintf(file, sizeof file, "%s", record->filename);
    char created[32] = "", modified[32] = "";
    uint64_t c = 0, m = 0;
    if (path_getfiledatesandsize(record->filename, record->path, &c, &m, nullptr, nullptr) == 0) {
        db_util_datetostring(c, created);
        db_util_datetostring(m, modified);
    }
    char base[512];
    std::snprintf(base, sizeof base, "%s", record->filename);
    fileformat_stripsuffix(base, &record->type, 1);
    if (plugin) {
        char decoded[MAX_PATH_CHARS];
        path_desanitizeplugname(base, decoded);
        std::snprintf(base, sizeof base, "%.511s", decoded);
    }
    std::string typedesc;
    t_symbol *suffix = nullptr;
    if (fileformat_typelist_findtype(record->filename, &suffix) && suffix)
        if (t_symbol *desc = fileformat_suffixtodesc(suffix))
            typedesc = desc->s_name;
    // A double suffix such as a reference page's is its type's, not ".xml"'s.
    if (typedesc.empty()) {
        char own[FILEFORMAT_SUFFIX_SIZE] = "";
        fileformat_typesuffix(record->filename, own, &record->type, 1);
        if (t_symbol *desc = own[0] ? fileformat_suffixtodesc(gensym(own)) : nullptr)
            typedesc = desc->s_name;
    }
    std::string status;
    if (cls && cls->hidable && zovdb_excluded(base)) {
        status = "hidden";
    } else if (record->project && record->project->s_name[0]) {
        if (std::strcmp(kind->s_name, "folder") == 0)
            return 0;
        if (std::strcmp(kind->s_name, "project") != 0)
            status = std::string("project:") + std::string(record->project->s_name).substr(0, 512);
    }
    const char *key[] = {base, file, record->folderpath};
    t_db_result *found = nullptr;
    if (!zovdb_flags().initial_build)
        db_query_bound(db, &found,
                       "SELECT _id, _modified, _tags, _package FROM _things WHERE _name = ? AND _filename = ? AND "
                       "_path = ?",
                       3, key);
    char type[8] = "";
    fileformat_typetostring(record->type, type);
    const std::string added = zovdb_update_datetime();
    const bool object = std::strcmp(kind->s_name, "object") == 0;
    const zovdb_object_file object_file{base,    file,     record->folderpath, type,
                                        typedesc.c_str(), created, modified, added.c_str(), record->package};
    std::string id;
    bool changed = true;
    if (db_result_numrecords(found) > 0) {
        id = first_text(found, 0);
        // A page may name a package other than its folder's, which only its
        // harvest reads: such a row is harvested again whenever its folder is
        // walked, or the folder's package written below would replace it.
        changed = first_text(found, 1) != modified ||
                  (cls && cls->how == harvest::xml && first_text(found, 3) != record->package);
        if (object) {
            zovdb_object_rows_refresh(db, object_file, status, id);
        } else {
            const char *update[] = {modified, status.c_str(), record->package, id.c_str()};
            db_query_bound(db, nullptr, "UPDATE _things SET _modified = ?, _status = ?, _package = ? WHERE _id = ?",
                           4, update);
        }
    } else {
        const char *row[] = {base,     file,          record->folderpath, kind->s_name, type,
                             typedesc.c_str(), created, modified, added.c_str(), status.c_str(), record->package};
        t_db_result *inserted = nullptr;
        db_query_bound(db, &inserted,
                       "INSERT INTO _things (_name, _filename, _path, _kind, _type, _typedesc, _created, _modified, "
                       "_added, _used, _tags, _status, _package) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', ?, ?) "
                       "RETURNING _id",
                       11, row);
        id = first_text(inserted, 0);
        if (inserted)
            object_free(inserted);
        if (object && !id.empty())
            zovdb_object_rows_insert(db, object_file);
    }
    if (found)
        object_free(found);
    record->row_id = id.empty() ? 0 : std::strtoll(id.c_str(), nullptr, 10);
    if (cls && cls->metadata && changed && record->row_id > 0)
        zovdb_metadata_schedule(record);
    struct owned_tags {
        t_object *list = nullptr;
        ~owned_tags()
        {
            if (list)
                object_free(list);
        }
    } tags;
    bool retag = false;
    if (cls && cls->how != harvest::none && changed && record->row_id > 0) {
        tags.list = zovdb_tags_new();
        harvest_file(*record, kind, cls->how, status, modified, id, tags.list);
        retag = cls->how == harvest::xml;
    }
    if (cls && cls->search && record->row_id > 0) {
        const char *which[] = {id.c_str()};
        db_query_bound(db, nullptr,
                       "INSERT OR REPLACE INTO _search (docid, _name, _desc, _filtertext, _kind, _tags) SELECT _id as "
                       "docid, _name, _desc, _filtertext, _kind, _tags FROM _things WHERE _id = ?",
                       1, which);
    }
    const char *project = record->project ? record->project->s_name : "";
    if (char *user = zovdb_user_tags_get(base, file, kind->s_name, record->package, project)) {
        if (user[0]) {
            if (tags.list)
                object_free(tags.list);
            tags.list = zovdb_tags_new();
            zovdb_tags_fromstring(tags.list, user, ",");
            retag = true;
        }
        sysmem_freeptr(user);
    }
    const char *tagtext = tags.list ? zovdb_tags_tostring(tags.list) : "";
    if (tagtext[0] && record->row_id > 0) {
        dbthing_set(base, kind->s_name, record->row_id, tagtext);
        if (retag && record->single)
            zovdb_tag_dequeue();
    }
    return 0;
}

long zovdb_addfile(const char *pathname, t_atom_long *id)
{
    if (!zovdb_gate() || !zovdb_flags().zovdb_canwrite || !pathname)
        return -1;
    t_database *db = zovdb_getdb_start_internal(0);
    if (!db)
        return -1;
    short path = 0;
    char name[MAX_PATH_CHARS];
    if (path_frompathname(pathname, &path, name) != 0 || !name[0]) {
        zovdb_getdb_stop(0);
        return -1;
    }
    zovdb_update_datetime_set();
    std::string folder;
    zovdb_conformed_folder(path, folder);
    t_fileinfo info{};
    path_extendedfileinfo(name, path, &info, nullptr, 0, 0);
    zovdb_insert_record record{};
    record.filename = name;
    record.path = path;
    record.type = info.type;
    record.folderpath = folder.c_str();
    record.package = "";
    record.single = 1;
    record.index = db;
    zovdb_transaction_start();
    const long err = zovdb_insertfile(&record);
    zovdb_transaction_end();
    zovdb_getdb_stop(0);
    if (err == 0 && id)
        *id = record.row_id;
    return err;
}

long zovdb_removefile(const char *pathname)
{
    if (!zovdb_gate() || !pathname || std::strlen(pathname) > 2048)
        return -1;
    char name[MAX_PATH_CHARS] = "";
    path_namefrompathname(pathname, name);
    const std::string full = pathname;
    const size_t n = std::strlen(name);
    if (!n || full.size() <= n || full.compare(full.size() - n, n, name) != 0 || full[full.size() - n - 1] != '/')
        return -1;
    char folder[MAX_PATH_CHARS];
    path_nameconform(full.substr(0, full.size() - n).c_str(), folder, 0, 10);
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const char *key[] = {name, dir.c_str()};
    t_db_result *r = nullptr;
    zovdb_query_bound_nofb(&r, "SELECT DISTINCT _id FROM _things WHERE _filename = ? AND _path = ?", 2, key);
    const std::string id = first_text(r, 0);
    if (r)
        object_free(r);
    if (id.empty())
        return -1;
    const char *which[] = {id.c_str()};
    zovdb_query_bound_nofb(nullptr, "DELETE FROM _things WHERE _id = ?", 1, which);
    zovdb_query_bound_nofb(nullptr, "DELETE FROM _search WHERE docid = ?", 1, which);
    return 0;
}

void *zovdb_addfolder(short path)
{
    zovdb_folder_request request{};
    request.path = path;
    zovdb_addfolder_ext(&request);
    return nullptr;
}

void zovdb_removefolder(short path)
{
    zovdb_removefolder_recursive(path, 0);
}

// Converts in every mode: snapshot file references and dependency caches
// keep their paths in this form under the runtime flags too.
char *zovdb_pathname_conform(const char *pathname, char *out)
{
    if (!out)
        return out;
    out[0] = 0;
    if (!pathname)
        return out;
    static const char *const plugin_marks[] = {"ORV_AU:/", "ORV_VST:/", "ORV_VST3:/", "/AudioUnits", "/VSTs",
                                               "/VST3s"};
    for (const char *mark : plugin_marks)
        if (std::strstr(pathname, mark)) {
            path_nameconform(pathname, out, 0, 11);
            if (out[0])
                return out;
            break;
        }
    for (long type : {4L, 7L, 2L, 3L, 1L}) {
        out[0] = 0;
        path_nameconform(pathname, out, 0, type);
        if (out[0])
            return out;
    }
    std::snprintf(out, MAX_PATH_CHARS, "%s", pathname);
    return out;
}

long zovdb_escape_singlequotes(const char *text, char **out)
{
    if (!out)
        return 0;
    *out = const_cast<char *>(text);
    if (!text || !std::strchr(text, '\''))
        return 0;
    std::string doubled;
    for (const char *p = text; *p; ++p) {
        doubled += *p;
        if (*p == '\'')
            doubled += '\'';
    }
    *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(doubled.size() + 1)));
    std::memcpy(*out, doubled.c_str(), doubled.size() + 1);
    return 1;
}

char *zovdb_user_tags_get(const char *name, const char *filename, const char *kind, const char *package,
                          const char *project)
{
    const char *key[] = {name, filename, kind, package ? package : "", project ? project : ""};
    t_db_result *r = nullptr;
    userdb_query_bound(&r,
                       "SELECT _tags FROM _filemeta WHERE _name = ? AND _filename = ? AND _kind = ? AND _package = ? "
                       "AND _project = ?",
                       5, key);
    char *copy = nullptr;
    if (db_result_numrecords(r) > 0)
        if (const char *t = db_result_string(r, 0, 0)) {
            copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(std::strlen(t) + 1)));
            std::strcpy(copy, t);
        }
    if (r)
        object_free(r);
    return copy;
}

void zovdb_object_typed(t_symbol *, t_symbol *name)
{
    if (!zovdb_gate() || !zovdb_flags().zovdb_canwrite || !name)
        return;
    t_database *db = zovdb_getdb_start_internal(0);
    if (!db)
        return;
    zovdb_enablenotifications(0);
    std::string text = name->s_name;
    const char *blank = "\t\n ";
    text.erase(0, text.find_first_not_of(blank));
    const size_t end = text.find_last_not_of(blank);
    text.erase(end == std::string::npos ? 0 : end + 1);
    for (char &ch : text)
        if (ch == '"')
            ch = '\'';
    const char *key[] = {text.c_str()};
    db_query_bound(db, nullptr,
                   "UPDATE _things SET _used = _used + 1 WHERE _name = ? AND (_kind = 'patcher' OR _kind = 'object')",
                   1, key);
    zovdb_enablenotifications(1);
    zovdb_getdb_stop(0);
}

void zovdb_tag(const char *name, const char *kind, const char *tag)
{
    if (!zovdb_gate() || !name || !kind)
        return;
    if (t_object *thing = dbthing_get_withdbid(name, kind, 0))
        if (tag && tag[0])
            zovdb_tags_append(dbthing_gettags(thing), tag);
    zovdb_tag_dequeue();
}

}

bool zovdb_conformed_folder(short path, std::string &out)
{
    char name[MAX_PATH_CHARS];
    if (path_topathname(path, "", name) != 0 || !name[0])
        return false;
    char conformed[MAX_PATH_CHARS];
    path_nameconform(name, conformed, 0, 10);
    out = conformed;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return !out.empty();
}
