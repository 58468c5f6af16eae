/*
 * Checks outlets from creation to deletion: list order, connection rules, sending, upstream
 * notification and message caching. The port objects that the tests build write what they receive
 * to the shared g_port_log, and a console_capture collects posted messages, so most checks compare
 * exact text in exact order. SetUp empties the log before each test, but a test that sends several
 * times has to clear it between steps. Objects belong to the fixture's objects_ list, and TearDown
 * frees them in list order, so the order in which a test makes or registers its objects matters.
 * Where the result depends on a combination of type, exactness and target, a table of rows runs
 * one body with new objects for each row.
 */
#include "core/object/messages/outlet.h"

#include "core/object/messages/inlet.h"
#include "support/dispatch_recorder.h"
#include "support/port_recorder.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace zov_test;

namespace {

class OutletTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before its first test, because each test creates objects or
    // symbols.
    static void SetUpTestSuite() { kernel_init(); }
    // The log is global, so entries left by an earlier test would break the exact comparisons.
    void SetUp() override { g_port_log.clear(); }
    // In the order made: senders are made before their targets, and go first.
    void TearDown() override
    {
        for (void *x : objects_)
            object_free(x);
    }

    // Registers the object as soon as it exists, so TearDown still frees it when a failed ASSERT
    // leaves the test early. The methods argument is a mask of PORT_ bits; 0 gives an object that
    // has none of those handlers.
    port_ob *make(const char *name, unsigned methods)
    {
        port_ob *x = port_new(name, methods);
        objects_.push_back(x);
        return x;
    }

    // Outlet types in list order, "-" for an outlet of any type.
    static std::string types_of(void *owner)
    {
        // Walks by index through outlet_count and outlet_nth, so the result depends on both
        // agreeing. Two outlets made as "a" then "b" give "b a", with the space added from the
        // second entry on.
        std::string out;
        for (long i = 0; i < outlet_count(owner); ++i) {
            auto *o = static_cast<t_outlet *>(outlet_nth(owner, i));
            out += (i ? " " : "") + std::string(o->o_type ? o->o_type->s_name : "-");
        }
        return out;
    }

    // Untyped because it also holds objects that are not port_ob. Anything made without make has
    // to be pushed here by the test, at a place that keeps senders ahead of their targets.
    std::vector<void *> objects_;
};

