// The bundle whose code holds a function.
#include "platform/files/files.h"
#include "core/symbols/utils/platform_utils.h"
#include "platform/bundle/bundle.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex s_bundles_mutex;

// Bundles handed out, one per folder, kept for the process: callers never
// free them.
std::map<std::string, platform_bundle *> &bundles()
{
    static auto *known = new std::map<std::string, platform_bundle *>;
    return *known;
}

// Called with s_bundles_mutex held.
platform_bundle *bundle_at(const std::string &folder)
{
    auto found = bundles().find(folder);
    if (found != bundles().end())
        return found->second;
    platform_bundle *b = platform_bundle_create(folder);
    if (b)
        bundles()[folder] = b;
    return b;
}

// The file of the loaded image that holds the address; the executable's own
// path for the program itself, whose image has no name of its own.
bool image_of(const void *address, std::string *image)
{
    Dl_info info;
    link_map *map = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) || !map)
        return false;
    *image = map->l_name && map->l_name[0] ? map->l_name : platform_files_executable();
    if (!image->empty() && (*image)[0] != '/') {
        std::error_code ec;
        *image = std::filesystem::absolute(*image, ec).string();
    }
    return !image->empty();
}

} // namespace

extern "C" {

platform_bundle *GetCurrentlyExecutingBundleOfFunction(const void *function)
{
    std::string image;
    if (!image_of(function, &image))
        return nullptr;
    std::lock_guard<std::mutex> lock(s_bundles_mutex);
    std::vector<std::string> folders = platform_bundle_folders(image);
    if (folders.empty())
        return nullptr;
    for (const std::string &folder : folders)
        if (platform_bundle *b = bundle_at(folder); platform_bundle_is_application(b))
            return b;
    return bundle_at(folders.front());
}

platform_bundle *GetCurrentlyExecutingBundle(void)
{
    return GetCurrentlyExecutingBundleOfFunction(reinterpret_cast<const void *>(&GetCurrentlyExecutingBundle));
}

}
