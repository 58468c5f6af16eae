/*
 * Runs the file and folder operations on a real tree and looks at the disk afterwards, not just at
 * the result codes. Before each test SetUp builds a source folder with one file and one nested
 * file beside an empty destination, and takes the ids the calls need. The tests then create,
 * rename, copy, move, merge, overwrite and delete in that tree, and compare contents through
 * read_file or whole trees through file_tree. The search list and the file set by
 * path_setexistingfile outlive a single call, so the tests that change them put them back.
 */
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using zov_test::file_tree;
using zov_test::folder_id;
using zov_test::read_file;
using zov_test::temp_folder;
using zov_test::write_file;

namespace {

class PathFileops : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // The folders are made before their ids are taken. The tree comes out as src/a.txt holding A,
    // src/inner/b.txt holding B, and an empty dst; the expected trees further down rest on exactly
    // these.
    void SetUp() override
    {
        write_file(tmp / "src/a.txt", "A");
        write_file(tmp / "src/inner/b.txt", "B");
        fs::create_directories(tmp / "dst");
        src = folder_id(tmp / "src");
        dst = folder_id(tmp / "dst");
    }

    temp_folder tmp;
    short src = 0, dst = 0;
};

TEST_F(PathFileops, creating_keeps_an_existing_files_bytes)
{
    t_filehandle f = nullptr;
    ASSERT_EQ(path_createsysfile("a.txt", src, 0x54455854, &f), 0);
    t_ptr_uint n = 0;
    sysfile_geteof(f, &n);
    EXPECT_EQ(n, 1u);
    sysfile_close(f);
    EXPECT_EQ(read_file(tmp / "src/a.txt"), "A");

    ASSERT_EQ(path_createsysfile("new.txt", src, 0, &f), 0);
    // The count is passed by pointer and still holds 1 from the size check, so it must be set to 3
    // for all of abc to be written.
    n = 3;
    sysfile_write(f, &n, "abc");
    sysfile_close(f);
    EXPECT_EQ(read_file(tmp / "src/new.txt"), "abc");

    // With the default folder, a full name is split into folder and name.
    ASSERT_EQ(path_createsysfile((tmp / "dst/full.txt").c_str(), 0, 0, &f), 0);
    sysfile_close(f);
    EXPECT_TRUE(zov_test::file_exists(tmp / "dst/full.txt"));

    f = reinterpret_cast<t_filehandle>(1);
    EXPECT_EQ(path_createsysfile("x.txt", -30000, 0, &f), -1);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(path_opensysfile("absent.txt", src, &f, PATH_READ_PERM), -1);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(path_opensysfile("inner", src, &f, PATH_READ_PERM), -21) << "a folder is no file";
    EXPECT_EQ(path_openressysfile("a.txt", src, &f, PATH_READ_PERM), -1) << "no resource forks here";
}

TEST_F(PathFileops, a_new_file_takes_the_replaced_files_dates)
{
    // A fixed date, 3082844800, gives a.txt a value that the copy can be compared with exactly; a
    // date taken from the time of the run could match by chance.
    ASSERT_EQ(path_setfilemoddate("a.txt", src, 2082844800ULL + 1000000000ULL), 0);
    // Names the file whose dates the next created file takes over. It has to come before the
    // create, and the new file is closed before its date is read.
    path_setexistingfile("a.txt", src);
    t_filehandle f = nullptr;
    ASSERT_EQ(path_createsysfile("copy.txt", src, 0, &f), 0);
    sysfile_close(f);
    // The setting stays in force between calls, so it is cleared here to keep files created later
    // from taking the dates of a.txt.
    path_setexistingfile(nullptr, 0);
    uint64_t modified = 0;
    ASSERT_EQ(path_getfilemoddate("copy.txt", src, &modified), 0);
    EXPECT_EQ(modified, 2082844800ULL + 1000000000ULL);

    // Size starts at 9, so the 1 below must have been written by the call. That 1 is in turn what
    // makes the 0 after the failed lookup meaningful.
    uint64_t created = 0, accessed = 0, size = 9;
    ASSERT_EQ(path_getfiledatesandsize("a.txt", src, &created, &modified, &accessed, &size), 0);
    EXPECT_EQ(size, 1u);
    EXPECT_NE(created, 0u);
    EXPECT_EQ(path_getfilesize("absent", src, &size), -1);
    EXPECT_EQ(size, 0u) << "zeroed on failure";
}

