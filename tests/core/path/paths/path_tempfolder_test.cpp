#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/kernel.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

zov_test::temp_home *g_home = nullptr;

// The folder's name: "temp64-" and this program's name cut to 19
// characters (it has more than 20).
std::string temp_dir()
{
    std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
    return g_home->settings() + "/temp64-" + exe.substr(0, exe.size() > 20 ? 19 : exe.size());
}

std::vector<std::string> lock_files()
{
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(temp_dir()))
        if (e.path().filename().string().rfind("orv_lock_", 0) == 0)
            out.push_back(e.path().string());
    return out;
}

bool locked_by_someone(const std::string &file)
{
    int fd = ::open(file.c_str(), O_RDWR);
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Runs the first set-up of the run in a child process; its exit code says
// whether the leftover survived.
int first_setup_in_child()
{
    pid_t pid = ::fork();
    if (pid == 0) {
        short folder = path_tempfolder();
        ::_exit(folder ? (fs::exists(temp_dir() + "/leftover") ? 1 : 2) : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TempFolder : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_home)
            g_home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
    }
};

// These run before this process sets its own folder up.
TEST_F(TempFolder, a_stale_lock_lets_a_starting_instance_empty_the_folder)
{
    zov_test::write_file(temp_dir() + "/leftover", "x");
    zov_test::write_file(temp_dir() + "/orv_lock_abcdef", "");
    EXPECT_EQ(first_setup_in_child(), 2);
    EXPECT_FALSE(fs::exists(temp_dir() + "/orv_lock_abcdef"));
}

TEST_F(TempFolder, a_held_lock_keeps_the_folder_as_it_is)
{
    zov_test::write_file(temp_dir() + "/leftover", "x");
    zov_test::write_file(temp_dir() + "/orv_lock_ghijkl", "");
    int holder = ::open((temp_dir() + "/orv_lock_ghijkl").c_str(), O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(first_setup_in_child(), 1);
    ::close(holder);
    fs::remove(temp_dir() + "/orv_lock_ghijkl");
}

TEST_F(TempFolder, this_instance_holds_its_own_lock_file_not_inherited_by_children)
{
    short folder = path_tempfolder();
    ASSERT_NE(folder, 0);
    EXPECT_EQ(folder, zov_test::folder_id(temp_dir()));
    std::vector<std::string> locks = lock_files();
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_TRUE(std::regex_match(fs::path(locks[0]).filename().string(), std::regex("orv_lock_[A-Za-z0-9]{6}")));
    EXPECT_TRUE(locked_by_someone(locks[0]));
    for (const auto &e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec) == locks[0]) {
            int fd = std::stoi(e.path().filename().string());
            EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        }
    }
    // Later calls keep the folder and the one lock.
    EXPECT_EQ(path_tempfolder(), folder);
    EXPECT_EQ(lock_files().size(), 1u);
}

TEST_F(TempFolder, temporary_names_are_unique_and_drop_leading_dots)
{
    char name[MAX_PATH_CHARS];
    short path = 0;
    ASSERT_EQ(path_tempfilename(".hidden.txt", name, &path), 0);
    EXPECT_TRUE(std::regex_match(name, std::regex("u[0-9]{9}\\.hidden\\.txt"))) << name;
    EXPECT_EQ(path, path_tempfolder());
    char other[MAX_PATH_CHARS];
    path_tempfilename(".hidden.txt", other, &path);
    EXPECT_STRNE(name, other);
    EXPECT_FALSE(fs::exists(temp_dir() + "/" + name)); // nothing is made
}

TEST_F(TempFolder, without_a_temporary_folder_no_name_is_given)
{
    zov_test::write_file(g_home->path() + "/not-a-folder", "");
    zov_test::scoped_env data("XDG_DATA_HOME", (g_home->path() + "/not-a-folder").c_str());
    char name[MAX_PATH_CHARS];
    short path = 7;
    EXPECT_EQ(path_tempfilename("a.txt", name, &path), -1);
    EXPECT_EQ(path, 0);
}

TEST_F(TempFolder, copies_keep_the_suffix_and_leave_at_quit_with_the_lock)
{
    zov_test::write_file(g_home->path() + "/src/image.png", "pixels");
    short src = zov_test::folder_id(g_home->path() + "/src");
    short out = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_copytotempfile(src, "image.png", &out, name), 0);
    EXPECT_EQ(out, path_tempfolder());
    EXPECT_TRUE(std::regex_match(name, std::regex("u[0-9]{9}\\.png"))) << name;
    EXPECT_EQ(zov_test::read_file(temp_dir() + "/" + name), "pixels");
    EXPECT_EQ(path_copytotempfile(src, "missing.png", &out, name), -1);

    path_deletetempfiles();
    EXPECT_TRUE(fs::exists(temp_dir()));
    EXPECT_EQ(zov_test::file_tree(temp_dir()).size(), 0u);
    // Asked again, the instance takes a new lock.
    path_tempfolder();
    EXPECT_EQ(lock_files().size(), 1u);
}

}
