/*
 * Queues datagrams on udpsender objects and checks what reaches a peer on this machine, along with
 * the size limits and the console messages for refused settings. The sender transmits on its own
 * thread, so tests receive from the peer before they look at anything that sending changes. A host
 * that cannot be resolved stops that thread while the queue goes on taking datagrams, which makes
 * a full or unsent queue repeatable; a good host starts it again.
 */
#include "zov/udp.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "core/sched/timing/sched_testing.h"
#include "objects/network/udp_classes.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <utility>

namespace {

using namespace zov_test;

class UdpSenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        udp_init();
    }
    void SetUp() override { owner_ = sched_test_object_new(); }
    void TearDown() override { object_free(owner_); }

    // Returns null when the host cannot be resolved.
    t_object *make_sender(const char *host, int port)
    {
        return static_cast<t_object *>(
            zov_test::nobox_new("udpsender", owner_, gensym(host), (void *)(long)port));
    }

    t_object *owner_ = nullptr;
};

// The capacity is the exact size of the data, so copyto has no need to grow the buffer.
t_object *datagram(const std::string &bytes)
{
    auto *d = static_cast<t_object *>(zov_test::nobox_new("udpdatagram", (void *)bytes.size()));
    object_method(d, gensym("copyto"), (void *)bytes.data(), (void *)bytes.size());
    return d;
}

// The sender takes the datagram over; nothing here frees it.
void enqueue(t_object *sender, const std::string &bytes)
{
    object_method(sender, gensym("enqueue_dgram"), datagram(bytes));
}

TEST_F(UdpSenderTest, queued_datagrams_arrive_whole_and_in_order)
{
    udp_peer peer;
    ASSERT_TRUE(peer.ok());
    t_object *s = make_sender("127.0.0.1", peer.port());
    ASSERT_NE(s, nullptr);
    object_method(s, gensym("setmaxpacketsize"), (void *)100);
    const std::string big(1000, 'b'); // larger than the maximum packet size: still sent whole
    enqueue(s, "first");
    enqueue(s, big);
    enqueue(s, "third");
    // receive gives an optional, so a datagram that never comes fails the comparison instead of
    // reading an empty value.
    EXPECT_EQ(peer.receive(), std::optional<std::string>("first"));
    EXPECT_EQ(peer.receive(), std::optional<std::string>(big));
    EXPECT_EQ(peer.receive(), std::optional<std::string>("third"));
    object_free(s);
}

TEST_F(UdpSenderTest, maximum_packet_size_is_at_most_65536)
{
    udp_peer peer;
    t_object *s = make_sender("localhost", peer.port());
    ASSERT_NE(s, nullptr);
    // The default is 5096. A larger request than allowed is cut to the limit and not ignored:
    // 100000 becomes 65536, while 5000 is kept as given.
    EXPECT_EQ(reinterpret_cast<long>(object_method(s, gensym("getmaxpacketsize"))), 5096);
    object_method(s, gensym("setmaxpacketsize"), (void *)100000);
    EXPECT_EQ(reinterpret_cast<long>(object_method(s, gensym("getmaxpacketsize"))), 65536);
    object_method(s, gensym("setmaxpacketsize"), (void *)5000);
    EXPECT_EQ(reinterpret_cast<long>(object_method(s, gensym("getmaxpacketsize"))), 5000);
    object_free(s);
}

// Reads the send buffer size straight from the sender's socket. The -1 stays if the call fails, so
// a failure cannot pass for a size.
int send_buffer(t_object *sender)
{
    int size = -1;
    socklen_t len = sizeof size;
    getsockopt(udpsender_socket(sender), SOL_SOCKET, SO_SNDBUF, &size, &len);
    return size;
}

TEST_F(UdpSenderTest, a_new_maximum_packet_size_sets_the_send_buffer_at_the_next_datagram)
{
    udp_peer peer;
    t_object *s = make_sender("127.0.0.1", peer.port());
    ASSERT_NE(s, nullptr);
    const int system_default = send_buffer(s);
    // As long as no maximum has been set, sending leaves the system's buffer size alone.
    enqueue(s, "unchanged");
    ASSERT_TRUE(peer.receive().has_value());
    EXPECT_EQ(send_buffer(s), system_default);
    // The system reports twice the size set.
    for (const auto &[maximum, buffer] : {std::pair{5000L, 10000}, std::pair{40000L, 65536}, std::pair{20000L, 40000}}) {
        // The buffer asked for is twice the maximum, but at most 65536: 5000 gives 10000, 40000
        // would give 80000 and is cut to 65536, and 20000 gives 40000. The last step also shows
        // that the buffer can shrink again.
        SCOPED_TRACE(maximum);
        object_method(s, gensym("setmaxpacketsize"), (void *)maximum);
        // The new size is applied when the next datagram is sent, so one has to arrive before the
        // socket is asked.
        enqueue(s, "next");
        ASSERT_TRUE(peer.receive().has_value());
        EXPECT_EQ(send_buffer(s), 2 * buffer);
    }
    object_free(s);
}