// outlet_new puts each outlet at the front, so the last one made has index 0, while outlet_append
// adds at the other end. Each row starts from an object with an empty list.
TEST_F(OutletTest, constructors_place_outlets_right_to_left)
{
    struct row {
        const char *what;
        // The second object is there for the row that needs an outlet from another owner; the
        // other rows ignore it.
        std::function<void(void *owner, void *other)> build;
        const char *expected;
    };
    const row rows[] = {
        {"new twice: the second made is outlet 0", [](void *x, void *) {
             outlet_new(x, "a");
             outlet_new(x, "b");
         }, "b a"},
        {"append goes last", [](void *x, void *) {
             outlet_new(x, "a");
             outlet_append(x, nullptr, gensym("b"));
         }, "a b"},
        {"insert after the head", [](void *x, void *) {
             outlet_new(x, "a");
             outlet_new(x, "b");
             // Index 0 is "b" here, since it was made last, so "c" lands between the two and the
             // list reads "b c a".
             outlet_insert_after(x, nullptr, gensym("c"), outlet_nth(x, 0));
         }, "b c a"},
        {"insert after the last", [](void *x, void *) {
             outlet_new(x, "a");
             outlet_new(x, "b");
             outlet_insert_after(x, nullptr, gensym("c"), outlet_nth(x, 1));
         }, "b a c"},
        {"insert after null goes first", [](void *x, void *) {
             outlet_new(x, "a");
             outlet_insert_after(x, nullptr, gensym("c"), nullptr);
         }, "c a"},
        {"insert after another owner's outlet goes first", [](void *x, void *other) {
             outlet_new(x, "a");
             outlet_insert_after(x, nullptr, gensym("c"), outlet_new(other, "z"));
         }, "c a"},
        {"legacy forms", [](void *x, void *) {
             // Each legacy form also adds at the front, so the expected types read in reverse
             // order of these calls.
             intout(x);
             floatout(x);
             bangout(x);
             listout(x);
         }, "list bang float int"},
        {"any type", [](void *x, void *) { outlet_new(x, nullptr); }, "-"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        port_ob *x = make("x", 0);
        port_ob *other = make("other", 0);
        r.build(x, other);
        EXPECT_EQ(types_of(x), r.expected);
        // One past the end and -1 both give null instead of wrapping or clamping; with two outlets
        // the first index tried is 2.
        EXPECT_EQ(outlet_nth(x, outlet_count(x)), nullptr);
        EXPECT_EQ(outlet_nth(x, -1), nullptr);
    }
}

TEST_F(OutletTest, outlets_without_a_list)
{
    // A null owner is accepted and gives an outlet that belongs to no list. Neither an owner nor
    // objects_ knows about it, so the test frees it itself.
    void *loose = outlet_new(nullptr, "int");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(static_cast<t_outlet *>(loose)->o_owner, nullptr);
    EXPECT_EQ(outlet_count(nullptr), 0);
    EXPECT_EQ(outlet_nth(nullptr, 0), nullptr);
    object_free(loose);

    // Unlike null, an owner pointer that isn't a valid object makes outlet_new fail, and its count
    // reads as 0.
    broken_object bad;
    EXPECT_EQ(outlet_new(bad.ptr(), "int"), nullptr);
    EXPECT_EQ(outlet_count(bad.ptr()), 0);
}

// Each new connection goes to the head, so sending, outlet_get and outlet_getorder all start from
// the latest one. After adding A then B, B has order 0 and A order 1; an unconnected target gives
// -1.
TEST_F(OutletTest, connections_receive_newest_first)
{
    port_ob *x = make("x", 0);
    port_ob *a = make("A", PORT_ALL);
    port_ob *b = make("B", PORT_ALL);
    port_ob *c = make("C", PORT_ALL);
    void *o = outlet_new(x, nullptr);
    EXPECT_EQ(outlet_add(o, a), 0);
    EXPECT_EQ(outlet_hasmultipleconnections(o), 0);
    EXPECT_EQ(outlet_add(o, b), 0);

    EXPECT_EQ(outlet_int(o, 5), 1);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"B int 5", "A int 5"}));
    EXPECT_EQ(outlet_getorder(o, b), 0);
    EXPECT_EQ(outlet_getorder(o, a), 1);
    EXPECT_EQ(outlet_getorder(o, c), -1);
    EXPECT_EQ(outlet_get(o), b);
    EXPECT_EQ(outlet_hasmultipleconnections(o), 1);

    // Removing the head moves the rest up: A goes from order 1 to 0 and becomes what outlet_get
    // returns.
    outlet_rm(o, b);
    g_port_log.clear();
    outlet_int(o, 6);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"A int 6"}));
    EXPECT_EQ(outlet_get(o), a);
    EXPECT_EQ(outlet_getorder(o, a), 0);
}

TEST_F(OutletTest, a_new_type_finds_each_connections_method_again)
{
    port_ob *x = make("x", 0);
    port_ob *a = make("A", PORT_ALL);
    port_ob *b = make("B", PORT_INT);
    // Starts as a float outlet so that both connections are first made for float. The later type
    // changes then have to look up each target's handler again.
    void *o = outlet_new(x, "float");
    ASSERT_EQ(outlet_add(o, a), 0);
    ASSERT_EQ(outlet_add(o, b), 0);
    // The cast gives all the elements one type, which the braced list needs; a bare nullptr would
    // not deduce. "int" comes twice so that the change from any type back to a fixed one is
    // covered too.
    for (const char *type : {"int", static_cast<const char *>(nullptr), "int"}) {
        SCOPED_TRACE(type ? type : "any");
        outlet_settype(o, type ? gensym(type) : nullptr);
        g_port_log.clear();
        outlet_int(o, 7);
        EXPECT_EQ(g_port_log, (std::vector<std::string>{"B int 7", "A int 7"}));
    }
    outlet_settype(o, gensym("float"));
    g_port_log.clear();
    // B has only an int handler, so 2.5 reaches it cut to 2, while A takes the float unchanged.
    outlet_float(o, 2.5);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"B int 2", "A float 2.5"}));
}

