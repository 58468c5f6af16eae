// The conditions of a search: the term tree turned into SQL text with
// parameter markers, the values to bind kept beside it in marker order.
#pragma once

#include "browsers/search/searchterm.h"
#include "zov/dictionary.h"
#include "zov/zstring.h"

#include <string>
#include <vector>

struct t_unibrowser_queryinfo {
    linklist *tokens = nullptr; // not owned
    std::string prefix;
    std::string conditions;
    std::string orderby;
    bool explicitscope = false;
    int32_t limit = 0;
    std::vector<std::string> parameters;

    // The statement: prefix, conditions, then order and limit when set.
    std::string querystring() const;
    // Hands order, limit and scope up to the enclosing level.
    void passto(t_unibrowser_queryinfo &other);
    // Appends a piece of SQL with the values its markers take.
    void append(const std::string &sql, const std::vector<std::string> &values = {});
};

// A fixed piece of SQL with its bound values.
struct search_sql {
    std::string text;
    std::vector<std::string> values;
};

// The kind names of the index that are not documents, and the documents'.
extern const char *const k_search_knownkinds;
extern const char *const k_search_dockinds;

extern "C" {
// Gathers terms of the key, renders the normalised search and files its
// words by key; key is the enclosing group's (none at the top).
void unibrowser_search_optimize(linklist *tokens, t_string *display, t_dictionary *elements, const char *key);
void unibrowser_search_do_optimize(linklist *tokens, const char *key);
long unibrowser_search_optimize_find(searchterm_token *term, searchterm_token *criteria);

long unibrowser_search_parse(t_unibrowser_queryinfo *info, const char *key);
long unibrowser_search_parse_do(t_unibrowser_queryinfo *info, const char *key);
long unibrowser_search_fixdate(searchterm_token *term);
}

// The exclusion of factory content, built on first use and kept.
const search_sql &unibrowser_search_factory_query();
// The file names of the recent files and projects lists.
std::vector<std::string> unibrowser_search_recentfiles_to_string();
// The condition of a "collection" term; false when the collection gives none.
bool unibrowser_search_collection_contents_to_string(const std::string &value, t_unibrowser_queryinfo &info,
                                                     search_sql &out);
// A LIKE of one column with ESCAPE '\'.
std::string search_like(const char *column);
