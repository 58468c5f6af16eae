// The remote server's end while connections are still open.
#include "objects/network/zovserver.h"

#include "core/object/interfaces/logging_support.h"
#include "objects/network/connection_classes.h"
#include "objects/network/remote_frame.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "zov/object.h"
#include "zov/remote.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;

void *connect_and_write(const std::string &bytes)
{
    void *c = object_new(gensym("nobox"), gensym("tcpconnection"));
    if (c && call_long(c, "connect", zovserver_getremoteurl(getpid())) == 0)
        call_long(c, "write", bytes.data(), reinterpret_cast<void *>(bytes.size()));
    return c;
}

// The result of reading one message, or 1 while the read still waits when
// the time is up (the connection is then closed to end it).
long read_result(void *connection)
{
    std::atomic<long> result{1};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        t_symbol *selector = nullptr;
        result = zovremote_readmessage_blocking(connection, &selector, nullptr, nullptr, nullptr, nullptr, nullptr);
        done = true;
    });
    const bool ended = wait_until([&] { return done.load(); });
    if (!ended)
        call_long(connection, "disconnect");
    reader.join();
    return ended ? result.load() : 1;
}

// A request that arrives once the server is gone must not reach it, and
// a client waiting for a reply must not wait forever.
TEST(ZovServerTest, freeing_hangs_up_open_connections_and_outlives_their_threads)
{
    kernel_init();
    {
        sched_driver driver;
        zovremote_init("zov --sms", 0);
        driver.advance(1);
    }
    ASSERT_TRUE(wait_until([] {
        struct stat st{};
        return stat(tcpconnection_socketpath(zovserver_getremoteurl(getpid())->s_name).c_str(), &st) == 0;
    }));
    sched_driver driver;
    // Half a request, then a whole one nobody serves: once the whole one is
    // read, the listener has handed both connections over.
    void *partial = connect_and_write("remote message object_");
    void *queued = connect_and_write("remote message object_get zov\r\n");
    ASSERT_NE(partial, nullptr);
    ASSERT_NE(queued, nullptr);
    ASSERT_TRUE(wait_until([] { return zovserver_livecontexts() == 1; }));

    zovserver_free();
    EXPECT_FALSE(zovserver_exists());
    // The rest of the request finds the connection hung up.
    const std::string rest = "get zov\r\n";
    call_long(partial, "write", rest.data(), reinterpret_cast<void *>(rest.size()));
    EXPECT_EQ(read_result(partial), -1);
    EXPECT_EQ(read_result(queued), -1);
    // Their threads freed the unserved request before the server went.
    EXPECT_EQ(zovserver_livecontexts(), 0);
    object_free(partial);
    object_free(queued);
}

// Acting as another user for a while: the socket folder is named after the
// effective user, and this one's is shared with every other test program.
class acting_as {
public:
    explicit acting_as(uid_t uid) : ok_(seteuid(uid) == 0) {}
    ~acting_as()
    {
        if (ok_ && seteuid(0) != 0)
            std::abort();
    }
    acting_as(const acting_as &) = delete;
    acting_as &operator=(const acting_as &) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// The server's start as the user: listening is queued to the low-priority
// queue, which the driver runs.
void start_and_free_server(uid_t uid)
{
    sched_driver driver;
    acting_as as(uid);
    ASSERT_TRUE(as.ok());
    zovserver_init();
    driver.advance(1);
    zovserver_free();
}

TEST(ZovServerTest, a_socket_folder_another_user_could_change_is_refused_and_said_once)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to act as another user";
    kernel_init();
    zovremote_init("zov", 2); // the classes; a runtime without "--sms" starts no server
    // A user nobody else is: the folder is this test's alone.
    const uid_t uid = static_cast<uid_t>(200000 + getpid() % 100000);
    const std::string folder = "/tmp/com.orvane." + std::to_string(uid);
    temp_folder target;
    ASSERT_EQ(chown(target.path().c_str(), uid, uid), 0);
    struct row {
        const char *name;
        std::function<void()> spoil;
        std::string why;
    };
    const row rows[] = {
        {"a link to the user's own folder", [&] { ASSERT_EQ(symlink(target.path().c_str(), folder.c_str()), 0); },
         "it is a symbolic link"},
        {"another user's folder",
         [&] {
             ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(chown(folder.c_str(), uid + 1, uid + 1), 0);
         },
         "it belongs to user " + std::to_string(uid + 1)},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        std::remove(folder.c_str());
        r.spoil();
        logging_shutdown();
        std::vector<log_line> logged;
        std::vector<console_row> posted;
        {
            log_session log({"--log", "info"});
            console_capture console;
            // Twice: the second refusal of the same folder says nothing.
            start_and_free_server(uid);
            start_and_free_server(uid);
            posted = console.rows();
            logged = log.finish();
        }
        const std::string socket = folder + "/" + zovserver_getremoteurl(getpid())->s_name;
        const std::string text =
            "refusing the socket folder " + folder + ": " + r.why + "; nothing listens on " + socket;
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].kind, 2) << "a warning";
        EXPECT_EQ(posted[0].text, text);
        size_t warnings = 0;
        for (const log_line &line : logged)
            warnings += line.level == "warning" && line.text.find(text) != std::string::npos;
        EXPECT_EQ(warnings, 1u);
        struct stat st{};
        EXPECT_NE(stat(socket.c_str(), &st), 0) << "no socket was made";
    }
    std::remove(folder.c_str());
}

}
