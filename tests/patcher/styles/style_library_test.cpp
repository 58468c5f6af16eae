/*
 * Checks where the library folder lies, what removing a style does to its file, and how renames
 * are remembered. The first test works in a temporary home and puts placeholder files next to
 * stored styles to see which ones removal deletes. The second needs no real patchers, since
 * renames are looked up by the patcher's address.
 */
#include "patcher/styles/style_define.h"

#include "patcher/styles/style.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string system_path(short path)
{
    char name[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(path, "", name);
    return name;
}

TEST(style_library, the_runtime_keeps_styles_in_the_preferences_styles_folder_and_removal_deletes_the_file)
{
    zov_test::kernel_init(); // runtime mode: target flag 0x04 set, 0x08 clear
    zov_test::temp_home home;
    style_initclass();
    short folder = style_getlibrarypath();
    ASSERT_NE(folder, 0);
    std::string dir = system_path(folder);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    // rfind with position 0 matches at the start alone, so this asks whether dir begins with the
    // home path.
    EXPECT_EQ(dir.rfind(home.path(), 0), 0u) << dir;
    EXPECT_EQ(std::filesystem::path(dir).filename(), "styles");
    EXPECT_EQ(std::filesystem::path(dir).parent_path().filename(), "Settings");
    EXPECT_EQ(style_prefslibrarypath(), folder);

    std::ofstream(dir + "/kept.zovstyle") << "{}";
    t_object *s = style_new(gensym("kept"));
    style_store(nullptr, gensym("kept"), s);
    // The last argument decides about the file: 0 leaves it on disk, 1 deletes it. The style
    // object survives both, which is why s can be stored again.
    style_remove(nullptr, gensym("kept"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/kept.zovstyle"));
    style_store(nullptr, gensym("kept"), s);
    style_remove(nullptr, gensym("kept"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/kept.zovstyle"));
    EXPECT_EQ(style_lookup(nullptr, gensym("kept")), nullptr);

    zov_test::console_capture console;
    // Deleting a file that doesn't exist is reported with one console message.
    style_remove(nullptr, gensym("neverwritten"), 1);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console.texts()[0].find("deleting style neverwritten"), std::string::npos) << console.texts()[0];

    // A name that would lead out of the library folder deletes nothing there
    // or beside it.
    std::ofstream(dir + "/../outside.zovstyle") << "{}";
    // The second name passes through a subfolder but resolves to the same outside file as the
    // first. Each is still taken out of the library; just the file deletion is refused.
    for (const char *name : {"../outside", "sub/../../outside", ".."}) {
        zov_test::console_capture refused;
        style_store(nullptr, gensym(name), s);
        style_remove(nullptr, gensym(name), 1);
        EXPECT_EQ(style_lookup(nullptr, gensym(name)), nullptr) << name;
        ASSERT_EQ(refused.size(), 1u) << name;
        EXPECT_NE(refused.texts()[0].find("not a style file name"), std::string::npos) << refused.texts()[0];
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "/../outside.zovstyle"));
    std::filesystem::remove(dir + "/../outside.zovstyle");
    object_free(s);
}

TEST(style_library, renames_are_kept_per_patcher_until_cleared)
{
    zov_test::kernel_init();
    int a = 0, b = 0;
    // Addresses of two ints stand in for patchers. They serve as keys and must not be used as
    // objects.
    auto *pa = reinterpret_cast<t_object *>(&a);
    auto *pb = reinterpret_cast<t_object *>(&b);
    style_addrename(pa, gensym("old"), gensym("new"));
    EXPECT_EQ(style_getrename(pa, gensym("old")), gensym("new"));
    EXPECT_EQ(style_getrename(pb, gensym("old")), nullptr);
    style_clearrename(pa);
    EXPECT_EQ(style_getrename(pa, gensym("old")), nullptr);
}

}
