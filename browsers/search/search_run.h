// Running the browser's statements on the file database and copying the
// rows into dictionaries.
#pragma once

#include "browsers/search/search_query.h"
#include "zov/db.h"

#include <string>
#include <vector>

// Runs one statement with its values bound in order: the result (freed by
// the caller), or none when the database is not there or the query failed.
t_db_result *search_run(const std::string &sql, const std::vector<std::string> &values);
// The field text ("" for none).
std::string search_field(t_db_result *r, long row, long field);
// The status and kind part of the main search, the open projects' names
// bound: "(_filename IS NOT NULL AND (_status IS '' ...) AND _kind NOT IN ...)".
void unibrowser_search_addprojectstatus(t_unibrowser_queryinfo &info);

extern "C" {
// Appends "sqlresult": one dictionary per row, its fields by column name.
void db_result_to_dictionary(t_db_result *result, t_dictionary *dict);
}

// The collection names that complete the word, under "sqlresult".
void unibrowser_search_autocomplete_collections(const char *text, t_dictionary *result);
