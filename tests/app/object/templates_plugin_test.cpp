// The template folders inside a host: the user's "Templates" folder, made
// when missing and filled with the templates older installations left in
// the shared folder, comes before the shared "Templates" folder.
#include "app/object/templates.h"

#include "app/plugin/plugin_build.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(templates_plugin, the_users_templates_come_first_and_the_old_shared_ones_move_into_them)
{
    zov_test::temp_home home;
    zov_test::kernel_init_editor();
    zov_plugin_build_set("");
    const fs::path user = fs::path(home.path()) / "Documents/Zov 9/Templates";
    const fs::path shared = fs::path(home.path()) / "shared/Zov 9";
    fs::create_directories(shared / "Templates");
    fs::create_directories(shared / "Packages/Zov/templates");
    std::ofstream(shared / "Packages/Zov/templates/Old.zovpat") << "{}";
    ASSERT_FALSE(fs::exists(user));

    const std::vector<short> folders = templates_rebuildfolders(nullptr);
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders[0], zov_test::folder_id(user)) << "made at the first menu build";
    EXPECT_EQ(folders[1], zov_test::folder_id(shared / "Templates"));
    EXPECT_TRUE(fs::exists(user / "Old.zovpat"));
    EXPECT_FALSE(fs::exists(shared / "Packages/Zov")) << "nothing else was in it";

    // A later build moves what was left since.
    fs::create_directories(shared / "Packages/Zov/templates");
    std::ofstream(shared / "Packages/Zov/templates/Later.zovpat") << "{}";
    templates_rebuildfolders(nullptr);
    EXPECT_TRUE(fs::exists(user / "Later.zovpat"));
}

}