TEST_F(UdpSenderTest, ports_outside_1_to_65535_are_refused)
{
    udp_peer peer;
    t_object *s = make_sender("127.0.0.1", peer.port());
    ASSERT_NE(s, nullptr);
    for (long port : {0L, 70000L, -1L}) {
        SCOPED_TRACE(port);
        // A new capture for each port, so the count of 1 covers this refusal alone.
        console_capture console;
        object_method(s, gensym("setport"), (void *)port);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console.rows()[0].kind, 1);
        // The message names the object that owns the sender, not the sender.
        EXPECT_EQ(console.rows()[0].object, owner_);
        EXPECT_EQ(console.texts()[0], "port must be greater than 0 and less than 65536");
    }
    // A refused port leaves the previous one in use.
    enqueue(s, "still here");
    EXPECT_EQ(peer.receive(), std::optional<std::string>("still here"));
    object_free(s);
}

TEST_F(UdpSenderTest, a_host_that_cannot_be_resolved_gives_no_sender)
{
    console_capture console;
    EXPECT_EQ(make_sender("", 9), nullptr);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.texts()[0], "unable to resolve host .");
}

TEST_F(UdpSenderTest, a_stalled_sender_keeps_513_datagrams_and_drops_the_514th)
{
    sched_driver driver;
    udp_peer peer;
    t_object *s = make_sender("127.0.0.1", peer.port());
    ASSERT_NE(s, nullptr);
    {
        // An unresolvable host stops the send thread; the queue stays.
        console_capture console;
        object_method(s, gensym("sethost"), gensym(""));
        EXPECT_EQ(console.texts(), std::vector<std::string>{"unable to resolve host ."});
    }
    console_capture console;
    // Each datagram holds its own number. 0 to 512 fill the queue and 513 is dropped, so it is the
    // newcomer that is lost and not the oldest.
    for (int i = 0; i < 514; ++i)
        enqueue(s, std::to_string(i));
    EXPECT_EQ(console.size(), 0u); // the notice goes through the main-thread queue
    // Runs the waiting main-thread work, which prints the notice.
    sched_testing_pump();
    ASSERT_EQ(console.size(), 1u);
    // Here the message names the sender itself, unlike the one for a refused port.
    EXPECT_EQ(console.rows()[0].object, s);
    EXPECT_EQ(console.texts()[0], "Dropped packet. Total dropped packets:1");

    // A restart sends what waited, in order.
    object_method(s, gensym("sethost"), gensym("127.0.0.1"));
    for (int i = 0; i < 513; ++i) {
        auto got = peer.receive();
        ASSERT_TRUE(got.has_value()) << i;
        // Stops at the first mismatch, since one missing datagram would shift all that follow.
        ASSERT_EQ(*got, std::to_string(i));
    }
    object_free(s);
}

TEST_F(UdpSenderTest, freeing_a_sender_frees_its_queue)
{
    udp_peer peer;
    t_object *s = make_sender("127.0.0.1", peer.port());
    ASSERT_NE(s, nullptr);
    // With the send thread stopped, all ten datagrams are still queued when the sender is freed.
    object_method(s, gensym("sethost"), gensym(""));
    for (int i = 0; i < 10; ++i)
        enqueue(s, "waiting");
    object_free(s); // the leak checker sees any datagram left behind
}

TEST_F(UdpSenderTest, oscdump_reads_a_bundle_sent_through_a_sender)
{
    const int port = free_udp_port();
    // -L makes oscdump write line by line even into a pipe; otherwise its output could sit in a
    // buffer while the test waits.
    child_process dump({"oscdump", "-L", std::to_string(port)});
    ASSERT_TRUE(dump.started());
    t_object *s = make_sender("127.0.0.1", port);
    ASSERT_NE(s, nullptr);
    t_atom av[3];
    atom_setlong(av, 1);
    atom_setfloat(av + 1, 2.5);
    atom_setsym(av + 2, gensym("ab"));
    std::optional<std::string> line;
    // The dump may not listen yet: send until it prints.
    for (int attempt = 0; attempt < 200 && !line; ++attempt) {
        t_osc_packet *p = osc_packet_alloc(0);
        osc_packet_init(p, 64, 1, nullptr);
        // Length, capacity and buffer go in by address, so that the call can update all three.
        ASSERT_EQ(osc_util_ZovAtomsToOSCMessage("/p", 3, av, &p->length, &p->capacity, &p->buffer), ERR_NONE);
        // The bytes are copied into the string and then the datagram, so the packet can be freed
        // right after.
        enqueue(s, std::string(p->buffer, static_cast<size_t>(p->length)));
        osc_packet_deepfree(p);
        // Waits up to 100 ms for each try, so 200 tries give the dump about 20 seconds to start.
        line = dump.read_line(100);
    }
    ASSERT_TRUE(line.has_value());
    // The type letters follow the atoms: the long becomes i, the float f and the symbol s.
    EXPECT_EQ(*line, "00000000.00000000 /p ifs 1 2.500000 \"ab\"");
    object_free(s);
}

} // namespace
