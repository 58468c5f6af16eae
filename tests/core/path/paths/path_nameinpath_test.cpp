/*
 * Looks up folders by bare name and checks which path id comes back. Before each test the fixture
 * builds a small tree and installs five of its folders as the search path; afterwards it sets an
 * empty one, because the list outlives a test. The tests then ask by name alone, by name under a
 * parent folder, and by name while a project is current, and compare the answer with the id that
 * folder_id gives for the expected folder.
 */
#include "zov/path.h"

#include "support/current_project.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/search_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class NameInPathTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        for (const char *f : {"a/interfaces", "a/other", "b/interfaces", "b/nested/deep"})
            std::filesystem::create_directories(tmp / f);
        // The order is part of the test: a/interfaces stands before b/interfaces, so "interfaces"
        // must give the former. Neither "a" nor "b" is listed, so their names must not be found.
        zov_test::search_path_set({tmp / "a/other", tmp / "a/interfaces", tmp / "b/interfaces", tmp / "b/nested",
                                   tmp / "b/nested/deep"});
    }
    void TearDown() override { zov_test::search_path_set({}); }

    zov_test::temp_folder tmp;
};

TEST_F(NameInPathTest, finds_the_first_search_folder_of_that_exact_name)
{
    short id = 0;
    ASSERT_EQ(path_sysnameinpath("interfaces", &id), 0);
    EXPECT_EQ(id, zov_test::folder_id(tmp / "a/interfaces"));
    ASSERT_EQ(nameinpath("deep", &id), 0);
    EXPECT_EQ(id, zov_test::folder_id(tmp / "b/nested/deep"));
    for (const char *name : {"Interfaces", "interface", "", "a"}) {
        // 7 is a marker: a failed lookup must leave the caller's id as it was.
        id = 7;
        EXPECT_NE(path_sysnameinpath(name, &id), 0) << name;
        EXPECT_EQ(id, 7) << name;
    }
}

TEST_F(NameInPathTest, a_parent_limits_the_walk_to_it_and_its_sub_folders)
{
    short id = 0;
    short nested = zov_test::folder_id(tmp / "b/nested");
    ASSERT_EQ(path_nameinpath("deep", nested, &id), 0);
    EXPECT_EQ(id, zov_test::folder_id(tmp / "b/nested/deep"));
    ASSERT_EQ(path_nameinpath("nested", nested, &id), 0);
    EXPECT_EQ(id, nested);
    // Two folders of this name are in the search path, but neither lies in b/nested, so the parent
    // rules them out.
    EXPECT_NE(path_nameinpath("interfaces", nested, &id), 0);
}

TEST_F(NameInPathTest, the_current_project_s_folders_are_asked_after_the_search_path)
{
    for (const char *f : {"p/media", "p/code", "q/media"})
        std::filesystem::create_directories(tmp / f);
    short media = zov_test::folder_id(tmp / "p/media"), code = zov_test::folder_id(tmp / "p/code"),
          other = zov_test::folder_id(tmp / "q/media");
    short id = 0;
    EXPECT_NE(nameinpath("media", &id), 0);
    // p/media is listed before q/media, so "media" without a parent gives p/media.
    zov_test::current_project project({code, media, other});
    ASSERT_EQ(nameinpath("media", &id), 0);
    EXPECT_EQ(id, media);
    ASSERT_EQ(path_nameinpath("code", 0, &id), 0);
    EXPECT_EQ(id, code);
    // A folder of the search path of that name comes first.
    ASSERT_EQ(path_nameinpath("interfaces", 0, &id), 0);
    EXPECT_EQ(id, zov_test::folder_id(tmp / "a/interfaces"));
    // With a parent only the project's entry for it is compared.
    ASSERT_EQ(path_nameinpath("media", other, &id), 0);
    EXPECT_EQ(id, other);
    // Set once for the three failing lookups below; "code" is a project folder but not the parent
    // asked for, and "Media" differs in case.
    id = 7;
    EXPECT_NE(path_nameinpath("code", media, &id), 0);
    EXPECT_NE(nameinpath("Media", &id), 0);
    EXPECT_NE(nameinpath("", &id), 0);
    EXPECT_EQ(id, 7);
}

} // namespace
