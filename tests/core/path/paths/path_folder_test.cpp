/*
 * Reads folders through the iterator calls and checks which items come out, in which order, and
 * how packages are reported. A t_folderstate from path_openfolder is handed to the next-item calls
 * until they return 0 or the caller has enough, and then goes to path_closefolder. The other tests
 * cover two questions about a whole subtree: whether it holds anything that counts, and where a
 * file name is first found in it.
 */
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zov_test::folder_id;
using zov_test::temp_folder;
using zov_test::write_file;

namespace {

class PathFolder : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // The names handed out, in order, with "/" after folders.
    std::vector<std::string> listing(short path, short flags = 0)
    {
        std::vector<std::string> names;
        t_folderstate *s = path_openfolder(path);
        EXPECT_NE(s, nullptr);
        uint32_t type = 0;
        char name[MAX_PATH_CHARS];
        while (path_foldernextfile(s, &type, name, flags))
            names.push_back(std::string(name) + (type == 0x666f6c64 ? "/" : ""));
        path_closefolder(s);
        return names;
    }

    temp_folder tmp;
};

TEST_F(PathFolder, hands_out_items_in_name_order)
{
    for (const char *f : {"b.txt", "A.txt", ".DS_Store", ".hidden", "c.zovpat"})
        write_file(tmp / f, "x");
    fs::create_directories(tmp / "Sub");
    fs::create_directories(tmp / "p.zvo/Contents");
    write_file(tmp / std::string("bad\xff.txt"), "not UTF-8");
    short id = folder_id(tmp.path());
    // The order ignores case: by byte value Sub would come before b.txt, here it is last. Two
    // items are left out, .DS_Store and the name with the byte ff, while .hidden is handed out
    // like any other file.
    EXPECT_EQ(listing(id), (std::vector<std::string>{".hidden", "A.txt", "b.txt", "c.zovpat", "p.zvo", "Sub/"}));
    EXPECT_EQ(listing(id, 1), (std::vector<std::string>{".hidden", "A.txt", "b.txt", "c.zovpat", "p.zvo/", "Sub/"}))
        << "flag 1 reports a package as a folder";

    t_folderstate *s = path_openfolder(id);
    t_fileref r;
    ASSERT_EQ(path_foldernextfileref(s, &r), 1);
    EXPECT_EQ(r.fr_size, 1u);
    EXPECT_NE(r.fr_modified, 0u);
    path_closefolder(s); // the items not taken go with it

    EXPECT_EQ(path_openfolder(5), nullptr) << "a collective";
    EXPECT_EQ(path_openfolder(-30000), nullptr);
}

TEST_F(PathFolder, essentially_empty_folders)
{
    write_file(tmp / "e/.gitignore", "x");
    fs::create_directories(tmp / "e/sub");
    short e = folder_id(tmp / "e");
    // Neither the hidden file nor the empty folder sub counts. One visible file inside sub is
    // enough to change the answer for e, so the check goes down into sub-folders.
    EXPECT_EQ(path_folder_is_essentially_empty(e), 1);
    write_file(tmp / "e/sub/visible", "x");
    EXPECT_EQ(path_folder_is_essentially_empty(e), 0);
    EXPECT_EQ(path_folder_is_essentially_empty(folder_id(tmp / "e/sub")), 0);
    EXPECT_EQ(path_folder_is_essentially_empty(-30000), 1) << "cannot be iterated";
}

TEST_F(PathFolder, recursive_resolution_finds_the_first_in_name_order)
{
    // The file under b is written first and both lie equally deep, so neither age nor depth
    // explains why the one under a is found.
    write_file(tmp / "b/deep/x/target.txt", "b");
    write_file(tmp / "a/one/two/target.txt", "a");
    // The call takes a writable buffer of full path length, so the name is copied in and not
    // passed as a literal.
    char name[MAX_PATH_CHARS] = "target.txt";
    short out = 0;
    ASSERT_EQ(path_resolvefile_recursive(name, folder_id(tmp.path()), &out), 0);
    EXPECT_EQ(out, folder_id(tmp / "a/one/two"));
    std::strcpy(name, "absent.txt");
    EXPECT_NE(path_resolvefile_recursive(name, folder_id(tmp.path()), &out), 0);
    EXPECT_EQ(path_resolvefile_recursive(name, 0, &out), -1);
}

}
