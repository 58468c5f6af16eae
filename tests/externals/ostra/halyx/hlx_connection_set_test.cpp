// The connection set: poll sets over its members, one read attempt per
// member when any is readable, writing to every usable member.
#include "hlx_connection_set.h"
#include "hlx_listener.h"
#include "halyx_wait.h"
#include "hlx_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Pairs of library connections over loopback: clients here, the accepted
// ends in the set.
struct hlx_connection_set : testing::Test {
    HLXListeningConnection *listener = nullptr;
    HLXConnectionSet *set = nullptr;
    std::mutex mutex;
    std::vector<HLXConnection *> accepted;
    std::vector<HLXConnection *> clients;

    void SetUp() override
    {
        HLXInitialize();
        listener = HLXListeningConnection_Create();
        set = HLXConnectionSet_Create();
        ASSERT_EQ(HLXListeningConnection_Accept(
                      listener,
                      [](HLXConnection *c, void *data) {
                          auto *self = static_cast<hlx_connection_set *>(data);
                          std::lock_guard<std::mutex> lock(self->mutex);
                          self->accepted.push_back(c);
                      },
                      this),
                  APR_SUCCESS);
    }
    void TearDown() override
    {
        // Clients close first, so the closing handshake's wait falls on their
        // ports and not on the listener's, which the next test binds again.
        for (HLXConnection *c : clients)
            HLXConnection_Release(c);
        HLXListeningConnection_Free(listener);
        for (HLXConnection *c : accepted) {
            halyx_test::wait_until([&] {
                if (HLXByteBuffer *f = HLXConnection_Read(c, nullptr))
                    HLXByteBuffer_Free(f);
                return HLXConnection_GetStatus(c) >= HLX_CONNECTION_BROKEN;
            });
            HLXConnectionSet_Remove(set, c);
            HLXConnection_Release(c);
        }
        HLXConnectionSet_Free(set);
        HLXTerminate();
    }

