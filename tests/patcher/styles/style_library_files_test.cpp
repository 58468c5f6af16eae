/*
 * Checks how styles travel between the in-memory tables and .zovstyle files: saving the library,
 * reading folders with their subfolders, and restoring the library. The fixture works in a
 * temporary home and takes the library folder from there. Tests either put styles into the library
 * and save them, or create files with write_style and load the folder. The tables outlast a single
 * test, so the names a test adds go into library or factory, and TearDown takes them out again.
 */
#include "patcher/styles/style_define.h"

#include "patcher/styles/style.h"
#include "tests/patcher/styles/style_red.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/dictionary_text.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zov_test::red_of;
using zov_test::with_colour;

namespace fs = std::filesystem;

// An empty file name makes the call give the path of the folder itself.
std::string system_path(short path)
{
    char name[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(path, "", name);
    return name;
}

// The inverse of system_path. The folder has to exist by now, so the tests write their files
// first.
short path_of(const std::string &dir)
{
    short id = 0;
    char leaf[MAX_FILENAME_CHARS] = "";
    path_frompathname(dir.c_str(), &id, leaf);
    return id;
}


// A style file as the library writes it.
void write_style(const fs::path &file, const char *name, double red)
{
    // The style's name is independent of the file's: plain.zovstyle may hold a style called
    // "fplain", and the tables are searched by the name inside.
    t_object *s = with_colour(name, red);
    t_dictionary *d = dictionary_new();
    style_appendtodictionary(s, d);
    fs::create_directories(file.parent_path());
    // On failure this leaves just the helper; the calling test runs on and fails at its own
    // lookups.
    ASSERT_EQ(dictionary_write(d, file.c_str(), 0), 0) << file;
    object_free(d);
    object_free(s);
}

// Gives null for a name that isn't stored, which lets a test check for absence too.
t_object *found_in(hashtab *table, const char *name)
{
    void *v = nullptr;
    return hashtab_lookup(table, gensym(name), &v) == 0 ? static_cast<t_object *>(v) : nullptr;
}

class style_library_files : public ::testing::Test {
protected:
    // home is a member, so the temporary home is in place before the library path is asked for.
    // The kernel and the style class come first because the path call relies on them.
    void SetUp() override
    {
        zov_test::kernel_init();
        style_initclass();
        folder = style_getlibrarypath();
        ASSERT_NE(folder, 0);
        dir = system_path(folder);
    }
    // A null context addresses the library, and the last argument 0 leaves the files alone.
    // Factory names are taken out of both tables, since the list doesn't say which one a style
    // went to.
    void TearDown() override
    {
        for (const char *name : library)
            style_remove(nullptr, gensym(name), 0);
        for (hashtab *t : {style_factorytable(), style_greenroomtable()})
            for (const char *name : factory)
                hashtab_chuckkey(t, gensym(name));
    }
    void to_library(t_object *s, bool dirty)
    {
        style_setdirty(s, dirty);
        style_store(nullptr, style_getname(s), s);
        // Keeps a pointer to the symbol's text, not to anything inside the style, so it still
        // serves after the style has been freed.
        library.push_back(style_getname(s)->s_name);
    }

    zov_test::temp_home home;
    short folder = 0;
    std::string dir;
    std::vector<const char *> library;
    std::vector<const char *> factory;
};

TEST_F(style_library_files, saving_writes_the_dirty_styles_and_clears_their_flags)
{
    t_object *dirty = with_colour("dirty", 0.25);
    t_object *clean = with_colour("clean", 0.5);
    to_library(dirty, true);
    to_library(clean, false);
    style_savelibrary();
    EXPECT_TRUE(fs::exists(dir + "/dirty.zovstyle"));
    EXPECT_FALSE(fs::exists(dir + "/clean.zovstyle"));
    EXPECT_FALSE(style_getdirty(dirty));

    // What was written reads back as the same style.
    style_remove(nullptr, gensym("dirty"), 0);
    style_loadstylesfromfolder(folder, 0, 0);
    t_object *back = style_lookup(nullptr, gensym("dirty"));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, dirty);
    EXPECT_EQ(red_of(back), 0.25);
    object_free(dirty);
}

