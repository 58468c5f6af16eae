/*
 * Walks from a code address to files on disk: the address gives the program or shared object that
 * holds it, that file's folder leads to the engine library, and the library's folder to its
 * extensions. Each step takes the string the one before returned, and an empty string yields an
 * empty string, so a caller can chain all three and test only the last result.
 */
#include "web/engine/engine_files.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

#ifndef ZOV_WEBKIT_SEARCH
#define ZOV_WEBKIT_SEARCH "Frameworks"
#endif

std::string web_file_holding(const void *address)
{
    Dl_info info{};
    link_map *map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) || !map)
        return {};
    // The program's own entry has no name; its reported one is argv[0].
    std::error_code ec;
    const fs::path file = fs::canonical(*map->l_name ? map->l_name : "/proc/self/exe", ec);
    return ec ? std::string() : file.string();
}

std::string web_engine_library(const std::string &holder)
{
    if (holder.empty())
        return {};
    const fs::path base = fs::path(holder).parent_path();
    std::istringstream folders(ZOV_WEBKIT_SEARCH);
    std::error_code ec;
    for (std::string folder; std::getline(folders, folder, ':');) {
        // With the default list and a holder /opt/app/run, the one path tried is
        // /opt/app/Frameworks/libzovwebkit.so.
        const fs::path library = base / folder / "libzovwebkit.so";
        if (fs::is_regular_file(library, ec))
            return library.lexically_normal().string();
    }
    return {};
}

std::string web_extensions_folder(const std::string &engine)
{
    if (engine.empty())
        return {};
    const fs::path folder = fs::path(engine).parent_path() / "web-extensions";
    std::error_code ec;
    return fs::is_directory(folder, ec) ? folder.string() : std::string();
}
