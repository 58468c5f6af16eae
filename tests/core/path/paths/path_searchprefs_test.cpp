#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "support/zov_receiver.h"
#include "zov/atom.h"
#include "zov/kernel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;
using zov_test::disk;

namespace {

std::vector<t_atom> args(long n, const std::string &path, const std::string &label = "")
{
    std::vector<t_atom> out(1);
    atom_setlong(&out[0], n);
    if (!path.empty()) {
        out.emplace_back();
        atom_setsym(&out.back(), gensym(path.c_str()));
    }
    if (!label.empty()) {
        out.emplace_back();
        atom_setsym(&out.back(), gensym(label.c_str()));
    }
    return out;
}

class SearchPrefs : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
    }
    void SetUp() override
    {
        zov_test::search_path_set({});
        // A fresh array of 16 empty entries.
        for (short n = 1; n <= path_getprefsize(1) || n <= 16; ++n)
            path_setprefstring(1, n, gensym("<none>"), 0, gensym("<none>"), 0);
        fs::remove_all(home.settings());
        fs::create_directories(home / "a/sub");
        fs::create_directories(home / "b");
    }
    void TearDown() override { zov_test::search_path_set({}); }

    void set(long n, const std::string &path, const std::string &label = "", short recursive = 1)
    {
        std::vector<t_atom> a = args(n, path, label);
        path_setsearchpath(static_cast<long>(a.size()), a.data(), recursive);
    }
    std::string file() const { return zov_test::read_file(home.settings() + "/zovsearchpaths.txt"); }
    static std::string entry(short n)
    {
        t_symbol *s = nullptr;
        path_getprefstring(1, n, &s);
        return s->s_name;
    }

    zov_test::temp_home home;
};

TEST_F(SearchPrefs, numbering_while_reading_and_outside_it)
{
    // Every row starts from entries 5 and 7 in use.
    struct row {
        short asked;
        short reading;
        long flags;
        short used;
    } rows[] = {
        {7, 1, 0, 8},   // taken: the next free one after it
        {9, 1, 0, 9},   // free
        {2, 1, 0, 6},   // below 6 while reading: from 5 on
        {2, 1, 16, 2},  // built-in entries keep their number
        {2, 0, 0, 2},   // outside reading the number is used
        {20, 0, 0, 20}, // grows to it
        {0, 0, 0, 1},   // the first free entry
    };
    for (const row &r : rows) {
        SetUp();
        path_setprefstring(1, 5, gensym("/x"), 1, gensym("<none>"), 0);
        path_setprefstring(1, 7, gensym("/y"), 1, gensym("<none>"), 0);
        EXPECT_EQ(path_expandsearchnames(r.asked, r.reading, r.flags), r.used) << r.asked << " " << r.reading;
    }
}

TEST_F(SearchPrefs, no_number_with_every_entry_used_grows_by_ten_and_takes_the_last)
{
    // 40 entries, all in use (earlier tests may have grown the array).
    for (short n = 1; n <= 40; ++n)
        path_setprefstring(1, n, gensym("/x"), 1, gensym("<none>"), 0);
    EXPECT_EQ(path_getprefsize(1), 40);
    set(0, disk(home / "a"));
    EXPECT_EQ(entry(50), disk(home / "a"));
    EXPECT_EQ(entry(41), "<none>");
    EXPECT_EQ(path_getprefsize(1), 50);
    EXPECT_EQ(entry(0), entry(1));    // numbers below 1 read entry 1
    EXPECT_EQ(entry(500), entry(50)); // beyond the count, the last
}

TEST_F(SearchPrefs, size_is_the_last_entry_in_use)
{
    EXPECT_EQ(path_getprefsize(1), 1);
    for (short n = 1; n <= 4; ++n)
        path_setprefstring(1, n, gensym("/x"), 17, gensym("lib"), 0);
    EXPECT_EQ(path_getprefsize(1), 4);
    path_setprefstring(1, 9, gensym("<none>"), 0, gensym("only a label"), 0);
    EXPECT_EQ(path_getprefsize(1), 9);
    EXPECT_EQ(path_getprefsize(3), 1);
}

TEST_F(SearchPrefs, recursive_and_plain_entries_build_the_list_and_save_as_given)
{
    set(5, disk(home / "a"), "mine");
    set(6, disk(home / "b"), "", 0);
    set(7, disk(home / "gone"), "lost"); // recorded although it names no folder
    std::vector<short> listed;
    for (t_pathlink *l = path_searchlist; l; l = l->l_next)
        listed.push_back(l->l_path);
    EXPECT_EQ(listed, (std::vector<short>{zov_test::folder_id(home / "a"), zov_test::folder_id(home / "a/sub"),
                                          zov_test::folder_id(home / "b")}));
    EXPECT_EQ(file(), "zov setsearchpath 5 " + disk(home / "a") + " mine;\r" +
                          "zov setsearchpath_nonrecursive 6 " + disk(home / "b") + " <none>;\r" +
                          "zov setsearchpath 7 " + disk(home / "gone") + " lost;\r");
    t_symbol *label = nullptr;
    long flags = -1;
    path_getpreflabel(1, 5, &label);
    path_getprefflags(1, 6, &flags);
    EXPECT_STREQ(label->s_name, "mine");
    EXPECT_EQ(flags, 0);
}

