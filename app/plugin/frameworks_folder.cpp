/*
 * Finds the frameworks folder by walking from the bundle toward the root, up to two times. The
 * first walk looks for Contents/Frameworks and the second for Zov.app, so a match of the first
 * kind wins even over a nearer Zov.app.
 */
#include "app/plugin/frameworks_folder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// From folder up to the root, the first one that pred accepts; empty at none.
template <class Pred>
fs::path first_upward(fs::path folder, Pred pred)
{
    for (;;) {
        if (pred(folder))
            return folder;
        fs::path parent = folder.parent_path();
        // The root is its own parent, which ends the loop.
        if (parent.empty() || parent == folder)
            return {};
        folder = parent;
    }
}

} // namespace

std::string plugin_frameworks_folder(const std::string &bundle)
{
    std::error_code ec;
    // Made absolute first so that the walk can reach the root: "/a/b/../c/" becomes "/a/c/".
    fs::path start = fs::absolute(fs::path(bundle), ec).lexically_normal();
    if (ec)
        start = fs::path("/");
    // A trailing separator names the same folder.
    if (!start.has_filename())
        start = start.parent_path();
    const fs::path with_frameworks = first_upward(start, [&](const fs::path &f) {
        // With ec given, a folder that cannot be read counts as no match instead of throwing.
        return fs::is_directory(f / "Contents" / "Frameworks", ec);
    });
    if (!with_frameworks.empty())
        return (with_frameworks / "Contents" / "Frameworks").string();
    fs::path with_app = first_upward(start, [&](const fs::path &f) { return fs::exists(f / "Zov.app", ec); });
    if (with_app.empty())
        with_app = start.root_path();
    return (with_app / "Zov.app" / "Contents" / "Frameworks").string();
}
