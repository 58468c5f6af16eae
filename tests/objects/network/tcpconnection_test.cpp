/*
 * Drives tcpconnection objects through their messages, with a listener, a client and the
 * connection that the listener hands to a handler. The target chooses the transport: a name or
 * path means a local socket, a port number or host:port text means TCP. The handler records
 * connections and lines on another thread, so tests poll its count with wait_until before they
 * read what it holds. The fixture sets up the kernel and the connection classes once for the whole
 * suite.
 */
#include "objects/network/connection_classes.h"

#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

using namespace zov_test;

// start_listening takes its address as an atom: a symbol from here makes a local socket, a long
// from num a TCP port.
t_atom sym(const std::string &s)
{
    t_atom a;
    atom_setsym(&a, gensym(s.c_str()));
    return a;
}

t_atom num(long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

class TcpConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        connection_classes_init();
    }
    void *connection() { return objects_.make("tcpconnection"); }

    // A local-socket listener handling on its own thread, a client
    // connected to it and the connection serving that client.
    struct served_pair {
        void *listener;
        void *client;
        // Stays null until the handler has seen a connection, so tests check it before use.
        void *served;
    };
    // Expects a handler that has seen no connection yet, since it waits for a count of exactly 1
    // and takes entry 0. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value; a failed step therefore still returns a pair.
    served_pair serve(const std::string &name, connection_handler &handler)
    {
        served_pair p{connection(), connection(), nullptr};
        object_attr_setlong(p.listener, gensym("handleimmediate"), 1);
        EXPECT_EQ(start_listening(p.listener, sym(name), handler), 0);
        EXPECT_EQ(call_long(p.client, "connect", gensym(name.c_str())), 0);
        EXPECT_TRUE(wait_until([&] { return handler.count() == 1; }));
        p.served = handler.connection(0);
        return p;
    }

    // A name of this test program's own in the socket folder.
    static std::string socket_name(const char *what)
    {
        // The process id keeps two runs at the same time apart, and what keeps the tests of one
        // run apart: process 4711 with "wait" gives tcptest_4711_wait.
        return std::string("tcptest_") + std::to_string(getpid()) + "_" + what;
    }

    connection_objects objects_;
};

TEST_F(TcpConnectionTest, socket_names_live_in_the_users_folder)
{
    // The folder name ends in the effective user id, so the expected path has to be built at run
    // time.
    EXPECT_EQ(tcpconnection_socketpath("zov_9.0.9_12"), "/tmp/com.orvane." + std::to_string(geteuid()) + "/zov_9.0.9_12");
}

TEST_F(TcpConnectionTest, a_local_socket_carries_a_request_and_its_reply)
{
    const std::string name = socket_name("local");
    connection_handler handler;
    handler.reply_with("pong\r\n");
    void *listener = connection();
    object_attr_setlong(listener, gensym("handleimmediate"), 1);
    ASSERT_EQ(start_listening(listener, sym(name), handler), 0);
    const std::string path = tcpconnection_socketpath(name.c_str());
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask 077 keeps the group and other bits; with none set, only the owner has rights to the
    // socket file.
    EXPECT_EQ(st.st_mode & 077, 0u);

    void *client = connection();
    EXPECT_EQ(call_long(client, "isconnected"), 0);
    ASSERT_EQ(call_long(client, "connect", gensym(name.c_str())), 0);
    EXPECT_EQ(call_long(client, "isconnected"), 1);
    const std::string request = "ping\r\n";
    // Method arguments travel as pointers, so the length is cast into one. The result is the
    // number of bytes written.
    EXPECT_EQ(call_long(client, "write", request.data(), (void *)request.size()), static_cast<long>(request.size()));
    // The line comes back without its \r\n, and so does the request that the handler recorded.
    EXPECT_EQ(read_line_of(client), "pong");
    ASSERT_TRUE(wait_until([&] { return handler.count() == 1; }));
    EXPECT_EQ(handler.lines(), std::vector<std::string>{"ping"});

    EXPECT_EQ(call_long(listener, "stoplistening"), 0);
    EXPECT_NE(stat(path.c_str(), &st), 0); // the listener removed its socket file
    EXPECT_EQ(call_long(client, "disconnect"), 0);
    EXPECT_EQ(call_long(client, "isconnected"), 0);
}

TEST_F(TcpConnectionTest, tcp_by_port_with_a_thread_per_connection)
{
    const int port = free_tcp_port();
    connection_handler handler;
    handler.reply_with("ok\n");
    void *listener = connection();
    // Unlike serve, this leaves handleimmediate at its default.
    ASSERT_EQ(start_listening(listener, num(port), handler), 0);
    for (const char *target : {"127.0.0.1:", "osc.tcp://localhost:"}) {
        SCOPED_TRACE(target);
        void *client = connection();
        ASSERT_EQ(call_long(client, "connect", gensym((target + std::to_string(port)).c_str())), 0);
        call_long(client, "write", "hi\n", (void *)3);
        EXPECT_EQ(read_line_of(client), "ok");
    }
    ASSERT_TRUE(wait_until([&] { return handler.count() == 2; }));
    call_long(listener, "stoplistening");
}

