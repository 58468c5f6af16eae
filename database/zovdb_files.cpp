/*
 * Keeps a list of files in memory and answers one small form of SELECT over it. A query first
 * checks that the database is available, then parses the statement, then scans the list in the
 * order the files were added. Matching rows are copied as strings into a result of their own, so
 * later changes to the list do not reach it. The list and its id counter are used only under
 * s_lock. The caller reads a result by record and field number and frees it with db_result_free.
 */
#include "database/zovdb_files.h"

#include "core/path/files/fileformat.h"
#include "zov/kernel.h"
#include "zov/path.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct db_result {
    std::vector<std::vector<std::string>> rows;
    // Kept apart from the rows, so that a result without rows still knows its width.
    long fields = 0;
};

namespace {

struct file_entry {
    t_atom_long id;
    // The path has no slash at its end unless it is the root "/"; name is the filename without its
    // last extension.
    std::string filename, path, name, kind;
};

std::mutex s_lock;
std::vector<file_entry> s_files;
// Clearing the list does not reset this, so an id is not given out again.
t_atom_long s_next_id = 1;

bool database_available()
{
    const unsigned int flags = zov_target_flags_get();
    return (flags & (ZOV_TARGET_EDITOR | ZOV_TARGET_RUNTIME)) && !(flags & ZOV_TARGET_EDITOR_NODB);
}

constexpr uint32_t k_snippet = ('z' << 24) | ('S' << 16) | ('n' << 8) | 'p';

// Values are compared as text, ids included: "7" matches the id 7, "07" does not.
std::string column(const file_entry &f, const std::string &name)
{
    if (name == "_id")
        return std::to_string(f.id);
    if (name == "_filename")
        return f.filename;
    if (name == "_path")
        return f.path;
    if (name == "_name")
        return f.name;
    if (name == "_kind")
        return f.kind;
    return ""; // _status and every column the least store has no value for
}

// "_status" is accepted although it reads as empty.
bool known_column(const std::string &name)
{
    for (const char *c : {"_id", "_filename", "_path", "_name", "_kind", "_status"})
        if (name == c)
            return true;
    return false;
}

std::string trim(const std::string &s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Quotes are not looked at, so a value containing " AND " has to be bound, not written as a
// literal. Empty input gives one empty part, which known_column then refuses.
std::vector<std::string> split(const std::string &s, const std::string &by)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t next; (next = s.find(by, at)) != std::string::npos; at = next + by.size())
        out.push_back(trim(s.substr(at, next - at)));
    out.push_back(trim(s.substr(at)));
    return out;
}

struct condition {
    std::string column, value;
};

struct statement {
    std::vector<std::string> columns;
    std::vector<condition> where;
};

// False for anything but the one form the reader knows.
bool parse(const char *sql, long count, const char *const *values, statement &out)
{
    std::string text = trim(sql ? sql : "");
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    if (text.rfind("SELECT ", 0) != 0)
        return false;
    const size_t from = text.find(" FROM _things");
    if (from == std::string::npos)
        return false;
    out.columns = split(text.substr(7, from - 7), ",");
    for (const std::string &c : out.columns)
        if (!known_column(c))
            return false;
    // 13 is the length of " FROM _things", as 7 above is that of "SELECT ".
    std::string rest = trim(text.substr(from + 13));
    // Without conditions there is no place for bound values, so passing some is an error.
    if (rest.empty())
        return count == 0;
    if (rest.rfind("WHERE ", 0) != 0)
        return false;
    long used = 0;
    for (const std::string &part : split(rest.substr(6), " AND ")) {
        const size_t eq = part.find(" = ");
        if (eq == std::string::npos)
            return false;
        condition c{trim(part.substr(0, eq)), trim(part.substr(eq + 3))};
        if (!known_column(c.column))
            return false;
        // Question marks take the values from left to right.
        if (c.value == "?") {
            if (used >= count || !values || !values[used])
                return false;
            c.value = values[used++];
        } else if (c.value.size() >= 2 && c.value.front() == '\'' && c.value.back() == '\'') {
            // A quote inside the literal is refused, and that includes a doubled one.
            c.value = c.value.substr(1, c.value.size() - 2);
            if (c.value.find('\'') != std::string::npos)
                return false;
        } else {
            return false;
        }
        out.where.push_back(c);
    }
    // Each bound value must have been used: "_path = ? AND _kind = 'file'" needs a count of
    // exactly 1.
    return used == count;
}

} // namespace

