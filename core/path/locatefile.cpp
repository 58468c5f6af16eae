#include "core/path/locatefile.h"

#include "core/path/fileformat.h"
#include "zov/symbol.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t kNameSize = 512;     // file names, terminator included
constexpr size_t kPathNameSize = 2048; // path names, terminator included
constexpr long kMaxSuffixes = 64;

// Slot n holds the folder of identifier -n; slot 0 is never used.
std::mutex s_path_mutex;
std::vector<std::string> s_path_folders(1);
std::vector<short> s_search_list;

std::string normal_folder(const std::string &folder)
{
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec).lexically_normal();
    std::string text = p.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Called with s_path_mutex held.
short id_of_locked(const std::string &folder)
{
    for (size_t i = 1; i < s_path_folders.size(); ++i)
        if (s_path_folders[i] == folder)
            return static_cast<short>(-static_cast<long>(i));
    if (s_path_folders.size() > static_cast<size_t>(-SHRT_MIN))
        return 0;
    s_path_folders.push_back(folder);
    return static_cast<short>(-static_cast<long>(s_path_folders.size() - 1));
}

short id_of(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(s_path_mutex);
    return id_of_locked(normal_folder(folder));
}

bool exists(const std::string &path, bool *folder)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    if (folder)
        *folder = S_ISDIR(st.st_mode);
    return true;
}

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
bool try_in(short path, const std::string &folder, const char *name, const uint32_t *types, short count,
            uint32_t *type)
{
    bool is_folder = false;
    if (!exists(folder + "/" + name, &is_folder))
        return false;
    uint32_t t = item_type(path, name, is_folder);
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

// Each folder of the list with the name as it is; then each folder in turn
// with the name completed by the suffixes of the wanted types, so that the
// first folder holding any wanted file wins.
bool search_list(char *name, short *outvol, uint32_t *outtype, const uint32_t *types, short count)
{
    std::vector<std::pair<short, std::string>> folders;
    {
        std::lock_guard<std::mutex> lock(s_path_mutex);
        for (short id : s_search_list)
            folders.emplace_back(id, s_path_folders[static_cast<size_t>(-id)]);
    }
    for (const auto &[id, folder] : folders) {
        if (try_in(id, folder, name, types, count, outtype)) {
            *outvol = id;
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
    for (const auto &[id, folder] : folders) {
        for (const std::string &completed : completions) {
            if (try_in(id, folder, completed.c_str(), types, count, outtype)) {
                std::strcpy(name, completed.c_str());
                *outvol = id;
                return true;
            }
        }
    }
    return false;
}
}

void locatefile_searchpath_set(const std::vector<std::string> &folders)
{
    std::lock_guard<std::mutex> lock(s_path_mutex);
    s_search_list.clear();
    for (const std::string &f : folders) {
        short id = id_of_locked(normal_folder(f));
        if (id)
            s_search_list.push_back(id);
    }
}

bool path_folder_of(short path, std::string *folder)
{
    if (path >= 0)
        return false;
    std::lock_guard<std::mutex> lock(s_path_mutex);
    size_t slot = static_cast<size_t>(-static_cast<long>(path));
    if (slot >= s_path_folders.size())
        return false;
    if (folder)
        *folder = s_path_folders[slot];
    return true;
}

short path_folder_id(const std::string &folder)
{
    bool is_folder = false;
    return !folder.empty() && exists(folder, &is_folder) && is_folder ? id_of(folder) : 0;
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
        std::string folder;
        path_folder_of(vol, &folder);
        if (!try_in(vol, folder, filename, typelist, numtypes, &type))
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

short path_topathname(short path, const char *file, char *name)
{
    std::string folder;
    if (!name || !path_folder_of(path, &folder))
        return -1;
    std::string full = file && *file ? folder + "/" + file : folder;
    if (!exists(full, nullptr) || full.size() >= kPathNameSize)
        return -1;
    std::strcpy(name, full.c_str());
    return 0;
}

short path_frompathname(const char *name, short *path, char *filename)
{
    if (!name || !*name || !path || !filename)
        return -1;
    std::string full = normal_folder(name);
    size_t slash = full.find_last_of('/');
    std::string parent = slash == 0 ? "/" : full.substr(0, slash);
    std::string leaf = full.substr(slash + 1);
    bool is_folder = false;
    if (exists(full, &is_folder) && is_folder) {
        // A package is an item of its folder, any other folder its own.
        short parent_id = leaf.empty() ? 0 : id_of(parent);
        uint32_t type = 0;
        char suffix[256];
        if (!parent_id || !fileformat_ispkg(leaf.c_str(), parent_id, suffix, &type)) {
            short id = id_of(full);
            if (!id)
                return -1;
            *path = id;
            filename[0] = 0;
            return 0;
        }
    }
    if (leaf.empty() || leaf.size() >= kNameSize || !exists(parent, &is_folder) || !is_folder)
        return -1;
    short id = id_of(parent);
    if (!id)
        return -1;
    *path = id;
    std::strcpy(filename, leaf.c_str());
    return 0;
}

}
