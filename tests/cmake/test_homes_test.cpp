// Every test runs with a home folder of its own below the build tree, and
// the XDG folders follow from it: nothing a test keeps for the user reaches
// the home folder of whoever runs the suite.
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(test_homes, home_is_the_tests_own_folder_in_the_build_tree)
{
    const char *home = std::getenv("HOME");
    const char *tree = std::getenv("ZOV_TEST_BINARY_DIR");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(tree, nullptr) << "runs under ctest";
    EXPECT_EQ(fs::path(home), fs::path(tree) / "test-homes" / zov_test::executable_name());
    EXPECT_TRUE(fs::is_directory(home));
}

TEST(test_homes, the_xdg_folders_follow_from_home)
{
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                             "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"})
        EXPECT_EQ(std::getenv(name), nullptr) << name;
}

}
