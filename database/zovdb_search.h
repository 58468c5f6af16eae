// The package database's least form: one table of things held in memory.
// Its rows are the box classes (kind "object"), the names entered by
// definitions (kind "fakeobject") and rows added by hand; searching it is
// what the object box's completion needs.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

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
