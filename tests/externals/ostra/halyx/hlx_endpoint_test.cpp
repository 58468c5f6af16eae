// Remote function calls of an endpoint: the tables, screening of incoming
// packets, running at once or on the main thread, index negotiation and the
// main-thread loop's budget. The test feeds the adopted end's packets to the
// endpoint itself, so every step is its own.
#include "hlx_endpoint_fixture.h"

namespace {

using namespace hlx_test;

// The two ends of one real link: adopted belongs to the endpoint under test, peer is the raw far
// end. Calls go in through receive(), while whatever the endpoint sends travels over the link and
// is read at peer. ran collects the calls that note() saw, in the order they ran.
struct hlx_endpoint : testing::Test {
    RawLink link;
    Owner owner;
    HLXEndpoint *e = nullptr;
    HLXConnection *peer = nullptr;
    HLXConnection *adopted = nullptr;
    std::vector<std::string> ran;

    void SetUp() override
    {
        start_library();
        link.open();
        e = HLXEndpoint_Create(Owner::callback, &owner);
        peer = link.connect(&adopted);
        // The fixture gives up its own reference right after this, so adopted stays usable only as
        // long as the endpoint holds the connection.
        HLXEndpoint_AddConnection(e, adopted);
        HLXConnection_Release(adopted);
        // Adding the connection makes the endpoint send its version call. Waiting for it shows
        // that the link carries packets before a test body starts.
        Call version;
        ASSERT_TRUE(read_call(peer, "HLXSharedCompareVersion", -1, version));
    }
    void TearDown() override
    {
        // The peers close first and adopted is read until it notices the break. This has to come
        // before HLXEndpoint_Free, because adopted is reached here through the endpoint's
        // reference. The limit of 2000 reads keeps a link that never breaks from hanging the test.
        link.close_peers();
        Bytes ignored;
        for (int i = 0; i < 2000 && HLXConnection_GetStatus(adopted) < HLX_CONNECTION_BROKEN; ++i)
            read_packet(adopted, ignored, 1);
        HLXEndpoint_Free(e);
        link.close();
        stop_library();
    }