extern "C" {

long zovdb_query_bound(t_db_result **result, const char *sql, long count, const char *const *values)
{
    if (result)
        *result = nullptr;
    statement st;
    if (!database_available() || !parse(sql, count, values, st))
        return -1;
    auto *r = new db_result;
    r->fields = static_cast<long>(st.columns.size());
    {
        std::lock_guard<std::mutex> hold(s_lock);
        for (const file_entry &f : s_files) {
            bool match = true;
            for (const condition &c : st.where)
                match = match && column(f, c.column) == c.value;
            if (!match)
                continue;
            std::vector<std::string> row;
            for (const std::string &c : st.columns)
                row.push_back(column(f, c));
            r->rows.push_back(std::move(row));
        }
    }
    // Without a place for the result the query still reports whether it was accepted.
    if (result)
        *result = r;
    else
        delete r;
    return 0;
}

long zovdb_query_direct(t_db_result **result, const char *sql)
{
    return zovdb_query_bound(result, sql, 0, nullptr);
}

long db_result_numrecords(t_db_result *result)
{
    return result ? static_cast<long>(result->rows.size()) : 0;
}

long db_result_numfields(t_db_result *result)
{
    return result ? result->fields : 0;
}

// The pointer belongs to the result and is valid until that is freed.
const char *db_result_string(t_db_result *result, long record, long field)
{
    if (!result || record < 0 || field < 0 || record >= db_result_numrecords(result) || field >= result->fields)
        return nullptr;
    return result->rows[static_cast<size_t>(record)][static_cast<size_t>(field)].c_str();
}

void db_result_free(t_db_result *result)
{
    delete result;
}

}

// Adding a known file again only updates its kind and returns its old id. A name without a slash,
// or with one at its end, is refused.
long zovdb_files_add(const char *pathname, t_atom_long *id)
{
    if (!pathname || !pathname[0])
        return -1;
    std::string full = pathname;
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos || slash + 1 == full.size())
        return -1;
    // "/x/a.txt" gives the path "/x"; for "/a.txt" the slash is at 0 and is kept as the path "/".
    file_entry f{0, full.substr(slash + 1), full.substr(0, slash ? slash : 1), "", "file"};
    const size_t dot = f.filename.rfind('.');
    // "a.tar.gz" gives "a.tar"; a leading dot starts no extension, so ".profile" stays whole.
    f.name = dot == std::string::npos || dot == 0 ? f.filename : f.filename.substr(0, dot);
    uint32_t type = 0;
    if (fileformat_type(f.filename.c_str(), &type) && type == k_snippet)
        f.kind = "snippetfile";
    // Held over both search and insertion, so two threads adding the same file cannot both insert
    // it.
    std::lock_guard<std::mutex> hold(s_lock);
    for (file_entry &e : s_files)
        if (e.path == f.path && e.filename == f.filename) {
            e.kind = f.kind;
            if (id)
                *id = e.id;
            return 0;
        }
    f.id = s_next_id++;
    s_files.push_back(f);
    if (id)
        *id = f.id;
    return 0;
}

long zovdb_files_remove(const char *pathname)
{
    if (!pathname)
        return 1;
    const std::string full = pathname;
    std::lock_guard<std::mutex> hold(s_lock);
    // Rebuilds the full name as it was split; the root is a special case because "/" plus a slash
    // would give "//a.txt".
    for (auto it = s_files.begin(); it != s_files.end(); ++it)
        if ((it->path == "/" ? "/" + it->filename : it->path + "/" + it->filename) == full) {
            s_files.erase(it);
            return 0;
        }
    return 1;
}

void zovdb_files_clear(void)
{
    std::lock_guard<std::mutex> hold(s_lock);
    s_files.clear();
}