TEST_F(OutletTest, connection_checks_by_type_and_target_methods)
{
    struct row {
        const char *type;
        bool exact;
        unsigned target_methods;
        bool allowed;
    };
    // An outlet of any type connects even to a target without methods, exact or not. Without
    // exact, int, float and list outlets accept a target that handles either kind of number, but
    // bang and symbol do not. Exact asks for the type's own method, so even PORT_ANYTHING does not
    // satisfy an exact int outlet.
    const row rows[] = {
        {nullptr, false, 0, true},
        {nullptr, true, 0, true},
        {"int", false, PORT_INT, true},
        {"int", false, PORT_FLOAT, true},
        {"float", false, PORT_INT, true},
        {"list", false, PORT_INT, true},
        {"list", false, PORT_FLOAT, true},
        {"int", false, 0, false},
        {"bang", false, PORT_INT | PORT_FLOAT, false},
        {"symbol", false, PORT_INT | PORT_FLOAT, false},
        {"symbol", false, PORT_ANYTHING, true},
        {"symbol", false, PORT_SYMBOL, true},
        {"int", true, PORT_ANYTHING, false},
        {"int", true, PORT_FLOAT, false},
        {"int", true, PORT_INT, true},
        {"foo", false, PORT_ANYTHING, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.type ? r.type : "any") + (r.exact ? " exact" : "") + " to methods " +
                     std::to_string(r.target_methods));
        port_ob *x = make("x", 0);
        port_ob *t = make("t", r.target_methods);
        void *o = outlet_new(x, r.type);
        outlet_setexact(o, r.exact);
        console_capture cap;
        // The return values run in opposite senses: outlet_docheck and outlet_add give 0 for
        // success, outlet_canadd gives 1.
        EXPECT_EQ(outlet_docheck(o, t, 1), r.allowed ? 0 : 1);
        EXPECT_EQ(outlet_canadd(o, t), r.allowed ? 1 : 0);
        EXPECT_EQ(outlet_add(o, t), r.allowed ? 0 : 1);
        // A refusal by the target's methods says nothing.
        EXPECT_TRUE(posts(cap).empty());
        // A refused target must not be left in the connection list.
        EXPECT_EQ(outlet_get(o), r.allowed ? t : nullptr);
    }
}

TEST_F(OutletTest, inlets_decide_through_checkin)
{
    struct row {
        const char *type;
        bool exact;
        const char *inlet_selector; // null: an inlet for any message
        bool allowed;
    };
    const row rows[] = {
        {"list", false, "int", true},
        {"int", false, "float", true},
        {"float", false, "float", true},
        {"int", true, "float", false},
        {"symbol", false, "int", false},
        {"bang", false, "int", false},
        {"symbol", false, nullptr, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.type) + (r.exact ? " exact" : "") + " to inlet " +
                     (r.inlet_selector ? r.inlet_selector : "any"));
        port_ob *x = make("x", 0);
        // The owner handles everything, so a refusal can come only from the inlet's own selector.
        port_ob *y = make("y", PORT_ALL);
        void *in = inlet_new(y, r.inlet_selector);
        void *o = outlet_new(x, r.type);
        outlet_setexact(o, r.exact);
        console_capture cap;
        EXPECT_EQ(outlet_canadd(o, in), r.allowed ? 1 : 0);
        // Has to come before outlet_add, which posts into the same capture when it refuses. Asking
        // with outlet_canadd stays silent.
        EXPECT_TRUE(posts(cap).empty());
        EXPECT_EQ(outlet_add(o, in), r.allowed ? 0 : 1);
        std::vector<posted> expected;
        if (!r.allowed) {
            std::string classname = object_classname(x)->s_name;
            std::string target = object_classname(y)->s_name;
            // A refusal posts two lines in this order, both attributed to the sending object. For
            // an exact int outlet and a float inlet the second reads (doesn't match "int").
            expected = {{POST_KIND_ERROR, x, "can't connect (" + classname + ") to (" + target + ")"},
                        {POST_KIND_POST, x, std::string("(doesn't match \"") + r.type + "\")"}};
        }
        EXPECT_EQ(posts(cap), expected);
        EXPECT_EQ(outlet_connected(o, y), r.allowed ? 1 : 0);
    }
}

