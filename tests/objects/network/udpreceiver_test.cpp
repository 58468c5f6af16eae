/*
 * Sends datagrams over the local machine to udpreceiver objects and checks what their clients are
 * handed. Requests for the same port return the same receiver, which lives until its last client
 * is removed, so the tests finish with removeclient and never free a receiver directly. Callbacks
 * run on the receiver's thread; the recorders therefore guard their data with a mutex, and the
 * tests wait for a count or flag before they compare.
 */
#include "zov/udp.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// What one client was handed, on the receiver's thread.
struct recording_client {
    // The object registered with the receiver. It is all that the callback gets to tell one client
    // from another.
    t_object *owner = sched_test_object_new();
    std::mutex mutex;
    std::vector<std::string> datagrams;

    // The client must have been removed from its receiver by now, or the receiver would go on
    // calling with a freed owner.
    ~recording_client() { object_free(owner); }

    // Finds the recorder behind an owner, since receive is a plain function without a recorder of
    // its own. An unknown owner gets a null entry, which attach fills in. attach also overwrites
    // an entry left from an earlier test, should a new owner come to lie at the same address.
    static recording_client *&current_for(t_object *owner)
    {
        static std::mutex m;
        static std::vector<std::pair<t_object *, recording_client *>> all;
        std::lock_guard<std::mutex> lock(m);
        for (auto &p : all)
            if (p.first == owner)
                return p.second;
        all.emplace_back(owner, nullptr);
        return all.back().second;
    }

    static void receive(t_object *owner, t_object *d)
    {
        recording_client *self = current_for(owner);
        auto *buf = static_cast<char *>(object_method(d, gensym("getbuf")));
        long len = reinterpret_cast<long>(object_method(d, gensym("getlen")));
        std::lock_guard<std::mutex> lock(self->mutex);
        // Built from pointer and length, so null bytes inside a datagram are kept.
        self->datagrams.emplace_back(buf, static_cast<size_t>(len));
    }

    void attach(t_object *receiver)
    {
        // Must come before addclient: a datagram can arrive as soon as the client is registered,
        // and receive uses the entry at once.
        current_for(owner) = this;
        object_method(receiver, gensym("addclient"), owner, (void *)&recording_client::receive);
    }

    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return datagrams.size();
    }
    // Returns a copy, so the caller can compare without holding the lock.
    std::vector<std::string> got()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return datagrams;
    }
};

class UdpReceiverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        udp_init();
    }
};

// Gives the receiver for a port, new or shared. With quiet 0 a successful bind is announced on the
// console; with quiet 1 it is not, but a failed bind still is.
t_object *receiver(int port, long quiet = 1)
{
    return static_cast<t_object *>(
        zov_test::nobox_new("udpreceiver", (void *)(long)port, (void *)quiet));
}

TEST_F(UdpReceiverTest, clients_get_every_datagram_in_registration_order)
{
    const int port = free_udp_port();
    t_object *r = receiver(port);
    ASSERT_NE(r, nullptr);
    recording_client a;
    recording_client b;
    a.attach(r);
    b.attach(r);
    udp_peer peer;
    peer.send_to(port, "one");
    peer.send_to(port, std::string(3000, 'x'));
    // Waiting for b is enough: a registered first and is called first, so it has both datagrams by
    // then.
    ASSERT_TRUE(wait_until([&] { return b.count() == 2; }));
    EXPECT_EQ(a.got(), (std::vector<std::string>{"one", std::string(3000, 'x')}));
    EXPECT_EQ(b.got(), a.got());
    object_method(r, gensym("removeclient"), a.owner);
    object_method(r, gensym("removeclient"), b.owner);
}

TEST_F(UdpReceiverTest, requests_for_a_port_share_one_receiver_until_its_last_client_goes)
{
    const int port = free_udp_port();
    console_capture console;
    t_object *first = receiver(port, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"binding to port " + std::to_string(port)});
    t_object *second = receiver(port, 0);
    EXPECT_EQ(second, first);
    // A second bind would have printed a second line.
    EXPECT_EQ(console.size(), 1u);

    recording_client a;
    recording_client b;
    a.attach(first);
    b.attach(first);
    EXPECT_EQ(reinterpret_cast<long>(object_method(first, gensym("removeclient"), a.owner)), 0);
    EXPECT_EQ(receiver(port, 0), first); // still there
    EXPECT_EQ(console.size(), 1u);
    udp_peer peer;
    peer.send_to(port, "to b");
    ASSERT_TRUE(wait_until([&] { return b.count() == 1; }));
    // Had a still been registered, it would have been called before b, so a zero here is
    // conclusive.
    EXPECT_EQ(a.count(), 0u);

    object_method(first, gensym("removeclient"), b.owner); // frees it
    // A new "binding" line is the proof that the old receiver is gone. Comparing pointers would
    // not do, as a new object may get the same address.
    console.clear();
    t_object *fresh = receiver(port, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"binding to port " + std::to_string(port)});
    // The fresh receiver gets a client just so that removing it frees the receiver.
    recording_client c;
    c.attach(fresh);
    object_method(fresh, gensym("removeclient"), c.owner);
}

