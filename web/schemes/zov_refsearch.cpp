// The reference search's URL rewrite.
#include "web/schemes/zov_refsearch.h"

#include "core/path/paths/path_relative.h"
#include "web/schemes/zov_percent_escape.h"

#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstring>

namespace {

constexpr size_t max_url_bytes = 2047;

} // namespace

std::string cweb_refsearch_resultfile()
{
    char folder[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(path_tempfolder(), nullptr, folder);
    std::string name = symbol_unique()->s_name;
    // 49 is the distance from '0' to 'a', so a name "u27" becomes "uch".
    for (char &c : name)
        if (c >= '0' && c <= '9')
            c = static_cast<char>(c + 49);
    std::string out = folder;
    if (out.empty() || out.back() != '/')
        out += '/';
    return out + name + ".json";
}

// out is written only on success; the other two results leave it as it was.
cweb_refsearch_result cweb_refsearch_rewrite(const char *pageurl, const char *path, const std::string &resultfile,
                                             std::string &out)
{
    std::string url = pageurl ? pageurl : "";
    if (url.size() > max_url_bytes)
        url.resize(max_url_bytes);
    const size_t earlier = url.find("?search_results");
    if (earlier != std::string::npos)
        url.resize(earlier);
    const size_t file = url.find("file://");
    if (file == std::string::npos)
        return cweb_refsearch_notfile;
    short folder = 0;
    char name[MAX_PATH_CHARS] = "";
    if (path_frompathname(url.c_str() + file + 7, &folder, name))
        return cweb_refsearch_nofolder;

    // Without a slash the whole path is the query, and a null path gives an empty one.
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    const std::string query = slash ? slash + 1 : (path ? path : "");
    char relative[MAX_PATH_CHARS] = "";
    path_torelativepath(folder, resultfile.c_str(), relative);

    // Escaping turns a '/' in the relative path into "%2F" and a '&' in the query into "%26", so
    // neither value can end its parameter early.
    out = url + "?search_results=" + zov_url_percentescape(relative) + "&query=" + zov_url_percentescape(query);
    if (out.size() > max_url_bytes)
        out.resize(max_url_bytes);
    return cweb_refsearch_rewritten;
}

void cweb_dorefwindowsearch(t_object *box, const char *pageurl, const char *path)
{
    std::string url;
    switch (cweb_refsearch_rewrite(pageurl, path, cweb_refsearch_resultfile(), url)) {
    case cweb_refsearch_nofolder:
        object_error(box, "could not rewrite URL for search");
        return;
    case cweb_refsearch_notfile:
        return;
    case cweb_refsearch_rewritten:
        break;
    }
    t_atom a;
    // The URL goes as one symbol, so "read" gets a single argument.
    atom_setsym(&a, gensym(url.c_str()));
    object_method_typed(box, gensym("read"), 1, &a, nullptr);
}
