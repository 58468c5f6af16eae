// The shared state tree: numbering and reuse of uids, creation and removal
// with their notices, parameter changes, lookups, dumps and comparison.
#include "hlx_log.h"
#include "hlx_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Exercises one state tree directly, without a network. The fixture attaches a listener that turns
// each notice into a line of text and a log function that gathers messages in this string, so
// tests compare whole histories as text. Nodes are created, removed and notified through the
// state's functions, and uids, sequence numbers and return codes are checked alongside. Both
// records grow until a test clears them, so expected texts start from the last clear.
std::string logged;
// Appends without adding a newline, so expected texts show exactly which messages end in one. A
// message beyond 2047 characters is cut.
void record(int, const char *format, va_list args)
{
    char line[2048];
    vsnprintf(line, sizeof line, format, args);
    logged += line;
}

// What the listeners hear, one line each.
struct heard {
    std::vector<std::string> lines;
    // The state hands back the pointer registered with the listener, here the fixture's own
    // record.
    static heard &of(void *l) { return *static_cast<heard *>(l); }
    // The line reads sequence, parent, uid, kind, class, id, flags. A missing class or id becomes
    // a dash, since null must not reach %s.
    static void added(void *l, uint64_t seq, int64_t parent, int64_t uid, int kind, const char *cls, const char *id,
                      int flags)
    {
        char line[256];
        snprintf(line, sizeof line, "added %llu %lld %lld %d %s %s %d", (unsigned long long)seq, (long long)parent,
                 (long long)uid, kind, cls ? cls : "-", id ? id : "-", flags);
        of(l).lines.push_back(line);
    }
    static void deleted(void *l, uint64_t seq, int64_t uid)
    {
        of(l).lines.push_back("deleted " + std::to_string(seq) + " " + std::to_string(uid));
    }
    // The line reads uid, origin, modification number, then the values. std::to_string writes
    // doubles with six decimals, so 0.5 appears as 0.500000.
    static void modified(void *l, int64_t uid, int64_t origin, uint64_t n, int32_t count, const HLXAtom *atoms)
    {
        std::string line = "modified " + std::to_string(uid) + " " + std::to_string(origin) + " " +
                           std::to_string(n) + " [";
        for (int32_t i = 0; i < count; ++i)
            line += (i ? " " : "") + std::to_string(HLXAtom_GetValueAsDouble(&atoms[i]));
        of(l).lines.push_back(line + "]");
    }
};
// Filled by position, so the order must follow the struct's members.
const HLXStateListenerCalls calls = {heard::added, heard::deleted, heard::modified};

struct hlx_state : testing::Test {
    HLXState *state = nullptr;
    heard listener;
    void SetUp() override
    {
        HLXInitialize();
        HLXError_SetLogFunc(record);
        HLXError_SetLogLevel(1);
        logged.clear();
        state = HLXState_Create();
        // The listener belongs to the fixture and outlives the state, which TearDown frees.
        HLXState_AddUpdateListener(state, &calls, &listener);
    }
    void TearDown() override
    {
        // The state goes while the library and the log function are still in place.
        HLXState_Free(state);
        HLXError_SetLogLevel(0);
        HLXError_SetLogFunc(nullptr);
        HLXTerminate();
    }
    int64_t object(int64_t parent, const char *id, const char *cls = "obj")
    {
        // Starts at -2, which is neither a uid nor the -1 a failed creation writes, so an
        // untouched result shows.
        int64_t uid = -2;
        EXPECT_EQ(HLXState_CreateObject(state, parent, cls, id, nullptr, &uid), 0) << logged;
        return uid;
    }
    int64_t parameter(int64_t parent, const char *id, HLXParamCountFunc count = nullptr,
                      HLXParamValuesFunc values = nullptr, int flags = 0)
    {
        int64_t uid = -2;
        EXPECT_EQ(HLXState_CreateParameter(state, parent, "param", id, count, values, nullptr, flags, nullptr, &uid),
                  0)
            << logged;
        return uid;
    }
};

