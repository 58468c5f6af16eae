// Replacing a file through a new one beside it: the destination changes only
// when the new contents are whole, keeping its mode and the links to it.
#include "core/path/paths/path_replacefile.h"

#include "support/file_size_limit.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace zov_test;

// Members are set up in the order they are declared: the kernel, then the temporary folder, then
// its id. Moving folder above either of the others would ask for an id too early.
class path_replacefile_test : public ::testing::Test {
protected:
    // Passes the length explicitly and no final zero byte, so the file must hold exactly these
    // bytes.
    short write(const char *name, const std::string &bytes) const
    {
        return path_writefile_replacing(folder, name, bytes.data(), bytes.size());
    }

    // The kernel is up before the folder gets its path id.
    struct kernel_up {
        kernel_up() { kernel_init(); }
    } kernel;
    temp_folder tmp;
    short folder = folder_id(tmp.path());
};

TEST_F(path_replacefile_test, a_file_is_made_or_replaced_whole_and_keeps_its_mode)
{
    struct row {
        const char *old;  // the file before, or none
        mode_t mode;      // its mode
        mode_t expected;  // the mode after
    };
    // A new file gets 0644, which is 0666 less the mask 022. An existing file passes its own mode
    // on to its replacement: 0600 must not widen to 0644, and 0755 must keep its execute bits.
    const row rows[] = {{nullptr, 0, 0644}, {"before", 0600, 0600}, {"before", 0755, 0755}};
    // The mask belongs to the whole process. It is fixed here so that the 0644 row does not depend
    // on the caller's environment, and put back at the end.
    const mode_t mask = ::umask(022);
    for (const row &r : rows) {
        SCOPED_TRACE(r.old ? std::to_string(r.mode) : "new");
        // Clears the previous row's file, so the row without an old file really starts with none.
        std::filesystem::remove(tmp / "f.txt");
        if (r.old) {
            write_file(tmp / "f.txt", r.old);
            ::chmod((tmp / "f.txt").c_str(), r.mode);
        }
        ASSERT_EQ(write("f.txt", "after"), 0);
        EXPECT_EQ(read_file(tmp / "f.txt"), "after");
        struct stat st;
        ASSERT_EQ(::stat((tmp / "f.txt").c_str(), &st), 0);
        // 07777 keeps the permission and special bits and drops the file type, which st_mode also
        // holds.
        EXPECT_EQ(st.st_mode & 07777, r.expected);
        EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{"f.txt"});
    }
    ::umask(mask);
}

TEST_F(path_replacefile_test, a_stale_new_file_is_replaced_and_a_blocked_one_fails_leaving_the_old_file)
{
    write_file(tmp / "g.txt", "old");
    // The new contents are first written under this name: a dot, the file's name, then ".saving".
    // One left behind must not block the next save and must be gone after it.
    write_file(tmp / ".g.txt.saving", "left by a crash");
    ASSERT_EQ(write("g.txt", "new"), 0);
    EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{"g.txt"});

    // A folder that is not empty now holds that name, so the new file cannot be made there. The
    // write has to fail before it touches g.txt.
    std::filesystem::create_directories(tmp / ".g.txt.saving/blocked");
    EXPECT_NE(write("g.txt", "newer"), 0);
    EXPECT_EQ(read_file(tmp / "g.txt"), "new");
}

TEST_F(path_replacefile_test, a_write_cut_short_leaves_the_old_file_and_nothing_beside_it)
{
    write_file(tmp / "h.txt", "old");
    // Declared outside the block so that the result can be checked once the limit's lifetime is
    // over; the checks read files and may print, which the limit could disturb.
    short err = 0;
    {
        file_size_limit limit(8);
        ASSERT_TRUE(limit.set());
        // 64 bytes against a limit of 8: the new file is started but cannot become whole, so it
        // has to be removed and the old one kept.
        err = write("h.txt", std::string(64, 'x'));
    }
    EXPECT_NE(err, 0);
    EXPECT_EQ(read_file(tmp / "h.txt"), "old");
    EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{"h.txt"});
}

TEST_F(path_replacefile_test, a_link_keeps_pointing_at_its_replaced_target)
{
    // The target lies in another folder than the link. Replacing the link's own name would turn
    // the link into a plain file and leave the target old.
    temp_folder other;
    write_file(other / "target.txt", "old");
    ASSERT_EQ(::symlink((other / "target.txt").c_str(), (tmp / "link.txt").c_str()), 0);
    ASSERT_EQ(write("link.txt", "new"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "link.txt"));
    EXPECT_EQ(read_file(other / "target.txt"), "new");
    // The new file must not be left beside the target either.
    EXPECT_EQ(folder_entries(other.path()), std::vector<std::string>{"target.txt"});
}