TEST_F(OutletTest, refusals_of_bad_pairs)
{
    port_ob *x = make("x", 0);
    port_ob *a = make("A", PORT_ALL);
    void *o = outlet_new(x, nullptr);
    ASSERT_EQ(outlet_add(o, a), 0);

    console_capture cap;
    // A duplicate is refused silently by outlet_canadd, while outlet_add also posts a warning
    // attributed to the target. The first connection stays the only one.
    EXPECT_EQ(outlet_canadd(o, a), 0);
    EXPECT_TRUE(posts(cap).empty());
    EXPECT_EQ(outlet_add(o, a), 1);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_WARNING, a, "outlet already connected"}}));
    EXPECT_EQ(outlet_getorder(o, a), 0);
    EXPECT_EQ(outlet_hasmultipleconnections(o), 0);

    cap.clear();
    EXPECT_EQ(outlet_add(o, nullptr), 1);
    EXPECT_EQ(outlet_canadd(o, nullptr), 0);
    broken_object bad;
    EXPECT_EQ(outlet_add(bad.ptr(), a), 1);
    EXPECT_EQ(outlet_add(nullptr, a), 1);
    // A null on either side is ignored without a post, unlike a valid target that was never
    // connected, which is reported as a bug further down.
    outlet_rm(nullptr, a);
    outlet_rm(o, nullptr);
    EXPECT_TRUE(posts(cap).empty());

    port_ob *stranger = make("S", PORT_ALL);
    outlet_rm(o, stranger);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_BUG, nullptr, "outlet_rm: wasn't in table"}}));
    // The failed removal leaves the existing connection alone.
    EXPECT_EQ(outlet_get(o), a);
}

TEST_F(OutletTest, connected_counts_the_object_and_its_inlets)
{
    port_ob *x = make("x", 0);
    port_ob *y = make("y", PORT_ALL);
    port_ob *z = make("z", PORT_ALL);
    void *o = outlet_new(x, nullptr);
    void *in = inlet_new(y, nullptr);
    ASSERT_EQ(outlet_add(o, in), 0);
    // The connection was made to the inlet, yet asking about the object that owns it also counts
    // as connected.
    EXPECT_EQ(outlet_connected(o, y), 1);
    EXPECT_EQ(outlet_connected(o, in), 1);
    EXPECT_EQ(outlet_connected(o, z), 0);
    EXPECT_EQ(outlet_connected(o, nullptr), 0);
    ASSERT_EQ(outlet_add(o, z), 0);
    EXPECT_EQ(outlet_connected(o, z), 1);
}

// The outlets feeding an inlet, as its list holds them.
std::vector<void *> feeders(void *in)
{
    // Each link in the inlet's list carries the feeding outlet in d_x2. An inlet that nothing
    // feeds has a null head and gives an empty vector.
    std::vector<void *> out;
    for (t_dll *c = static_cast<t_inlet *>(in)->i_connections; c; c = c->d_next)
        out.push_back(c->d_x2);
    return out;
}

TEST_F(OutletTest, inlets_keep_their_feeding_outlets)
{
    port_ob *x = make("x", 0);
    port_ob *y = make("y", PORT_ALL);
    void *in1 = inlet_new(y, nullptr);
    void *in2 = inlet_new(y, nullptr);
    void *in3 = inlet_new(y, nullptr);
    void *o = outlet_new(x, nullptr);
    void *p = outlet_new(x, nullptr);
    for (void *in : {in1, in2, in3})
        ASSERT_EQ(outlet_add(o, in), 0);
    ASSERT_EQ(outlet_add(p, in2), 0);
    // Feeding outlets are also listed newest first: p was connected to in2 after o.
    EXPECT_EQ(feeders(in2), (std::vector<void *>{p, o}));

    outlet_rm(p, in2);
    EXPECT_EQ(feeders(in2), (std::vector<void *>{o}));

    // Freeing the outlet takes it out of every inlet it fed.
    outlet_delete(o);
    for (void *in : {in1, in2, in3})
        EXPECT_TRUE(feeders(in).empty());
    EXPECT_EQ(outlet_count(x), 1);
    EXPECT_EQ(outlet_nth(x, 0), p);
}

