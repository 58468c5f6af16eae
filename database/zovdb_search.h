// The in-memory table of things, searched where the file index does not
// run and after the index's rows where it does.
// Its rows are the box classes (kind "object"), the names entered by
// definitions (kind "fakeobject") and rows added by hand; searching it is
// what the object box's completion needs.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

extern "C" {

// Fills "results" of the result dictionary with one dictionary per matching
// row (its selected columns as symbols), in table order. Each query ANDs
// SQL LIKE comparisons of its keys that begin with "_" (one per value,
// backslash as escape character); the queries are ORed. The first query's
// "select" (column names; all columns by default) and "distinct" (non-zero:
// equal rows once) apply to the whole search. 0, or -1 with no results
// outside the editor and runtime modes.
ZOV_API long zovdb_search_or(t_dictionary *result, long count, t_dictionary **queries);
// Enters a name defined by a definition as a pseudo-object with its package
// and tags (editor and runtime modes only); a second entry replaces the first.
ZOV_API void zovdb_fakeobject_add(t_symbol *name, const char *package, const char *tags);

}

// SQL LIKE as SQLite has it: "%" any run of characters, "_" one character,
// ASCII letters equal regardless of case; the escape character (0 for none)
// makes the next character literal, and a pattern ending in it matches
// nothing.
bool zovdb_like(const char *pattern, const char *text, char escape);

// A row of the table: its columns (symbols, strings or numbers, read as
// text); a later row may repeat what another holds. The row is copied.
void zovdb_rows_add(t_dictionary *row);
// Forgets the rows added by hand and the pseudo-objects (tests).
void zovdb_rows_clear(void);

// One answered row: its column names and field texts, in order.
using zovdb_search_row = std::vector<std::pair<std::string, std::string>>;

// An atom's text as a row or pattern holds it (symbols, numbers, strings);
// none for other atoms.
std::optional<std::string> zovdb_atom_text(const t_atom &a);
// Non-zero for a column of the index's table of things.
bool zovdb_things_column(const char *name);

// The file index's side of the search, in the application (programs
// without the index do not link it): the rows of the ORed queries, the
// columns selected (all for an empty list) and distinct as asked. Answers
// 1 with the rows, 0 when no index answers (nothing added).
long zovdb_index_search(t_dictionary *const *queries, long count, const std::vector<std::string> &select,
                        bool distinct, std::vector<zovdb_search_row> &rows) __attribute__((weak));
// The names of the index's object rows that match the queries.
void zovdb_index_object_names(t_dictionary *const *queries, long count, std::set<std::string> &names)
    __attribute__((weak));
