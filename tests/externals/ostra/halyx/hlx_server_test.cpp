// The server role: listening from the first port, adopting a client on the
// main thread with the handshake, client uids, the state dump, the answers
// to resynchronisation, the self-test and the announcement failing cleanly
// where no DNS-SD daemon runs.
#include "hlx_endpoint_fixture.h"
#include "hlx_server.h"
#include "hlx_update_listener.h"

#include <cstdlib>

namespace {

using namespace hlx_test;

// Runs a real server endpoint on the loopback address and talks to it through raw client
// connections. The test thread plays the main thread: connecting and reading bundles pump the
// owner, which lets the server adopt clients and send what it has gathered. Tests then send
// serialized calls and compare the answers with the endpoint's state. The library must be started
// before the endpoint is created, and the peers released before the server is freed.
int32_t two(HLXState *, HLXStateNode *, HLXStateNode *, void *)
{
    return 2;
}
// Values depend on the uid, so a dump shows whose they are: uid 2 gives 20 and 21, uid 3 gives 30
// and 31.
void values(HLXState *, HLXStateNode *, HLXStateNode *node, int32_t count, HLXAtom *atoms)
{
    for (int32_t i = 0; i < count; ++i)
        HLXAtom_SetInt(&atoms[i], node->uid * 10 + i);
}

struct hlx_server : testing::Test {
    Owner owner;
    HLXEndpoint *e = nullptr;
    std::vector<HLXConnection *> peers;