TEST_F(PathFileops, renaming_never_replaces)
{
    EXPECT_EQ(path_renamefile("a.txt", src, "renamed.txt"), 0);
    // Both names now exist with different contents, O and A, so the checks after the refused
    // rename would show a replaced target as well as a lost source.
    write_file(tmp / "src/other.txt", "O");
    EXPECT_EQ(path_renamefile("renamed.txt", src, "other.txt"), -17) << "EEXIST, passed on";
    EXPECT_EQ(read_file(tmp / "src/other.txt"), "O");
    EXPECT_EQ(read_file(tmp / "src/renamed.txt"), "A");
    EXPECT_EQ(path_renamefile("x", 3, "y"), -1) << "a collective";
}

TEST_F(PathFileops, copies_and_moves_files)
{
    // The content is read back because opening the target for writing first would cut the source
    // to nothing before it could be copied.
    EXPECT_EQ(path_copyfile(src, "a.txt", src, "a.txt"), 0) << "onto itself: nothing done";
    EXPECT_EQ(read_file(tmp / "src/a.txt"), "A");
    EXPECT_EQ(path_copyfile(src, "a.txt", dst, "c.txt"), 0);
    EXPECT_EQ(read_file(tmp / "dst/c.txt"), "A");
    EXPECT_EQ(path_movefile(dst, "c.txt", src, "moved.txt"), 0);
    EXPECT_FALSE(zov_test::file_exists(tmp / "dst/c.txt"));
    EXPECT_EQ(path_copyfile(src, "absent", dst, "x"), -1);
    EXPECT_EQ(path_movefile(src, "a.txt", -30000, "x"), -1);
}

TEST_F(PathFileops, folder_copies)
{
    short made = 0;
    // With 0 for recursion just the files directly in src are copied, so flat gets a.txt but no
    // inner. The same call with 1 also brings inner and b.txt.
    ASSERT_EQ(path_copyfolder(src, dst, "flat", 0, &made), 0);
    EXPECT_EQ(made, folder_id(tmp / "dst/flat"));
    ASSERT_EQ(path_copyfolder(src, dst, "deep", 1, &made), 0);
    // Put there before the merge, so the tree below shows that merging adds to a folder and keeps
    // what it already held.
    write_file(tmp / "dst/merged/keep.txt", "K");
    ASSERT_EQ(path_mergefolder(src, dst, "merged", 1, &made), 0);
    // Folders stand as "/" and files as their content. Comparing the whole map also catches
    // entries that should not be there, such as a flat/inner.
    const std::map<std::string, std::string> expected = {
        {"flat", "/"},        {"flat/a.txt", "A"},          {"deep", "/"},
        {"deep/a.txt", "A"},  {"deep/inner", "/"},          {"deep/inner/b.txt", "B"},
        {"merged", "/"},      {"merged/keep.txt", "K"},     {"merged/a.txt", "A"},
        {"merged/inner", "/"}, {"merged/inner/b.txt", "B"},
    };
    EXPECT_EQ(file_tree(tmp / "dst"), expected);

    // Onto itself: the source stays as it was.
    const auto before = file_tree(tmp / "src");
    // The parent of src together with the name "src" leads back to the source folder, so an
    // operation that cleared its target first would destroy what it is about to copy. The returned
    // id has to be that of src.
    short parent = folder_id(tmp.path());
    for (long recursive : {0L, 1L}) {
        EXPECT_EQ(path_copyfolder(src, parent, "src", recursive, &made), 0) << recursive;
        EXPECT_EQ(made, src);
    }
    EXPECT_EQ(path_movefolder(src, parent, "src", &made), 0);
    EXPECT_EQ(file_tree(tmp / "src"), before);

    ASSERT_EQ(path_movefolder(folder_id(tmp / "dst/flat"), dst, "flat2", &made), 0);
    EXPECT_FALSE(fs::exists(tmp / "dst/flat"));
    EXPECT_EQ(read_file(tmp / "dst/flat2/a.txt"), "A");
}