// A style name becomes a file name, so one with a separator or made of dots can't be saved. The
// refusal is reported once, and the style stays in the library, still dirty.
TEST_F(style_library_files, a_name_that_is_no_file_name_is_refused_and_stays_dirty)
{
    std::vector<t_object *> made;
    for (const char *name : {"../outside", "a/b", "..", "."}) {
        SCOPED_TRACE(name);
        t_object *s = with_colour(name, 0.1);
        made.push_back(s);
        to_library(s, true);
        zov_test::console_capture console;
        style_savelibrary();
        EXPECT_EQ(console.texts(), std::vector<std::string>{std::string("error saving style ") + name +
                                                            ": not a style file name"});
        EXPECT_TRUE(style_getdirty(s));
        EXPECT_EQ(style_lookup(nullptr, gensym(name)), s);
        style_remove(nullptr, gensym(name), 0);
        // Already removed by hand, so TearDown needn't do it again.
        library.pop_back();
    }
    // Where "../outside" would have landed, one level above the library folder; the next check
    // looks for the folder that "a/b" would have needed.
    EXPECT_FALSE(fs::exists(fs::path(dir).parent_path() / "outside.zovstyle"));
    EXPECT_FALSE(fs::exists(dir + "/a"));
    for (t_object *s : made)
        object_free(s);
}

TEST_F(style_library_files, factory_folders_fill_the_factory_and_greenroom_sets)
{
    const fs::path root = home / "factorystyles";
    write_style(root / "plain.zovstyle", "fplain", 0.1);
    write_style(root / "greenroom" / "green.zovstyle", "fgreen", 0.2);
    write_style(root / "greenroom" / "deeper" / "notgreen.zovstyle", "fdeep", 0.3);
    write_style(root / "other" / "greenroom2.zovstyle.bak", "fbackup", 0.4); // contains the suffix: read
    std::ofstream(root / "broken.zovstyle") << "{ not json";
    std::ofstream(root / "notes.txt") << "not a style";
    factory = {"fplain", "fgreen", "fdeep", "fbackup"};
    style_loadstylesfromfolder(path_of(root), 1, 0);
    EXPECT_EQ(red_of(found_in(style_factorytable(), "fplain")), 0.1);
    EXPECT_EQ(red_of(found_in(style_greenroomtable(), "fgreen")), 0.2);
    EXPECT_EQ(found_in(style_factorytable(), "fgreen"), nullptr);
    EXPECT_EQ(red_of(found_in(style_factorytable(), "fdeep")), 0.3);
    EXPECT_EQ(red_of(found_in(style_factorytable(), "fbackup")), 0.4);
}

// With the second argument 0 the folder name has no special meaning, so the style lands in the
// library and the greenroom set stays without it.
TEST_F(style_library_files, a_greenroom_folder_read_as_library_adds_library_styles)
{
    const fs::path root = home / "packagestyles";
    write_style(root / "greenroom" / "g.zovstyle", "libgreen", 0.6);
    library = {"libgreen"};
    style_loadstylesfromfolder(path_of(root), 0, 0);
    EXPECT_EQ(red_of(style_lookup(nullptr, gensym("libgreen"))), 0.6);
    EXPECT_EQ(found_in(style_greenroomtable(), "libgreen"), nullptr);
}

TEST_F(style_library_files, a_later_file_of_the_same_name_replaces_the_earlier_style)
{
    write_style(fs::path(home / "first") / "same.zovstyle", "same", 0.1);
    write_style(fs::path(home / "second") / "same.zovstyle", "same", 0.9);
    library = {"same"};
    style_loadstylesfromfolder(path_of(home / "first"), 0, 0);
    // Fetched before the second load, because replacing drops the table's pointer without freeing
    // the style; the test frees it afterwards.
    t_object *earlier = style_lookup(nullptr, gensym("same"));
    style_loadstylesfromfolder(path_of(home / "second"), 0, 0);
    EXPECT_EQ(red_of(style_lookup(nullptr, gensym("same"))), 0.9);
    object_free(earlier);
}

TEST_F(style_library_files, a_link_back_to_an_enclosing_folder_is_not_entered_again)
{
    const fs::path root = home / "looped";
    write_style(root / "inner" / "once.zovstyle", "once", 0.5);
    // Both links lead to a folder that encloses them, so following them blindly would never
    // finish. That the load returns at all is part of the check.
    fs::create_directory_symlink(root, root / "inner" / "up");
    fs::create_directory_symlink(root / "inner", root / "inner" / "self");
    // Links elsewhere are followed.
    write_style(fs::path(home / "elsewhere") / "linked.zovstyle", "linked", 0.25);
    fs::create_directory_symlink(home / "elsewhere", root / "inner" / "away");
    library = {"once", "linked"};
    style_loadstylesfromfolder(path_of(root), 0, 0); // ends
    EXPECT_EQ(red_of(style_lookup(nullptr, gensym("once"))), 0.5);
    EXPECT_EQ(red_of(style_lookup(nullptr, gensym("linked"))), 0.25);
}

TEST_F(style_library_files, restoring_reads_the_library_folder)
{
    write_style(fs::path(dir) / "restored.zovstyle", "restored", 0.75);
    library = {"restored"};
    style_restorelibrary();
    EXPECT_EQ(red_of(style_lookup(nullptr, gensym("restored"))), 0.75);
}

}
