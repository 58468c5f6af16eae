// State changes as protocol messages: the four layouts, gathering into one
// bundle per interval, the immediate datagram path, and applying received
// changes (order, repeats, echoes and forwarding to the other clients).
// A running endpoint in the server's place, raw peers reading what it sends.
#include "hlx_endpoint_fixture.h"
#include "hlx_update_listener.h"

#include <map>

namespace {

using namespace hlx_test;

// A parameter's value as the owner sees it, and what was set from the network.
struct Param {
    std::atomic<int32_t> count{1};
    std::atomic<int64_t> value{0};
    std::mutex mutex;
    std::vector<int64_t> set;
};

int32_t param_count(HLXState *, HLXStateNode *, HLXStateNode *node, void *)
{
    return static_cast<Param *>(node->userData)->count;
}
void param_values(HLXState *, HLXStateNode *, HLXStateNode *node, int32_t count, HLXAtom *atoms)
{
    auto *p = static_cast<Param *>(node->userData);
    for (int32_t i = 0; i < count; ++i)
        HLXAtom_SetInt(&atoms[i], p->value + i);
}
void param_set(HLXState *, HLXStateNode *, HLXStateNode *node, int32_t count, const HLXAtom *atoms)
{
    auto *p = static_cast<Param *>(node->userData);
    std::lock_guard<std::mutex> lock(p->mutex);
    p->set.push_back(count > 0 ? HLXAtom_GetInt(&atoms[0]) : -1);
}

struct hlx_update : RunningEndpoint {
    std::map<int64_t, Param> params;

    int64_t object(const char *id)
    {
        int64_t uid = -1;
        EXPECT_EQ(HLXState_CreateObject(e->state, 0, "obj", id, nullptr, &uid), 0);
        return uid;
    }
    int64_t parameter(int64_t parent, const char *id, int flags = 0, int32_t count = 1, int64_t value = 0)
    {
        int64_t uid = -1;
        Param *p = &params[(int64_t)params.size() + 1];
        p->count = count;
        p->value = value;
        EXPECT_EQ(HLXState_CreateParameter(e->state, parent, "param", id, param_count, param_values, param_set,
                                           flags, p, &uid),
                  0);
        return uid;
    }
    Param &param_of(int64_t uid) { return *static_cast<Param *>(e->state->nodes[uid]->userData); }
    std::vector<int64_t> set_values(int64_t uid)
    {
        Param &p = param_of(uid);
        std::lock_guard<std::mutex> lock(p.mutex);
        return p.set;
    }
    // Reads bundles until one holds a message with this selector.
    std::vector<Call> read_bundle(HLXConnection *peer, int64_t selector)
    {
        Bytes bytes;
        for (int i = 0; i < 20 && read_packet(peer, bytes, 200); ++i) {
            if (!HLXOSC_IsBundle(bytes.data(), bytes.size()))
                continue;
            std::vector<Call> calls;
            bool match = false;
            for (const Bytes &element : bundle_elements(bytes)) {
                Call c;
                parse_call(element, c);
                match |= c.index == selector;
                calls.push_back(c);
            }
            if (match)
                return calls;
        }
        return {};
    }
    // The messages of bundles read one after another, from the first that
    // holds this selector, until there are at least count of them: changes
    // made one after another may leave in one bundle or in several, as the
    // bundling window falls on a loaded machine.
    std::vector<Call> read_calls(HLXConnection *peer, int64_t selector, size_t count)
    {
        std::vector<Call> calls = read_bundle(peer, selector);
        Bytes bytes;
        for (int i = 0; i < 20 && !calls.empty() && calls.size() < count && read_packet(peer, bytes, 200); ++i) {
            if (!HLXOSC_IsBundle(bytes.data(), bytes.size()))
                continue;
            for (const Bytes &element : bundle_elements(bytes)) {
                Call c;
                parse_call(element, c);
                calls.push_back(c);
            }
        }
        return calls;
    }
    // A modified message with integer values, as a peer sends it.
    static Bytes modified(int64_t number, int64_t uid, int64_t origin, int64_t creation, int64_t value)
    {
        HLXAtom v;
        HLXAtom_SetInt(&v, value);
        HLXOSCMessage *m = HLXCreateModifiedMsg(number, uid, origin, 0, creation, 1, &v);
        return serialize(m);
    }
};

TEST_F(hlx_update, additions_come_with_a_starting_message_of_the_parameters_values)
{
    HLXConnection *peer = add_peer();
    const int64_t obj = object("o");
    const int64_t p = parameter(obj, "p", HLX_PARAM_ORDERED, 2, 40);
    const std::vector<Call> calls = read_calls(peer, HLX_SHARED_NODE_ADDED, 3);
    ASSERT_EQ(calls.size(), 3u);
    // Added: creation sequence, parent, uid, kind, class, id, flags.
    EXPECT_EQ(calls[0].index, HLX_SHARED_NODE_ADDED);
    EXPECT_EQ(calls[0].tags, "hhhhhssh");
    EXPECT_EQ(calls[0].args[2].value.i, obj);
    EXPECT_EQ(calls[0].args[3].value.i, HLX_NODE_OBJECT);
    EXPECT_EQ(calls[0].text[5], "o");
    EXPECT_EQ(calls[1].args[1].value.i, obj);
    EXPECT_EQ(calls[1].args[2].value.i, p);
    EXPECT_EQ(calls[1].args[3].value.i, HLX_NODE_PARAMETER);
    EXPECT_EQ(calls[1].args[6].value.i, HLX_PARAM_ORDERED);
    // Starting: number, uid, origin, time, creation sequence, then the two values.
    EXPECT_EQ(calls[2].index, HLX_SHARED_NODE_STARTING);
    ASSERT_EQ(calls[2].args.size(), 7u);
    EXPECT_EQ(calls[2].args[1].value.i, p);
    EXPECT_EQ(calls[2].args[2].value.i, 0);
    EXPECT_EQ(calls[2].args[4].value.i, (int64_t)e->state->nodes[p]->creationSequence);
    EXPECT_EQ(calls[2].args[5].value.i, 40);
    EXPECT_EQ(calls[2].args[6].value.i, 41);

    HLXState_RemoveNode(e->state, p);
    const std::vector<Call> deleted = read_bundle(peer, HLX_SHARED_NODE_DELETED);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].tags, "hhh");
    EXPECT_EQ(deleted[0].args[0].value.i, (int64_t)e->state->sequence);
    EXPECT_EQ(deleted[0].args[1].value.i, p);
}