TEST_F(SearchPrefs, a_path_is_saved_as_given_not_made_absolute)
{
    set(5, "/no/such/folder", "posix");
    set(6, "vol/folder", "volume"); // in the slash form a first component is a volume
    EXPECT_EQ(file(), "zov setsearchpath 5 /no/such/folder posix;\rzov setsearchpath 6 vol:/folder volume;\r");
}

TEST_F(SearchPrefs, built_in_entries_are_never_written)
{
    path_setprefstring(1, 1, gensym(disk(home / "a").c_str()), 17, gensym("User Library"), 1);
    EXPECT_EQ(file(), "");
}

TEST_F(SearchPrefs, start_up_reads_the_file_then_records_the_built_in_entries)
{
    fs::create_directories(home / "Documents/Zov 9/Snapshots/s1");
    fs::create_directories(home / ".local/share/Orvane/Zov 9/Examples");
    fs::create_directories(home.settings());
    // Entry 2 is renumbered (to 5), so the file is saved while it is read.
    zov_test::write_file(home.settings() + "/zovsearchpaths.txt",
                         "zov setsearchpath 2 " + disk(home / "a") + " first;\r" +
                             "zov setsearchpath_nonrecursive 8 " + disk(home / "b") + " second;\r");
    zov_test::zov_stand_in_scope zov;
    path_initprefs();

    EXPECT_EQ(entry(5), disk(home / "a"));
    EXPECT_EQ(entry(8), disk(home / "b"));
    struct {
        short n;
        const char *label;
        std::string path;
    } builtins[] = {
        {1, "User Library", disk(home / "Documents/Zov 9/Library")},
        {2, "Global Library", disk(home / "shared/Zov 9/Library")},
        {3, "Examples", disk(home / ".local/share/Orvane/Zov 9/Examples")},
        {4, "Snapshots", disk(home / "Documents/Zov 9/Snapshots")},
    };
    for (const auto &b : builtins) {
        t_symbol *label = nullptr;
        long flags = 0;
        path_getpreflabel(1, b.n, &label);
        path_getprefflags(1, b.n, &flags);
        EXPECT_STREQ(label->s_name, b.label);
        EXPECT_EQ(flags, 17);
        EXPECT_EQ(entry(b.n), b.path);
    }
    EXPECT_TRUE(fs::is_directory(home / "Documents/Zov 9/Library"));
    EXPECT_TRUE(fs::is_directory(home / "shared/Zov 9/Library"));
    short snapshot = zov_test::folder_id(home / "Documents/Zov 9/Snapshots/s1");
    bool listed = false;
    for (t_pathlink *l = path_searchlist; l; l = l->l_next)
        listed = listed || l->l_path == snapshot;
    EXPECT_TRUE(listed);
    // Saved at the renumbering, with only what was read so far.
    EXPECT_EQ(file(), "zov setsearchpath 5 " + disk(home / "a") + " first;\r");
    path_saveprefpaths();
    EXPECT_EQ(file(), "zov setsearchpath 5 " + disk(home / "a") + " first;\r" +
                          "zov setsearchpath_nonrecursive 8 " + disk(home / "b") + " second;\r");
}

TEST_F(SearchPrefs, app_path_is_sent_as_a_selector_with_a_final_slash)
{
    zov_test::zov_stand_in_scope zov;
    t_symbol *receiver = gensym("i21_apppath_receiver");
    receiver->s_thing = gensym("zov")->s_thing;
    path_sendapppath(receiver);
    receiver->s_thing = nullptr;
    char app[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(path_getapppath(), "", app), 0);
    EXPECT_EQ(zov_test::zov_received(), (std::vector<std::string>{std::string(app) + "/"}));
}

TEST_F(SearchPrefs, help_path_joins_the_help_list_and_none_only_clears_it)
{
    std::string a = disk(home / "a");
    path_sethelppath(gensym(a.c_str()));
    bool listed = false;
    for (t_pathlink *l = path_helplist; l; l = l->l_next)
        listed = listed || l->l_path == zov_test::folder_id(home / "a/sub");
    EXPECT_TRUE(listed);
    t_symbol *s = nullptr;
    path_getprefstring(3, 0, &s);
    EXPECT_EQ(s->s_name, a);
    path_sethelppath(gensym("<none>"));
    path_getprefstring(3, 0, &s);
    EXPECT_STREQ(s->s_name, "<none>:/"); // the kinds other than 1 come back in volume form
    path_getprefstring(0, 0, &s);
    EXPECT_STREQ(s->s_name, "zov-startup:/");
    path_getprefstring(2, 0, &s);
    EXPECT_STREQ(s->s_name, "");
}

}
