// The client role: applying additions and deletions in sequence, the dump,
// and end to end against the library's own server over loopback.
#include "hlx_client.h"
#include "hlx_endpoint_fixture.h"
#include "hlx_server.h"
#include "hlx_update_listener.h"

#include <cstdlib>

namespace {

using namespace hlx_test;

// The parameter's count callback: it has one value, so server_values fills one atom.
int32_t one(HLXState *, HLXStateNode *, HLXStateNode *, void *)
{
    return 1;
}
// Read whenever the library asks for the parameter's value. A test stores here first and then
// notifies the state.
std::atomic<int64_t> server_value{0};
void server_values(HLXState *, HLXStateNode *, HLXStateNode *, int32_t, HLXAtom *atoms)
{
    HLXAtom_SetInt(&atoms[0], server_value);
}
// Starts at -1, a value the server never sends in these tests, so a match proves that a value
// arrived.
std::atomic<int64_t> client_value{-1};
void client_set(HLXState *, HLXStateNode *, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    if (count > 0)
        client_value = HLXAtom_GetInt(&atoms[0]);
}

void node_added(HLXEndpoint *, HLXStateNode *, int64_t uid, int kind, const char *, const char *, void *owner,
                HLXClientNodeSetup *setup)
{
    (void)owner;
    // Derived from the uid so that a test can tell a node set up here: uid 1 gets 100.
    setup->userData = reinterpret_cast<void *>(uid * 100);
    // Objects carry no value, so the set callback goes to parameters alone.
    if (kind == HLX_NODE_PARAMETER)
        setup->set = client_set;
}
std::atomic<int> removals{0};
void node_removed(HLXEndpoint *, HLXStateNode *, void *, void *, int)
{
    ++removals;
}

// A client endpoint fed calls directly, not connected.
struct hlx_client : testing::Test {
    Owner owner;
    HLXEndpoint *e = nullptr;
    HLXClient *client = nullptr;

    void SetUp() override
    {
        start_library();
        // The counter is shared by the whole file and has to start at zero for each test that
        // counts removals.
        removals = 0;
        e = HLXEndpoint_CreateClientEndpoint(node_added, node_removed, Owner::callback, &owner);
        client = HLXEndpoint_GetClient(e);
    }
    void TearDown() override
    {
        HLXEndpoint_FreeClient(e);
        stop_library();
    }
    // Hands a message to the endpoint as if received, with no connection, and releases it. The
    // message is used up and must not be touched afterwards.
    int call(HLXOSCMessage *m)
    {
        const int result = HLXEndpoint_HandleFunction(e, m, nullptr);
        HLXOSCMessage_Release(m);
        return result;
    }
    // Builds the library's own addition message and repacks its arguments into a call by name.
    static HLXOSCMessage *added(int64_t sequence, int64_t parent, int64_t uid, const char *id = "o")
    {
        HLXOSCMessage *m = HLXCreateAddedMsg((uint64_t)sequence, parent, uid, HLX_NODE_OBJECT, "obj", id, 0);
        // By name: the tests have no connection whose indices to use.
        HLXOSCMessage *named_m = HLXCreateNamedFunctionCallMsg("HLXSharedNodeAdded", nullptr);
        std::vector<HLXAtom> atoms(m->tagCount);
        HLXInitAtomsFromOSC(m, atoms.data(), 0);
        // The first atom identifies the function by index, so it is skipped; the named message
        // already says which function is meant.
        HLXAddArgsToMsg(named_m, m->tagCount - 1, atoms.data() + 1, 0);
        // Released only now, after the atoms read from it have been added to the new message.
        HLXOSCMessage_Release(m);
        return named_m;
    }
};

TEST_F(hlx_client, applies_additions_in_sequence_and_resynchronises_at_a_gap)
{
    EXPECT_EQ(call(added(1, 0, 1)), HLX_NOT_YET); // no sequence yet
    // The next addition must carry exactly one more than this, so 5 and 6 are applied in turn.
    client->sequence = 4;
    EXPECT_EQ(call(added(5, 0, 1, "a")), HLX_HANDLED);
    EXPECT_EQ(call(added(6, 0, 2, "b")), HLX_HANDLED);
    EXPECT_EQ(client->sequence, 6);
    HLXError_SetLogLevel(2);
    // After 6 only 7 would do. The gap discards node 3 and sets the sequence to -1, so further
    // additions wait for a new dump, but the nodes already held stay.
    EXPECT_EQ(call(added(8, 0, 3, "c")), HLX_NOT_YET);
    EXPECT_EQ(client->sequence, -1);
    EXPECT_EQ(logged("Ignoring update for sequence number 8, current sequence 0"), 1);
    EXPECT_NE(HLXState_GetNodeForUID(e->state, 2), nullptr);
    EXPECT_EQ(HLXState_GetNodeForUID(e->state, 3), nullptr);
    EXPECT_EQ(HLXState_GetNodeForUID(e->state, 1)->userData, reinterpret_cast<void *>(100));
}

TEST_F(hlx_client, refuses_uids_no_server_hands_out_before_allocating)
{
    client->sequence = 0;
    // A zero uid, a negative uid, a negative parent and a uid far too large. All count as handled,
    // and each leaves one line in the log.
    const struct {
        int64_t parent, uid;
    } cases[] = {{0, 0}, {0, -5}, {-1, 1}, {0, 2000000}};
    int64_t sequence = 1;
    for (const auto &c : cases) {
        EXPECT_EQ(call(added(sequence++, c.parent, c.uid)), HLX_HANDLED);
        // Set by hand so that the next message is in sequence whatever the client did with the
        // refused one; otherwise a gap could hide the check on the uid.
        client->sequence = sequence - 1;
    }
    EXPECT_EQ(logged("HLXClient couldn't handle State Add message because it clashed with the current state"), 4);
    EXPECT_EQ(e->state->highestUid, 0);
    // Storage grown to reach uid 2000000 would be far larger, so the refusal came before any
    // growth.
    EXPECT_LT(e->state->capacity, 1000u);
}

TEST_F(hlx_client, drops_a_deletion_out_of_sequence_without_resynchronising)
{
    client->sequence = 0;
    ASSERT_EQ(call(added(1, 0, 1)), HLX_HANDLED);
    // Sequence 3, uid 1. The client stands at 1 and expects 2, so this deletion is one too far
    // ahead.
    HLXOSCMessage *del = named("HLXSharedNodeDeleted", {3, 1});
    // This message is looked for on standard output rather than in the captured log.
    testing::internal::CaptureStdout();
    EXPECT_EQ(call(del), HLX_HANDLED);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Received state sequence 3 not incremental on 1"),
              std::string::npos);
    EXPECT_NE(HLXState_GetNodeForUID(e->state, 1), nullptr);
    // Unlike a gap in additions, the sequence is kept, so the deletion numbered 2 below is still
    // accepted.
    EXPECT_EQ(client->sequence, 1);
    EXPECT_EQ(call(named("HLXSharedNodeDeleted", {2, 1})), HLX_HANDLED);
    EXPECT_EQ(HLXState_GetNodeForUID(e->state, 1), nullptr);
    EXPECT_EQ(removals.load(), 1);
    // In sequence, but for a node that does not exist: logged and otherwise without effect.
    EXPECT_EQ(call(named("HLXSharedNodeDeleted", {3, 9})), HLX_HANDLED);
    EXPECT_EQ(logged("HLXClient told to remove node with uid: 9 but no such node exists"), 1);
}

