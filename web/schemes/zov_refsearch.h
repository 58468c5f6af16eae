// The reference search of a page: the page's own file URL loaded again with
// a result file and the query in its query string. The page fills the file.
#pragma once

#include "zov/object.h"

#include <string>

// A fresh result file in the temporary folder: its native path, the unique
// symbol's digits turned into letters ('0' 'a' .. '9' 'j'), ".json".
std::string cweb_refsearch_resultfile();

// What a rewrite came to.
enum cweb_refsearch_result {
    cweb_refsearch_rewritten = 0,
    cweb_refsearch_notfile = 1, // the page is no file: nothing to do
    cweb_refsearch_nofolder = -1 // the page's folder cannot be placed
};

// The page URL (without an earlier "?search_results" query) with
// "?search_results=" and the result file's path relative to the page's
// folder, "&query=" and the text after the path's last '/', both
// percent-escaped; at most 2,047 bytes.
cweb_refsearch_result cweb_refsearch_rewrite(const char *pageurl, const char *path, const std::string &resultfile,
                                             std::string &out);

// Rewrites the box's page URL for the search in the request path and sends
// the box "read" with it; "could not rewrite URL for search" on the box when
// the page's folder cannot be placed.
void cweb_dorefwindowsearch(t_object *box, const char *pageurl, const char *path);
