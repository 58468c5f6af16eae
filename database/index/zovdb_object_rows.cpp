/*
 * Adds the index rows an external's file implies beyond its own, and keeps all of them in step
 * with the file. On insertion, a file whose help name is shared with the wrapper gets "wv." rows,
 * and another file gets alias rows for its further names. The file's values are then written to
 * every object row tied to it by file and folder or by alias, and only after that are rows copied
 * into the completion and search tables, because those copies select on the type just written. A
 * refresh touches existing rows only. Values are bound as text throughout, and the caller supplies
 * the database handle.
 */
#include "database/index/zovdb_object_rows.h"

#include "database/index/zovdb.h"

#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/path.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Rows a box class can come from: an external's, or one with no file yet.
constexpr const char *k_object_rows = "( _kind = 'object' AND ( _type IS NULL OR _type = 'iLaX' ) )";
// Takes three numbered parameters: file name, folder and base name. A statement that appends it
// must bind these as its first three values, with its own values starting at ?4.
constexpr const char *k_file_or_alias = "( ( _filename = ?1 AND _path = ?2 ) OR _aliasof = ?3 )";

void run(t_database *db, const std::string &sql, const std::vector<const char *> &values,
         t_db_result **result = nullptr)
{
    db_query_bound(db, result, sql.c_str(), static_cast<long>(values.size()), values.data());
}

// Only rows with an empty status count, so a hidden row of the same name does not stop a new one
// from being inserted.
bool current_object_named(t_database *db, const std::string &name)
{
    t_db_result *r = nullptr;
    run(db, std::string("SELECT _id FROM _things WHERE _name = ? AND _status = '' AND ") + k_object_rows,
        {name.c_str()}, &r);
    const bool found = db_result_numrecords(r) > 0;
    if (r)
        object_free(r);
    return found;
}

// The names the file provides, its own among them, each once, in the
// name table's order.
std::vector<std::string> provided_names(const char *name)
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (long i = 0, n = nametab_objectcount(name); i < n; ++i) {
        t_symbol *m = nullptr;
        nametab_objectname_index(name, i, &m);
        if (m && m->s_name[0] && seen.insert(m->s_name).second)
            out.emplace_back(m->s_name);
    }
    return out;
}

bool located(const std::string &file, uint32_t type)
{
    // The lookup takes a writable name, so it works on a local copy. A result of 0 means the file
    // was found.
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", file.c_str());
    short folder = 0;
    uint32_t found = 0;
    return locatefile_extended(name, &folder, &found, &type, 1) == 0;
}

std::string json_text(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        // Quotes and backslashes gain a backslash so they cannot end the string early: a"b is
        // written as "a\"b".
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The help and reference page a "wv." row opens: the wrapped name's own
// when they exist, else the file's.
std::string wrapper_meta(const std::string &m, const char *name)
{
    // The two fallbacks differ. For the name bar~ in the file foo~, help is wv.bar~ or else foo~,
    // while the page is wv.bar~ or else wv.foo~.
    const std::string wrapped = "wv." + m;
    const std::string help = located(wrapped + ".zovhelp", 0x4A534F4E /* JSON */) ? wrapped : name;
    const std::string page =
        located(wrapped + ".zovref.xml", 0x6D526566 /* mRef */) ? wrapped : std::string("wv.") + name;
    return "{ " + json_text("helpname") + " : " + json_text(help) + ", " + json_text("refpagename") + " : " +
           json_text(page) + " }";
}

void wrapper_rows(t_database *db, const zovdb_object_file &file)
{
    for (const std::string &m : provided_names(file.name)) {
        // Names that already carry a wrapper prefix are passed over, otherwise they would be
        // prefixed a second time.
        if (m.compare(0, 3, "wv.") == 0 || m.compare(0, 4, "wvs.") == 0)
            continue;
        const std::string wrapped = "wv." + m;
        if (!current_object_named(db, wrapped)) {
            const std::string meta = wrapper_meta(m, file.name);
            // The wrapped name serves as file name too, and neither folder nor alias is set. The
            // file-or-alias update that follows therefore does not reach this row, so dates, type
            // and package are written here.
            run(db,
                "INSERT INTO _things (_name, _filename, _kind, _type, _typedesc, _used, _tags, _status, _created, "
                "_modified, _added, _package, _meta) VALUES (?1, ?1, 'object', ?2, 'Multichannel Object', 0, '', '', "
                "?3, ?4, ?5, ?6, ?7)",
                {wrapped.c_str(), file.type, file.created, file.modified, file.added, file.package, meta.c_str()});
        }
        // Runs also when the row existed before, replacing its search entry. It has to happen here
        // because the later copy selects by file or alias and would miss "wv." rows.
        if (std::strcmp(file.type, "iLaX") == 0)
            run(db,
                "INSERT OR REPLACE INTO _search (docid, _name, _digest, _kind, _tags) SELECT DISTINCT _id, _name, "
                "_desc, _kind, _tags FROM _things WHERE _name = ? AND _type = ? AND _status = '' AND " +
                    std::string(k_object_rows),
                {wrapped.c_str(), file.type});
    }
}

void alias_rows(t_database *db, const zovdb_object_file &file)
{
    const std::vector<std::string> names = provided_names(file.name);
    // With a single name there is nothing to alias. A file foo~ that provides foo~ and bar~ gets
    // one extra row, bar~ with _aliasof foo~; its type and dates come from the update in
    // zovdb_object_rows_insert.
    if (names.size() < 2)
        return;
    for (const std::string &m : names)
        if (m != file.name && !current_object_named(db, m))
            run(db,
                "INSERT INTO _things (_name, _kind, _used, _tags, _status, _aliasof) VALUES (?, 'object', 0, '', "
                "'', ?)",
                {m.c_str(), file.name});
}

} // namespace