TEST_F(hlx_client, a_dump_keeps_identical_nodes_and_removes_missing_ones)
{
    client->sequence = 0;
    ASSERT_EQ(call(added(1, 0, 1, "keep")), HLX_HANDLED);
    ASSERT_EQ(call(added(2, 0, 2, "gone")), HLX_HANDLED);
    HLXStateNode *kept = HLXState_GetNodeForUID(e->state, 1);
    // Overwrites the 100 given by node_added. Had the dump made the node anew, it would be 100
    // again, so a surviving 42 proves that the node was kept.
    kept->userData = reinterpret_cast<void *>(42);
    // A dump holding only the first node (by name: no connection here to
    // number the calls).
    const Bytes blob = bundle_of({added(1, 0, 1, "keep")});
    // The dump's own number, 5, becomes the client's sequence, although the client stands at 2.
    // Dumps are not held to the step of one that single additions need.
    HLXOSCMessage *dump = named("HLXClientFunctionSetDumpSequence", {5});
    HLXOSCMessage_AddString(dump, "HLXSharedNodeAdded");
    HLXOSCMessage_AddInt64(dump, 0);
    HLXOSCMessage_AddBlob(dump, blob.data(), (uint32_t)blob.size());
    EXPECT_EQ(call(dump), HLX_HANDLED);
    EXPECT_EQ(HLXState_GetNodeForUID(e->state, 1), kept);
    EXPECT_EQ(kept->userData, reinterpret_cast<void *>(42));
    EXPECT_EQ(HLXState_GetNodeForUID(e->state, 2), nullptr);
    EXPECT_EQ(removals.load(), 1);
    EXPECT_EQ(client->sequence, 5);
    EXPECT_EQ(owner.events[HLX_EVENT_DUMP_APPLIED].load(), 1);

    // A string stands where the sequence number belongs and the blob is missing. The message is
    // used up with a log line and the sequence stays at 5.
    HLXOSCMessage *bad = named("HLXClientFunctionSetDumpSequence");
    HLXOSCMessage_AddString(bad, "5");
    HLXOSCMessage_AddInt64(bad, 0);
    EXPECT_EQ(call(bad), HLX_HANDLED);
    EXPECT_EQ(logged("HLXClient: Could not handle badly formatted dump message"), 1);
    EXPECT_EQ(client->sequence, 5);
}

