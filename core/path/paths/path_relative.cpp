#include "core/path/paths/path_relative.h"

#include "zov/path.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The native form of a path name: what follows its volume.
std::string native(const char *name)
{
    char conformed[MAX_PATH_CHARS] = "";
    if (path_nameconform(name, conformed, 3, 3) != 0 || !conformed[0])
        return "";
    return conformed;
}

}

extern "C" {

short path_torelativepath(short path, const char *fullname, char *relative)
{
    if (!relative)
        return -1;
    relative[0] = 0;
    char folder[MAX_PATH_CHARS] = "";
    if (!path || !fullname || path_topathname(path, "", folder) != 0)
        return -1;
    const std::string from = native(folder), to = native(fullname);
    if (from.empty() || to.empty())
        return -1;
    const std::string rel = std::filesystem::path(to).lexically_relative(from).string();
    if (rel.empty() || rel.size() >= MAX_PATH_CHARS)
        return -1;
    std::memcpy(relative, rel.c_str(), rel.size() + 1);
    return 0;
}

}