TEST_F(hlx_update, changes_close_together_leave_in_one_bundle)
{
    HLXConnection *peer = add_peer();
    const int64_t p = parameter(object("o"), "p");
    ASSERT_EQ(read_bundle(peer, HLX_SHARED_NODE_ADDED).size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        param_of(p).value = i;
        HLXState_Notify(e->state, p);
    }
    const std::vector<Call> calls = read_bundle(peer, HLX_SHARED_NODE_MODIFIED);
    ASSERT_EQ(calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].index, HLX_SHARED_NODE_MODIFIED);
        EXPECT_EQ(calls[i].args[0].value.i, i + 1); // modification numbers
        EXPECT_EQ(calls[i].args[2].value.i, 0);     // the server's own change
        EXPECT_EQ(calls[i].args[5].value.i, i + 1);
    }
}

TEST_F(hlx_update, parameters_asking_for_speed_go_out_as_single_datagrams_at_once)
{
    HLXConnection *peer = add_peer();
    HLXOSCMessage *reg = named("HLXSharedRegisterUDP");
    HLXOSCMessage_AddString(reg, "127.0.0.1");
    HLXOSCMessage_AddInt64(reg, peer->localUdpPort);
    send(peer, serialize(reg));
    ASSERT_TRUE(wait_for([&] { return adopted[0]->udpPeer != nullptr; }));
    const int64_t fast = parameter(object("o"), "fast", HLX_PARAM_UDP);
    const int64_t slow = parameter(e->state->nodes[fast]->parent->uid, "slow");
    param_of(fast).value = 7;
    HLXState_Notify(e->state, fast);
    Bytes bytes;
    ASSERT_TRUE(read_packet(peer, bytes, 2000, true));
    EXPECT_FALSE(HLXOSC_IsBundle(bytes.data(), bytes.size()));
    Call call;
    ASSERT_TRUE(parse_call(bytes, call));
    EXPECT_EQ(call.index, HLX_SHARED_NODE_MODIFIED);
    EXPECT_EQ(call.args[5].value.i, 7);
    // Others are gathered on UDP too.
    HLXState_Notify(e->state, slow);
    ASSERT_TRUE(read_packet(peer, bytes, 2000, true));
    EXPECT_TRUE(HLXOSC_IsBundle(bytes.data(), bytes.size()));
}