    HLXConnection *connect()
    {
        clients.push_back(HLXConnection_CreateAndConnect("127.0.0.1", listener->address->port, 1000000, nullptr));
        if (!halyx_test::wait_until([&] {
                std::lock_guard<std::mutex> lock(mutex);
                return accepted.size() == clients.size();
            })) {
            ADD_FAILURE() << "not accepted";
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(mutex);
        HLXConnectionSet_Add(set, accepted.back());
        return accepted.back();
    }
};

struct packets {
    std::vector<std::pair<HLXConnection *, std::string>> seen;
    static void record(HLXByteBuffer *packet, HLXConnection *c, int, void *data)
    {
        static_cast<packets *>(data)->seen.emplace_back(
            c, std::string(reinterpret_cast<char *>(packet->bytes), packet->length));
    }
};

const std::string empty_message("/\0\0\0,\0\0\0", 8);

TEST_F(hlx_connection_set, any_readable_member_makes_every_member_read_once)
{
    HLXConnection *a = connect();
    HLXConnection *b = connect();
    ASSERT_EQ(set->count, 2);
    EXPECT_EQ(set->polled[0], 2);
    EXPECT_EQ(set->polled[1], 2);
    // Two frames from the second client: one poll reads one, the idle first yields nothing.
    HLXConnection_Write(clients[1], empty_message.data(), 8);
    HLXConnection_Write(clients[1], empty_message.data(), 8);
    packets p;
    for (int i = 0; i < 200 && p.seen.empty(); ++i)
        HLXConnectionSet_PollConnections(set, 100000, HLX_POLL_TCP, packets::record, &p);
    ASSERT_EQ(p.seen.size(), 1u);
    EXPECT_EQ(p.seen[0].first, b);
    EXPECT_EQ(p.seen[0].second, empty_message);
    HLXConnectionSet_PollConnections(set, 100000, HLX_POLL_TCP, packets::record, &p);
    EXPECT_EQ(p.seen.size(), 2u);
    (void)a;
}

TEST_F(hlx_connection_set, writing_to_all_reaches_usable_members_only)
{
    connect();
    HLXConnection *b = connect();
    HLXConnectionSet_Write(set, empty_message.data(), 8, HLX_WRITE_TCP);
    const auto received = [&](HLXConnection *client) {
        return halyx_test::wait_until([&] {
            HLXByteBuffer *f = HLXConnection_Read(client, nullptr);
            HLXByteBuffer_Free(f);
            return f != nullptr;
        });
    };
    EXPECT_TRUE(received(clients[0]));
    EXPECT_TRUE(received(clients[1]));
    // The clients hang up: both members break, and the second is closed too.
    HLXConnection_CloseSockets(clients[0]);
    HLXConnection_CloseSockets(clients[1]);
    for (HLXConnection *member : accepted)
        halyx_test::wait_until([&] {
            HLXConnection_Read(member, nullptr);
            return HLXConnection_GetStatus(member) >= HLX_CONNECTION_BROKEN;
        });
    EXPECT_EQ(HLXConnection_GetStatus(accepted[0]), HLX_CONNECTION_BROKEN);
    HLXConnection_CloseSockets(b);
    // A write that got past a member's status would log the invalid packet.
    static std::string logged;
    HLXError_SetLogFunc([](int, const char *format, va_list args) {
        char line[256];
        vsnprintf(line, sizeof line, format, args);
        logged += line;
    });
    set->validate = 1;
    HLXConnectionSet_Write(set, "nonsense", 8, HLX_WRITE_TCP | HLX_WRITE_UDP);
    EXPECT_EQ(logged, "");
    HLXError_SetLogFunc(nullptr);
}

TEST_F(hlx_connection_set, members_without_udp_are_polled_for_tcp_only)
{
    HLXConnection *a = connect();
    HLXConnectionSet_Remove(set, a);
    EXPECT_EQ(set->count, 0);
    apr_socket_close(a->udp);
    a->udp = nullptr;
    HLXConnectionSet_Add(set, a);
    EXPECT_EQ(set->polled[0], 1);
    EXPECT_EQ(set->polled[1], 0);
}

TEST_F(hlx_connection_set, datagrams_arrive_through_the_udp_poll_set)
{
    HLXConnection *a = connect();
    ASSERT_EQ(HLXConnection_RegisterUDP(clients[0], "127.0.0.1", a->localUdpPort), APR_SUCCESS);
    HLXConnection_WriteUDP(clients[0], empty_message.data(), 8);
    packets p;
    for (int i = 0; i < 100 && p.seen.empty(); ++i)
        HLXConnectionSet_PollConnections(set, 100000, HLX_POLL_UDP, packets::record, &p);
    ASSERT_EQ(p.seen.size(), 1u);
    EXPECT_EQ(p.seen[0].second, empty_message);
}

// A reader polls with the set's lock held; adding or removing a member
// wakes that poll rather than waiting out its time, so a server dropping a
// crowd of devices is never held a poll's time for each.
TEST_F(hlx_connection_set, a_waiting_poll_never_holds_adding_or_removing)
{
    HLXConnection *quiet = connect();
    HLXConnection *other = connect();
    ASSERT_NE(quiet, nullptr);
    ASSERT_NE(other, nullptr);
    // Far past what the test may wait: a poll that ran out would fail it.
    constexpr apr_interval_time_t poll_time = 60 * APR_USEC_PER_SEC;
    const struct {
        int which;
        bool add;
    } rows[] = {{HLX_POLL_TCP, false}, {HLX_POLL_TCP, true}, {HLX_POLL_UDP, false}, {HLX_POLL_UDP, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.which == HLX_POLL_TCP ? "tcp " : "udp ") + (row.add ? "add" : "remove"));
        std::atomic<bool> polled{false};
        std::thread poller([&] {
            HLXConnectionSet_PollConnections(set, poll_time, row.which, nullptr, nullptr);
            polled = true;
        });
        // The poller holds the lock as reader from just before its poll.
        ASSERT_TRUE(halyx_test::wait_until([&] {
            if (apr_thread_rwlock_trywrlock(set->lock) != APR_SUCCESS)
                return true;
            apr_thread_rwlock_unlock(set->lock);
            return false;
        }));
        std::atomic<bool> changed{false};
        std::thread changer([&] {
            if (row.add)
                HLXConnectionSet_Add(set, quiet);
            else
                HLXConnectionSet_Remove(set, quiet);
            changed = true;
        });
        const bool done = halyx_test::wait_until([&] { return changed.load() && polled.load(); }, 30s);
        EXPECT_TRUE(done) << "changed " << changed.load() << ", poll returned " << polled.load();
        changer.join();
        poller.join();
    }
    EXPECT_EQ(set->count, 2);
}

TEST_F(hlx_connection_set, polling_an_empty_set_waits_out_its_time)
{
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(HLXConnectionSet_PollConnections(set, 20000, HLX_POLL_TCP, nullptr, nullptr), APR_SUCCESS);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 15ms);
}

} // namespace
