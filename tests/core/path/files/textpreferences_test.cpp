#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "support/zov_receiver.h"
#include "zov/kernel.h"
#include "zov/textpreferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

class TextPreferences : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
    }
    void SetUp() override { ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0); }

    zov_test::temp_home home;
    short prefs = 0;
};

TEST_F(TextPreferences, messages_are_written_one_a_line_ended_by_a_semicolon_and_a_return)
{
    t_binbuf *b = textpreferences_open();
    textpreferences_add(b, "sl", gensym("setsize"), 3);
    textpreferences_addoption(b, "sf", gensym("zoom"), 1.5);
    textpreferences_addraw(b, "ssl", gensym("midi"), gensym("port"), 2);
    textpreferences_addrect(b, "windowrect", 1, 2, 30, 40);
    ASSERT_EQ(textpreferences_close(b, "test.txt", prefs), 0);
    EXPECT_EQ(zov_test::read_file(home.settings() + "/test.txt"),
              "zov setsize 3;\rzov setoption zoom 1.5;\rmidi port 2;\rzov windowrect 1 2 30 40;\r");
    EXPECT_EQ(zov_test::file_tree(home.settings()).size(), 1u); // nothing left beside it
}

TEST_F(TextPreferences, a_failed_write_leaves_the_old_file_whole)
{
    zov_test::write_file(home.settings() + "/keep.txt", "zov old 1;\r");
    // A non-empty directory takes the name .keep.txt.saving, so it can neither be opened as a file
    // nor removed by a plain, non-recursive delete. That forces the close to fail while keep.txt
    // itself stays writable.
    fs::create_directories(home.settings() + "/.keep.txt.saving/blocked");
    t_binbuf *b = textpreferences_open();
    textpreferences_add(b, "l", 2);
    EXPECT_NE(textpreferences_close(b, "keep.txt", prefs), 0);
    EXPECT_EQ(zov_test::read_file(home.settings() + "/keep.txt"), "zov old 1;\r");
}

TEST_F(TextPreferences, reading_runs_the_file_with_old_style_atoms_off_and_keeps_the_default_folder)
{
    zov_test::zov_stand_in_scope zov;
    // The default folder starts as the home and the file names the settings folder. The two must
    // differ, or the last check could not tell a kept default from a changed one.
    short before = zov_test::folder_id(home.path());
    path_setdefault(before, 0);
    short elsewhere = zov_test::folder_id(home.settings());
    zov_test::write_file(home.settings() + "/run.txt",
                         "zov hello 1;\rzov defaultfolder " + std::to_string(elsewhere) + ";\r");
    zov.oldread = 0;
    EXPECT_EQ(textpreferences_read("run.txt", 0, 0), 0);
    EXPECT_EQ(zov_test::zov_received(),
              (std::vector<std::string>{"hello 1", "defaultfolder " + std::to_string(elsewhere)}));
    EXPECT_EQ(zov.oldread, 0);
    EXPECT_EQ(path_getdefault(), before);
}

TEST_F(TextPreferences, a_missing_file_or_a_non_zero_second_argument_reads_nothing)
{
    zov_test::zov_stand_in_scope zov;
    EXPECT_EQ(textpreferences_read("missing.txt", 0, 0), -1);
    zov_test::write_file(home.settings() + "/run.txt", "zov hello;\r");
    // The result is 0 although nothing is read, so the load count is what proves it.
    EXPECT_EQ(textpreferences_read("run.txt", 1, 0), 0);
    EXPECT_EQ(zov.loads, 0);
}

}
