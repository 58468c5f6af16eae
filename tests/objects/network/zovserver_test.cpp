// The remote server's end while connections are still open.
#include "objects/network/zovserver.h"

#include "objects/network/connection_classes.h"
#include "objects/network/remote_frame.h"
#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "zov/object.h"
#include "zov/remote.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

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

}