TEST_F(PathFileops, replacing_a_folder_takes_it_off_the_search_path)
{
    fs::create_directories(tmp / "src/inner/below");
    // The list is shared by the whole process. Emptying it first means that it holds just what
    // path_build adds for src, and it is emptied again at the end for the tests that follow.
    zov_test::search_path_set({});
    path_build(&path_searchlist, src, 1);
    short made = 0;
    // The folder inner already exists with b.txt and below in it. The call replaces it by an empty
    // one, and afterwards the list must be exactly src, with no entry left for inner or for below.
    ASSERT_EQ(path_createnewfolder(src, "inner", &made), 0);
    EXPECT_TRUE(fs::is_empty(tmp / "src/inner"));
    std::vector<short> listed;
    for (t_pathlink *l = path_searchlist; l; l = l->l_next)
        listed.push_back(l->l_path);
    EXPECT_EQ(listed, std::vector<short>{src});
    EXPECT_NE(made, 0);

    ASSERT_EQ(path_deletefolder(src, "inner"), 0);
    EXPECT_FALSE(fs::exists(tmp / "src/inner"));
    EXPECT_EQ(path_deletefolder(src, "inner"), 1) << "nothing there";
    zov_test::search_path_set({});
}

TEST_F(PathFileops, deleting_files)
{
    EXPECT_EQ(path_deletefile("a.txt", src), 0);
    EXPECT_FALSE(zov_test::file_exists(tmp / "src/a.txt"));
    EXPECT_EQ(path_deletefile("inner", src), -10039) << "a folder that is not empty";
    fs::create_symlink(tmp / "src/inner/b.txt", tmp / "src/link");
    EXPECT_EQ(path_unlinkfile("link", src), 0);
    EXPECT_EQ(read_file(tmp / "src/inner/b.txt"), "B") << "the link goes, not its target";
    EXPECT_EQ(path_deletefile("absent", src), -1);
}

TEST_F(PathFileops, overwriting_replaces_the_bytes)
{
    // The old content is 100 bytes and the new one 5, so writing over it without shortening the
    // file would leave 95 letters o behind and fail the comparison.
    write_file(tmp / "src/old.txt", std::string(100, 'o'));
    write_file(tmp / "src/new.txt", "fresh");
    EXPECT_EQ(path_overwritefile("new.txt", src, "old.txt", 0x54455854), 0);
    EXPECT_EQ(read_file(tmp / "src/old.txt"), "fresh");
    // There is no file called same, yet the result is 0: equal names count as done and not as a
    // missing source.
    EXPECT_EQ(path_overwritefile("same", src, "same", 0), 0);

    // The capture starts just before the failing call, so the list must hold that one message and
    // nothing from the calls above.
    zov_test::console_capture console;
    EXPECT_EQ(path_overwritefile("absent", src, "old.txt", 0), -1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"absent: error -1 renaming file"});
}

TEST_F(PathFileops, file_types)
{
    uint32_t type = 0;
    EXPECT_EQ(getfiletype("a.txt", src, &type), 0);
    EXPECT_EQ(type, 0x54455854u);
    // The length 8 is given because the first byte is zero; built from the literal alone, the
    // string would be empty.
    write_file(tmp / "src/unknown.qqq", std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8)); // no sniffer's
    EXPECT_NE(getfiletype("unknown.qqq", src, &type), 0);
    t_fileinfo info{0x54455854, 0, 0};
    EXPECT_EQ(path_setfileinfo("a.txt", src, &info), 0);
    EXPECT_EQ(path_setfileinfo("absent", src, &info), -1);
}

}
