// Taking the watches down at the start of a quit: the kernel holds none of
// them afterwards (closing the instance would otherwise wait for their
// release), the subscriptions made before hear no more and may still be
// cancelled, and a subscription made later watches as before.
#include "platform/folderwatch/folderwatch.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace fs = std::filesystem;

namespace {

// Calls of one subscription, waited for under a lock of their own.
struct heard {
    std::mutex lock;
    std::condition_variable changed;
    long calls = 0;
};

void count_call(void *context)
{
    auto *h = static_cast<heard *>(context);
    std::lock_guard<std::mutex> hold(h->lock);
    ++h->calls;
    h->changed.notify_all();
}

// The watches the kernel holds for the process's inotify instance, read from
// its descriptor's information; -1 without an instance.
int kernel_watches()
{
    for (const auto &entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code e;
        if (fs::read_symlink(entry.path(), e).string() != "anon_inode:inotify")
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        int watches = 0;
        for (std::string line; std::getline(info, line);)
            watches += line.rfind("inotify wd:", 0) == 0;
        return watches;
    }
    return -1;
}

void touch(const std::string &file)
{
    std::ofstream(file) << "x";
}

TEST(folderwatch_stop, takes_every_watch_down_in_the_kernel)
{
    zov_test::temp_folder a, b;
    heard ha, hb;
    platform_foldersub *sa = platform_folderwatch_subscribe(a.path().c_str(), count_call, &ha, nullptr);
    platform_foldersub *sa2 = platform_folderwatch_subscribe(a.path().c_str(), count_call, &ha, nullptr);
    platform_foldersub *sb = platform_folderwatch_subscribe(b.path().c_str(), count_call, &hb, nullptr);
    ASSERT_TRUE(sa && sa2 && sb);
    int watches = 0;
    EXPECT_EQ(platform_folderwatch_count(&watches), 3);
    EXPECT_EQ(watches, 2);
    EXPECT_EQ(kernel_watches(), 2);

    platform_folderwatch_stop();
    EXPECT_EQ(platform_folderwatch_count(&watches), 0);
    EXPECT_EQ(watches, 0);
    EXPECT_EQ(kernel_watches(), 0) << "the instance stays open, without watches";

    // Cancelling after the stop frees each subscription and takes nothing else down.
    platform_folderwatch_cancel(sa);
    platform_folderwatch_cancel(sa2);
    platform_folderwatch_cancel(sb);
    EXPECT_EQ(platform_folderwatch_count(&watches), 0);
    platform_folderwatch_shutdown();
    EXPECT_EQ(kernel_watches(), -1);
}

TEST(folderwatch_stop, earlier_subscriptions_hear_no_more_and_later_ones_do)
{
    zov_test::temp_folder before, after;
    heard hbefore, hafter;
    platform_foldersub *early = platform_folderwatch_subscribe(before.path().c_str(), count_call, &hbefore, nullptr);
    ASSERT_TRUE(early);
    platform_folderwatch_stop();
    platform_foldersub *late = platform_folderwatch_subscribe(after.path().c_str(), count_call, &hafter, nullptr);
    ASSERT_TRUE(late);
    EXPECT_EQ(kernel_watches(), 1);

    // One instance reads the changes in the order they were made: once the
    // later folder's change is heard, an earlier one would have been too.
    touch(before / "first");
    touch(after / "second");
    {
        std::unique_lock<std::mutex> hold(hafter.lock);
        hafter.changed.wait(hold, [&] { return hafter.calls > 0; });
    }
    {
        std::lock_guard<std::mutex> hold(hbefore.lock);
        EXPECT_EQ(hbefore.calls, 0);
    }
    platform_folderwatch_cancel(early);
    platform_folderwatch_cancel(late);
    EXPECT_EQ(kernel_watches(), 0);
    platform_folderwatch_shutdown();
}

TEST(folderwatch_stop, without_an_instance_does_nothing)
{
    platform_folderwatch_shutdown();
    platform_folderwatch_stop();
    EXPECT_EQ(kernel_watches(), -1);
    EXPECT_EQ(platform_folderwatch_count(nullptr), 0);
}

} // namespace