// Through a link to a link, or to a target not made yet, the target is
// written and every link stays; links that loop write nothing.
TEST_F(path_replacefile_test, links_to_links_and_to_nothing_yet_stay_links)
{
    temp_folder other;
    write_file(other / "deep.txt", "old");
    ASSERT_EQ(::symlink((other / "deep.txt").c_str(), (other / "middle.txt").c_str()), 0);
    // A relative link is read from the folder that holds the link, not the working directory. This
    // one climbs out of tmp and enters the other temporary folder, which works because both lie in
    // the same parent.
    const std::string relative = "../" + std::filesystem::path(other.path()).filename().string() + "/middle.txt";
    ASSERT_EQ(::symlink(relative.c_str(), (tmp / "chain.txt").c_str()), 0);
    // The target does not exist yet; writing through the link must make it in tmp, beside the
    // link.
    ASSERT_EQ(::symlink("made.txt", (tmp / "dangling.txt").c_str()), 0);
    ASSERT_EQ(::symlink("loop2.txt", (tmp / "loop1.txt").c_str()), 0);
    ASSERT_EQ(::symlink("loop1.txt", (tmp / "loop2.txt").c_str()), 0);

    ASSERT_EQ(write("chain.txt", "through two"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "chain.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(other / "middle.txt"));
    EXPECT_EQ(read_file(other / "deep.txt"), "through two");

    ASSERT_EQ(write("dangling.txt", "made"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "dangling.txt"));
    EXPECT_EQ(read_file(tmp / "made.txt"), "made");

    // loop1 and loop2 point at each other, so following them never reaches a file. The write must
    // give up with an error and must not replace a link.
    EXPECT_NE(write("loop1.txt", "never"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "loop1.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "loop2.txt"));
}

// In the default folder a name with separators names its own folder.
TEST_F(path_replacefile_test, a_full_name_in_the_default_folder_is_written_where_it_names)
{
    const std::string full = tmp / "full.txt";
    // Folder id 0 is the default folder, but the full name decides where the file goes; 5 is the
    // length of "whole".
    ASSERT_EQ(path_writefile_replacing(0, full.c_str(), "whole", 5), 0);
    EXPECT_EQ(read_file(tmp / "full.txt"), "whole");
    EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{"full.txt"});
}

}

// Settings saved on every quit: a file that already holds the bytes keeps
// its inode (no new file, no sync); any other is replaced as above.
TEST_F(path_replacefile_test, an_unchanged_file_is_left_and_a_changed_one_replaced)
{
    struct row {
        const char *old;  // the file before, or none
        const char *bytes;
        bool kept;        // the same inode after
    };
    // "same size" and "sane size" are both nine bytes and differ in one letter, so equal lengths
    // are not enough and the contents must be compared. An empty file given no bytes counts as
    // unchanged.
    const row rows[] = {
        {"same text", "same text", true},   {"same size", "sane size", false}, {"short", "longer text", false},
        {"longer text", "short", false},    {nullptr, "new", false},           {"", "", true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.old ? r.old : "none") + " -> " + r.bytes);
        std::filesystem::remove(tmp / "s.txt");
        // Stays 0 when there is no old file; a real file's inode number is not 0, so the
        // comparison below then reads as not kept.
        ino_t before = 0;
        if (r.old) {
            write_file(tmp / "s.txt", r.old);
            struct stat st;
            ASSERT_EQ(::stat((tmp / "s.txt").c_str(), &st), 0);
            before = st.st_ino;
        }
        const std::string bytes = r.bytes;
        ASSERT_EQ(path_writefile_if_changed(folder, "s.txt", bytes.data(), bytes.size()), 0);
        EXPECT_EQ(read_file(tmp / "s.txt"), bytes);
        struct stat st;
        ASSERT_EQ(::stat((tmp / "s.txt").c_str(), &st), 0);
        // A replacement is made while the old file still exists, so the two cannot share an inode
        // number. An equal number therefore means the file was not replaced.
        EXPECT_EQ(st.st_ino == before, r.kept);
        EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{"s.txt"});
    }
}

TEST_F(path_replacefile_test, an_unchanged_check_follows_links_and_leaves_them)
{
    write_file(tmp / "target.txt", "held");
    std::filesystem::create_symlink("target.txt", tmp / "link.txt");
    const std::string changed = "changed";
    ASSERT_EQ(path_writefile_if_changed(folder, "link.txt", changed.data(), changed.size()), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "link.txt"));
    EXPECT_EQ(read_file(tmp / "target.txt"), "changed");
    // A folder under the file's name is an error, not a difference to be written over, and it must
    // stay a folder.
    std::filesystem::create_directory(tmp / "folder.txt");
    EXPECT_NE(path_writefile_if_changed(folder, "folder.txt", changed.data(), changed.size()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "folder.txt"));
}