TEST_F(TcpConnectionTest, connecting_to_nothing_fails_and_can_be_retried)
{
    void *client = connection();
    // One object goes through both failures: first a socket name nobody listens on, then a free
    // TCP port. The first failure must not keep the second attempt from running.
    EXPECT_EQ(call_long(client, "connect", gensym(socket_name("nobody").c_str())), -1);
    EXPECT_EQ(call_long(client, "connect", gensym(("127.0.0.1:" + std::to_string(free_tcp_port())).c_str())), -1);
    EXPECT_EQ(call_long(client, "isconnected"), 0);
    // Disconnecting without a connection still reports 0.
    EXPECT_EQ(call_long(client, "disconnect"), 0);
}

TEST_F(TcpConnectionTest, socket_paths_of_104_bytes_or_more_fail)
{
    connection_handler handler;
    const std::string dir = "/tmp/tcptest_" + std::to_string(getpid());
    for (size_t length : {103u, 104u, 200u}) {
        SCOPED_TRACE(length);
        // Pads the path to exactly the wanted length. For process 4711 dir has 17 characters, so a
        // length of 103 takes 103 - 17 - 1 = 85 letters after the slash.
        const std::string path = dir + "/" + std::string(length - dir.size() - 1, 's');
        void *listener = connection();
        // With wantsprefix off, the path is used as given and not as a name in the user's folder,
        // so the length under test is the real one.
        object_attr_setlong(listener, gensym("wantsprefix"), 0);
        void *client = connection();
        object_attr_setlong(client, gensym("wantsprefix"), 0);
        // 103 is the longest path that works; 104 and 200 must fail at both ends.
        const long expected = length <= 103 ? 0 : -1;
        EXPECT_EQ(start_listening(listener, sym(path), handler), expected);
        EXPECT_EQ(call_long(client, "connect", gensym(path.c_str())), expected);
        call_long(listener, "stoplistening");
    }
    rmdir(dir.c_str());
}

TEST_F(TcpConnectionTest, stoplistening_without_listening_does_nothing)
{
    EXPECT_EQ(call_long(connection(), "stoplistening"), 0);
    connection_handler handler;
    void *listener = connection();
    // A start without an address is refused, and the same object can still start properly below.
    EXPECT_EQ(call_long(listener, "startlistening", nullptr, (void *)1, nullptr), -1);
    // A second start stops the first.
    ASSERT_EQ(start_listening(listener, sym(socket_name("twice")), handler), 0);
    ASSERT_EQ(start_listening(listener, sym(socket_name("twice")), handler), 0);
    void *client = connection();
    EXPECT_EQ(call_long(client, "connect", gensym(socket_name("twice").c_str())), 0);
    EXPECT_TRUE(wait_until([&] { return handler.count() == 1; }));
    call_long(listener, "stoplistening");
}

TEST_F(TcpConnectionTest, reads_wait_for_the_length_or_the_end_of_the_stream)
{
    connection_handler handler;
    auto [listener, client, served] = serve(socket_name("reads"), handler);
    ASSERT_NE(served, nullptr);

    // Ten bytes go out in three writes and are read back across those borders: "abc" spans the
    // first two, then comes the line "\0d", then "tail" and the end of the stream.
    std::thread writer([&] {
        call_long(client, "write", "ab", (void *)2);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The explicit length 4 keeps what follows the null byte. The temporary string lives until
        // the call returns, so its data stays valid for the write.
        call_long(client, "write", std::string("c\0d\n", 4).data(), (void *)4);
        call_long(client, "write", "tail", (void *)4);
        call_long(client, "disconnect");
    });
    char buf[8] = {};
    // Only "ab" is there at first, so a read of three has to wait out the pause for the "c".
    EXPECT_EQ(call_long(served, "read", buf, (void *)3), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    long result = 0;
    // A null byte is ordinary data in a line, so the expected text is built with its length of 2.
    EXPECT_EQ(read_line_of(served, &result), std::string("\0d", 2));
    EXPECT_EQ(result, 0);
    // The end of the stream cuts a read short and gives the count so far; a read that finds
    // nothing at all gives -1.
    EXPECT_EQ(call_long(served, "read", buf, (void *)8), 4); // the peer closed after four
    EXPECT_EQ(call_long(served, "read", buf, (void *)1), -1);
    writer.join();
    call_long(served, "waitforclientdisconnect"); // returns: the peer is gone
    call_long(listener, "stoplistening");
}

TEST_F(TcpConnectionTest, waitforclientdisconnect_returns_when_the_peer_closes)
{
    connection_handler handler;
    auto [listener, client, served] = serve(socket_name("wait"), handler);
    ASSERT_NE(served, nullptr);
    // The ten bytes are never read by the test, so the wait has to get past pending data to notice
    // the close.
    std::thread closer([&] {
        call_long(client, "write", "some bytes", (void *)10);
        call_long(client, "disconnect");
    });
    EXPECT_EQ(call_long(served, "waitforclientdisconnect"), 0);
    closer.join();
    EXPECT_EQ(call_long(connection(), "waitforclientdisconnect"), 0); // not connected: at once
    call_long(listener, "stoplistening");
}

} // namespace