TEST_F(OutletTest, freeing_an_outlet_missing_from_its_list_is_reported)
{
    port_ob *x = make("x", 0);
    void *o = outlet_new(x, nullptr);
    // Cuts the list off by hand while the outlet still names x as its owner, so freeing it
    // searches a list that no longer holds it.
    x->ob.o_outlet = nullptr;
    console_capture cap;
    object_free(o);
    EXPECT_EQ(posts(cap), (std::vector<posted>{
                              {POST_KIND_BUG, nullptr, std::string("outlet: ") + object_classname(x)->s_name +
                                                           ": didn't find it"}}));
}

// A patcher stand-in: records "freelinesconnectedto".
std::vector<std::string> g_patcher_calls;

// Pointers are logged as plain numbers, so a null argument shows as "0" and a whole call compares
// as one string. The first parameter, the receiver, is not logged.
void *patcher_freelines(void *, void *box, void *flag, void *port)
{
    g_patcher_calls.push_back(std::to_string(reinterpret_cast<uintptr_t>(box)) + " " +
                              std::to_string(reinterpret_cast<uintptr_t>(flag)) + " " +
                              std::to_string(reinterpret_cast<uintptr_t>(port)));
    return nullptr;
}

TEST_F(OutletTest, deleting_asks_the_patcher_to_free_its_cords_first)
{
    // Static, so the class is set up once even if the test is repeated in one process.
    static t_class *patcher_class =
        port_class_with("outlet_test_patcher", sizeof(t_object),
                        "freelinesconnectedto", port_fn(patcher_freelines), ATOM_PRIVATE);
    auto *patcher = static_cast<t_object *>(object_alloc(patcher_class));
    port_ob *x = make("x", 0);
    port_ob *box = make("box", 0);
    // Pushed after x, which stores a pointer to the patcher, so TearDown frees x while the patcher
    // still exists.
    objects_.push_back(patcher);
    // These two entries are what the outlet's owner offers for the call: "#P" receives the message
    // and "#B" is passed as its box argument. The loose object below has neither, and no call is
    // made for it.
    object_obex_store(x, gensym("#P"), patcher);
    object_obex_store(x, gensym("#B"), &box->ob);
    void *right = outlet_new(x, nullptr);
    void *left = outlet_new(x, nullptr);

    g_patcher_calls.clear();
    outlet_delete(right);
    // The address of box is expected although &box->ob was stored, which holds only while ob is
    // the first member of port_ob.
    EXPECT_EQ(g_patcher_calls, (std::vector<std::string>{std::to_string(reinterpret_cast<uintptr_t>(box)) + " 0 " +
                                                         std::to_string(reinterpret_cast<uintptr_t>(right))}));
    EXPECT_EQ(outlet_count(x), 1);

    port_ob *loose = make("loose", 0);
    void *o = outlet_new(loose, nullptr);
    g_patcher_calls.clear();
    outlet_delete(o);
    EXPECT_TRUE(g_patcher_calls.empty());
    EXPECT_EQ(outlet_count(loose), 0);
    EXPECT_EQ(outlet_nth(x, 0), left);
}

TEST_F(OutletTest, exact_flag_and_enable)
{
    port_ob *x = make("x", 0);
    void *o = outlet_new(x, "int");
    EXPECT_EQ(outlet_getexact(o), 0);
    // The value travels as a pointer-sized argument. Any nonzero flag should read back as 1, so 7
    // is sent to show that it is not stored as it came.
    object_method(o, gensym("setexact"), reinterpret_cast<void *>(static_cast<uintptr_t>(7)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object_method(o, gensym("getexact"))), 1u);
    EXPECT_EQ(outlet_getexact(o), 1);
    outlet_setexact(o, 0);
    EXPECT_EQ(outlet_getexact(o), 0);

    auto *rec = static_cast<t_outlet *>(o);
    outlet_enable(o, 0);
    EXPECT_EQ(rec->o_flags & OUTLET_FLAG_DISABLED, OUTLET_FLAG_DISABLED);
    // The argument is a truth value: 2 clears the disabled bit just as 1 would.
    outlet_enable(o, 2);
    EXPECT_EQ(rec->o_flags & OUTLET_FLAG_DISABLED, 0);
}

