// The prototype folder inside a host: "Prototypes/CLASS" in the user's
// folder, found again on every request (no start-up table remembers it),
// with the prototypes older installations left in the shared folder moved in.
#include "ui/editing/prototypes/object_prototypes.h"

#include "app/plugin/plugin_build.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(object_prototypes_plugin, prototypes_are_saved_in_the_users_class_folder_found_again_each_time)
{
    zov_test::temp_home home;
    zov_test::kernel_init_editor();
    zov_plugin_build_set("");
    const fs::path user = fs::path(home.path()) / "Documents/Zov 9/Prototypes";
    const fs::path old = fs::path(home.path()) / "shared/Zov 9/Packages/Zov/object-prototypes";
    fs::create_directories(old);
    std::ofstream(old / "Big.zovproto") << "{}";

    const short slider = prototype_getpathforsaving(gensym("slider"));
    ASSERT_NE(slider, 0);
    EXPECT_EQ(slider, zov_test::folder_id(user / "slider"));
    EXPECT_TRUE(fs::exists(user / "Big.zovproto")) << "the old prototypes move in";

    // Nothing remembers the folder: a folder removed is made again.
    fs::remove_all(user / "slider");
    EXPECT_NE(prototype_getpathforsaving(gensym("slider")), 0);
    EXPECT_TRUE(fs::is_directory(user / "slider"));
    EXPECT_EQ(prototype_count(gensym("slider")), -1) << "no table is made";
}

}