    // Hands a packet to the endpoint on the calling thread, as if it had just been read from
    // adopted over TCP. The buffer borrows the vector's bytes, which mostly belong to a temporary
    // that dies with the statement, so a call that waits for a later pump cannot rely on them.
    void receive(const Bytes &bytes)
    {
        HLXByteBuffer packet{bytes.size(), bytes.size(), const_cast<uint8_t *>(bytes.data())};
        HLXEndpoint_HandleReadBytes(&packet, adopted, kHLXTCP, e);
    }
    // A local function that notes each call's first integer argument.
    static int note(HLXEndpoint *, HLXOSCMessage *, HLXConnection *, int32_t count, HLXAtom *atoms, void *data)
    {
        auto *self = static_cast<hlx_endpoint *>(data);
        // A call without arguments is noted as "-", so it still shows up in the order.
        self->ran.push_back(count > 0 ? std::to_string(HLXAtom_GetInt(&atoms[0])) : "-");
        return HLX_HANDLED;
    }
};

TEST_F(hlx_endpoint, numbers_the_shared_names_alike_on_every_end)
{
    // The position in this array is the index used in packets: HLXSharedEcho is 6, which a later
    // test asks for by number. The fifteen names fill 0 to 14, so the first name a test adds gets
    // 15.
    const char *names[] = {"HLXSharedNodeAdded",          "HLXSharedNodeDeleted",         "HLXSharedNodeModified",
                           "HLXSharedNodeStarting",       "HLXSharedCompareVersion",      "HLXSharedRegisterUDP",
                           "HLXSharedEcho",               "HLXSharedPing",                "HLXSharedResynchronize",
                           "HLXSharedTchuss",             "HLXSharedGetFunctionList",     "HLXSharedSetFuctionList",
                           "HLXSharedSetIndexForFunction", "HLXSharedGetFunctionForIndex",
                           "HLXSharedMainThreadDeferredFunc"};
    for (int i = 0; i < HLX_SHARED_COUNT; ++i)
        EXPECT_STREQ(HLXEndpoint_GetRemoteName(e, i), names[i]);
    EXPECT_EQ(HLXEndpoint_GetRemoteName(e, HLX_SHARED_COUNT), nullptr);
    // HLXSharedEcho has index 6, so pairing it with 7 must fail and log once.
    EXPECT_EQ(HLXEndpoint_AssertFunctionMatch(e, "HLXSharedEcho", 7), 0);
    EXPECT_EQ(logged("Named function and indexed function don't match"), 1);
}

TEST_F(hlx_endpoint, refuses_a_function_name_already_present_and_keeps_the_first)
{
    EXPECT_EQ(HLXEndpoint_AddFunction(e, "Fn", HLX_KIND_NETWORK, note, this), 1);
    // The refused attempt carries a null handler and null data. The "5" noted below therefore
    // proves that the first entry was left untouched, not merely that the return value was 0.
    EXPECT_EQ(HLXEndpoint_AddFunction(e, "Fn", HLX_KIND_NETWORK, nullptr, nullptr), 0);
    EXPECT_EQ(HLXEndpoint_AddFunction(e, nullptr, HLX_KIND_NETWORK, note, this), 0);
    receive(serialize(named("Fn", {5})));
    EXPECT_EQ(ran, std::vector<std::string>{"5"});
}

TEST_F(hlx_endpoint, a_name_registered_twice_gets_a_second_index)
{
    // Unlike local functions, remote names are not checked for duplicates: both calls succeed and
    // take the next free indices, 15 and 16.
    EXPECT_EQ(HLXEndpoint_AddRemoteFunction(e, "Twice"), 1);
    EXPECT_EQ(HLXEndpoint_AddRemoteFunction(e, "Twice"), 1);
    EXPECT_STREQ(HLXEndpoint_GetRemoteName(e, 15), "Twice");
    EXPECT_STREQ(HLXEndpoint_GetRemoteName(e, 16), "Twice");
    // Each new index is announced to the peer.
    Call call;
    ASSERT_TRUE(read_call(peer, "HLXSharedSetIndexForFunction", -1, call));
    // The first announcement, for index 15, is read only to get past it; the checks below look at
    // the second one.
    ASSERT_TRUE(read_call(peer, "HLXSharedSetIndexForFunction", -1, call));
    EXPECT_STREQ(call.args[0].value.s, "Twice");
    EXPECT_EQ(call.args[1].value.i, 16);
}

TEST_F(hlx_endpoint, runs_kind_zero_at_once_and_queues_kind_one_for_the_main_thread)
{
    HLXEndpoint_AddFunction(e, "Now", HLX_KIND_NETWORK, note, this);
    HLXEndpoint_AddFunction(e, "Later", HLX_KIND_MAIN, note, this);
    // The main-thread call is received first, so the final order "2", "1" can only come from
    // queueing and not from arrival.
    receive(serialize(named("Later", {1})));
    receive(serialize(named("Now", {2})));
    EXPECT_EQ(ran, std::vector<std::string>{"2"});
    // Only the queued call needs the owner, hence one wake for two packets.
    EXPECT_EQ(owner.wakes.load(), 1);
    EXPECT_TRUE(owner.pump(e));
    EXPECT_EQ(ran, (std::vector<std::string>{"2", "1"}));
}

TEST_F(hlx_endpoint, a_bundle_of_three_calls_makes_three_tasks_in_order)
{
    HLXEndpoint_AddFunction(e, "Later", HLX_KIND_MAIN, note, this);
    receive(bundle_of({named("Later", {1}), named("Later", {2}), named("Later", {3})}));
    EXPECT_TRUE(ran.empty());
    owner.pump(e);
    EXPECT_EQ(ran, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(hlx_endpoint, a_call_not_yet_handled_runs_again_after_those_queued_behind_it)
{
    // The handler is a plain function pointer, so its lambda cannot capture and the counter has to
    // be static. It is set again on entry because a static keeps its value when the test is
    // repeated in one process.
    static int refusals;
    refusals = 1;
    HLXEndpoint_AddFunction(
        e, "Shy", HLX_KIND_MAIN,
        [](HLXEndpoint *, HLXOSCMessage *, HLXConnection *, int32_t, HLXAtom *, void *data) -> int {
            auto *self = static_cast<hlx_endpoint *>(data);
            self->ran.push_back(refusals > 0 ? "shy" : "done");
            // The count is read before it drops. The first run sees 1, notes "shy" and returns
            // HLX_NOT_YET; the second sees 0, notes "done" and returns HLX_HANDLED.
            return refusals-- > 0 ? HLX_NOT_YET : HLX_HANDLED;
        },
        this);
    HLXEndpoint_AddFunction(e, "Later", HLX_KIND_MAIN, note, this);
    receive(serialize(named("Shy")));
    receive(serialize(named("Later", {1})));
    owner.pump(e);
    // The refused call goes to the back of the queue, behind "1", and the same pump reaches it
    // again.
    EXPECT_EQ(ran, (std::vector<std::string>{"shy", "1", "done"}));
}

TEST_F(hlx_endpoint, a_kind_two_call_not_yet_handled_waits_in_the_queue)
{
    static std::atomic<int> tries;
    tries = 0;
    HLXEndpoint_AddFunction(
        e, "Try", HLX_KIND_TRY_NETWORK,
        [](HLXEndpoint *, HLXOSCMessage *, HLXConnection *, int32_t, HLXAtom *, void *) -> int {
            return ++tries == 1 ? HLX_NOT_YET : HLX_HANDLED;
        },
        nullptr);
    receive(serialize(named("Try")));
    // The first try already happens inside receive(). Its HLX_NOT_YET turns the call into queued
    // work, so the second try belongs to the pump.
    EXPECT_EQ(tries.load(), 1);
    owner.pump(e);
    EXPECT_EQ(tries.load(), 2);
}

// Builds the call by which a peer tells which index it uses for a name: the name first, then the
// index, the same order the endpoint uses in its own announcements. The index is 64 bits wide so
// that a test can send one far beyond any table.
static HLXOSCMessage *tell_index(const char *name, int64_t index)
{
    HLXOSCMessage *tell = indexed(HLX_SHARED_SET_INDEX_FOR_FUNCTION);
    HLXOSCMessage_AddString(tell, name);
    HLXOSCMessage_AddInt64(tell, index);
    return tell;
}

TEST_F(hlx_endpoint, an_unknown_index_asks_the_peer_and_runs_once_the_index_is_told)
{
    HLXEndpoint_AddFunction(e, "Fn", HLX_KIND_NETWORK, note, this);
    // The peer's table starts with ten entries; an index told grows it to twice that index.
    receive(serialize(tell_index("Other", 30)));
    // The telling is itself main-thread work, so the table has not grown until this pump has run.
    owner.pump(e);
    // Index 30 grew the table to 60 entries. 40 lies inside it but has no name yet, so the call is
    // held and the peer is asked for the name.
    receive(serialize(indexed(40, {9})));
    EXPECT_TRUE(ran.empty());
    Call ask;
    ASSERT_TRUE(read_call(peer, "HLXSharedGetFunctionForIndex", -1, ask));
    ASSERT_EQ(ask.args.size(), 1u);
    EXPECT_EQ(ask.args[0].value.i, 40);

    receive(serialize(tell_index("Fn", 40)));
    // This pump binds 40 to Fn and also runs the held call, whose argument 9 has survived the
    // wait.
    owner.pump(e);
    EXPECT_EQ(ran, std::vector<std::string>{"9"});
    // Known now: runs at once.
    receive(serialize(indexed(40, {10})));
    EXPECT_EQ(ran, (std::vector<std::string>{"9", "10"}));
    // Beyond the table it is no index this end could learn.
    receive(serialize(indexed(500, {11})));
    EXPECT_EQ(logged("Could not handle badly formatted Function message"), 1);
}

TEST_F(hlx_endpoint, ignores_an_index_too_large_to_keep_a_table_for)
{
    HLXEndpoint_AddFunction(e, "Fn", HLX_KIND_NETWORK, note, this);
    // Doubling 2^40 would ask for a table of 2^41 entries. The index has to be refused before any
    // growth, which the unchanged size of ten confirms.
    receive(serialize(tell_index("Fn", 1LL << 40)));
    owner.pump(e);
    EXPECT_EQ(logged("badly formatted Function message"), 1);
    // The NoLock lookup leaves locking to its caller, and the record is read under the same lock.
    // EXPECT rather than ASSERT matters here: it does not return on a mismatch, so the unlock is
    // still reached.
    apr_thread_rwlock_rdlock(e->recordsLock);
    EXPECT_EQ(HLXEndpoint_GetRecordNoLock(e, adopted)->indexSize, 10u);
    apr_thread_rwlock_unlock(e->recordsLock);
}

TEST_F(hlx_endpoint, answers_the_function_list_and_the_name_of_an_index)
{
    HLXEndpoint_AddFunction(e, "Mine", HLX_KIND_NETWORK, note, this);
    receive(serialize(indexed(HLX_SHARED_GET_FUNCTION_LIST)));
    receive(serialize(indexed(HLX_SHARED_GET_FUNCTION_FOR_INDEX, {6})));
    receive(serialize(indexed(HLX_SHARED_GET_FUNCTION_FOR_INDEX, {99})));
    owner.pump(e);
    Call list;
    // The answer is addressed by index and not by name, hence the empty name.
    ASSERT_TRUE(read_call(peer, "", HLX_SHARED_SET_FUNCTION_LIST, list));
    ASSERT_EQ(list.args.size(), 14u); // the thirteen shared handlers and Mine, in creation order
    // Positions in this list are not indices: HLXSharedNodeModified has index 2 but comes first,
    // because the list follows the local functions and not the table of names.
    EXPECT_STREQ(list.args[0].value.s, "HLXSharedNodeModified");
    EXPECT_STREQ(list.args[13].value.s, "Mine");
    Call name;
    ASSERT_TRUE(read_call(peer, "HLXSharedSetIndexForFunction", -1, name));
    EXPECT_STREQ(name.args[0].value.s, "HLXSharedEcho");
    EXPECT_EQ(name.args[1].value.i, 6);
    // The index beyond the names is not answered.
    EXPECT_FALSE(read_call(peer, "HLXSharedSetIndexForFunction", -1, name, 100));
}

TEST_F(hlx_endpoint, a_function_list_received_registers_each_name)
{
    HLXOSCMessage *list = indexed(HLX_SHARED_SET_FUNCTION_LIST);
    HLXOSCMessage_AddString(list, "PeerA");
    HLXOSCMessage_AddInt64(list, 3); // not a name: skipped
    HLXOSCMessage_AddString(list, "PeerB");
    receive(serialize(list));
    owner.pump(e);
    // The integer between the names uses up no index, so PeerB directly follows PeerA.
    EXPECT_STREQ(HLXEndpoint_GetRemoteName(e, 15), "PeerA");
    EXPECT_STREQ(HLXEndpoint_GetRemoteName(e, 16), "PeerB");
    EXPECT_EQ(HLXEndpoint_GetRemoteName(e, 17), nullptr);
}

TEST_F(hlx_endpoint, drops_insane_and_malformed_packets)
{
    HLXEndpoint_AddFunction(e, "Fn", HLX_KIND_NETWORK, note, this);
    HLXOSCMessage *huge = named("Fn");
    // The name is an argument too, so 32000 integers bring the message to 32001 tags, one more
    // than the sanity check accepts.
    for (int i = 0; i < 32000; ++i)
        HLXOSCMessage_AddInt64(huge, i);
    receive(serialize(huge));
    EXPECT_EQ(logged("HLXEndpoint_HandleReadBytes: Received insane message\n"), 1);

    // The level is raised so that even a low-priority line would be counted. Packets of 18 and 3
    // bytes are no multiple of four, as OSC requires, and are dropped without a word.
    HLXError_SetLogLevel(3);
    clear_log();
    Bytes odd = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    receive(odd);
    receive(Bytes{1, 2, 3});
    EXPECT_EQ(log_count(), 0u);

    HLXError_SetLogLevel(1);
    receive(serialize(named("Nobody")));
    EXPECT_EQ(logged("Can't schedule function--no data for unindexed function: Nobody"), 1);
    // The first argument must be a name or an index. A double is neither, and -3 is an integer but
    // no valid index, so both end in the same log line.
    HLXOSCMessage *wrong = HLXOSCMessage_CreateMutable(nullptr);
    HLXOSCMessage_AddDouble(wrong, 1.5);
    receive(serialize(wrong));
    receive(serialize(indexed(-3)));
    EXPECT_EQ(logged("Could not handle badly formatted Function message"), 2);
    EXPECT_TRUE(ran.empty());
    // Pumping once more shows that none of the bad packets left a task behind.
    owner.pump(e);
    EXPECT_TRUE(ran.empty());
}

TEST_F(hlx_endpoint, a_bundle_with_a_bad_element_count_ends_the_packet)
{
    HLXEndpoint_AddFunction(e, "Fn", HLX_KIND_NETWORK, note, this);
    Bytes b = bundle_of({named("Fn", {1}), named("Fn", {2})});
    // The second element claims more bytes than are left.
    const size_t second = 16 + 4 + (b[16] << 24 | b[17] << 16 | b[18] << 8 | b[19]);
    // This byte counts in units of 256, so the element now claims at least 127 * 256 = 32512
    // bytes.
    b[second + 2] = 0x7f;
    HLXError_SetLogLevel(2);
    receive(b);
    // Elements are handled as they are reached, so the first call has run before the bad count is
    // found and is not undone.
    EXPECT_EQ(ran, std::vector<std::string>{"1"});
    EXPECT_EQ(logged("Apparently the iterator is no longer valid"), 1);
}

TEST_F(hlx_endpoint, runs_deferred_work_but_never_the_same_selector_from_a_peer)
{
    static std::atomic<int> deferred;
    deferred = 0;
    const HLXFunctionHandler work = [](HLXEndpoint *, HLXOSCMessage *, HLXConnection *, int32_t count,
                                       HLXAtom *atoms, void *) -> int {
        // A wrong argument count adds 100, which no expected total contains, so a lost or extra
        // argument cannot pass unnoticed.
        deferred += count == 1 ? (int)HLXAtom_GetInt(&atoms[0]) : 100;
        return HLX_HANDLED;
    };
    HLXAtom arg;
    HLXAtom_SetInt(&arg, 4);
    HLXEndpoint_MainThreadDefer(e, work, adopted, 1, &arg);
    // Deferring only queues the work, even when the caller could have run it at once.
    EXPECT_EQ(deferred.load(), 0);
    owner.pump(e);
    EXPECT_EQ(deferred.load(), 4);

    HLXOSCMessage *forged = named("HLXSharedMainThreadDeferredFunc");
    // The blob holds a function pointer, which means something only inside the process that made
    // it. A packet naming this selector must therefore be refused, whether it does so by name or
    // by index.
    HLXOSCMessage_AddBlob(forged, &work, sizeof work);
    HLXOSCMessage_AddInt64(forged, 1);
    receive(serialize(forged));
    receive(serialize(indexed(HLX_SHARED_MAIN_THREAD_DEFERRED, {1})));
    owner.pump(e);
    EXPECT_EQ(deferred.load(), 4);
    EXPECT_EQ(logged("Could not handle badly formatted Function message"), 2);
}

TEST_F(hlx_endpoint, the_main_thread_loop_keeps_to_its_budget_and_asks_again)
{
    static std::atomic<int> handled;
    handled = 0;
    HLXEndpoint_AddFunction(
        e, "Slow", HLX_KIND_MAIN,
        [](HLXEndpoint *, HLXOSCMessage *, HLXConnection *, int32_t, HLXAtom *, void *) -> int {
            std::this_thread::sleep_for(2ms);
            ++handled;
            return HLX_HANDLED;
        },
        nullptr);
    // Twenty calls sleep at least 40 ms together, more than the budget given below allows.
    for (int i = 0; i < 20; ++i)
        receive(serialize(named("Slow")));
    // Twenty queued calls caused one wake: a queue that already has work does not wake the owner
    // again. The count is then cleared so that the next wake can only come from
    // HLXEndpoint_Process.
    ASSERT_EQ(owner.wakes.load(), 1);
    owner.wakes = 0;
    HLXEndpoint_Process(e, 10000);
    EXPECT_LT(handled.load(), 20);
    EXPECT_GT(handled.load(), 0);
    EXPECT_EQ(owner.wakes.load(), 1); // work remains: woken again
    owner.pump(e);
    EXPECT_EQ(handled.load(), 20);
    EXPECT_EQ(owner.wakes.load(), 0);
}

} // namespace