// Owners that hear "userconnect".
void *owner_userconnect(void *x, void *outlet)
{
    g_port_log.push_back(std::string(static_cast<port_ob *>(x)->name) + " userconnect");
    // Keeps the outlet that was passed, so the test can check that each owner was told about its
    // own one.
    static_cast<port_ob *>(x)->out = outlet;
    return nullptr;
}

// Built on the first call and shared by all the objects that need it. The size is that of port_ob
// because the handler casts its receiver to that type.
t_class *userconnect_class()
{
    static t_class *c =
        port_class_with("outlet_test_userconnect", sizeof(port_ob),
                        "userconnect", port_fn(owner_userconnect), ATOM_PRIVATE);
    return c;
}

TEST_F(OutletTest, notify_reaches_userconnect_upstream)
{
    // outer box: its outlet o1 is fed by the chained inlet of a port object
    // inside, which is fed by the outlets of two objects (one of them
    // chained again, one level deeper).
    auto *outer = port_new("outer", 0, userconnect_class());
    auto *port = port_new("port", 0);
    auto *inner = port_new("inner", 0, userconnect_class());
    auto *port2 = port_new("port2", 0);
    auto *deepest = port_new("deepest", 0, userconnect_class());
    // Registered from the deepest sender outwards, the reverse of creation, so that each sender is
    // freed before the object it feeds.
    for (port_ob *p : {deepest, port2, inner, port, outer})
        objects_.push_back(p);

    void *o1 = outlet_new(outer, nullptr);
    // The inlet belongs to port but is tied to the outer outlet o1. Chaining it lets a
    // notification on o1 carry on to whatever feeds this inlet.
    t_inlet *chained = c_inlet_new(port, o1, nullptr, nullptr);
    inlet_chain(chained);
    void *o_inner = outlet_new(inner, nullptr);
    ASSERT_EQ(outlet_add(o_inner, chained), 0);

    void *o2 = outlet_new(port2, nullptr);
    t_inlet *chained2 = c_inlet_new(port2, o2, nullptr, nullptr);
    inlet_chain(chained2);
    // Connected after o_inner, so o2 comes first among the feeders of this inlet. That decides the
    // order in the log below.
    ASSERT_EQ(outlet_add(o2, chained), 0);
    void *o_deep = outlet_new(deepest, nullptr);
    ASSERT_EQ(outlet_add(o_deep, chained2), 0);

    // The walk goes from o1 to its chained inlet, then through o2 and the second chained inlet to
    // o_deep, and only then to o_inner. The outer object has the method too but isn't told,
    // because its outlet is fed from inside.
    outlet_notify(o1);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"deepest userconnect", "inner userconnect"}));
    EXPECT_EQ(deepest->out, o_deep);
    EXPECT_EQ(inner->out, o_inner);

    g_port_log.clear();
    // Nothing is chained behind this outlet, so the walk ends at once with its own owner.
    outlet_notify(o_inner);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"inner userconnect"}));

    g_port_log.clear();
    port_ob *plain = make("plain", 0);
    // An owner without the method and a null outlet are both passed over quietly.
    outlet_notify(outlet_new(plain, nullptr));
    outlet_notify(nullptr);
    EXPECT_TRUE(g_port_log.empty());
}

// Cache listeners: a patch cord probing an outlet.
void *listener_setdata(void *x, t_symbol *s, long ac, t_atom *av)
{
    // The atoms are formatted only when there are any, so an empty message logs no trailing space
    // and its array, which may be null, is not read.
    port_note(x, std::string("setdata ") + s->s_name + " " + std::to_string(ac) +
                     (ac ? " " + port_atoms(ac, av) : ""));
    return nullptr;
}

