/*
 * Runs file watchers against a real temporary folder and checks when their owners are told of a
 * change. Two clocks are involved: file system events arrive in real time on a reader thread,
 * while the one-second delay before an update runs on a driver that moves only when a test moves
 * it. A test therefore sets the driver's time, changes a file, waits for the event to be counted,
 * and only then advances the driver. Owners are small objects that count their "filechanged"
 * calls. Further tests cover shared folder watches, failing starts, and clients that share one
 * watcher.
 */
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/path_helpers.h"
#include "support/sched_driver.h"
#include "core/object/messages/dispatch.h"
#include "platform/folderwatch/folderwatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/filewatcher.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// An owner that counts its "filechanged" calls and keeps the last name.
struct watch_owner {
    // The header must remain the first member for the casts from object_alloc to hold.
    t_object ob;
    long calls;
    char name[256];
    short path;
};

// A null name is stored as an empty string, so the tests can always compare it as text.
void owner_filechanged(watch_owner *x, const char *name, short path)
{
    ++x->calls;
    std::snprintf(x->name, sizeof x->name, "%s", name ? name : "");
    x->path = path;
}

watch_owner *owner_new()
{
    // The static initialiser builds and registers the class once; each further call only allocates
    // an object of it.
    static t_class *c = [] {
        t_class *made = class_new("i21watchowner", nullptr, nullptr, sizeof(watch_owner), nullptr, 0);
        class_addmethod(made, fn_cast<method>(owner_filechanged), "filechanged", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return static_cast<watch_owner *>(object_alloc(c));
}

// Client owners hear "filechanged" without arguments.
struct client_owner {
    t_object ob;
    long calls;
};

void client_owner_filechanged(client_owner *x)
{
    ++x->calls;
}

client_owner *client_owner_new()
{
    static t_class *c = [] {
        t_class *made = class_new("i21clientowner", nullptr, nullptr, sizeof(client_owner), nullptr, 0);
        // The argument list holds nothing but its closing 0, so this method is called with the
        // object alone.
        class_addmethod(made, fn_cast<method>(client_owner_filechanged), "filechanged", 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return static_cast<client_owner *>(object_alloc(c));
}

class FileWatcher : public testing::Test {
protected:
    // Events come in real time: wait until the reader thread passed one on.
    static void wait_for_event(long before)
    {
        // Polls up to 1000 times with 5 ms between tries, so a missing event fails the test after
        // about five seconds instead of hanging it.
        for (int i = 0; i < 1000 && platform_folderwatch_events() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GT(platform_folderwatch_events(), before);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the rest of the burst
    }
    // Writes the file with the given whole-second modification time.
    void write(const std::string &name, const std::string &text, time_t mtime)
    {
        // The count is taken before the file is touched. Read afterwards, it could already include
        // the event, and the wait would then run out.
        long before = platform_folderwatch_events();
        zov_test::write_file(tmp / name, text);
        // The date is set after the writing, because writing stamps the file with the current
        // time. Both steps can raise events, which is why the wait allows for a whole burst.
        utimbuf times{mtime, mtime};
        ::utime((tmp / name).c_str(), &times);
        wait_for_event(before);
    }

    // Time for the delayed updates. It stands still between settime and advance, so the real waits
    // above do not bring an update any nearer.
    zov_test::sched_driver driver;
    zov_test::temp_folder tmp;
};

TEST_F(FileWatcher, a_burst_gives_one_update_a_second_after_its_last_change)
{
    watch_owner *owner = owner_new();
    short folder = zov_test::folder_id(tmp.path());
    t_object *w = filewatcher_new(&owner->ob, folder, nullptr);
    ASSERT_EQ(filewatcher_start(w), 0);
    driver.settime(0);
    write("a.txt", "1", 1000000);
    // The second change comes at 400, while the first update is still pending, and moves it to 400
    // + 1000 = 1400. Had the first change kept its own time, the owner would have been told at
    // 1000 and the check at 1399 would fail.
    driver.settime(400);
    write("b.txt", "2", 1000000);
    driver.advance(1399);
    EXPECT_EQ(owner->calls, 0);
    driver.advance(1400);
    EXPECT_EQ(owner->calls, 1);
    EXPECT_STREQ(owner->name, "");
    EXPECT_EQ(owner->path, folder);
    filewatcher_stop(w);
    // The file is written directly, not through write, since no event is expected after the stop
    // and wait_for_event would fail. The sleep gives a stray event time to arrive before the
    // driver moves on.
    zov_test::write_file(tmp / "c.txt", "3");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    driver.advance(5000);
    EXPECT_EQ(owner->calls, 1);
    object_free(w);
    object_free(owner);
}

TEST_F(FileWatcher, a_file_is_told_only_when_its_whole_second_date_changed)
{
    zov_test::write_file(tmp / "f.txt", "old");
    utimbuf times{2000000, 2000000};
    ::utime((tmp / "f.txt").c_str(), &times);
    watch_owner *owner = owner_new();
    short folder = zov_test::folder_id(tmp.path());
    t_object *w = filewatcher_new(&owner->ob, folder, "f.txt");
    ASSERT_EQ(filewatcher_start(w), 0);
    // The attribute holds the file's date plus a fixed offset of 2082844800, here 2084844800, read
    // when the watcher was started. Later dates are compared with it.
    EXPECT_EQ(object_attr_getlong(w, gensym("moddate")), 2000000 + 2082844800LL);
    EXPECT_EQ(object_attr_getlong(w, gensym("started")), 1);
    driver.settime(0);
    // The content changes but the date does not, so the event arrives and the delay runs, yet
    // nothing is told.
    write("f.txt", "same date", 2000000);
    driver.advance(1000);
    EXPECT_EQ(owner->calls, 0);
    driver.settime(2000);
    // Five seconds' difference in the date is enough for an update, which is due at 2000 + 1000 =
    // 3000.
    write("f.txt", "new date", 2000005);
    driver.advance(3000);
    EXPECT_EQ(owner->calls, 1);
    EXPECT_STREQ(owner->name, "f.txt");
    object_free(w);
    object_free(owner);
}

TEST_F(FileWatcher, a_watch_per_folder_is_shared_and_freed_with_its_last_subscription)
{
    int watches_before = 0;
    // Other watches may already exist, so the test compares with this count and not with zero.
    platform_folderwatch_count(&watches_before);
    watch_owner *owner = owner_new();
    short folder = zov_test::folder_id(tmp.path());
    // The folder must exist before the watcher is made or started, so that "sub" can be recognised
    // as a folder and not as a file.
    fs::create_directories(tmp / "sub");
    t_object *a = filewatcher_new(&owner->ob, folder, nullptr);
    t_object *b = filewatcher_new(&owner->ob, folder, "file.txt");
    t_object *c = filewatcher_new(&owner->ob, folder, "sub"); // a folder name watches that folder
    zov_test::write_file(tmp / "file.txt", "x");
    filewatcher_start(a);
    filewatcher_start(b);
    filewatcher_start(c);
    int watches = 0;
    platform_folderwatch_count(&watches);
    // Watchers a and b both need the temporary folder and share one watch, and c needs another for
    // "sub": three watchers, two watches.
    EXPECT_EQ(watches, watches_before + 2);
    // Freeing a started watcher also ends its subscription, so no stop is needed. Once all three
    // are freed, both watches are gone.
    object_free(a);
    object_free(b);
    object_free(c);
    platform_folderwatch_count(&watches);
    EXPECT_EQ(watches, watches_before);
    object_free(owner);
}

TEST_F(FileWatcher, a_folder_that_cannot_be_referenced_fails_to_start)
{
    watch_owner *owner = owner_new();
    // The name is not a file that can be found with folder id 0, so the start reports -1 and no
    // subscription is made.
    t_object *w = filewatcher_new(&owner->ob, 0, "missing.txt");
    EXPECT_EQ(filewatcher_start(w), -1);
    object_free(w);
    object_free(owner);
}

TEST_F(FileWatcher, a_failed_subscription_posts_its_error_and_counts_as_started)
{
    fs::create_directories(tmp / "gone");
    // The id is taken while the folder still exists and then outlives it. The watcher can
    // therefore name the folder, but subscribing to it fails.
    short gone = zov_test::folder_id(tmp / "gone");
    fs::remove(tmp / "gone");
    watch_owner *owner = owner_new();
    t_object *w = filewatcher_new(&owner->ob, gone, nullptr);
    zov_test::console_capture console;
    // The failure shows up only in the console: the return value is 0 and "started" reads 1, so a
    // caller cannot tell from either that no events will come.
    EXPECT_EQ(filewatcher_start(w), 0);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 1);
    EXPECT_EQ(console.texts()[0], "filewatcher: " + tmp / "gone" + ": can't subscribe to file, error -2"); // ENOENT; ENOSPC gives -28
    EXPECT_EQ(object_attr_getlong(w, gensym("started")), 1);
    object_free(w);
    object_free(owner);
}

TEST_F(FileWatcher, clients_share_a_watcher_and_the_sender_is_not_told)
{
    short folder = zov_test::folder_id(tmp.path());
    zov_test::write_file(tmp / "doc.txt", "x");
    client_owner *one = client_owner_new(), *two = client_owner_new();
    // Both clients name the same folder and file, and that pair is the key they share a watcher
    // by. A client for "other.txt" would not match it.
    t_object *c1 = filewatcherclient_new(&one->ob, folder, "doc.txt");
    t_object *c2 = filewatcherclient_new(&two->ob, folder, "doc.txt");
    EXPECT_TRUE(filewatcherclient_matchkeyforpath(c1, folder, "doc.txt"));
    EXPECT_FALSE(filewatcherclient_matchkeyforpath(c1, folder, "other.txt"));
    // This call reaches the other client at once, without the one-second delay: the driver has not
    // moved when the counts are checked.
    filewatcherclient_notifyotherclients(c1);
    EXPECT_EQ(one->calls, 0);
    EXPECT_EQ(two->calls, 1);

    // Only the first client is started, yet both owners hear of the change below, because the
    // watcher behind them is the same one.
    filewatcherclient_start(c1);
    driver.settime(0);
    write("doc.txt", "y", 3000000);
    driver.advance(1000);
    EXPECT_EQ(one->calls, 1);
    // One call came from the notification and one from the change in the file.
    EXPECT_EQ(two->calls, 2);

    // Stopping through one client stops it for both.
    filewatcherclient_stop(c2);
    zov_test::write_file(tmp / "doc.txt", "z");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    driver.advance(5000);
    EXPECT_EQ(one->calls, 1);
    EXPECT_EQ(two->calls, 2);
    object_free(c1);
    object_free(c2);
    object_free(one);
    object_free(two);
}

}
