// Listening connections: ports searched from 2337 (2345 for USB), accept
// handing over library connections, and stopping.
#include "halyx_wait.h"
#include "hlx_listener.h"
#include "hlx_log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct hlx_listener : testing::Test {
    void SetUp() override { HLXInitialize(); }
    void TearDown() override { HLXTerminate(); }
};

// Holds TCP ports the way another program would. A port this cannot bind is
// taken already (a closing handshake of an earlier test may hold it).
// Bound as the library binds, so a port an earlier test left waiting to
// close counts as free here too.
int reusable_socket()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return s;
}

struct taken_ports {
    std::vector<int> sockets;
    explicit taken_ports(std::initializer_list<int> ports)
    {
        for (int port : ports) {
            const int s = reusable_socket();
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_ANY);
            a.sin_port = htons(static_cast<uint16_t>(port));
            if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(s, 1) == 0)
                sockets.push_back(s);
            else
                close(s);
        }
    }
    ~taken_ports()
    {
        for (int s : sockets)
            close(s);
    }
};

// The first port from this one a listening socket can bind now.
int first_free_port(int from)
{
    for (int port = from; port < from + 100; ++port) {
        const int s = reusable_socket();
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        close(s);
        if (free)
            return port;
    }
    return -1;
}

TEST_F(hlx_listener, ports_are_searched_from_their_kinds_first_port)
{
    {
        taken_ports taken{2337, 2338};
        HLXListeningConnection *l = HLXListeningConnection_Create();
        const int expected = first_free_port(2339); // 2339 on a quiet machine
        ASSERT_EQ(HLXListeningConnection_Accept(l, nullptr, nullptr), APR_SUCCESS);
        EXPECT_EQ(l->address->port, expected);
        EXPECT_EQ(HLXListeningConnection_Accept(l, nullptr, nullptr), 1) << "already listening";
        EXPECT_EQ(l->address->port, expected);
        HLXListeningConnection_Stop(l);
        EXPECT_EQ(l->address->port, 0);
        HLXListeningConnection_Free(l);
    }
    taken_ports usb{2345};
    HLXListeningConnection *u = HLXListeningConnection_USBCreate();
    const int expected = first_free_port(2346);
    ASSERT_EQ(HLXListeningConnection_USBAccept(u, nullptr, nullptr), APR_SUCCESS);
    EXPECT_EQ(u->address->port, expected);
    HLXListeningConnection_Free(u);
    EXPECT_EQ(HLXListeningConnection_Accept(nullptr, nullptr, nullptr), 1);
}

TEST_F(hlx_listener, accepted_peers_reach_the_callback_as_connections)
{
    std::atomic<HLXConnection *> accepted{nullptr};
    HLXListeningConnection *l = HLXListeningConnection_Create();
    ASSERT_EQ(HLXListeningConnection_Accept(
                  l, [](HLXConnection *c, void *data) { static_cast<std::atomic<HLXConnection *> *>(data)->store(c); },
                  &accepted),
              APR_SUCCESS);
    apr_status_t status = 0;
    HLXConnection *client = HLXConnection_CreateAndConnect("127.0.0.1", l->address->port, 1000000, &status);
    ASSERT_NE(client, nullptr) << status;
    halyx_test::wait_until([&] { return accepted.load() != nullptr; });
    ASSERT_NE(accepted.load(), nullptr);
    HLXConnection *server = accepted.load();
    EXPECT_EQ(server->refCount, 1) << "the callback owns its one reference";
    EXPECT_STREQ(server->remoteHost, "127.0.0.1");

    // Frames both ways between the two library connections.
    const char packet[] = "/\0\0\0,\0\0\0";
    ASSERT_EQ(HLXConnection_Write(client, packet, 8), APR_SUCCESS);
    HLXByteBuffer *got = nullptr;
    halyx_test::wait_until([&] { return (got = HLXConnection_Read(server, nullptr)) != nullptr; });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->length, 8u);
    HLXByteBuffer_Free(got);

    // Stopping ends the thread that waits in accept.
    HLXListeningConnection_Stop(l);
    EXPECT_FALSE(l->listening);
    EXPECT_TRUE(l->threadFinished);
    HLXListeningConnection_Free(l);
    // The client closes first, so the closing handshake's wait falls on its
    // port, not on the listener's.
    HLXConnection_Release(client);
    halyx_test::wait_until([&] {
        HLXByteBuffer_Free(HLXConnection_Read(server, nullptr));
        return HLXConnection_GetStatus(server) >= HLX_CONNECTION_BROKEN;
    });
    HLXConnection_Release(server);
}

TEST_F(hlx_listener, a_listener_listens_again_after_a_stop)
{
    HLXListeningConnection *l = HLXListeningConnection_Create();
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(HLXListeningConnection_Accept(l, nullptr, nullptr), APR_SUCCESS) << round;
        // Searched from 2337 again: an earlier round's port may still be held
        // by the system for a moment.
        EXPECT_GE(l->address->port, 2337) << round;
        EXPECT_LT(l->address->port, 2337 + 100) << round;
        HLXListeningConnection_Stop(l);
        EXPECT_EQ(l->address->port, 0);
    }
    HLXListeningConnection_Stop(l); // not listening: nothing
    HLXListeningConnection_Free(l);
}

} // namespace
