// The search list for tests: replaced by exactly the given folders.
#pragma once

#include "zov/path.h"

#include <string>
#include <vector>

namespace zov_test {

// Empties the search list, then lists each existing folder (without its
// sub-folders) in order.
inline void search_path_set(const std::vector<std::string> &folders)
{
    path_freelist(path_searchlist);
    path_searchlist = nullptr;
    for (const std::string &f : folders) {
        short id = 0;
        char name[MAX_PATH_CHARS];
        if (path_frompathname(f.c_str(), &id, name) == 0 && !name[0])
            path_build(&path_searchlist, id, 0);
    }
}

}
