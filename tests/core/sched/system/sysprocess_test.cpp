/*
 * Launches real child processes and checks how their arguments, signals, exit status and lifetime
 * are handled, then does the same for named shared memory. Most launch tests run a helper program
 * that writes its own path, its arguments and its signal state, one per line, to the file named by
 * its first argument. The fixture gives each test a directory for that file, and finish() reaps
 * the child before reading it. A pid must be reaped only once, so tests that use sysprocess_kill
 * or poll until the child has ended do not call finish() on it.
 */
#include "zov/sysprocess.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zov_test::console_capture;

// Without the environment variable the path is taken relative to the current directory.
std::string fixture()
{
    const char *dir = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/tests/fixtures/programs/zovtest_writeargs";
}

class ChildProcesses : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's files.
        dir = fs::temp_directory_path() / ("zov-sysprocess-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        out = (dir / "args.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Waits for the child and reads what it wrote.
    std::vector<std::string> finish(int32_t pid, int *status = nullptr)
    {
        int st = 0;
        // Waiting first means the child has exited and its output is complete when the file is
        // read.
        waitpid(pid, &st, 0);
        if (status)
            *status = st;
        std::vector<std::string> lines;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path dir;
    std::string out;
};

TEST_F(ChildProcesses, splits_the_argument_text)
{
    // Covers quotes, a doubled space and an escaped space: the two spaces before 8 yield no empty
    // argument, and the backslash joins x and y into "x y".
    std::string text = out + " \"/a b/c.js\" --port  8 x\\ y";
    // As the program does: SIGTERM blocked, SIGPIPE ignored; the child
    // starts with neither.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    // A blocked mask and an ignored signal both survive exec, so the child's "signals default"
    // line shows that the launch reset them. The test restores its own state right after
    // launching.
    auto previous = signal(SIGPIPE, SIG_IGN);
    int32_t pid = sysprocess_launch(fixture().c_str(), text.c_str());
    signal(SIGPIPE, previous);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_GT(pid, 0);
    std::string exe = fs::canonical(fixture()).string();
    EXPECT_EQ(finish(pid),
              (std::vector<std::string>{exe, out, "/a b/c.js", "--port", "8", "x y", "signals default"}));
}

TEST_F(ChildProcesses, posts_and_skips_arguments_beyond_62)
{
    std::string text = out;
    for (int i = 1; i < 70; ++i)
        text += " a" + std::to_string(i);
    console_capture console;
    int32_t pid = sysprocess_launch(fixture().c_str(), text.c_str());
    std::vector<std::string> lines = finish(pid);
    // The text holds 70 arguments, out and a1 to a69. The child gets 62 of them, between its own
    // path and the signal line, so index 62 is a61 and eight are dropped with a single message.
    ASSERT_EQ(lines.size(), 1u + 62u + 1u);
    EXPECT_EQ(lines[62], "a61");
    EXPECT_EQ(console.texts(), std::vector<std::string>{"sysprocess_launch: too many arguments, skipping " + text + "\n"});
}

TEST_F(ChildProcesses, a_bundle_launches_its_executable)
{
    fs::path bundle = dir / "Tool.app";
    fs::create_directories(bundle / "Contents" / "Linux");
    std::ofstream(bundle / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
           "<string>tool</string></dict></plist>";
    // The name under Contents/Linux must match CFBundleExecutable in the plist, since that is how
    // the bundle path resolves to this file.
    fs::copy_file(fixture(), bundle / "Contents" / "Linux" / "tool");
    char exe[2048];
    EXPECT_EQ(sysprocess_execpath(bundle.c_str(), exe), 1);
    EXPECT_EQ(std::string(exe), fs::canonical(bundle / "Contents" / "Linux" / "tool").string());
    int32_t pid = sysprocess_launch(bundle.c_str(), out.c_str());
    EXPECT_EQ(finish(pid).front(), exe);
}

TEST_F(ChildProcesses, a_missing_program_starts_nothing_and_a_failed_exec_ends_with_127)
{
    EXPECT_EQ(sysprocess_launch((dir / "none").c_str(), ""), 0);
    fs::path plain = dir / "not-a-program";
    std::ofstream(plain) << "text";
    // The file exists, so a child is started and a pid returned; the failure shows only later, as
    // the child's exit status.
    int32_t pid = sysprocess_launch(plain.c_str(), "");
    ASSERT_GT(pid, 0);
    int status = 0;
    finish(pid, &status);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 127);
}

TEST_F(ChildProcesses, running_tests_and_kill)
{
    EXPECT_EQ(sysprocess_isrunning(sysprocess_getcurrentid()), 1);
    int32_t pid = sysprocess_launch("/bin/sleep", "30");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(sysprocess_isrunning(pid), 1);
    EXPECT_EQ(sysprocess_kill(pid), 0);
    EXPECT_EQ(sysprocess_isrunning(pid), 0);
}

TEST_F(ChildProcesses, killing_a_process_that_is_no_child_answers_minus_one)
{
    // A grandchild: the shell starts it and leaves.
    std::string script = "-c \"sleep 30 & echo $! > " + out + "\"";
    int32_t shell = sysprocess_launch("/bin/sh", script.c_str());
    std::vector<std::string> lines = finish(shell);
    ASSERT_EQ(lines.size(), 1u);
    int32_t pid = std::stoi(lines[0]);
    EXPECT_EQ(sysprocess_isrunning(pid), 1);
    EXPECT_EQ(sysprocess_kill(pid), -1); // killed, but not ours to reap
}

TEST_F(ChildProcesses, a_finished_child_is_reaped_with_its_status)
{
    int32_t pid = sysprocess_launch("/bin/sh", "-c \"exit 4\"");
    int status = -1;
    // The call that finally answers 0 also fills in the status, in the form the wait macros
    // decode.
    while (sysprocess_isrunning_with_returnvalue(pid, &status))
        systhread_sleep(1);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

void note_gone(std::atomic<int> *calls)
{
    ++*calls;
}

TEST_F(ChildProcesses, a_watcher_calls_back_once_the_child_is_gone)
{
    int32_t pid = sysprocess_launch("/bin/true", "");
    std::atomic<int> calls{0};
    t_sysprocesswatcher *w =
        sysprocesswatcher_new(pid, reinterpret_cast<method>(reinterpret_cast<void (*)()>(note_gone)), &calls);
    // Gives the watcher about five seconds (1000 x 5 ms) before the count is checked.
    for (int i = 0; i < 1000 && !calls.load(); ++i)
        systhread_sleep(5);
    EXPECT_EQ(calls.load(), 1);
    // The watcher holds a pointer to the local counter, so it is freed before the counter goes out
    // of scope; freeing it adds no second call.
    sysprocesswatcher_free(w);
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(ChildProcesses, processes_are_found_by_executable)
{
    char *path = nullptr;
    ASSERT_EQ(sysprocess_getpath(sysprocess_getcurrentid(), &path), 0);
    EXPECT_EQ(std::string(path), fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(sysprocess_getid(path), sysprocess_getid(path)); // some process runs it: this one
    EXPECT_NE(sysprocess_getid(path), 0);
    EXPECT_NE(sysprocess_fitsarch(sysprocess_getcurrentid()), 0);
    sysmem_freeptr(path);
    // The path still holds the freed pointer here, so the null check below proves that a failed
    // lookup resets it.
    EXPECT_EQ(sysprocess_getpath(0, &path), -1);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(sysprocess_isfront(), 0);
    EXPECT_EQ(sysprocess_activate(sysprocess_getcurrentid()), -1);
}

TEST(SharedMemory, a_segment_is_made_anew_and_opened_by_name)
{
    std::string name = "/zov-shm-" + std::to_string(getpid());
    t_sysshmem *a = nullptr;
    ASSERT_EQ(sysshmem_alloc(&a, name.c_str(), 4096, 0), 0);
    EXPECT_EQ(sysshmem_getsize(a), 4096u);
    // Six bytes include the terminator, which the string comparison through the second handle
    // relies on.
    std::memcpy(sysshmem_getptr(a), "hello", 6);
    t_sysshmem *b = nullptr;
    ASSERT_EQ(sysshmem_open(&b, name.c_str(), 1), 0);
    EXPECT_STREQ(static_cast<char *>(sysshmem_getptr(b)), "hello");
    EXPECT_EQ(sysshmem_close(b), 0);
    t_sysshmem *c = nullptr;
    // The name is still in use by a, yet c starts with a zero byte instead of the "h" written
    // through a, so it is a new segment and not a second view of the old one.
    ASSERT_EQ(sysshmem_alloc(&c, name.c_str(), 4096, 1), 0); // read-only, and fresh
    EXPECT_EQ(static_cast<char *>(sysshmem_getptr(c))[0], 0);
    EXPECT_EQ(sysshmem_close(c), 0);
    EXPECT_EQ(sysshmem_close(a), 0);
    EXPECT_EQ(sysshmem_open(&c, "/zov-shm-missing-segment", 0), -1);
    EXPECT_EQ(sysshmem_alloc(&c, "/a/b", 16, 0), -1);
    EXPECT_EQ(sysshmem_getsize(nullptr), 0u);
    EXPECT_EQ(sysshmem_getptr(nullptr), nullptr);
    shm_unlink(name.c_str());
}

}
