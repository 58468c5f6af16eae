// The search-path preferences in the runtime modes (flags 0x02 and 0x04,
// as the zov program runs): no preference file is read and none is saved.
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "support/zov_receiver.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(SearchPrefsRuntime, start_up_reads_no_preference_file_and_records_nothing)
{
    zov_test::kernel_init();
    zov_test::temp_home home;
    short prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    char posix[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(prefs, "zovsearchpaths.txt", posix), 0);
    fs::create_directories(home / "a");
    zov_test::write_file(posix, "zov setsearchpath 5 " + zov_test::disk(home / "a") + " mine;\r");
    zov_test::zov_stand_in_scope zov;
    path_initprefs();
    EXPECT_EQ(zov.loads, 0);
    EXPECT_EQ(path_getprefsize(1), 1);

    // Nor does a change outside the editor write the file.
    path_setprefstring(1, 6, gensym(zov_test::disk(home / "a").c_str()), 1, gensym("x"), 1);
    EXPECT_EQ(zov_test::read_file(posix), "zov setsearchpath 5 " + zov_test::disk(home / "a") + " mine;\r");
}

}
