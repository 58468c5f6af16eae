// The index's side of the search: one SELECT over the things, its patterns
// bound, the columns checked against the table's, and the search calls
// exported for external objects.
#include "database/index/zovdb.h"
#include "database/zovdb_search.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Upper bounds for the column list and the whole statement. A longer text makes the search fail
// instead of being cut into different SQL.
constexpr size_t k_select_limit = 255;
constexpr size_t k_statement_limit = 4095;

// "(a LIKE ? ESCAPE '\' AND ...) OR (...)", the patterns in order. False
// for a query without columns or a key that is no column.
bool condition(t_dictionary *const *queries, long count, std::string &where, std::vector<std::string> &patterns)
{
    // Columns within a dictionary are joined by AND, dictionaries by OR. With {_kind: object} and
    // {_name: a%, %b} the result is (_kind LIKE ?) OR (_name LIKE ? AND _name LIKE ?), each with
    // its ESCAPE, and the patterns are object, a%, %b.
    for (long i = 0; i < count; ++i) {
        long n = 0;
        t_symbol **keys = nullptr;
        if (!queries[i] || dictionary_getkeys_ordered(queries[i], &n, &keys) != ERR_NONE)
            return false;
        std::string group;
        bool valid = true;
        for (long k = 0; k < n; ++k) {
            const char *key = keys[k]->s_name;
            // Keys without a leading underscore are not columns and are ignored, so a query made
            // up of such keys alone ends with an empty group and is refused.
            if (key[0] != '_')
                continue;
            // The key goes into the SQL as text, since a column name cannot be bound; it has to be
            // a known column first.
            valid = valid && zovdb_things_column(key);
            long ac = 0;
            t_atom *av = nullptr;
            // An unknown column does not return at once: the loop runs out so that the key list is
            // still released below.
            if (!valid || dictionary_getatoms(queries[i], keys[k], &ac, &av) != ERR_NONE)
                continue;
            for (long p = 0; p < ac; ++p) {
                if (!group.empty())
                    group += " AND ";
                group += key;
                if (std::optional<std::string> text = zovdb_atom_text(av[p])) {
                    group += " LIKE ? ESCAPE '\\'";
                    patterns.push_back(*text);
                } else {
                    // LIKE NULL is never true, so a value without a text form makes its whole
                    // group match nothing.
                    group += " LIKE NULL";
                }
            }
        }
        dictionary_freekeys(queries[i], n, keys);
        // One bad dictionary refuses the entire search, not just its own group.
        if (!valid || group.empty())
            return false;
        if (!where.empty())
            where += " OR ";
        where += "(" + group + ")";
    }
    return !where.empty();
}

// Runs the statement on the index (the factory's while it builds).
t_db_result *run(const std::string &sql, const std::vector<std::string> &patterns)
{
    if (sql.size() > k_statement_limit)
        return nullptr;
    t_database *db = zovdb_getdb_start();
    if (!db)
        return nullptr;
    // These pointers borrow from the patterns, which must stay unchanged until the query has run.
    std::vector<const char *> values;
    values.reserve(patterns.size());
    for (const std::string &p : patterns)
        values.push_back(p.c_str());
    t_db_result *r = nullptr;
    db_query_bound(db, &r, sql.c_str(), static_cast<long>(values.size()), values.data());
    // Pairs with the successful start above; the returned result is read after this and belongs to
    // the caller.
    zovdb_getdb_stop(0);
    return r;
}

} // namespace

// Returns 1 once the query has produced a result, even one without records, and 0 when it was
// refused or gave none. Found rows are appended to what the caller already holds.
long zovdb_index_search(t_dictionary *const *queries, long count, const std::vector<std::string> &select,
                        bool distinct, std::vector<zovdb_search_row> &rows)
{
    if (!zovdb_gate() || !queries || count <= 0)
        return 0;
    std::string columns;
    for (const std::string &name : select) {
        if (!zovdb_things_column(name.c_str()))
            return 0;
        columns += (columns.empty() ? "" : ", ") + name;
    }
    if (columns.empty())
        columns.push_back('*');
    if (columns.size() > k_select_limit)
        return 0;
    std::string where;
    std::vector<std::string> patterns;
    if (!condition(queries, count, where, patterns))
        return 0;
    t_db_result *r =
        run(std::string("SELECT ") + (distinct ? "DISTINCT " : "") + columns + " FROM _things WHERE " + where,
            patterns);
    if (!r)
        return 0;
    const long records = db_result_numrecords(r), fields = db_result_numfields(r);
    // Names are taken from the result, not from the selection, because an empty selection asks for
    // * and the columns are known only now.
    std::vector<std::string> names;
    for (long f = 0; f < fields; ++f) {
        const char *name = db_result_fieldname(r, f);
        names.emplace_back(name ? name : "");
    }
    rows.reserve(rows.size() + static_cast<size_t>(records));
    for (long i = 0; i < records; ++i) {
        zovdb_search_row row;
        row.reserve(static_cast<size_t>(fields));
        for (long f = 0; f < fields; ++f) {
            const char *text = db_result_string(r, i, f);
            // A null field becomes an empty text, so every row has the same number of fields in
            // the same order.
            row.emplace_back(names[static_cast<size_t>(f)], text ? text : "");
        }
        rows.push_back(std::move(row));
    }
    object_free(r);
    return 1;
}

void zovdb_index_object_names(t_dictionary *const *queries, long count, std::set<std::string> &names)
{
    std::string where;
    std::vector<std::string> patterns;
    if (!zovdb_gate() || !queries || !condition(queries, count, where, patterns))
        return;
    // The parentheses keep the object test applied to every alternative; without them AND would
    // bind to the first OR group alone.
    t_db_result *r = run("SELECT DISTINCT _name FROM _things WHERE _kind = 'object' AND (" + where + ")", patterns);
    if (!r)
        return;
    // Names are added to the caller's set, so several searches can be merged without duplicates.
    for (long i = 0, n = db_result_numrecords(r); i < n; ++i)
        if (const char *name = db_result_string(r, i, 0))
            names.insert(name);
    object_free(r);
}

extern "C" {

long zovdb_search(t_dictionary *result, t_dictionary *query)
{
    // The address of the single query serves as an array of one.
    return zovdb_search_or(result, 1, &query);
}

long zovdb_search_sprintf(t_dictionary *result, const char *format, ...)
{
    if (!format)
        return -1;
    va_list ap;
    va_start(ap, format);
    t_dictionary *query = dictionary_vsprintf(format, ap);
    va_end(ap);
    // A missing format or a text that yields no dictionary gives -1. The dictionary built here is
    // freed here, after the search has finished with it.
    if (!query)
        return -1;
    const long err = zovdb_search(result, query);
    object_free(query);
    return err;
}

}