// The library's server and client over loopback.
struct hlx_client_server : testing::Test {
    // Each side has its own owner, so events of server and client are counted apart.
    Owner serverOwner;
    Owner clientOwner;
    HLXEndpoint *server = nullptr;
    HLXEndpoint *client = nullptr;
    int64_t param = -1;

    void SetUp() override
    {
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        start_library();
        server = HLXEndpoint_CreateServer("Test Server", "_mobilezov", Owner::callback, &serverOwner);
        server->sendpings = 0;
        HLXEndpoint_StartServer(server);
        // Both nodes exist before any client connects, so they reach it through the dump and not
        // as single additions.
        int64_t obj = -1;
        HLXState_CreateObject(server->state, 0, "obj", "o", nullptr, &obj);
        HLXState_CreateParameter(server->state, obj, "param", "p", one, server_values, nullptr, 0, nullptr, &param);
        client = HLXEndpoint_CreateClientEndpoint(node_added, node_removed, Owner::callback, &clientOwner);
        client->sendpings = 0;
    }
    void TearDown() override
    {
        // The client goes first, so the closing wait stays on its port.
        client->rude = 1;
        HLXEndpoint_DisconnectClient(client);
        HLXEndpoint_FreeClient(client);
        server->rude = 1;
        // The server has to be pumped until it has dropped its last connection; only then is it
        // freed.
        wait_for([&] {
            serverOwner.pump(server);
            return server->connections->count == 0;
        });
        HLXEndpoint_FreeServer(server);
        stop_library();
    }
    // Pumps both endpoints at each poll, since an exchange needs both sides to handle their
    // messages. Waiting without pumping would stall it.
    bool run_until(const std::function<bool()> &done)
    {
        return wait_for([&] {
            serverOwner.pump(server);
            clientOwner.pump(client);
            return done();
        });
    }
};

TEST_F(hlx_client_server, a_client_mirrors_the_server_and_follows_its_changes)
{
    server_value = 7;
    HLXConnection *c = HLXConnection_CreateAndConnect("127.0.0.1", HLXEndpoint_GetServerPort(server), 1000000, nullptr);
    ASSERT_NE(c, nullptr);
    // The finished connection is handed over directly, as a successful result, so the test needs
    // no service discovery.
    HLXClient_NewConnectionCallback(nullptr, c, client, APR_SUCCESS);
    ASSERT_TRUE(run_until([&] { return clientOwner.events[HLX_EVENT_DUMP_APPLIED] > 0; }));
    EXPECT_EQ(client->ownUid, 1);
    // The dump brings the client level with the server, so the next addition is in sequence.
    EXPECT_EQ(HLXEndpoint_GetClient(client)->sequence, (int64_t)server->state->sequence);
    ASSERT_NE(HLXState_GetNodeForUID(client->state, param), nullptr);
    // The value has a wait of its own, because the dump being applied does not mean that values
    // have arrived.
    ASSERT_TRUE(run_until([&] { return client_value == 7; }));

    // Stored before the notification; the other way round, the old 7 could be sent again.
    server_value = 9;
    HLXState_Notify(server->state, param);
    ASSERT_TRUE(run_until([&] { return client_value == 9; }));

    int64_t more = -1;
    // Added and removed while connected, so these two go through the single messages. The equal
    // sequences at the end show that none was missed.
    HLXState_CreateObject(server->state, 0, "obj", "more", nullptr, &more);
    ASSERT_TRUE(run_until([&] { return HLXState_GetNodeForUID(client->state, more) != nullptr; }));
    HLXState_RemoveNode(server->state, more);
    ASSERT_TRUE(run_until([&] { return HLXState_GetNodeForUID(client->state, more) == nullptr; }));
    EXPECT_EQ(HLXEndpoint_GetClient(client)->sequence, (int64_t)server->state->sequence);
}