void zovdb_object_rows_refresh(t_database *db, const zovdb_object_file &file, const std::string &status,
                               const std::string &id)
{
    run(db, "UPDATE _things SET _modified = ?, _status = '', _package = ? WHERE _filename = ? AND _path = ?",
        {file.modified, file.package, file.filename, file.folder});
    // Must come second: the statement above clears the status of every row of the file, this one
    // included, and here the file's own row gets its status back.
    run(db, "UPDATE _things SET _modified = ?, _status = ?, _package = ? WHERE _id = ?",
        {file.modified, status.c_str(), file.package, id.c_str()});
}

void zovdb_object_rows_insert(t_database *db, const zovdb_object_file &file)
{
    // The wrapper's own file gets no derived rows and goes straight to the updates below.
    if (std::strcmp(file.name, "wv.wrapper~") != 0) {
        if (object_refpage_helpname_knows_wvwrapper(gensym(file.name)))
            wrapper_rows(db, file);
        else
            alias_rows(db, file);
    }
    const std::vector<const char *> key{file.filename, file.folder, file.name};
    // A package already present wins over the file's, and a hidden row stays hidden; any other
    // status is cleared. Alias rows made just above receive their type here.
    run(db,
        "UPDATE _things SET _type = ?4, _typedesc = ?5, _created = ?6, _modified = ?7, _added = ?8, _package = "
        "CASE WHEN _package IS NULL OR _package = '' THEN ?9 ELSE _package END, _status = CASE WHEN _status = "
        "'hidden' THEN _status ELSE '' END WHERE _kind = 'object' AND " +
            std::string(k_file_or_alias),
        {file.filename, file.folder, file.name, file.type, file.typedesc, file.created, file.modified, file.added,
         file.package});
    // The type was set by the update, so the rows copied are those of files typed iLaX.
    if (!zovdb_flags().initial_build)
        run(db,
            std::string("INSERT INTO _autocomplete (_id, _kind, _tags, _desc) SELECT DISTINCT _id, _kind, _tags, "
                        "_desc FROM _things WHERE ") +
                k_object_rows + " AND " + k_file_or_alias,
            key);
    if (std::strstr(file.filename, "zvo"))
        run(db,
            std::string("INSERT OR REPLACE INTO _search (docid, _name, _digest, _kind, _tags) SELECT DISTINCT _id, "
                        "_name, _desc, _kind, _tags FROM _things WHERE ") +
                k_object_rows + " AND " + k_file_or_alias,
            key);
}

extern "C" {

long object_refpage_helpname_knows_wvwrapper(t_symbol *name)
{
    if (!name)
        return 0;
    char help[256] = "";
    // A name without a help name of its own stands for itself.
    t_symbol *helpname = nametab_helpname(help, name) && help[0] ? gensym(help) : name;
    const t_nametab_filenames *files = nametab_filenames_for_helpname(helpname);
    t_symbol *wrapper = gensym("wv.wrapper~");
    for (t_atom_long i = 0; files && i < files->count; ++i)
        if (files->names[i] == wrapper)
            return 1;
    return 0;
}

}
