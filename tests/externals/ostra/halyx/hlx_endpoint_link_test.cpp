// The living side of an endpoint: connection uids, the version check,
// pings and their answers, resynchronisation, goodbye and removal on the
// main thread after the health check.
#include "hlx_endpoint_fixture.h"

namespace {

using namespace hlx_test;

// Plays the remote side by hand: raw peers write single OSC calls to a running endpoint, and the
// tests read its answers from the same peers or watch its events, log and records. Entry i of
// peers and of adopted are the two ends of one connection. Network input is handled in the
// background, while removals happen only when a test pumps the owner. A dropped peer leaves a null
// in its place, so later indexes stay valid.
struct hlx_endpoint_link : RunningEndpoint {
    // Waits until the endpoint has removed the adopted end of a closed peer.
    void drop_peer(size_t i)
    {
        HLXConnection_Release(peers[i]);
        // The null tells TearDown that this peer has already been released.
        peers[i] = nullptr;
        HLXConnection *end = adopted[i];
        ASSERT_TRUE(wait_for([&] {
            owner.pump(e);
            // The uid reads -1 once the endpoint no longer knows the connection. The removal runs
            // inside the pump, so the wait has to call it.
            return HLXEndpoint_GetConnectionUID(e, end) == -1;
        }));
    }
    void TearDown() override
    {
        std::vector<HLXConnection *> open;
        for (HLXConnection *p : peers)
            if (p)
                open.push_back(p);
        // The link still lists the peers that drop_peer released. Replacing its list with the open
        // ones keeps close_peers from releasing those a second time.
        link.peers = open;
        RunningEndpoint::TearDown();
    }
};

TEST_F(hlx_endpoint_link, uids_count_from_one_and_the_latest_released_comes_back_first)
{
    add_peer();
    add_peer();
    EXPECT_EQ(HLXEndpoint_GetConnectionUID(e, adopted[0]), 1);
    EXPECT_EQ(HLXEndpoint_GetConnectionUID(e, adopted[1]), 2);
    EXPECT_EQ(owner.events[HLX_EVENT_ADOPTED].load(), 2);
    drop_peer(0);
    drop_peer(1);
    EXPECT_EQ(owner.events[HLX_EVENT_REMOVING].load(), 2);
    EXPECT_EQ(owner.removingUids, (std::vector<int64_t>{1, 2})) << "the uid is still known when its removal is told";
    add_peer();
    // Uid 1 was released first and 2 after it, so 2 is handed out again first, then 1. With none
    // left over, the next connection gets the new uid 3.
    EXPECT_EQ(HLXEndpoint_GetConnectionUID(e, adopted[2]), 2);
    add_peer();
    EXPECT_EQ(HLXEndpoint_GetConnectionUID(e, adopted[3]), 1);
    add_peer();
    EXPECT_EQ(HLXEndpoint_GetConnectionUID(e, adopted[4]), 3);
}

TEST_F(hlx_endpoint_link, a_different_major_or_minor_version_is_reported)
{
    HLXConnection *peer = add_peer();
    const struct {
        const char *version;
        int events;
    } cases[] = {{"1.4.0", 1}, {"2.0.1", 1}, {"2.5.1", 2}, {"1.0.9", 0}, {"1.0.1", 0}};
    // A differing major and a differing minor number each raise one event, so 2.5.1 raises two and
    // 1.4.0 one. The last number is not compared: 1.0.9 passes like 1.0.1.
    for (const auto &c : cases) {
        owner.events[HLX_EVENT_FAILED] = 0;
        HLXOSCMessage *m = named("HLXSharedCompareVersion");
        HLXOSCMessage_AddString(m, c.version);
        send(peer, serialize(m));
        send(peer, serialize(named("HLXSharedCompareVersion", {3}))); // no version: logged only
        // The faulty call doubles as a marker. It follows the version on the same connection, so
        // once it is logged the version has been handled, and a count of 0 really means no event.
        // Clearing the log makes the next case wait for its own marker.
        ASSERT_TRUE(wait_for([&] { return logged("HLXEndpoint_CompareVersion: Expected 1 argument") > 0; }));
        clear_log();
        EXPECT_EQ(owner.events[HLX_EVENT_FAILED].load(), c.events) << c.version;
    }
    // A version mismatch is only reported; the connection stays up.
    EXPECT_EQ(HLXConnection_GetStatus(adopted[0]), HLX_CONNECTION_RUNNING);
}

TEST_F(hlx_endpoint_link, pings_every_second_and_stores_the_answers_by_network)
{
    HLXConnection *peer = add_peer();
    e->sendpings = 1;
    Call echo;
    ASSERT_TRUE(read_call(peer, "", HLX_SHARED_ECHO, echo, 3000));
    ASSERT_EQ(echo.args.size(), 3u);
    EXPECT_EQ(echo.args[2].value.i, kHLXTCP);
    // Answer as over UDP (any value from 2 up), then as over TCP.
    send(peer, serialize(indexed(HLX_SHARED_PING, {echo.args[0].value.i, echo.args[1].value.i, 7})));
    // Copies the record while holding the read lock, which the lookup leaves to its caller, so the
    // fields can be checked after unlocking.
    auto record = [&] {
        apr_thread_rwlock_rdlock(e->recordsLock);
        HLXConnectionRecord r = *HLXEndpoint_GetRecordNoLock(e, adopted[0]);
        apr_thread_rwlock_unlock(e->recordsLock);
        return r;
    };
    ASSERT_TRUE(wait_for([&] { return record().roundTripUDP >= 0.0; }));
    // A negative round trip means no answer has been stored yet. The answer marked 7 filled in the
    // UDP time only, so the echo sent over TCP still counts as outstanding.
    EXPECT_LT(record().roundTripTCP, 0.0);
    EXPECT_EQ(record().outstandingUDP, 0);
    EXPECT_GE(record().outstandingTCP, 1);
    send(peer, serialize(indexed(HLX_SHARED_PING, {echo.args[0].value.i, echo.args[1].value.i, 1})));
    ASSERT_TRUE(wait_for([&] { return record().roundTripTCP >= 0.0; }));
    EXPECT_LT(record().roundTripTCP, 5.0);
    send(peer, serialize(indexed(HLX_SHARED_PING, {1, 2})));
    ASSERT_TRUE(wait_for([&] { return logged("HLXEndpoint_Ping: Expected 3 arguments but got 2") == 1; }));
}

TEST_F(hlx_endpoint_link, answers_echoes_while_told_to_even_without_pinging)
{
    HLXConnection *peer = add_peer();
    // The first two values come back unchanged in the answer, and the third picks the network: 1
    // for TCP here, 2 for UDP below.
    send(peer, serialize(indexed(HLX_SHARED_ECHO, {5, 6, 1})));
    Call ping;
    ASSERT_TRUE(read_call(peer, "", HLX_SHARED_PING, ping));
    EXPECT_EQ(ping.args[0].value.i, 5);
    EXPECT_EQ(ping.args[1].value.i, 6);
    EXPECT_EQ(ping.args[2].value.i, 1);
    // Over UDP once the peer's datagram address is known.
    HLXOSCMessage *reg = named("HLXSharedRegisterUDP");
    HLXOSCMessage_AddString(reg, "127.0.0.1");
    HLXOSCMessage_AddInt64(reg, peer->localUdpPort);
    send(peer, serialize(reg));
    // The address has to be registered before the next echo is sent, as its answer goes out as a
    // datagram.
    ASSERT_TRUE(wait_for([&] { return adopted[0]->udpPeer != nullptr; }));
    send(peer, serialize(indexed(HLX_SHARED_ECHO, {8, 9, 2})));
    Bytes bytes;
    ASSERT_TRUE(read_packet(peer, bytes, 2000, true));
    ASSERT_TRUE(parse_call(bytes, ping));
    EXPECT_EQ(ping.index, HLX_SHARED_PING);
    EXPECT_EQ(ping.args[0].value.i, 8);

    e->echopings = 0;
    send(peer, serialize(indexed(HLX_SHARED_ECHO, {10, 11, 1})));
    // Shows silence by waiting out 300 ms; other calls arriving meanwhile are skipped.
    EXPECT_FALSE(read_call(peer, "", HLX_SHARED_PING, ping, 300));
}

TEST_F(hlx_endpoint_link, resynchronising_needs_one_integer_and_then_forgets_the_peers_numbers)
{
    HLXConnection *peer = add_peer();
    int64_t uid = -1;
    HLXState_CreateParameter(e->state, 0, "param", "p", nullptr, nullptr, nullptr, 0, nullptr, &uid);
    HLXParameterRecord *p = e->state->nodes[uid]->param;
    // Origin 1 is the uid of the only peer. The 9 is a mark that shows whether the numbers were
    // reset.
    p->lastModificationByOrigin[1] = 9;
    // Static, so the hook can reach it without a capture. The test sets it to -100 to tell a hook
    // not yet called from one given a sequence.
    static std::atomic<int64_t> hooked;
    hooked = -100;
    e->resyncHook = [](HLXEndpoint *, HLXConnection *, int64_t sequence) { hooked = sequence; };
    send(peer, serialize(indexed(HLX_SHARED_RESYNCHRONIZE, {1, 2})));
    ASSERT_TRUE(wait_for([&] { return logged("HLXEndpoint_Resynchronize: Bad arguments") == 1; }));
    EXPECT_EQ(p->lastModificationByOrigin[1], 9);
    EXPECT_EQ(hooked.load(), -100);
    send(peer, serialize(indexed(HLX_SHARED_RESYNCHRONIZE, {4})));
    ASSERT_TRUE(wait_for([&] { return hooked.load() == 4; }));
    // Checked as soon as the hook has reported 4, so the numbers must be reset before the hook is
    // called.
    EXPECT_EQ(p->lastModificationByOrigin[1], -1);
}

TEST_F(hlx_endpoint_link, goodbye_closes_and_the_main_thread_removes)
{
    HLXConnection *peer = add_peer();
    send(peer, serialize(named("HLXSharedTchuss")));
    // The status changes without any pump: the goodbye itself closes the connection.
    ASSERT_TRUE(wait_for([&] { return HLXConnection_GetStatus(adopted[0]) == HLX_CONNECTION_CLOSED; }));
    // Removal waits for the main thread.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(HLXEndpoint_GetConnectionUID(e, adopted[0]), 1);
    ASSERT_TRUE(wait_for([&] {
        owner.pump(e);
        return HLXEndpoint_GetConnectionUID(e, adopted[0]) == -1;
    }));
    EXPECT_EQ(owner.events[HLX_EVENT_REMOVING].load(), 1);
}

TEST_F(hlx_endpoint_link, stopping_says_goodbye_unless_rude)
{
    HLXConnection *polite = add_peer();
    e->rude = 0;
    HLXEndpoint_Stop(e);
    Call bye;
    EXPECT_TRUE(read_call(polite, "HLXSharedTchuss", -1, bye));
    // The peer's connection outlasts the stop, so the same peer can watch a second one after this
    // restart.
    HLXEndpoint_Start(e, 14, 8);
    e->rude = 1;
    HLXEndpoint_Stop(e);
    EXPECT_FALSE(read_call(polite, "HLXSharedTchuss", -1, bye, 300));
    // Started again for TearDown, which relies on a running endpoint to notice the closed peers
    // and remove their ends.
    HLXEndpoint_Start(e, 14, 8);
}

} // namespace
