// The plug-in library's frameworks folder, searched upward from its bundle
// in temporary trees.
#include "app/plugin/frameworks_folder.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(FrameworksFolder, the_nearest_contents_frameworks_upward_else_the_nearest_zov_app)
{
    struct row {
        const char *name;
        std::vector<std::string> folders; // made under the tree
        std::string bundle;              // the bundle's folder in the tree
        std::string expected;            // empty: the root's Zov.app
    };
    // In the first row the bundle's own Contents holds only Linux, so the walk climbs through
    // Resources and Contents to X.app, where Contents/Frameworks exists. In the last row only
    // Zov.app is made, yet the answer still names Contents/Frameworks inside it.
    const row rows[] = {
        {"a bundle in the resources of a bundle with frameworks",
         {"X.app/Contents/Frameworks", "X.app/Contents/Resources/ZovPlugLib.bundle/Contents/Linux"},
         "X.app/Contents/Resources/ZovPlugLib.bundle", "X.app/Contents/Frameworks"},
        {"the bundle itself is looked at first",
         {"B/ZovPlugLib.bundle/Contents/Frameworks", "Contents/Frameworks"}, "B/ZovPlugLib.bundle",
         "B/ZovPlugLib.bundle/Contents/Frameworks"},
        {"the nearer of two wins", {"Contents/Frameworks", "Y/Contents/Frameworks", "Y/in/ZovPlugLib.bundle"},
         "Y/in/ZovPlugLib.bundle", "Y/Contents/Frameworks"},
        {"a Contents without Frameworks does not count",
         {"Z/Contents/Resources", "Z/Zov.app", "Z/Contents/Resources/ZovPlugLib.bundle"},
         "Z/Contents/Resources/ZovPlugLib.bundle", "Z/Zov.app/Contents/Frameworks"},
        {"an ancestor holding Zov.app, even without its frameworks",
         {"apps/Zov.app", "apps/host/plugins/ZovPlugLib.bundle"}, "apps/host/plugins/ZovPlugLib.bundle",
         "apps/Zov.app/Contents/Frameworks"},
    };
    for (const row &r : rows) {
        // A new tree for each row keeps one row's folders from being found by the next.
        zov_test::temp_folder tree;
        for (const std::string &f : r.folders)
            fs::create_directories(tree / f);
        EXPECT_EQ(plugin_frameworks_folder(tree / r.bundle), tree / r.expected) << r.name;
    }
}

TEST(FrameworksFolder, with_neither_anywhere_above_the_root_is_named)
{
    zov_test::temp_folder tree;
    fs::create_directories(tree / "lonely/ZovPlugLib.bundle/Contents/Linux");
    // A machine may hold either at its root: then the first walk finds it.
    std::error_code ec;
    // The walk climbs past the temporary tree, so folders outside it could change the answer. The
    // error_code overloads report a path that cannot be read as absent instead of throwing.
    if (fs::is_directory("/Contents/Frameworks", ec) || fs::exists("/tmp/Zov.app", ec) || fs::exists("/Zov.app", ec))
        GTEST_SKIP() << "this machine has a frameworks folder near its root";
    // The fixed answer is given although the check above has just shown that no /Zov.app exists.
    EXPECT_EQ(plugin_frameworks_folder(tree / "lonely/ZovPlugLib.bundle"), "/Zov.app/Contents/Frameworks");
    // A trailing slash adds an empty last component to the path, which must not change the result.
    EXPECT_EQ(plugin_frameworks_folder((tree / "lonely/ZovPlugLib.bundle") + "/"), "/Zov.app/Contents/Frameworks");
}

} // namespace
