// The files entered into the least file database, held in memory: each has
// an id (from 1, never reused), its file name, folder, name without the
// suffix, kind ("snippetfile" for snippets, else "file") and an empty
// status. Statements over them run through a small reader of the form
// "SELECT col, ... FROM _things WHERE col = 'text' AND col = ? ...".
#pragma once

#include "zov/types.h"

struct db_result;
typedef struct db_result t_db_result;

extern "C" {

// Runs the statement; the result (null out: none) is the caller's, freed
// with db_result_free. 0, or -1 when the database is off or the statement
// is not one the reader knows.
ZOV_API long zovdb_query_direct(t_db_result **result, const char *sql);
// The same, the values taking the places of the statement's "?" in order;
// a value is compared as it is and never read as statement text.
ZOV_API long zovdb_query_bound(t_db_result **result, const char *sql, long count, const char *const *values);

// 0 for a null result.
ZOV_API long db_result_numrecords(t_db_result *result);
ZOV_API long db_result_numfields(t_db_result *result);
// The field's text, or null outside the result.
ZOV_API const char *db_result_string(t_db_result *result, long record, long field);
ZOV_API void db_result_free(t_db_result *result);

}

// The store behind the file-database table's addfile and removefile: 0 when
// added (a file already there keeps its id), with the id written; 0 when a
// file was forgotten, else non-zero.
long zovdb_files_add(const char *pathname, t_atom_long *id);
long zovdb_files_remove(const char *pathname);
// Forgets every file (tests).
void zovdb_files_clear(void);
