// Folder services by path identifier, and the user's well-known folders.
#include "core/path/paths/pathobject.h"
#include "platform/files/files.h"
#include "core/symbols/utils/platform_utils.h"
#include "zov/atom.h"
#include "zov/atomarray.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kPathNameSize = 2048; // path names, terminator included

// True when the folder that holds item, its links resolved, lies within
// folder (or is it).
bool holder_within(const std::string &folder, const std::string &item)
{
    std::error_code ec;
    fs::path root = fs::weakly_canonical(folder, ec);
    if (ec)
        return false;
    fs::path holder = fs::weakly_canonical(fs::path(item).parent_path(), ec);
    if (ec)
        return false;
    fs::path rel = holder.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// The path of an item below a folder; a name that is empty, absolute,
// climbs with "." or "..", or passes through a link that leads elsewhere
// forms none, so nothing outside the folder (nor the folder itself) can be
// replaced or deleted by name.
bool item_path(short path, const char *name, std::string *out)
{
    std::string folder;
    if (!name || !*name || name[0] == '/' || !path_posixname(path, nullptr, &folder))
        return false;
    for (const fs::path &part : fs::path(name))
        if (part == "." || part == "..")
            return false;
    *out = folder + "/" + name;
    return out->size() < kPathNameSize && holder_within(folder, *out);
}

std::vector<std::string> skip_names(t_atomarray *skip)
{
    std::vector<std::string> names;
    long ac = 0;
    t_atom *av = nullptr;
    if (!skip || atomarray_getatoms(skip, &ac, &av) != ERR_NONE)
        return names;
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_SYMBOL && atom_getsym(av + i))
            names.emplace_back(atom_getsym(av + i)->s_name);
    return names;
}

bool is_folder(const std::string &path)
{
    std::error_code ec;
    return fs::is_directory(fs::status(path, ec));
}

// An absolute folder named by an environment variable, else the fallback.
std::string xdg_folder(const char *variable, const std::string &fallback)
{
    const char *value = std::getenv(variable);
    return value && value[0] == '/' ? value : fallback;
}

void set_folder_id(const std::string &folder, short *path)
{
    if (short id = path_folder_fromposix(folder, false))
        *path = id;
}

} // namespace

extern "C" {

long cocoa_utils_path_copyfolder(short srcpath, short dstpath, const char *dstname, short *newpath,
                                 t_atomarray *skip, long move)
{
    std::string src, dst;
    if (!path_posixname(srcpath, nullptr, &src) || !item_path(dstpath, dstname, &dst))
        return 1;
    long err = platform_copyfolder(src, dst, skip_names(skip), move != 0);
    if (!err && newpath)
        set_folder_id(dst, newpath);
    return err;
}

long cocoa_utils_path_deletefolder(short path, const char *name)
{
    std::string item;
    if (!item_path(path, name, &item))
        return 1;
    return platform_deletefolder(item);
}

long cocoa_utils_removexattr(short path, const char *name, const char *attrname)
{
    std::string item;
    if (!name || !*name) {
        if (!path_posixname(path, nullptr, &item))
            return -1;
    } else if (!item_path(path, name, &item)) {
        return -1;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(item, ec)))
        return -1;
    return platform_removexattr(item, attrname);
}

void cocoa_utils_appsupportfolderpath(short *path)
{
    if (!path)
        return;
    std::string folder = xdg_folder("XDG_DATA_HOME", platform_files_home() + "/.local/share");
    std::error_code ec;
    fs::create_directories(folder, ec);
    set_folder_id(folder, path);
}

void cocoa_utils_usersharedfolderpath(short *path)
{
    if (!path)
        return;
    const char *listed = std::getenv("XDG_DATA_DIRS");
    std::string dirs = listed && *listed ? listed : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string folder = dirs.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/' && is_folder(folder)) {
            set_folder_id(folder, path);
            return;
        }
        start = end + 1;
    }
}

}
