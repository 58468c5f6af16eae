// Names relative to a folder and back: the folder itself, below it, beside
// it, above it, another volume, and steps that climb past the top.
#include "core/path/paths/path_relative.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Gives each test the same small tree. Proj1 and Proj2 share their first letters, to show that
// names are compared folder by folder and not character by character.
class PathRelative : public testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
    void SetUp() override
    {
        // The folders must exist: only folders compare with a final "/".
        for (const char *d : {"A/B/C", "A/X/y", "A/Proj1", "A/Proj2/x"})
            fs::create_directories(root / d);
    }
    // Full name of an item of the tree, whether or not it exists.
    std::string at(const char *rel) const { return root / rel; }
    temp_folder root;
};

TEST_F(PathRelative, names_the_target_from_the_base_folder)
{
    write_file(at("A/B/C/d"), "");
    // The relative form climbs from the base to the last shared folder, then goes down. From A/B/C
    // to A/X/y the shared part ends at A, so two steps lead up and "X/y" follows: "../../X/y". The
    // row with new.txt shows that the target need not exist, and the one using disk that the
    // name's form does not matter.
    const struct {
        const char *base;
        std::string target;
        const char *relative;
    } rows[] = {
        {"A/B", at("A/B"), "."},
        {"A/B", at("A/B/C/d"), "./C/d"},
        {"A/B", at("A/B/C"), "./C"},
        {"A/B", at("A/X/y"), "../X/y"},
        {"A/B", at("A"), ".."},
        {"A/B/C", at("A/X/y"), "../../X/y"},
        {"A/Proj1", at("A/Proj2/x"), "../Proj2/x"},
        {"A/B", disk(at("A/X/y")), "../X/y"},
        {"A/B", at("A/B/new.txt"), "./new.txt"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.target);
        char out[MAX_PATH_CHARS] = "x";
        EXPECT_EQ(path_torelativepath(folder_id(at(r.base)), r.target.c_str(), out), 0);
        EXPECT_STREQ(out, r.relative);
    }
}

// All four calls fail with -1, but the buffer tells them apart: for another volume it holds the
// target unchanged, and for base id 0 it is emptied.
TEST_F(PathRelative, another_volume_or_nothing_to_compare_has_no_relative_form)
{
    const short base = folder_id(at("A/B"));
    char out[MAX_PATH_CHARS] = "x";
    EXPECT_EQ(path_torelativepath(base, "Other:/x/y", out), -1);
    EXPECT_STREQ(out, "Other:/x/y");
    EXPECT_EQ(path_torelativepath(0, at("A/X/y").c_str(), out), -1);
    EXPECT_STREQ(out, "");
    // A null target and a null buffer are both refused with -1.
    EXPECT_EQ(path_torelativepath(base, nullptr, out), -1);
    EXPECT_EQ(path_torelativepath(base, at("A").c_str(), nullptr), -1);
}

TEST_F(PathRelative, resolves_the_text_against_the_base_folder)
{
    write_file(at("A/B/C/d"), "");
    write_file(at("A/X/y/f.txt"), "");
    // When the text names a folder, the id is that folder and the name is empty; when it names a
    // file, the id is the file's folder. Backslashes work as slashes, and a leading "./" may be
    // left out.
    const struct {
        const char *text;
        std::string folder;
        const char *name;
    } rows[] = {
        {".", at("A/B"), ""},
        {"..", at("A"), ""},
        {"./C/d", at("A/B/C"), "d"},
        {"./C", at("A/B/C"), ""},
        {"C/d", at("A/B/C"), "d"},
        {"../X/y/f.txt", at("A/X/y"), "f.txt"},
        {"..\\X\\y\\f.txt", at("A/X/y"), "f.txt"},
        {".\\C\\d", at("A/B/C"), "d"},
        {"../..", root.path(), ""},
    };
    const short base = folder_id(at("A/B"));
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        // Set to "x" anew for each row, so an expected empty name must have been written by the
        // call.
        char name[MAX_PATH_CHARS] = "x";
        short path = 0;
        ASSERT_EQ(path_fromrelativepath(base, r.text, name, &path, 0), 0);
        EXPECT_EQ(pathname_of(path), pathname_of(folder_id(r.folder)));
        EXPECT_STREQ(name, r.name);
    }
}

TEST_F(PathRelative, a_round_trip_finds_the_same_folder)
{
    const short base = folder_id(at("A/Proj1"));
    char rel[MAX_PATH_CHARS] = "", name[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_torelativepath(base, at("A/Proj2/x").c_str(), rel), 0);
    short path = 0;
    ASSERT_EQ(path_fromrelativepath(base, rel, name, &path, 0), 0);
    // Folder id and name are joined before comparing, so the check does not depend on whether the
    // target comes back as a folder with an empty name or as its parent plus "x".
    EXPECT_EQ(pathname_of(path, name), pathname_of(folder_id(at("A/Proj2/x"))));
}

TEST_F(PathRelative, steps_past_the_top_end_at_the_root_then_fail)
{
    const short base = folder_id(at("A/B"));
    // Counted from the real location, since the depth of the temporary folder is not fixed. A base
    // of /tmp/t/A/B has four parts and gives four steps.
    std::string up;
    for (const auto &part : fs::path(at("A/B")))
        if (part != "/")
            up += "../";
    // One step per folder reaches "/", one more stays there, a third fails.
    const std::string exact = up, above = up + "../", beyond = up + "../../";
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    for (const std::string &text : {exact, above}) {
        SCOPED_TRACE(text);
        // Relies on /tmp being a folder: it is found from the root, so the id is /tmp itself and
        // the name is empty.
        ASSERT_EQ(path_fromrelativepath(base, (text + "tmp").c_str(), name, &path, 0), 0);
        EXPECT_EQ(pathname_of(path), pathname_of(folder_id("/tmp")));
        EXPECT_STREQ(name, "");
    }
    // Two steps more than there are folders: this is an error and is not cut off at the root.
    EXPECT_NE(path_fromrelativepath(base, (beyond + "tmp").c_str(), name, &path, 0), 0);
}

TEST_F(PathRelative, bad_texts_fail_and_create_makes_the_folders_after_the_steps)
{
    const short base = folder_id(at("A/B"));
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    EXPECT_EQ(path_fromrelativepath(base, "", name, &path, 0), -1);
    EXPECT_EQ(path_fromrelativepath(base, nullptr, name, &path, 0), -1);
    // A colon marks a volume, so such a text is not relative and is refused.
    EXPECT_EQ(path_fromrelativepath(base, "a:b", name, &path, 0), -1);
    // With 0 as the last argument missing folders are an error and none is made, which the check
    // on A/Dev confirms.
    EXPECT_NE(path_fromrelativepath(base, "../Dev/Sub/x", name, &path, 0), 0);
    EXPECT_FALSE(fs::exists(at("A/Dev")));
    // With 1, "../" first leads from A/B to A, then Dev and Dev/Sub are made there. The last part
    // is made as a folder too, not taken for a file name.
    ASSERT_EQ(path_fromrelativepath(base, "../Dev/Sub", name, &path, 1), 0);
    EXPECT_TRUE(fs::is_directory(at("A/Dev/Sub")));
    EXPECT_EQ(pathname_of(path, name), pathname_of(folder_id(at("A/Dev/Sub"))));
    // Nothing is made above the folder the steps reach.
    EXPECT_FALSE(fs::exists(at("A/B/Dev")));
}

}
