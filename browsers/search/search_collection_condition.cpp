/*
 * Answers false for a collection term and leaves its outputs untouched.
 */
#include "browsers/search/search_query.h"

bool unibrowser_search_collection_contents_to_string(const std::string &, t_unibrowser_queryinfo &, search_sql &)
{
    return false;
}
