// Palettes inside a host: the user's "Palettes" folder is read after every
// other palette, an imported palette is copied into it for the next time,
// and one chosen from that folder itself is not imported twice.
#include "graphics/colortools/colorpalettes.h"

#include "app/plugin/plugin_build.h"
#include "app/prefs/simple_prefs.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/dictionary.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace zov_colortools;

namespace {

// Made when missing.
short folder_of(const fs::path &folder)
{
    fs::create_directories(folder);
    return zov_test::folder_id(folder);
}

const char *const k_palette = R"({"label": "warm", "usercolors": [{"color": [1, 0.5, 0, 1]}]})";

TEST(colorpalettes_plugin, an_imported_palette_is_kept_in_the_users_folder_and_read_last)
{
    zov_test::temp_home home;
    zov_test::kernel_init_editor();
    simpleprefs_init();
    zov_plugin_build_set("");
    const fs::path desktop = fs::path(home.path()) / "Desktop";
    const fs::path mine = fs::path(home.path()) / "Documents/Zov 9/Palettes";
    fs::create_directories(desktop);
    std::ofstream(desktop / "warm.zovpalette") << k_palette;

    colorpalettes_reset();
    colorpalettes_init();
    EXPECT_TRUE(fs::is_directory(mine)) << "made when palettes are read";
    const long before = colorpalettes_count();
    const short user = folder_of(mine);
    EXPECT_EQ(colorpalettes_importpalette("warm.zovpalette", folder_of(desktop), user), 0);
    EXPECT_EQ(colorpalettes_count(), before + 1);
    EXPECT_TRUE(fs::exists(mine / "warm.zovpalette")) << "copied for the next reading";

    // Chosen from the user's folder itself: nothing happens.
    EXPECT_EQ(colorpalettes_importpalette("warm.zovpalette", user, user), -1);
    EXPECT_EQ(colorpalettes_count(), before + 1);

    // Read again, it comes last.
    colorpalettes_reset();
    colorpalettes_init();
    ASSERT_EQ(colorpalettes_count(), before + 1);
    t_symbol *label = nullptr;
    dictionary_getsym(colorpalettes_get(colorpalettes_count() - 1), gensym("label"), &label);
    EXPECT_EQ(label, gensym("warm"));
    colorpalettes_reset();
}

}
