// The application step of the search list for a standalone: this program
// is one, with NAME.zvf in the resources folder beside it.
#include "platform/files/files.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool listed(const t_pathlink *list, short path)
{
    for (; list; list = list->l_next)
        if (list->l_path == path)
            return true;
    return false;
}

class PathAppPaths : public testing::Test {
protected:
    // The collective must be there when start-up builds the search list.
    static void SetUpTestSuite()
    {
        fs::path exe = platform_files_executable();
        folder = exe.parent_path();
        fs::create_directories(folder / "resources" / "sounds");
        fs::create_directories(folder / "elsewhere");
        std::ofstream(folder / "resources" / (exe.filename().string() + ".zvf")) << "zv@c";
        zov_test::kernel_init(0x06);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(folder / "resources");
        fs::remove_all(folder / "elsewhere");
    }

    static fs::path folder;
};

fs::path PathAppPaths::folder;

TEST_F(PathAppPaths, a_standalone_searches_its_resources_not_its_neighbours)
{
    short resources = path_resourcespath();
    ASSERT_NE(resources, 0);
    EXPECT_TRUE(listed(path_searchlist, path_getapppath())) << "the application folder itself";
    EXPECT_FALSE(listed(path_searchlist, zov_test::folder_id(folder / "elsewhere"))) << "its sub-folders are not walked";
    EXPECT_TRUE(listed(path_searchlist, resources));
    EXPECT_TRUE(listed(path_searchlist, zov_test::folder_id(folder / "resources" / "sounds"))) << "the resources are walked";
    EXPECT_TRUE(listed(path_supportlist, resources));
}

} // namespace