TEST_F(hlx_state, uids_count_from_one_and_the_smallest_released_comes_back_first)
{
    // A new state belongs to no end yet; a test that needs an origin sets this itself.
    EXPECT_EQ(state->ownUid, -1);
    EXPECT_EQ(object(0, "a"), 1);
    // Nodes are indexed by uid, and a node keeps the sequence number its creation produced.
    EXPECT_EQ(state->nodes[1]->creationSequence, 1u);
    EXPECT_EQ(state->sequence, 1u);
    for (int i = 2; i <= 6; ++i)
        object(0, nullptr);
    // Released as 5, then 3, but handed out as 3, then 5. With none left, the next is 7, one past
    // the highest.
    EXPECT_EQ(HLXState_RemoveNode(state, 5), 0);
    EXPECT_EQ(HLXState_RemoveNode(state, 3), 0);
    EXPECT_EQ(object(0, nullptr), 3);
    EXPECT_EQ(object(0, nullptr), 5);
    EXPECT_EQ(object(0, nullptr), 7);
    EXPECT_EQ(listener.lines.front(), "added 1 0 1 0 obj a 0");
}

TEST_F(hlx_state, removing_an_object_takes_its_parameters_with_one_notice)
{
    const int64_t box = object(0, "box");
    parameter(box, "value", nullptr, nullptr, HLX_PARAM_UDP | HLX_PARAM_ORDERED);
    parameter(box, "other");
    // Sequence 2, parent 1, uid 2, kind 1 for a parameter; the two flags combine to 3.
    EXPECT_EQ(listener.lines[1], "added 2 1 2 1 param value 3");
    const uint64_t before = state->sequence;
    listener.lines.clear();
    EXPECT_EQ(HLXState_RemoveNode(state, box), 0);
    // Three nodes go but the sequence moves one step, from 3 to 4, so a receiver must remove the
    // children itself on the single notice.
    EXPECT_EQ(state->sequence, before + 1);
    EXPECT_EQ(listener.lines, std::vector<std::string>{"deleted 4 1"});
    EXPECT_EQ(HLXState_GetNodeByID(state, "box"), -1);
    EXPECT_EQ(object(0, "box"), 1) << "the id and the uids are free again";
    EXPECT_EQ(object(0, nullptr), 2);
    EXPECT_EQ(object(0, nullptr), 3);

    // An unknown uid returns 1 and logs, and the tree stays as it was.
    EXPECT_EQ(HLXState_RemoveNode(state, 40), 1);
    EXPECT_EQ(logged, "HLXState_RemoveNode: Couldn't remove node, no node with UID: 40\n");
}

TEST_F(hlx_state, duplicate_ids_fail_and_change_nothing)
{
    const int64_t a = object(0, "a");
    const int64_t b = object(a, "b");
    parameter(a, "p");
    EXPECT_GT(parameter(b, "p"), 0) << "the same parameter id under another object";
    const uint64_t sequence = state->sequence;
    const int64_t highest = state->highestUid;
    logged.clear();
    int64_t uid = 0;
    // Object ids are unique in the whole tree, so a under b still clashes with a under the root.
    // Parameter ids need to differ only within their object.
    EXPECT_EQ(HLXState_CreateObject(state, b, "obj", "a", nullptr, &uid), 1);
    EXPECT_EQ(uid, -1);
    EXPECT_EQ(HLXState_CreateParameter(state, a, "param", "p", nullptr, nullptr, nullptr, 0, nullptr, &uid), 1);
    EXPECT_EQ(HLXState_CreateObject(state, 99, "obj", nullptr, nullptr, &uid), 1);
    // Uid 1 is already taken by the first object.
    EXPECT_EQ(HLXState_CreateNodeWithUID(state, 0, a, 0, "obj", nullptr, nullptr, nullptr, nullptr, 0, nullptr, &uid),
              1);
    EXPECT_EQ(HLXState_CreateNodeWithUID(state, 0, -1, 7, "obj", nullptr, nullptr, nullptr, nullptr, 0, nullptr, &uid),
              1);
    char existing[128];
    // The message contains the node's address, which differs between runs, so this part is built
    // here.
    snprintf(existing, sizeof existing,
             "HLXState_CreateNodeWithUID: Can't create node with UID: 1, node %p already exists\n",
             static_cast<void *>(state->nodes[a]));
    // Each failure logs its reason and then the general line; the last one, with parent -1, logs
    // the general line alone.
    EXPECT_EQ(logged, std::string("HLXState_CreateNodeWithUID: Can't create object node with duplicate id a\n"
                                  "HLXState_CreateNodeWithUID: Creation fail\n"
                                  "HLXState_CreateNodeWithUID: Can't create parameter node with duplicate id p\n"
                                  "HLXState_CreateNodeWithUID: Creation fail\n"
                                  "HLXState_CreateNodeWithUID: Can't make node with no parent!\n"
                                  "HLXState_CreateNodeWithUID: Creation fail\n") +
                          existing + "HLXState_CreateNodeWithUID: Creation fail\n"
                                     "HLXState_CreateNodeWithUID: Creation fail\n");
    // A failed creation must use up neither a sequence number nor a uid.
    EXPECT_EQ(state->sequence, sequence);
    EXPECT_EQ(state->highestUid, highest);
}

