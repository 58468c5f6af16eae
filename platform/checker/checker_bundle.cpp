// The checker bundle's exported functions, called by name by the host
// program: VerifyInstallation first, then DeactivateFrameworks and
// CopyFrameworks, which act only when it found work to do.
#include "platform/checker/checker.h"
#include "platform/checker/checker_run.h"

#include "platform/bundle/bundle.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>

// C linkage keeps the names unmangled, so that they can be found by name.
#define CHECKER_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef ZOV_CHECKER_IDENTIFIER
#define ZOV_CHECKER_IDENTIFIER "com.orvane.zovchecker"
#endif
// The program that runs a tool with administrator rights.
#ifndef ZOV_CHECKER_LAUNCHER
#define ZOV_CHECKER_LAUNCHER "pkexec"
#endif

extern "C" {
// Set by VerifyInstallation and read by CopyFrameworks and DeactivateFrameworks. Neither of them
// clears it; it holds until the next VerifyInstallation.
__attribute__((visibility("default"))) unsigned char gWantsRun = 0;
// For the host to set; nothing here reads it.
__attribute__((visibility("default"))) unsigned char gEnableLogging = 0;
}

// These declarations also give the definitions below their C linkage and visibility, as those do
// not repeat the macro.
CHECKER_EXPORT void GetDovaPath(char *buffer, int size);
CHECKER_EXPORT void GetZovCheckerPath(char *buffer, int size);
CHECKER_EXPORT int VerifyInstallation();
CHECKER_EXPORT void CopyFrameworks();
CHECKER_EXPORT void DeactivateFrameworks();
CHECKER_EXPORT void PreloadZovPlugLib();
CHECKER_EXPORT void PreloadFrameworks(const char *folder);
CHECKER_EXPORT void DoLoadDylib(const char *folder, const char *relative);

namespace {

namespace fs = std::filesystem;

// The nearest folder above the file that is a bundle, or empty.
std::string bundle_holding(const char *file)
{
    // Resolving links first makes the climb follow the file's real place; a file that does not
    // exist gives empty.
    std::error_code ec;
    fs::path path = fs::canonical(file, ec);
    if (ec)
        return {};
    for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (checker_is_bundle(folder.string()))
            return folder.string();
        // The root is its own parent, so without this the loop would never end there.
        if (folder == folder.parent_path())
            break;
    }
    return {};
}

// Copies the whole path with its zero or leaves the buffer untouched, never a shortened path.
// Callers here start with an empty buffer and test its first character.
void copy_out(const std::string &path, char *buffer, int size)
{
    if (!buffer || size <= 0 || path.empty() || !checker_path_fits(path) ||
        path.size() + 1 > static_cast<size_t>(size))
        return;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
}

std::string checker_folder()
{
    // The loader tells which file holds this function's code, which gives the bundle's place
    // wherever it was installed. A bundle with another identifier is not accepted.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&GetZovCheckerPath), &info) || !info.dli_fname)
        return {};
    const std::string bundle = bundle_holding(info.dli_fname);
    return checker_bundle_identifier(bundle) == ZOV_CHECKER_IDENTIFIER ? bundle : std::string();
}

// Global names let libraries loaded later bind to this one. A failed load is ignored, and the
// handle is never closed.
void load_global(const std::string &path)
{
    if (!path.empty() && checker_path_fits(path))
        dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
}

// Looks up both bundles afresh and runs nothing when either is not found or the action has no
// tool.
void do_something(const char *action)
{
    char host[kCheckerPathSize] = "";
    char checker[kCheckerPathSize] = "";
    GetDovaPath(host, sizeof host);
    GetZovCheckerPath(checker, sizeof checker);
    if (!*host || !*checker)
        return;
    const char *tool = checker_tool_for_action(action);
    if (!tool)
        return;
    const std::string path = std::string(checker) + "/" + tool;
    if (!checker_path_fits(path))
        return;
    checker_run_tool(path, host, checker, ZOV_CHECKER_LAUNCHER);
}

}

void GetDovaPath(char *buffer, int size)
{
    copy_out(bundle_holding("/proc/self/exe"), buffer, size);
}

void GetZovCheckerPath(char *buffer, int size)
{
    copy_out(checker_folder(), buffer, size);
}

int VerifyInstallation()
{
    gWantsRun = 0;
    char host[kCheckerPathSize] = "";
    char checker[kCheckerPathSize] = "";
    GetDovaPath(host, sizeof host);
    if (!*host)
        return -1;
    GetZovCheckerPath(checker, sizeof checker);
    if (!*checker)
        return -1;
    // Only a result of 1 asks for a run; when the application is not found PreTest gives -1, the
    // flag stays 0 and this still returns 0.
    if (PreTest(host, checker) > 0)
        gWantsRun = 1;
    return 0;
}

void CopyFrameworks()
{
    if (gWantsRun) {
        do_something("ReactivateFrameworks");
        do_something("CopyFrameworks");
    }
    // Done whether or not anything was copied, and after the copy, so that fresh libraries are the
    // ones loaded.
    PreloadZovPlugLib();
}

void DeactivateFrameworks()
{
    if (gWantsRun)
        do_something("DeactivateFrameworks");
}

void PreloadZovPlugLib()
{
    const std::string checker = checker_folder();
    if (checker.empty())
        return;
    // The library bundle is looked for beside the checker: a checker at /a/C.zvo gives
    // /a/ZovPlugLib.bundle.
    const std::string folder = fs::path(checker).parent_path().string();
    load_global(platform_bundle_executable(folder + "/ZovPlugLib.bundle"));
    PreloadFrameworks(folder.c_str());
}

void PreloadFrameworks(const char *folder)
{
    if (!folder || !*folder)
        return;
    std::string frameworks;
    std::error_code ec;
    fs::path at = fs::path(folder);
    // With a trailing slash, parent_path would only drop the slash: "/a/b/" would give "/a/b"
    // instead of "/a".
    while (at.string().size() > 1 && at.string().back() == '/')
        at = at.string().substr(0, at.string().size() - 1);
    // Climbs from the parent until a level has Zov.app or, failing that, Frameworks. For "/a/b/c"
    // it tries /a/b, /a and then the root, where the path no longer shortens and nothing is
    // loaded.
    for (fs::path up = at.parent_path(); frameworks.empty(); up = up.parent_path()) {
        if (up.empty() || !fs::exists(up, ec))
            return;
        if (fs::exists(up / "Zov.app", ec))
            frameworks = (up / "Zov.app/Contents/Frameworks").string();
        else if (fs::exists(up / "Frameworks", ec))
            frameworks = (up / "Frameworks").string();
        else if (up.parent_path().string().size() >= up.string().size())
            return;
    }
    for (const char *library : {"ZovAudioAPIImpl.framework/ZovAudioAPIImpl", "ZovLuaImpl.framework/ZovLuaImpl",
                                "VidraAPIImpl.framework/VidraAPIImpl", "libmozjs185_impl.dylib"})
        DoLoadDylib(frameworks.c_str(), library);
}

void DoLoadDylib(const char *folder, const char *relative)
{
    // Without a folder a bare name would be looked for along the library path.
    if (!folder || !*folder || !relative)
        return;
    std::string path = folder;
    // An empty relative name loads the folder argument itself as the library's path.
    if (*relative)
        path += std::string(path.back() == '/' ? "" : "/") + relative;
    load_global(path);
}
