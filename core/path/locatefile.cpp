#include "core/path/locatefile.h"

#include "core/path/fileformat.h"
#include "core/path/pathobject.h"
#include "zov/symbol.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr size_t kNameSize = 512; // file names, terminator included
constexpr long kMaxSuffixes = 64;

bool wanted(uint32_t type, const uint32_t *types, short count)
{
    if (count <= 0 || !types)
        return true;
    for (short i = 0; i < count; ++i)
        if (types[i] == type)
            return true;
    return false;
}

// The type of an existing item: a package's own, "fold" for other folders,
// else the type of its suffix (0 when unregistered).
uint32_t item_type(short path, const char *name, bool folder)
{
    uint32_t type = 0;
    char suffix[256];
    if (folder)
        return fileformat_ispkg(name, path, suffix, &type) ? type : FILETYPE_FOLDER;
    fileformat_type(name, &type);
    return type;
}

// The item in the folder, when it exists and has a wanted type.
bool try_in(short path, const char *name, const uint32_t *types, short count, uint32_t *type)
{
    t_pathobject folder;
    t_fileref r;
    if (!path_indexlookup(path, &folder) || pathobject_getfileref_name_doit(&folder, &r, name, kFollowAliases))
        return false;
    uint32_t t = item_type(path, name, r.fr_flags & FILEREF_FOLDER);
    if (!wanted(t, types, count))
        return false;
    *type = t;
    return true;
}

bool ends_with_nocase(const char *name, const char *suffix)
{
    size_t n = std::strlen(name), s = std::strlen(suffix);
    return n >= s && strcasecmp(name + n - s, suffix) == 0;
}

// Each folder of the search list with the name as it is; then each folder
// in turn with the name completed by the suffixes of the wanted types, so
// that the first folder holding any wanted file wins.
bool search_list(char *name, short *outvol, uint32_t *outtype, const uint32_t *types, short count)
{
    for (t_pathlink *l = path_searchlist; l; l = l->l_next) {
        if (try_in(l->l_path, name, types, count, outtype)) {
            *outvol = l->l_path;
            return true;
        }
    }
    std::vector<std::string> completions;
    for (short i = 0; types && i < count; ++i) {
        t_symbol *suffixes[kMaxSuffixes];
        long n = 0;
        fileformat_typetosuffix(types[i], suffixes, &n);
        for (long k = 0; k < n; ++k) {
            if (!fileformat_subok(suffixes[k]) || ends_with_nocase(name, suffixes[k]->s_name))
                continue;
            std::string completed = std::string(name) + suffixes[k]->s_name;
            if (completed.size() < kNameSize)
                completions.push_back(completed);
        }
    }
    for (t_pathlink *l = path_searchlist; l; l = l->l_next) {
        for (const std::string &completed : completions) {
            if (try_in(l->l_path, completed.c_str(), types, count, outtype)) {
                std::strcpy(name, completed.c_str());
                *outvol = l->l_path;
                return true;
            }
        }
    }
    return false;
}
}

extern "C" {

short locatefile_extended(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist, short numtypes)
{
    if (!name || !outvol || !outtype || !*name)
        return 1;
    short vol = 0;
    uint32_t type = 0;
    if (std::strchr(name, '/')) {
        char filename[kNameSize];
        if (path_frompathname(name, &vol, filename) != 0 || !filename[0])
            return 1;
        if (!try_in(vol, filename, typelist, numtypes, &type))
            return 1;
        std::strcpy(name, filename);
        *outvol = vol;
        *outtype = type;
        return 0;
    }
    if (!search_list(name, &vol, &type, typelist, numtypes))
        return 1;
    *outvol = vol;
    *outtype = type;
    return 0;
}

}