TEST_F(hlx_state, a_given_uid_leaves_the_slots_before_it_empty_not_released)
{
    for (int i = 0; i < 4; ++i)
        object(0, nullptr);
    int64_t uid = 0;
    // The highest uid is 4, so giving 10 skips 5 to 9. Those slots read as null but are not on the
    // released list, so the next free choice is 11 and not 5.
    EXPECT_EQ(HLXState_CreateNodeWithUID(state, 0, 10, HLX_NODE_OBJECT, "obj", "ten", nullptr, nullptr, nullptr, 0,
                                         nullptr, &uid),
              0);
    EXPECT_EQ(uid, 10);
    for (int64_t empty = 5; empty <= 9; ++empty)
        EXPECT_EQ(HLXState_GetNodeForUID(state, empty), nullptr);
    EXPECT_EQ(state->releasedCount, 0u);
    EXPECT_EQ(object(0, nullptr), 11);
    // A child with a smaller uid than its parent is made, with a warning.
    logged.clear();
    // Uid 6 is one of the skipped slots and can still be filled by naming it.
    EXPECT_EQ(HLXState_CreateNodeWithUID(state, 10, 6, HLX_NODE_OBJECT, "obj", nullptr, nullptr, nullptr, nullptr, 0,
                                         nullptr, &uid),
              0);
    EXPECT_EQ(logged, "HLXStateNode_AddChild: HLXState assumes that a child UID is always greater than the parent, "
                      "but this condiiton has been violated\n");
}

TEST_F(hlx_state, a_released_uid_given_by_the_other_end_is_not_handed_out_again)
{
    object(0, nullptr);
    object(0, nullptr);
    HLXState_RemoveNode(state, 1);
    int64_t uid = 0;
    // Naming uid 1 must also take it off the released list; otherwise the next creation would get
    // 1, which is in use, instead of 3.
    ASSERT_EQ(HLXState_CreateNodeWithUID(state, 0, 1, HLX_NODE_OBJECT, "obj", nullptr, nullptr, nullptr, nullptr, 0,
                                         nullptr, &uid),
              0);
    EXPECT_EQ(object(0, nullptr), 3);
}

int32_t two(HLXState *, HLXStateNode *, HLXStateNode *, void *)
{
    return 2;
}
int32_t none(HLXState *, HLXStateNode *, HLXStateNode *, void *)
{
    return 0;
}
int32_t negative(HLXState *, HLXStateNode *, HLXStateNode *, void *)
{
    return -1;
}
void values(HLXState *, HLXStateNode *, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    for (int32_t i = 0; i < count; ++i)
        HLXAtom_SetDouble(&atoms[i], 0.5 + i);
}