    void SetUp() override
    {
        // Quiets the notice Avahi's Bonjour compatibility library prints when a program uses it.
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        start_library();
        e = HLXEndpoint_CreateServer("Test Server", "_mobilezov", Owner::callback, &owner);
        e->sendpings = 0;
        HLXEndpoint_StartServer(e);
    }
    void TearDown() override
    {
        e->rude = 1;
        // Clients close first; the server's readers then remove their ends.
        for (HLXConnection *p : peers)
            HLXConnection_Release(p);
        // Removing a connection needs the main thread's work as well as the readers', so the wait
        // keeps pumping until the list is empty.
        wait_for([&] {
            owner.pump(e);
            return e->connections->count == 0;
        });
        HLXEndpoint_FreeServer(e);
        stop_library();
    }
    // A raw client, adopted once the main thread has run.
    HLXConnection *connect()
    {
        HLXConnection *peer = HLXConnection_CreateAndConnect("127.0.0.1", HLXEndpoint_GetServerPort(e), 1000000, nullptr);
        peers.push_back(peer);
        // Adoption is counted while pumping, so reading the count after connecting misses nothing.
        // Comparing with it keeps an earlier client's adoption from satisfying a later wait.
        const int before = owner.events[HLX_EVENT_ADOPTED];
        EXPECT_TRUE(wait_for([&] {
            owner.pump(e);
            return owner.events[HLX_EVENT_ADOPTED] > before;
        }));
        return peer;
    }
    void send(HLXConnection *peer, const Bytes &bytes) { HLXConnection_Write(peer, bytes.data(), bytes.size()); }
    // Reads until a bundle arrives, processing the server's main thread meanwhile.
    bool read_bundle(HLXConnection *peer, Bytes &bytes)
    {
        // Packets that are not bundles are read and dropped, so a test that needs a single call
        // must read it before coming here. A hundred fruitless rounds give false.
        for (int i = 0; i < 100; ++i) {
            owner.pump(e);
            if (read_packet(peer, bytes, 20) && HLXOSC_IsBundle(bytes.data(), bytes.size()))
                return true;
        }
        return false;
    }
};

TEST_F(hlx_server, listens_from_the_first_port_with_a_self_test_listener_after_it)
{
    HLXServer *s = HLXEndpoint_GetServer(e);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(HLXEndpoint_GetServerPort(e), HLX_FIRST_PORT);
    EXPECT_GT(s->selfTest->address->port, HLXEndpoint_GetServerPort(e));
    EXPECT_STREQ(HLXEndpoint_GetRemoteName(e, 15), "HLXClientFunctionSetClientUID");
    EXPECT_STREQ(HLXEndpoint_GetRemoteName(e, 16), "HLXClientFunctionSetDumpSequence");
    // The server holds uid 0 itself, in the endpoint and in its state alike, which is why clients
    // start at 1.
    EXPECT_EQ(e->ownUid, 0);
    EXPECT_EQ(e->state->ownUid, 0);
}

TEST_F(hlx_server, takes_the_host_name_when_given_none)
{
    // This endpoint is never started; FreeServer must cope with that too.
    HLXEndpoint *other = HLXEndpoint_CreateServer(nullptr, "_mobilezov", nullptr, nullptr);
    char host[HLX_HOSTNAME_MAX + 1];
    HLXGetLocalHostName(host, sizeof host);
    EXPECT_STREQ(HLXEndpoint_GetServer(other)->name, host);
    EXPECT_STREQ(HLXEndpoint_GetServer(other)->registeredName, host);
    HLXEndpoint_FreeServer(other);
}

TEST_F(hlx_server, greets_a_new_client_and_gives_the_first_uid_one)
{
    HLXConnection *peer = connect();
    Call call;
    // The greeting comes unasked and in this order: version first, then the request for the
    // function list. The uid is sent after the client asks for it.
    ASSERT_TRUE(read_call(peer, "HLXSharedCompareVersion", -1, call));
    EXPECT_EQ(call.text[0], "1.0.1");
    ASSERT_TRUE(read_call(peer, "HLXSharedGetFunctionList", -1, call));
    send(peer, serialize(named("HLXServerFunctionGetClientUID")));
    ASSERT_TRUE(read_call(peer, "HLXClientFunctionSetClientUID", -1, call));
    EXPECT_EQ(call.args[0].value.i, 1);
    // Registering its datagrams is answered with the server's own.
    HLXOSCMessage *reg = named("HLXSharedRegisterUDP");
    HLXOSCMessage_AddString(reg, "127.0.0.1");
    HLXOSCMessage_AddInt64(reg, peer->localUdpPort);
    send(peer, serialize(reg));
    ASSERT_TRUE(read_call(peer, "HLXSharedRegisterUDP", -1, call));
    // Argument 0 is the address and argument 1 the port, as in the request.
    EXPECT_GT(call.args[1].value.i, 0);
}

TEST_F(hlx_server, dumps_the_state_as_one_call_carrying_a_bundle)
{
    int64_t obj = -1, a = -1, b = -1;
    // On a fresh tree the object gets uid 1 and the parameters 2 and 3.
    HLXState_CreateObject(e->state, 0, "obj", "o", nullptr, &obj);
    HLXState_CreateParameter(e->state, obj, "param", "a", two, values, nullptr, 0, nullptr, &a);
    HLXState_CreateParameter(e->state, obj, "param", "b", two, values, nullptr, HLX_PARAM_UDP, nullptr, &b);
    HLXConnection *peer = connect();
    send(peer, serialize(named("HLXServerFunctionDumpState")));
    // The additions may still be on their way as a bundle of their own.
    Bytes bytes;
    std::vector<Bytes> outer;
    Call dump;
    while (dump.name != "HLXClientFunctionSetDumpSequence") {
        ASSERT_TRUE(read_bundle(peer, bytes));
        outer = bundle_elements(bytes);
        ASSERT_FALSE(outer.empty());
        parse_call(outer[0], dump);
    }
    ASSERT_EQ(outer.size(), 1u);
    // The first tag is the function's name, which args leaves out: args[0] is the sequence, then
    // come three pairs of name and selector, and args[7] is the blob.
    EXPECT_EQ(dump.tags, "shshshshb");
    EXPECT_EQ(dump.args[0].value.i, (int64_t)e->state->sequence);
    EXPECT_EQ(dump.text[1], "HLXSharedNodeAdded");
    // The pairs tell the client which number stands for which function, since the messages inside
    // the blob carry the number alone.
    EXPECT_EQ(dump.args[2].value.i, 0);
    EXPECT_EQ(dump.text[3], "HLXSharedNodeModified");
    EXPECT_EQ(dump.args[4].value.i, 2);
    EXPECT_EQ(dump.text[5], "HLXSharedNodeStarting");
    EXPECT_EQ(dump.args[6].value.i, 3);
    const auto *blob = static_cast<const uint8_t *>(dump.args[7].value.b);
    const Bytes inner(blob, blob + dump.args[7].length);
    const std::vector<Bytes> elements = bundle_elements(inner);
    ASSERT_EQ(elements.size(), 5u);
    // Parents come before children, and each parameter's addition is followed at once by its
    // values: object, a, a's values, b, b's values.
    const int64_t selectors[] = {0, 0, 2, 0, 2};
    const int64_t uids[] = {obj, a, a, b, b};
    for (size_t i = 0; i < 5; ++i) {
        Call c;
        ASSERT_TRUE(parse_call(elements[i], c));
        EXPECT_EQ(c.index, selectors[i]) << i;
        // An addition holds sequence, parent, uid, so the uid is argument 2; a modification holds
        // number, uid, so it is argument 1.
        EXPECT_EQ(selectors[i] == 0 ? c.args[2].value.i : c.args[1].value.i, uids[i]) << i;
        if (selectors[i] == 2) {
            EXPECT_EQ(c.args[3].value.i, 0); // no time inside a dump
            // Five leading fields and the two values; the first value sits at 5, so a shows 20
            // there.
            ASSERT_EQ(c.args.size(), 7u);
            EXPECT_EQ(c.args[5].value.i, uids[i] * 10);
        }
    }
    Call flags;
    ASSERT_TRUE(parse_call(elements[3], flags));
    EXPECT_EQ(flags.args[6].value.i, HLX_PARAM_UDP);
}

TEST_F(hlx_server, resynchronising_at_its_sequence_resends_every_value_else_tells_the_sequence)
{
    int64_t obj = -1, a = -1;
    HLXState_CreateObject(e->state, 0, "obj", "o", nullptr, &obj);
    HLXState_CreateParameter(e->state, obj, "param", "a", two, values, nullptr, 0, nullptr, &a);
    HLXConnection *first = connect();
    HLXConnection *second = connect();
    const int64_t sequence = (int64_t)e->state->sequence;
    // Two creations put the sequence at 2, so this client claims 7 and is told 2 instead of being
    // sent values.
    send(first, serialize(named("HLXSharedResynchronize", {sequence + 5})));
    Call call;
    ASSERT_TRUE(read_call(first, "HLXSharedResynchronize", -1, call));
    EXPECT_EQ(call.args[0].value.i, sequence);

    // One client asks, yet the values go to both.
    send(first, serialize(named("HLXSharedResynchronize", {sequence})));
    for (HLXConnection *peer : {first, second}) {
        Bytes bytes;
        bool found = false;
        // Bundles with the earlier additions may come first. Their starting values use another
        // selector and do not count as the resend.
        while (!found && read_bundle(peer, bytes))
            for (const Bytes &element : bundle_elements(bytes))
                found |= parse_call(element, call) && call.index == HLX_SHARED_NODE_MODIFIED && call.args[1].value.i == a;
        EXPECT_TRUE(found);
    }
}

TEST_F(hlx_server, the_self_test_keeps_a_reachable_listener)
{
    HLXServer *s = HLXEndpoint_GetServer(e);
    const apr_port_t port = HLXEndpoint_GetServerPort(e);
    // Set by hand so that the hook runs its self-test without a daemon; the zero time below lets
    // the last check show that it ran.
    s->advertising = 1; // as if announced
    s->lastSelfTest = 0;
    HLXError_SetLogLevel(2);
    HLXServer_PingHook(e);
    EXPECT_EQ(logged("Resetting listening connection"), 0);
    EXPECT_EQ(HLXEndpoint_GetServerPort(e), port);
    EXPECT_GT(s->lastSelfTest, 0);
    // Nothing was really announced, so the flag is taken back before TearDown frees the server.
    s->advertising = 0;
}

TEST_F(hlx_server, announcing_without_a_daemon_fails_cleanly)
{
    // pgrep exits with 0 when it finds the process; with a daemon present the announcement could
    // succeed and the test would prove nothing.
    if (std::system("pgrep -x avahi-daemon > /dev/null 2>&1") == 0)
        GTEST_SKIP() << "an avahi daemon runs on this machine";
    HLXError_SetLogLevel(2);
    EXPECT_NE(HLXServer_AdvertiseBonjour(e), 0);
    EXPECT_EQ(logged("Halyx Server Test Server failed to advertise on Bonjour. Error"), 1);
    EXPECT_EQ(HLXEndpoint_GetServer(e)->advertising, 0);
    EXPECT_EQ(HLXEndpoint_GetServer(e)->registrations, nullptr);
}

} // namespace