TEST_F(hlx_client_server, a_usb_client_listens_and_takes_the_desktop_s_connection)
{
    // A USB location is accepted without a service; name and domain are enough.
    HLXServerLocation usb{HLX_LOCATION_USB, const_cast<char *>("iPad"), const_cast<char *>("usb"), nullptr};
    HLXEndpoint *device = HLXEndpoint_CreateClient(&usb, node_added, node_removed, Owner::callback, &clientOwner);
    ASSERT_NE(device, nullptr);
    device->sendpings = 0;
    HLXError_SetLogLevel(2);
    // This client does not connect out: it opens a port and waits, so success here means
    // listening, with the negotiator busy.
    EXPECT_EQ(HLXEndpoint_ConnectClient(device), 0);
    HLXClientNegotiator *n = HLXEndpoint_GetClient(device)->negotiator;
    ASSERT_NE(n->usb, nullptr);
    EXPECT_TRUE(n->busy);
    // The desktop reaches the device's port through the USB link and adopts
    // the connection as any client's.
    HLXConnection *link = HLXConnection_CreateAndConnect("127.0.0.1", n->usb->address->port, 1000000, nullptr);
    ASSERT_NE(link, nullptr);
    HLXEndpoint_AddConnectionServer(server, link);
    // The fixture's run_until pumps the fixture's own client, which is idle here, so this loop
    // pumps the device instead. The device reports to the same owner.
    ASSERT_TRUE(wait_for([&] {
        serverOwner.pump(server);
        clientOwner.pump(device);
        return clientOwner.events[HLX_EVENT_DUMP_APPLIED] > 0;
    }));
    EXPECT_NE(HLXState_GetNodeForUID(device->state, param), nullptr);
    EXPECT_EQ(logged("Client is listening for UDP"), 0);
    EXPECT_TRUE(n->busy); // still listening

    // Calling again while busy returns 0 but starts nothing: after both calls the log holds a
    // single line about connecting.
    EXPECT_EQ(HLXEndpoint_ConnectClient(device), 0);
    EXPECT_EQ(logged("HLXEndpoint_ConnectClient: Trying to connect"), 1);
    device->rude = 1;
    HLXEndpoint_DisconnectClient(device);
    // Disconnecting ends the listening too. The negotiator itself lives on until the client is
    // freed, so it can still be read here.
    EXPECT_FALSE(n->busy);
    EXPECT_EQ(n->usb, nullptr);
    HLXEndpoint_FreeClient(device);
}

TEST_F(hlx_client_server, a_client_needs_a_named_location)
{
    HLXServerLocation nameless{HLX_LOCATION_BONJOUR, nullptr, const_cast<char *>("local."), nullptr};
    // Differs from the USB location accepted in the test above only by its missing domain.
    HLXServerLocation no_domain{HLX_LOCATION_USB, const_cast<char *>("iPad"), nullptr, nullptr};
    for (const HLXServerLocation *l : {&nameless, &no_domain, static_cast<HLXServerLocation *>(nullptr)}) {
        EXPECT_EQ(HLXEndpoint_CreateClient(l, node_added, node_removed, Owner::callback, &clientOwner), nullptr);
        EXPECT_EQ(HLXClientNegotiator_Create(l, nullptr, nullptr), nullptr);
    }
    // With no endpoint the result is 1, while 0 stands for an attempt that was taken up.
    EXPECT_EQ(HLXEndpoint_ConnectClient(nullptr), 1);
}

TEST_F(hlx_client_server, a_service_that_cannot_be_resolved_fails_the_connection)
{
    // pgrep exits with 0 when it finds the process. A running daemon could take up the lookup, and
    // the immediate failure checked below could not be relied on.
    if (std::system("pgrep -x avahi-daemon > /dev/null 2>&1") == 0)
        GTEST_SKIP() << "an avahi daemon runs on this machine";
    HLXBonjourService *service = HLXBonjourService_Create("Studio", "_mobilezov._tcp.", "local.");
    HLXServerLocation studio{HLX_LOCATION_BONJOUR, const_cast<char *>("Studio"), const_cast<char *>("local."),
                             service};
    HLXEndpoint *device = HLXEndpoint_CreateClient(&studio, node_added, node_removed, Owner::callback, &clientOwner);
    // Freed before the connection is tried, so the client cannot lean on the caller's hold on the
    // service.
    HLXBonjourService_Free(service);
    ASSERT_NE(device, nullptr);
    // Returns 0 even though resolving fails; the failure is told by the event, which is already
    // counted when the call returns. The negotiator is then no longer busy.
    EXPECT_EQ(HLXEndpoint_ConnectClient(device), 0);
    EXPECT_EQ(clientOwner.events[HLX_EVENT_FAILED].load(), 1);
    EXPECT_FALSE(HLXEndpoint_GetClient(device)->negotiator->busy);
    EXPECT_FALSE(device->running);
    HLXEndpoint_FreeClient(device);
}

TEST_F(hlx_client_server, a_failed_connection_is_reported)
{
    // A null connection with an error status is how a failed attempt arrives. It is reported once,
    // within the call and without pumping.
    HLXClient_NewConnectionCallback(nullptr, nullptr, client, APR_ECONNREFUSED);
    EXPECT_EQ(clientOwner.events[HLX_EVENT_FAILED].load(), 1);
    EXPECT_EQ(logged("HLXClient failed to form a connection given a server location, error"), 1);
}

} // namespace