// Gives the atoms 1 to n, so a shortened copy shows which end was cut off. Zero gives an empty
// vector.
std::vector<t_atom> longs(long n)
{
    std::vector<t_atom> out(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        atom_setlong(&out[static_cast<size_t>(i)], i + 1);
    return out;
}

TEST_F(OutletTest, cache_keeps_the_last_message_up_to_ten_atoms)
{
    port_ob *x = make("x", 0);
    port_ob *a = make("A", PORT_ALL);
    void *o = outlet_new(x, nullptr);

    // Nothing is cached without connections.
    auto twelve = longs(12);
    outlet_cache(o, gensym("foo"), 12, twelve.data());
    t_symbol *s = nullptr;
    long n = 0;
    t_atom *av = nullptr;
    // Starts at -1 so that the 0 read below must have been written by the call.
    t_atom_long serial = -1;
    EXPECT_EQ(outlet_cache_getdata(o, &s, &n, &av, &serial), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(serial, 0);
    ASSERT_EQ(outlet_add(o, a), 0);

    // The truncated field is the expected return value: 0x20 when atoms were dropped, otherwise 0.
    // Ten atoms still fit, and eleven are cut to ten.
    struct row {
        const char *selector;
        long count;
        long truncated;
        long kept;
    };
    const row rows[] = {
        {"foo", 12, 0x20, 10}, {"list", 3, 0, 3}, {"list", 3, 0, 3}, {"int", 1, 0, 1},
        {"bang", 0, 0, 0},     {"list", 10, 0, 10}, {"big", 11, 0x20, 10},
    };
    // The attempt without connections did not count, so the first stored message has serial 1. The
    // number rises with each message, even for the repeated list row.
    t_atom_long expected_serial = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.selector) + " " + std::to_string(r.count));
        auto atoms = longs(r.count);
        outlet_cache(o, gensym(r.selector), r.count, atoms.data());
        ++expected_serial;
        // A zero count with a null array asks the call to allocate one, which the caller then
        // frees. Both are reset in each pass because the last one left a count and an already
        // freed pointer behind.
        n = 0;
        av = nullptr;
        EXPECT_EQ(outlet_cache_getdata(o, &s, &n, &av, &serial), r.truncated);
        EXPECT_EQ(s, gensym(r.selector));
        EXPECT_EQ(serial, expected_serial);
        ASSERT_EQ(n, r.kept);
        EXPECT_EQ(port_atoms(n, av), port_atoms(r.kept, atoms.data()));
        if (av)
            sysmem_freeptr(av);
        else
            EXPECT_EQ(r.kept, 0);
    }

    // A caller's own array takes at most its room.
    t_atom room[2];
    // On entry n is the room in the caller's array, on return the number of atoms copied: 2 of the
    // 10 held.
    n = 2;
    av = room;
    outlet_cache_getdata(o, &s, &n, &av, nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(port_atoms(n, room), "1 2");
    // Without a place for the selector the call returns 0, even though the message held was
    // truncated and would otherwise give 0x20.
    EXPECT_EQ(outlet_cache_getdata(o, nullptr, &n, &av, &serial), 0);

    // Clearing brings back the state before any message, so the selector pointer, which still held
    // "big", is overwritten with null.
    outlet_cache_clear(o);
    n = 0;
    av = nullptr;
    EXPECT_EQ(outlet_cache_getdata(o, &s, &n, &av, &serial), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
}

TEST_F(OutletTest, cache_listener_gets_each_message)
{
    static t_class *listener_class =
        port_class_with("outlet_test_probe", sizeof(port_ob), "setdata", port_fn(listener_setdata), ATOM_PRIVATE);
    auto *probe = port_new("probe", 0, listener_class);
    // Registered before x, so TearDown frees the probe first. The outlet must therefore let go of
    // it before the test ends.
    objects_.push_back(probe);
    port_ob *x = make("x", 0);
    port_ob *a = make("A", PORT_ALL);
    void *o = outlet_new(x, nullptr);
    ASSERT_EQ(outlet_add(o, a), 0);
    // Set directly in the outlet's record; from here each cached message is also sent to the probe
    // as "setdata".
    static_cast<t_outlet *>(o)->o_cachelistener = &probe->ob;

    auto twelve = longs(12);
    // The listener gets the shortened message, ten atoms out of twelve. The bang after it passes a
    // null array, which goes with a count of 0.
    outlet_cache(o, gensym("foo"), 12, twelve.data());
    outlet_cache(o, gensym("bang"), 0, nullptr);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"probe setdata foo 10 1 2 3 4 5 6 7 8 9 10",
                                                    "probe setdata bang 0"}));
    static_cast<t_outlet *>(o)->o_cachelistener = nullptr;
}

}
