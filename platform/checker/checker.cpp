#include "platform/checker/checker.h"

#include "platform/bundle/bundle.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

#define CHECKER_EXPORT __attribute__((visibility("default")))

checker_framework gFrameworks[] = {
    {"ZovAudioAPI.framework/Versions/A/ZovAudioAPI", "ZovAudioAPI.framework", false},
    {"libmozjs185.dylib", "libmozjs185.dylib", false},
    {"VidraAPI.framework/Versions/A/VidraAPI", "VidraAPI.framework", false},
    {"ZovLua.framework/Versions/A/ZovLua", "ZovLua.framework", false},
    {"", "", false},
};

std::string gFrameworkRefs[10];

namespace {

// Reachable: the item exists (a symbolic-link loop or a refused look-up
// is not reachable).
bool reachable(const std::string &path)
{
    std::error_code ec;
    return checker_path_fits(path) && fs::exists(path, ec);
}

bool ends_with(const std::string &text, const char *tail)
{
    const std::string t = tail;
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

std::string without_trailing_slash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The parent folder; empty at the root, where going up no longer shortens
// the path.
std::string parent_of(const std::string &path)
{
    const std::string parent = fs::path(without_trailing_slash(path)).parent_path().string();
    return parent.size() < without_trailing_slash(path).size() ? parent : std::string();
}

std::string name_of(const std::string &path)
{
    return fs::path(without_trailing_slash(path)).filename().string();
}

// The application bundles directly inside the folder, in byte order of
// their names.
std::vector<std::string> application_bundles(const std::string &folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().string();
        if (ends_with(it->path().filename().string(), ".app") && checker_is_bundle(path))
            found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// One level of the search: the folder itself when it is the application,
// else the first application bundle inside it that is.
bool application_at(const std::string &folder)
{
    if (ends_with(without_trailing_slash(folder), ".app") && BundleIsZov(folder))
        return true;
    for (const std::string &app : application_bundles(folder))
        if (BundleIsZov(app))
            return true;
    return false;
}

// A framework is current unless its dictionary says it was built by a
// tool version below 1000.
bool framework_current(const std::string &folder)
{
    if (!checker_is_bundle(folder))
        return false;
    platform_bundle *b = platform_bundle_create(folder);
    if (!b)
        return false;
    bool current = true;
    if (const plist_value *v = b->info.find("DTXcode"))
        current = std::strtol(v->text.c_str(), nullptr, 10) >= 1000;
    platform_bundle_release(b);
    return current;
}

// Copy with overwrite: the item of the same name goes first; links stay
// links and modes are kept.
bool copy_into(const std::string &source, const std::string &folder)
{
    if (source.empty())
        return false;
    const std::string dest = folder + "/" + name_of(source);
    if (!checker_path_fits(dest))
        return false;
    std::error_code ec;
    fs::remove_all(dest, ec);
    if (ec)
        return false;
    fs::copy(source, dest, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    return !ec;
}

void add_owner_execute(const std::string &path)
{
    std::error_code ec;
    if (fs::is_symlink(path, ec))
        return;
    fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add, ec);
    if (!fs::is_directory(path, ec))
        return;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_exec, fs::perm_options::add, ec);
}

}

bool checker_path_fits(const std::string &path)
{
    return path.size() + 1 < kCheckerPathSize;
}

bool checker_is_bundle(const std::string &folder)
{
    struct stat st;
    const std::string info = folder + "/Contents/Info.plist";
    return checker_path_fits(info) && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && stat(info.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

std::string checker_bundle_identifier(const std::string &folder)
{
    if (!checker_is_bundle(folder))
        return {};
    platform_bundle *b = platform_bundle_create(folder);
    const std::string *id = b ? b->info.find_string("CFBundleIdentifier") : nullptr;
    std::string out = id ? *id : std::string();
    platform_bundle_release(b);
    return out;
}

bool BundleIsZov(const std::string &folder)
{
    if (!checker_is_bundle(folder))
        return false;
    platform_bundle *b = platform_bundle_create(folder);
    const bool application = platform_bundle_is_application(b);
    platform_bundle_release(b);
    if (!application)
        return false;
    const std::string frameworks = without_trailing_slash(folder) + "/Contents/Frameworks";
    if (!reachable(frameworks))
        return false;
    for (int i = 0; gFrameworks[i].check[0]; ++i) {
        gFrameworks[i].present = reachable(frameworks + "/" + gFrameworks[i].check);
        const std::string item = frameworks + "/" + gFrameworks[i].copy;
        gFrameworkRefs[i] = reachable(item) ? item : std::string();
    }
    return true;
}

CHECKER_EXPORT int PreTest(const char *host, const char *checker)
{
    for (std::string &ref : gFrameworkRefs)
        ref.clear();
    std::string folder = checker && *checker && checker_path_fits(checker) ? std::string(checker) : std::string();
    for (int i = 0; i < 3 && !folder.empty(); ++i)
        folder = parent_of(folder);
    // Level by level up from there, while going up still shortens the path.
    while (!folder.empty() && !application_at(folder))
        folder = parent_of(folder);
    if (folder.empty())
        return -1;

    if (!host || !*host)
        return 1;
    const std::string frameworks = without_trailing_slash(host) + "/Contents/Frameworks";
    if (!reachable(frameworks))
        return 1;
    bool examined = false;
    for (int i = 0; gFrameworks[i].check[0]; ++i) {
        if (!ends_with(gFrameworks[i].copy, ".framework"))
            continue;
        examined = true;
        const std::string item = frameworks + "/" + gFrameworks[i].copy;
        if (!checker_path_fits(item) || !framework_current(item))
            return 1;
    }
    return examined ? 0 : 1;
}

CHECKER_EXPORT int PerformFrameworkCopy(const char *host)
{
    if (!host || !*host)
        return -1;
    const std::string contents = without_trailing_slash(host) + "/Contents";
    const std::string frameworks = contents + "/Frameworks";
    struct stat st;
    if (!checker_path_fits(frameworks) || stat(contents.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    if (!reachable(frameworks)) {
        if (mkdir(frameworks.c_str(), 0755) != 0)
            return -1;
        // Made with the owner and group of Contents, or not at all: a folder
        // the host's owner cannot manage is left for the administrator run.
        if (chown(frameworks.c_str(), st.st_uid, st.st_gid) != 0) {
            rmdir(frameworks.c_str());
            return -1;
        }
    }
    for (int i = 0; gFrameworks[i].check[0]; ++i) {
        if (!gFrameworks[i].present)
            continue;
        if (copy_into(gFrameworkRefs[i], frameworks))
            continue;
        // A destination the copy could not replace: make it removable, remove
        // it, and try once more.
        if (gFrameworkRefs[i].empty())
            return -1;
        const std::string dest = frameworks + "/" + name_of(gFrameworkRefs[i]);
        add_owner_execute(dest);
        std::error_code ec;
        fs::remove_all(dest, ec);
        if (!copy_into(gFrameworkRefs[i], frameworks))
            return -1;
    }
    return 0;
}