TEST_F(hlx_state, parameter_changes_carry_values_origin_and_modification_numbers)
{
    // The state's own uid becomes the origin of a plain Notify, hence the 0 in the expected lines.
    state->ownUid = 0;
    const int64_t box = object(0, "box");
    const int64_t p = parameter(box, "value", two, values);
    const int64_t empty = parameter(box, "empty", none, values);
    const int64_t bad = parameter(box, "bad", negative, values);
    listener.lines.clear();
    HLXState_Notify(state, p);
    // The number counts changes of the parameter whatever their origin: 1 for the local change, 2
    // for this one from origin 3. The empty parameter starts its own count at 1.
    HLXState_NotifyRemote(state, p, 3);
    HLXState_NotifyParam(state, box, "empty");
    HLXState_Notify(state, box); // an object: nothing
    logged.clear();
    // A negative count is logged and no listener hears of it, while a count of zero is a valid
    // change with no values.
    HLXState_Notify(state, bad);
    EXPECT_EQ(logged, "Client return a negative argument count for node uid: 4");
    // A change being applied from the network is not sent back.
    state->nodes[p]->param->beingSet = 1;
    HLXState_Notify(state, p);
    EXPECT_EQ(listener.lines, (std::vector<std::string>{"modified 2 0 1 [0.500000 1.500000]",
                                                        "modified 2 3 2 [0.500000 1.500000]", "modified 3 0 1 []"}));
    EXPECT_EQ(HLXState_GetNamedParameter(state, box, "empty"), empty);
    EXPECT_EQ(HLXState_GetNamedParameter(state, box, "missing"), -1);
    // The table has room for 20 origins though the highest seen is 3; slots of origins not yet
    // heard from hold -1.
    EXPECT_EQ(state->nodes[p]->param->origins, 20u);
    EXPECT_EQ(state->nodes[p]->param->lastModificationByOrigin[19], -1);
}

TEST_F(hlx_state, lookups_answer_minus_one_for_what_is_not_there)
{
    const int64_t box = object(0, "box");
    EXPECT_EQ(HLXState_GetNodeByID(state, "box"), box);
    EXPECT_EQ(HLXState_GetNodeByID(state, "nope"), -1);
    HLXStateNode data;
    // Takes a uid despite its name and fills the caller's struct; an unknown uid is reported as -1
    // in that struct.
    HLXState_GetNodeDataForID(state, box, &data);
    EXPECT_EQ(data.uid, box);
    EXPECT_STREQ(data.cls, "obj");
    HLXState_GetNodeDataForID(state, 77, &data);
    EXPECT_EQ(data.uid, -1);
    EXPECT_EQ(HLXState_CrashIfBoned(state), 0);
}

TEST_F(hlx_state, the_dump_nests_children_in_braces)
{
    object(0, "box");
    const size_t n = HLXState_PrintLen(state);
    std::string text(n, '\0');
    // PrintLen counts the terminator and SPrint does not, hence n and n - 1.
    EXPECT_EQ(HLXState_SPrint(state, text.data(), n), n - 1);
    text.resize(n - 1);
    EXPECT_EQ(text, "NodeUID: 0, t: 0, c: (null), id: (null)\nChildren: {\n\tNodeUID: 1, t: 0, c: obj, id: box\n}\n");
    // A short buffer holds a cut, terminated text; the length is the whole.
    char small[10];
    // Ten bytes hold nine characters and the terminator. As with snprintf, the result is the full
    // length, so a caller can detect the cut.
    EXPECT_EQ(HLXState_SPrint(state, small, sizeof small), n - 1);
    EXPECT_STREQ(small, "NodeUID: ");
}

TEST_F(hlx_state, states_are_equal_node_for_node)
{
    HLXState *other = HLXState_Create();
    // The same calls in the same order give both trees the same uids, which the comparison relies
    // on.
    const auto build = [](HLXState *s, const char *cls) {
        int64_t box = 0, p = 0;
        HLXState_CreateObject(s, 0, "obj", "box", nullptr, &box);
        HLXState_CreateParameter(s, box, cls, "v", nullptr, nullptr, nullptr, 0, nullptr, &p);
    };
    build(state, "param");
    build(other, "param");
    EXPECT_TRUE(HLXState_IsEqualToState(state, other));
    EXPECT_TRUE(HLXState_IsEqualToState(state, state));
    int64_t uid = 0;
    HLXState_CreateObject(other, 0, "obj", nullptr, nullptr, &uid);
    EXPECT_FALSE(HLXState_IsEqualToState(state, other)) << "a uid only one tree has";
    HLXState_RemoveNode(other, uid);
    // The other tree has been through two more changes, so its sequence is 4 against 2; equality
    // looks at nodes and not at history.
    EXPECT_TRUE(HLXState_IsEqualToState(state, other)) << "an empty slot on each side";
    HLXState_Free(other);
    other = HLXState_Create();
    build(other, "meta");
    EXPECT_FALSE(HLXState_IsEqualToState(state, other)) << "another class";
    HLXState_Free(other);
}

} // namespace