TEST_F(hlx_update, a_change_arriving_twice_is_applied_once_and_passed_to_the_other_clients)
{
    HLXConnection *a = add_peer();
    HLXConnection *b = add_peer();
    const int64_t p = parameter(object("o"), "p");
    const int64_t creation = (int64_t)e->state->nodes[p]->creationSequence;
    ASSERT_EQ(read_bundle(b, HLX_SHARED_NODE_ADDED).size(), 3u);
    send(a, modified(7, p, 1, creation, 70));
    send(a, modified(7, p, 1, creation, 70)); // the same change, as if over the other network
    send(a, modified(6, p, 1, creation, 60)); // older
    ASSERT_TRUE(wait_for([&] { return !set_values(p).empty(); }));
    const std::vector<Call> passed = read_bundle(b, HLX_SHARED_NODE_MODIFIED);
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].args[2].value.i, 1); // the origin stays the first client
    EXPECT_EQ(passed[0].args[5].value.i, 70);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(set_values(p), std::vector<int64_t>{70});
}

TEST_F(hlx_update, an_ordered_parameter_waits_for_the_missing_change)
{
    HLXConnection *a = add_peer();
    const int64_t p = parameter(object("o"), "p", HLX_PARAM_ORDERED | HLX_PARAM_NO_FORWARD);
    const int64_t creation = (int64_t)e->state->nodes[p]->creationSequence;
    for (int64_t n : {1, 2, 4})
        send(a, modified(n, p, 1, creation, n * 10));
    ASSERT_TRUE(wait_for([&] {
        owner.pump(e);
        return set_values(p).size() == 2;
    }));
    std::this_thread::sleep_for(50ms);
    owner.pump(e);
    EXPECT_EQ(set_values(p), (std::vector<int64_t>{10, 20}));
    send(a, modified(5, p, 1, creation, 50));
    ASSERT_TRUE(wait_for([&] {
        owner.pump(e);
        return set_values(p).size() == 3;
    }));
    EXPECT_EQ(set_values(p), (std::vector<int64_t>{10, 20, 50}));
}

TEST_F(hlx_update, drops_changes_of_unknown_origins_dead_nodes_and_its_own_echo)
{
    HLXConnection *a = add_peer();
    const int64_t p = parameter(object("o"), "p");
    const int64_t creation = (int64_t)e->state->nodes[p]->creationSequence;
    send(a, modified(1, p, -1, creation, 1));        // no such origin
    send(a, modified(1, p, 1000000, creation, 2));   // not a uid handed out
    send(a, modified(1, p, 0, creation, 3));         // the server's own change echoed
    send(a, modified(1, p, 1, creation - 1, 4));     // meant for an earlier node of that uid
    send(a, modified(1, 99, 1, creation, 5));        // no node
    send(a, serialize(indexed(HLX_SHARED_NODE_MODIFIED, {1, p}))); // too short
    send(a, modified(2, p, 1, creation, 6));
    ASSERT_TRUE(wait_for([&] { return !set_values(p).empty(); }));
    EXPECT_EQ(set_values(p), std::vector<int64_t>{6});
    EXPECT_EQ(logged("Could not handle badly formatted Function message"), 3);
    EXPECT_EQ(param_of(p).set.size(), 1u);
    // The origin list grew no further than the uids handed out.
    EXPECT_LT(e->state->nodes[p]->param->origins, 100u);
}

TEST_F(hlx_update, a_listener_needs_one_network)
{
    EXPECT_EQ(HLXStateUpdateListener_Create(e->state, 8, kHLXTCP | kHLXUDP, e->connections), nullptr);
    EXPECT_EQ(logged("network protocol must be one of kHLXTCP and kHLXUDP (it can't be both)"), 1);
}

TEST_F(hlx_update, rewrites_a_modified_message_in_place)
{
    HLXAtom v[2];
    HLXAtom_SetInt(&v[0], 1);
    HLXAtom_SetDouble(&v[1], 0.5);
    HLXOSCMessage *m = HLXCreateModifiedMsg(1, 2, 3, 4, 5, 2, v);
    HLXAtom_SetInt(&v[0], 9);
    HLXAtom_SetDouble(&v[1], 2.5);
    HLXUpdateModifiedMsg(m, 10, 20, 30, 40, 2, v);
    Call call;
    ASSERT_TRUE(parse_call(serialize(m), call));
    EXPECT_EQ(call.args[0].value.i, 10);
    EXPECT_EQ(call.args[3].value.i, 40);
    EXPECT_EQ(call.args[4].value.i, 5); // the creation sequence stays
    EXPECT_EQ(call.args[5].value.i, 9);
    EXPECT_EQ(call.args[6].value.d, 2.5);
}

} // namespace