TEST_F(UdpReceiverTest, a_port_held_elsewhere_fails_the_bind_and_can_be_retried)
{
    // Serves to find a port the system considers free.
    auto blocker = std::make_unique<udp_peer>(0);
    const int port = blocker->port();
    // The blocker is on 127.0.0.1 without port reuse; the receiver binds
    // the any address.
    int any = socket(AF_INET, SOCK_DGRAM, 0);
    // The zeroed address field means the any address, the same one the receiver will ask for.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    // The port has to be released first, or the plain bind that follows would meet it in use.
    blocker.reset();
    ASSERT_EQ(bind(any, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);

    console_capture console;
    t_object *r = receiver(port, 1);
    // A failed bind still yields an object, which keeps the port and can try again.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"bind to port " + std::to_string(port) + " unsuccessful.",
                                                         "there is probably something already bound to this port."}));
    EXPECT_EQ(console.rows()[0].kind, 1);
    EXPECT_EQ(receiver(port, 1), r);
    // netset tries the bind again: -2 while the other socket holds the port, 1 once it is closed,
    // and 1 again when already bound.
    EXPECT_EQ(reinterpret_cast<long>(object_method(r, gensym("netset"))), -2);
    close(any);
    EXPECT_EQ(reinterpret_cast<long>(object_method(r, gensym("netset"))), 1);
    EXPECT_EQ(reinterpret_cast<long>(object_method(r, gensym("netset"))), 1);
    recording_client c;
    c.attach(r);
    udp_peer peer;
    peer.send_to(port, "now bound");
    ASSERT_TRUE(wait_until([&] { return c.count() == 1; }));
    object_method(r, gensym("removeclient"), c.owner);
}

TEST_F(UdpReceiverTest, shutdown_stops_listening_and_netset_starts_again)
{
    const int port = free_udp_port();
    t_object *r = receiver(port);
    recording_client c;
    c.attach(r);
    object_method(r, gensym("shutdown"));
    // A repeated shutdown must be harmless.
    object_method(r, gensym("shutdown"));
    udp_peer peer;
    // No socket is bound to the port now, so the system discards this datagram instead of keeping
    // it for later.
    peer.send_to(port, "lost");
    EXPECT_EQ(reinterpret_cast<long>(object_method(r, gensym("netset"))), 1);
    peer.send_to(port, "heard");
    ASSERT_TRUE(wait_until([&] { return c.count() == 1; }));
    // If "lost" had been kept, it would stand here, as it was sent first.
    EXPECT_EQ(c.got()[0], "heard");
    object_method(r, gensym("removeclient"), c.owner);
}

// Decodes each datagram as one OSC message, as the parameter service does.
struct osc_client {
    std::mutex mutex;
    std::string address;
    std::vector<std::string> values;
    bool done = false;

    // The callback has no other way to reach the client, so this must be set before addclient.
    static osc_client *instance;
    static void receive(t_object *, t_object *d)
    {
        auto *buf = static_cast<char *>(object_method(d, gensym("getbuf")));
        long len = reinterpret_cast<long>(object_method(d, gensym("getlen")));
        t_symbol *address = nullptr;
        long ac = 0;
        t_atom *av = nullptr;
        t_zov_err err = osc_util_OSCMessageToZovAtoms(len, buf, &address, &ac, &av);
        std::lock_guard<std::mutex> lock(instance->mutex);
        instance->address = address->s_name;
        for (long i = 0; i < ac; ++i) {
            // Strings arrive as objects that belong to the receiver of the atoms, so each is freed
            // once its text is copied. The "s:" prefix tells them apart from numbers in values.
            if (atom_gettype(av + i) == ATOM_OBJECT) {
                instance->values.push_back(std::string("s:") + string_getptr(static_cast<t_string *>(atom_getobj(av + i))));
                object_free(atom_getobj(av + i));
            } else {
                // Integers and floats both pass through here, and to_string prints six decimals,
                // so the integer 7 is recorded as 7.000000.
                instance->values.push_back(std::to_string(atom_getfloat(av + i)));
            }
        }
        // Set under the same lock as the address and values, so a test that sees done sees them
        // complete.
        instance->done = err == ERR_NONE;
        sysmem_freeptr(av);
    }
};
osc_client *osc_client::instance = nullptr;

TEST_F(UdpReceiverTest, oscsend_reaches_a_client)
{
    const int port = free_udp_port();
    t_object *r = receiver(port);
    ASSERT_NE(r, nullptr);
    osc_client client;
    osc_client::instance = &client;
    t_object *owner = sched_test_object_new();
    object_method(r, gensym("addclient"), owner, (void *)&osc_client::receive);
    // The letters ifs give the types of the three values that follow: integer 7, float 0.25 and
    // string hi.
    child_process send({"oscsend", "127.0.0.1", std::to_string(port), "/q", "ifs", "7", "0.25", "hi"});
    ASSERT_TRUE(send.started());
    EXPECT_EQ(send.wait(k_net_wait_ms), 0);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> lock(client.mutex);
        return client.done;
    }));
    // The receiver has to let go of the owner before it is freed.
    object_method(r, gensym("removeclient"), owner);
    object_free(owner);
    EXPECT_EQ(client.address, "/q");
    EXPECT_EQ(client.values, (std::vector<std::string>{"7.000000", "0.250000", "s:hi"}));
}

} // namespace
