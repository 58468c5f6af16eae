/*
 * Sends bangs, numbers, lists and other messages through typed and untyped outlets and checks the
 * lines the targets log, the errors on the console and the result of the send. Most tests run a
 * table whose rows send() turns into the matching outlet call. Later tests change the surroundings
 * of a send: connections altered during delivery, tracing and aborts, and loops that use up the
 * stack. Several of them switch on kernel globals and must switch them off again, since the kernel
 * is started once for the whole program.
 */
#include "core/object/messages/outlet_send.h"

#include "core/object/messages/inlet.h"
#include "core/object/messages/message_debug.h"
#include "core/object/messages/outlet.h"
#include "support/builtin_tables.h"
#include "core/sched/timing/sched_poll.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/document_load.h"
#include "support/port_recorder.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/inlet.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace zov_test;

namespace {

using zov_test::L;
using zov_test::F;
using zov_test::S;

using log_t = std::vector<std::string>;

// A console line reduced to what the tests compare; the object is compared by address, so an error
// posted for the wrong object fails.
struct post_row {
    long kind;
    void *object;
    std::string text;
    bool operator==(const post_row &) const = default;
};

// The test framework finds this function by its argument type and uses it to print a row when a
// comparison fails.
void PrintTo(const post_row &p, std::ostream *os)
{
    *os << "{" << p.kind << ", " << p.object << ", \"" << p.text << "\"}";
}

std::vector<post_row> posts_of(const console_capture &cap)
{
    std::vector<post_row> out;
    for (const auto &r : cap.rows())
        out.push_back({r.kind, r.object, r.text});
    return out;
}

// The cache is filled only in editor targets.
void start_kernel()
{
    static std::once_flag once;
    // call_once keeps a repeated suite set-up from starting the kernel again.
    std::call_once(once, [] { zov_core_init(ZOV_TARGET_EDITOR_NODB); });
}

class OutletSendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_kernel(); }
    void SetUp() override { g_port_log.clear(); }
    // Newest first: targets (and patchers) are made before their senders.
    void TearDown() override
    {
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            object_free(*it);
    }

    port_ob *make(const char *name, unsigned methods, t_class *c = nullptr)
    {
        port_ob *x = port_new(name, methods, c);
        // The fixture frees the object in TearDown, so tests that free an object themselves create
        // it without this helper.
        objects_.push_back(x);
        return x;
    }

    // An outlet of a fresh sender connected to the targets, the last given
    // receiving first.
    void *outlet_to(const char *type, std::initializer_list<void *> targets)
    {
        port_ob *x = make("x", 0);
        // A null type makes an untyped outlet; a name such as "int" makes a typed one, which
        // treats targets lacking that method differently.
        void *o = outlet_new(x, type);
        for (void *t : targets)
            EXPECT_EQ(outlet_add(o, t), 0);
        return o;
    }

    std::vector<void *> objects_;
};

enum class kind { bang, int_, float_, list, anything, anything_exact };

// One send as data. The selector is read for the two "anything" kinds alone, and the int and float
// kinds take their value from the first atom.
struct message {
    kind k;
    const char *selector;
    std::vector<t_atom> atoms;
};

long send(void *o, const message &m)
{
    // The outlet functions take atoms that are not const, while the tables holding them are.
    auto *av = const_cast<t_atom *>(m.atoms.data());
    auto ac = static_cast<short>(m.atoms.size());
    switch (m.k) {
    case kind::bang:
        return outlet_bang(o);
    case kind::int_:
        // Reads the first atom unchecked, so a row of this kind must have one; the float case
        // below has the same need.
        return outlet_int(o, m.atoms[0].a_w.w_long);
    case kind::float_:
        return outlet_float(o, m.atoms[0].a_w.w_float);
    case kind::list:
        // The null in the place of the selector leaves it to outlet_list to use "list".
        return outlet_list(o, nullptr, ac, av);
    case kind::anything:
        return outlet_anything(o, gensym(m.selector), ac, av);
    case kind::anything_exact:
        return outlet_anything_exact(o, gensym(m.selector), ac, av);
    }
    // Not a result the tests expect from any send, so a kind without a case would make the
    // comparison fail.
    return -1;
}

TEST_F(OutletSendTest, delivery_by_outlet_type_and_target_methods)
{
    struct row {
        const char *what;
        const char *type;
        unsigned methods;
        message m;
        log_t received;
        const char *error; // posted for the target, or null
    };
    // A typed int or float outlet converts for a target that has just the other number method, so
    // 2.9 arrives as 2 and -2.9 as -2. An untyped outlet does not convert and the target reports
    // an error. The "anything" method does not stand in for a missing bang, int or float.
    const row rows[] = {
        {"untyped int", nullptr, PORT_ALL, {kind::int_, nullptr, {L(5)}}, {"A int 5"}, nullptr},
        {"untyped int to a float-only target", nullptr, PORT_FLOAT, {kind::int_, nullptr, {L(5)}}, {},
         "doesn't understand \"int\""},
        {"typed int", "int", PORT_ALL, {kind::int_, nullptr, {L(-3)}}, {"A int -3"}, nullptr},
        {"typed int to a float-only target", "int", PORT_FLOAT, {kind::int_, nullptr, {L(5)}}, {"A float 5"},
         nullptr},
        {"typed float to an int-only target", "float", PORT_INT, {kind::float_, nullptr, {F(2.9)}},
         {"A int 2"}, nullptr},
        {"typed float truncates toward zero", "float", PORT_INT, {kind::float_, nullptr, {F(-2.9)}},
         {"A int -2"}, nullptr},
        {"typed int to an anything-only target", "int", PORT_ANYTHING, {kind::int_, nullptr, {L(1)}}, {},
         "doesn't understand \"int\""},
        {"untyped float", nullptr, PORT_ALL, {kind::float_, nullptr, {F(2.5)}}, {"A float 2.5"}, nullptr},
        {"int out of a float outlet goes untyped", "float", PORT_ALL, {kind::int_, nullptr, {L(4)}},
         {"A int 4"}, nullptr},
        {"untyped bang", nullptr, PORT_ALL, {kind::bang, nullptr, {}}, {"A bang"}, nullptr},
        {"typed bang", "bang", PORT_ALL, {kind::bang, nullptr, {}}, {"A bang"}, nullptr},
        {"untyped bang without a bang method", nullptr, PORT_INT, {kind::bang, nullptr, {}}, {},
         "doesn't understand \"bang\""},
        {"typed bang to an anything-only target", "bang", PORT_ANYTHING, {kind::bang, nullptr, {}}, {},
         "doesn't understand \"bang\""},
        {"typed float to a target without numbers", "float", PORT_ANYTHING, {kind::float_, nullptr, {F(1.5)}}, {},
         "doesn't understand \"float\""},
        {"list", nullptr, PORT_ALL, {kind::list, nullptr, {L(1), F(2.5), S("c")}}, {"A list 1 2.5 c"},
         nullptr},
        {"list out of an int outlet", "int", PORT_ALL, {kind::list, nullptr, {L(1), L(2)}}, {"A list 1 2"},
         nullptr},
        {"anything", nullptr, PORT_ALL, {kind::anything, "foo", {L(1)}}, {"A foo 1"}, nullptr},
        {"anything to a target without it", nullptr, PORT_INT, {kind::anything, "foo", {}}, {},
         "doesn't understand \"foo\""},
        {"anything with list is a list", nullptr, PORT_ALL, {kind::anything, "list", {L(7), L(8)}},
         {"A list 7 8"}, nullptr},
        {"anything int reaches the int method", nullptr, PORT_ALL, {kind::anything, "int", {L(9)}},
         {"A int 9"}, nullptr},
        {"exact anything skips the anything method", nullptr, PORT_ANYTHING, {kind::anything_exact, "foo", {}}, {},
         "doesn't understand \"foo\""},
        {"exact anything with a method", nullptr, PORT_ALL, {kind::anything_exact, "symbol", {S("q")}},
         {"A symbol q"}, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        g_port_log.clear();
        // A new target for each row, because the rows differ in the methods it has.
        port_ob *a = make("A", r.methods);
        void *o = outlet_to(r.type, {a});
        console_capture cap;
        // The result is 1 even when the target lacks the method: it tells that the outlet sent,
        // not that the message was understood.
        EXPECT_EQ(send(o, r.m), 1);
        EXPECT_EQ(g_port_log, r.received);
        std::vector<post_row> expected;
        // The error names the target and not the sender.
        if (r.error)
            expected.push_back({POST_KIND_ERROR, a, r.error});
        EXPECT_EQ(posts_of(cap), expected);
    }
}

TEST_F(OutletSendTest, a_bad_receiver_is_reported_and_skipped)
{
    struct broken {
        t_object ob{};
        // The wrong magic number makes this memory fail the test for being an object, while its
        // address can still be connected.
        broken() { ob.o_magic = 0x1234; }
    } bad;
    port_ob *a = make("A", PORT_ALL);
    port_ob *b = make("B", PORT_ALL);
    // The bad target sits between two good ones, so both log lines appear only if delivery goes on
    // after it.
    void *o = outlet_to(nullptr, {a, &bad.ob, b});
    for (const message &m : {message{kind::bang, nullptr, {}}, message{kind::int_, nullptr, {L(1)}},
                             message{kind::float_, nullptr, {F(1.5)}}}) {
        g_port_log.clear();
        console_capture cap;
        EXPECT_EQ(send(o, m), 1);
        EXPECT_EQ(g_port_log.size(), 2u);
        // The error carries no object, since the receiver cannot be used as one.
        EXPECT_EQ(posts_of(cap), (std::vector<post_row>{{POST_KIND_ERROR, nullptr, "bad receiver"}}));
    }
    // bad is a local variable that ends before TearDown runs. Without this the outlet would keep a
    // pointer into a dead stack frame.
    outlet_rm(o, &bad.ob);
}

TEST_F(OutletSendTest, messages_sent_to_an_outlet_leave_through_it)
{
    struct row {
        const char *selector;
        std::vector<t_atom> atoms;
        const char *received;
    };
    const row rows[] = {
        {"bang", {}, "A bang"},
        {"int", {L(3)}, "A int 3"},
        {"float", {F(0.5)}, "A float 0.5"},
        {"list", {L(1), L(2)}, "A list 1 2"},
        {"foo", {S("bar")}, "A foo bar"},
    };
    port_ob *a = make("A", PORT_ALL);
    void *o = outlet_to(nullptr, {a});
    for (const row &r : rows) {
        SCOPED_TRACE(r.selector);
        g_port_log.clear();
        // The message is addressed to the outlet itself, which passes it to its connections as if
        // its owner had sent it.
        typedmess(o, gensym(r.selector), static_cast<short>(r.atoms.size()), const_cast<t_atom *>(r.atoms.data()));
        EXPECT_EQ(g_port_log, log_t{r.received});
    }
}

TEST_F(OutletSendTest, disabled_and_null_outlets_send_nothing)
{
    const message messages[] = {
        {kind::bang, nullptr, {}},         {kind::int_, nullptr, {L(1)}},
        {kind::float_, nullptr, {F(1)}}, {kind::list, nullptr, {L(1), L(2)}},
        {kind::anything, "foo", {}},       {kind::anything_exact, "foo", {}},
    };
    port_ob *a = make("A", PORT_ALL);
    void *o = outlet_to(nullptr, {a});
    // The cache is on so that the serial number checked below can show whether a refused send was
    // recorded.
    g_outlet_cache.store(1);
    for (const message &m : messages) {
        EXPECT_EQ(send(nullptr, m), 0);
        outlet_enable(o, 0);
        EXPECT_EQ(send(o, m), 0);
        // Enabled again at once, so the next message starts from the same state.
        outlet_enable(o, 1);
    }
    g_outlet_cache.store(0);
    EXPECT_TRUE(g_port_log.empty());
    // Still 0 after all the refused sends: a disabled outlet does not store the message it did not
    // send.
    EXPECT_EQ(static_cast<t_outlet *>(o)->o_cacheserial, 0);
    // Sent while enabled as a comparison, so the 0 two lines further on comes from the disabling.
    EXPECT_EQ(outlet_object(o, gensym("array"), gensym("a")), 1);
    outlet_enable(o, 0);
    EXPECT_EQ(outlet_object(o, gensym("array"), gensym("a")), 0);
    EXPECT_EQ(outlet_anything_direct(o, gensym("foo"), 0, nullptr), 0);
}

// Monitors see each message before the target does.
void *monitor_method(void *x, t_symbol *s, long ac, t_atom *av)
{
    // The count stands before the atoms, so an empty list is logged as "M monitor list 0".
    port_note(x, std::string("monitor ") + s->s_name + " " + std::to_string(ac) + (ac ? " " + port_atoms(ac, av) : ""));
    return nullptr;
}

t_class *monitor_class()
{
    // ATOM_PRIVATE fits the method signature, which takes the selector, count and atoms of the
    // watched message as plain arguments.
    static t_class *c =
        port_class_with("outlet_send_test_monitor", sizeof(port_ob), "monitor", port_fn(monitor_method), ATOM_PRIVATE);
    return c;
}

TEST_F(OutletSendTest, monitors_and_the_cache_see_every_message_first)
{
    struct row {
        message m;
        log_t received;
        const char *cached;
    };
    // The empty list is the special row: the monitor and the cache see it, but the target is not
    // called.
    const row rows[] = {
        {{kind::bang, nullptr, {}}, {"M monitor bang 0", "A bang"}, "bang"},
        {{kind::int_, nullptr, {L(5)}}, {"M monitor int 1 5", "A int 5"}, "int 5"},
        {{kind::float_, nullptr, {F(1.5)}}, {"M monitor float 1 1.5", "A float 1.5"}, "float 1.5"},
        {{kind::list, nullptr, {L(1), L(2)}}, {"M monitor list 2 1 2", "A list 1 2"}, "list 1 2"},
        {{kind::list, nullptr, {}}, {"M monitor list 0"}, "list"},
        {{kind::anything, "foo", {S("bar")}}, {"M monitor foo 1 bar", "A foo bar"}, "foo bar"},
    };
    port_ob *a = make("A", PORT_ALL);
    port_ob *mon = make("M", 0, monitor_class());
    void *o = outlet_to(nullptr, {a});
    // The monitor is tied to the connection from o to a, and the same target and name are needed
    // to remove it later.
    outlet_addmonitor(o, &mon->ob, a, _sym_monitor, 1);
    g_outlet_cache.store(1);
    // The count is read before the first row, and the loop then expects it to grow by one for each
    // send.
    t_atom_long serial = static_cast<t_outlet *>(o)->o_cacheserial;
    for (const row &r : rows) {
        g_port_log.clear();
        EXPECT_EQ(send(o, r.m), 1);
        EXPECT_EQ(g_port_log, r.received);
        t_symbol *s = nullptr;
        long n = 0;
        t_atom *av = nullptr;
        t_atom_long now = 0;
        // The atoms come in memory that the test frees at the end of the round; a message without
        // atoms may leave the pointer null.
        outlet_cache_getdata(o, &s, &n, &av, &now);
        EXPECT_EQ(s->s_name + std::string(n ? " " + port_atoms(n, av) : ""), r.cached);
        EXPECT_EQ(now, ++serial);
        if (av)
            sysmem_freeptr(av);
    }
    // With the cache off the next send must leave the serial number where it is.
    g_outlet_cache.store(0);
    outlet_int(o, 1);
    EXPECT_EQ(static_cast<t_outlet *>(o)->o_cacheserial, serial);

    outlet_removemonitor(o, a, _sym_monitor, 1);
    g_port_log.clear();
    outlet_int(o, 2);
    EXPECT_EQ(g_port_log, log_t{"A int 2"});

    // A monitor stays on its connection only: a second target sees none.
    port_ob *b = make("B", PORT_ALL);
    outlet_addmonitor(o, &mon->ob, a, _sym_monitor, 1);
    outlet_add(o, b);
    g_port_log.clear();
    outlet_bang(o);
    // B was connected last and so receives first. The monitor line comes directly before A, the
    // target it was added for, and not at the head of the whole send.
    EXPECT_EQ(g_port_log, (log_t{"B bang", "M monitor bang 0", "A bang"}));
}

// Owners with two int inlets ("in1", "in2") and no list method.
void *in1_method(void *x, t_atom_long v)
{
    port_note(x, "in1 " + std::to_string(v));
    return nullptr;
}

void *in2_method(void *x, t_atom_long v)
{
    port_note(x, "in2 " + std::to_string(v));
    return nullptr;
}

// Takes a long and a double in place of a count and atoms, so it works only if the list is
// converted to the registered argument types.
void *typed_list_method(void *x, t_atom_long a, double b)
{
    // The float goes through port_atoms so that it is written like the others in the log; the
    // temporary vector lives until the whole statement is done.
    port_note(x, "typed list " + std::to_string(a) + " " + port_atoms(1, std::vector<t_atom>{F(b)}.data()));
    return nullptr;
}

t_class *spreading_class()
{
    static t_class *c = [] {
        // There is deliberately no "list" method here, which forces a list to be spread; "int" and
        // "float" serve the leftmost inlet.
        t_class *made = class_new("outlet_send_test_spread", nullptr, nullptr, sizeof(port_ob), nullptr, 0);
        class_addmethod(made, port_fn(port_int), "int", ATOM_LONG, 0);
        class_addmethod(made, port_fn(port_float), "float", ATOM_FLOAT, 0);
        class_addmethod(made, port_fn(in1_method), "in1", ATOM_LONG, 0);
        class_addmethod(made, port_fn(in2_method), "in2", ATOM_LONG, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

t_class *typed_list_class()
{
    static t_class *c =
        port_class_with("outlet_send_test_typedlist", sizeof(port_ob),
                        "list", port_fn(typed_list_method), ATOM_LONG, ATOM_FLOAT);
    return c;
}

TEST_F(OutletSendTest, lists_spread_over_inlets_without_a_list_method)
{
    struct row {
        const char *what;
        std::vector<t_atom> atoms;
        log_t received;
    };
    // Atom number n goes to inlet n, and the leftmost inlet comes last: 1 2 3 gives in1 2, in2 3,
    // then int 1. Inlets for ints cut 2.7 to 2 and -3.9 to -3, while the leftmost keeps 1.5
    // through its float method. Symbols and surplus atoms are dropped without moving the others.
    const row rows[] = {
        {"three atoms", {L(1), L(2), L(3)}, {"Y in1 2", "Y in2 3", "Y int 1"}},
        {"floats through int inlets", {F(1.5), F(2.7), F(-3.9)}, {"Y in1 2", "Y in2 -3", "Y float 1.5"}},
        {"more atoms than inlets", {L(4), L(5), L(6), L(7)}, {"Y in1 5", "Y in2 6", "Y int 4"}},
        {"symbols are skipped", {L(1), S("s"), L(3)}, {"Y in2 3", "Y int 1"}},
        {"a leading symbol is dropped", {S("s"), L(2)}, {"Y in1 2"}},
        {"one atom", {L(9)}, {"Y int 9"}},
        {"no atoms", {}, {}},
    };
    port_ob *y = make("Y", 0, spreading_class());
    // Inlets are created from right to left, the second one before the first.
    intin(y, 2);
    intin(y, 1);
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        g_port_log.clear();
        stdlist(y, _sym_list, static_cast<short>(r.atoms.size()), const_cast<t_atom *>(r.atoms.data()));
        EXPECT_EQ(g_port_log, r.received);
    }

    // The same through an outlet.
    void *o = outlet_to(nullptr, {y});
    g_port_log.clear();
    std::vector<t_atom> three{L(1), L(2), L(3)};
    // The outlet must give the same three calls in the same order as stdlist called on the object.
    outlet_list(o, nullptr, 3, three.data());
    EXPECT_EQ(g_port_log, (log_t{"Y in1 2", "Y in2 3", "Y int 1"}));
}

TEST_F(OutletSendTest, lists_reach_list_methods_and_compact_targets)
{
    port_ob *own = make("L", PORT_LIST);
    port_ob *typed = make("T", 0, typed_list_class());
    port_ob *beyond = make("B", PORT_ALL);
    void *through = outlet_to(nullptr, {beyond});
    std::vector<t_atom> atoms{L(1), F(2.5)};

    // The three calls cover an object with an atom list method, one with typed arguments, and an
    // outlet in the place of an object.
    stdlist(own, _sym_list, 2, atoms.data());
    // A list method with typed arguments gets them converted.
    stdlist(typed, _sym_list, 2, atoms.data());
    // An outlet passes the list on.
    stdlist(through, _sym_list, 2, atoms.data());
    EXPECT_EQ(g_port_log, (log_t{"L list 1 2.5", "T typed list 1 2.5", "B list 1 2.5"}));
}

TEST_F(OutletSendTest, stdfloat_truncates_toward_zero)
{
    struct row {
        double in;
        const char *received;
    };
    // The last row is too large for a 64-bit integer and is held at the largest value instead of
    // wrapping round.
    const row rows[] = {{2.9, "A int 2"}, {-2.9, "A int -2"}, {0.0, "A int 0"}, {1e300, "A int 9223372036854775807"}};
    port_ob *a = make("A", PORT_INT);
    for (const row &r : rows) {
        g_port_log.clear();
        stdfloat(a, r.in);
        EXPECT_EQ(g_port_log, log_t{r.received});
    }
}

void *fixfix_method(void *x, t_atom_long a, t_atom_long b)
{
    port_note(x, "fixfix " + std::to_string(a) + " " + std::to_string(b));
    return nullptr;
}

TEST_F(OutletSendTest, fixfix_replays_typed_and_untyped)
{
    // Two ATOM_LONG arguments, so the handler gets plain numbers however the pair was carried.
    static t_class *c =
        port_class_with("outlet_send_test_fixfix", sizeof(port_ob),
                        "fixfix", port_fn(fixfix_method), ATOM_LONG, ATOM_LONG);
    port_ob *f = make("F", 0, c);
    port_ob *none = make("N", PORT_INT);
    void *typed = outlet_to("fixfix", {f});
    // F is connected last and receives first; N then has no method for the pair and reports it,
    // which does not change the result of 1.
    void *untyped = outlet_to(nullptr, {none, f});
    console_capture cap;
    EXPECT_EQ(real_outlet_fixfix(static_cast<t_outlet *>(typed), 1, 2), 1);
    EXPECT_EQ(real_outlet_fixfix(static_cast<t_outlet *>(untyped), 3, 4), 1);
    EXPECT_EQ(g_port_log, (log_t{"F fixfix 1 2", "F fixfix 3 4"}));
    EXPECT_EQ(posts_of(cap), (std::vector<post_row>{{POST_KIND_ERROR, none, "doesn't understand \"fixfix\""}}));
}

// A target that acts while it receives.
std::function<void()> g_action;

// Notes the value before acting, so the line is in the log even when the action frees the sender
// or cuts connections.
void *acting_int(void *x, t_atom_long v)
{
    port_note(x, "int " + std::to_string(v));
    // The action is taken out of g_action before it runs. It happens once, in the first receiver,
    // and a send made from within it would not start it again.
    if (g_action)
        std::exchange(g_action, nullptr)();
    return nullptr;
}

t_class *acting_class()
{
    static t_class *c =
        port_class_with("outlet_send_test_acting", sizeof(port_ob), "int", port_fn(acting_int), ATOM_LONG);
    return c;
}

TEST_F(OutletSendTest, targets_may_change_connections_while_they_receive)
{
    struct row {
        const char *what;
        std::function<void(void *o, port_ob *x, port_ob *a, port_ob *b, port_ob *c)> act;
        log_t received;
        log_t next_time; // empty: the sender is gone
    };
    // A removed target that has not been served yet is skipped, a freed sender ends the delivery,
    // and a new connection waits for the next send. Removing the connection in use still lets B
    // and C receive.
    const row rows[] = {
        {"a target removes its own connection",
         [](void *o, port_ob *, port_ob *a, port_ob *, port_ob *) { outlet_rm(o, a); },
         {"A int 1", "B int 1", "C int 1"}, {"B int 2", "C int 2"}},
        {"a target removes the next connection",
         [](void *o, port_ob *, port_ob *, port_ob *b, port_ob *) { outlet_rm(o, b); }, {"A int 1", "C int 1"},
         {"A int 2", "C int 2"}},
        {"a target removes the two next connections",
         [](void *o, port_ob *, port_ob *, port_ob *b, port_ob *c) {
             outlet_rm(o, b);
             outlet_rm(o, c);
         },
         {"A int 1"}, {"A int 2"}},
        {"a target frees the sender", [](void *, port_ob *x, port_ob *, port_ob *, port_ob *) { object_free(x); },
         {"A int 1"}, {}},
        {"a target connects a new one, which goes first from the next send",
         [this](void *o, port_ob *, port_ob *, port_ob *, port_ob *) { outlet_add(o, make("D", PORT_ALL)); },
         {"A int 1", "B int 1", "C int 1"}, {"D int 2", "A int 2", "B int 2", "C int 2"}},
    };
    // Typed and untyped outlets walk their connections each their own way.
    for (const char *type : {static_cast<const char *>(nullptr), "int"}) {
        for (const row &r : rows) {
            SCOPED_TRACE(std::string(r.what) + (type ? " (typed)" : " (untyped)"));
            g_port_log.clear();
            // Created without make(), because one row frees the sender during the send and the
            // fixture would free it again.
            port_ob *x = port_new("x", 0);
            port_ob *a = make("A", 0, acting_class());
            port_ob *b = make("B", 0, acting_class());
            port_ob *c = make("C", 0, acting_class());
            void *o = outlet_new(x, type);
            // Added in the order C, B, A so that A receives first and is the one that acts.
            for (port_ob *t : {c, b, a})
                ASSERT_EQ(outlet_add(o, t), 0);
            // The lambda refers to the locals of this round and is used up by the send that
            // follows.
            g_action = [&] { r.act(o, x, a, b, c); };
            // The result is 1 in every row, also when the sender was freed on the way.
            EXPECT_EQ(outlet_int(o, 1), 1);
            EXPECT_EQ(g_port_log, r.received);
            // An empty second log marks the row whose sender is gone; neither o nor x may be
            // touched then. In the other rows x is freed at the end of the block.
            if (!r.next_time.empty()) {
                g_port_log.clear();
                outlet_int(o, 2);
                EXPECT_EQ(g_port_log, r.next_time);
                object_free(x);
            }
        }
    }
}

// Owners with proxies: what the owner reads while its own send comes back.
struct proxy_owner {
    t_object ob;
    const char *name;
    void *out;
    void *proxy;
};

void *proxy_owner_int(proxy_owner *x, t_atom_long v)
{
    // Read first and kept in a local, because the send below runs this same method again on the
    // same object.
    t_atom_long in = proxy_getinlet(x);
    port_note(x, "int " + std::to_string(v) + " inlet " + std::to_string(in));
    // Only a message from the proxy is sent on. The one that comes back arrives at inlet 0, so the
    // exchange ends after a single round.
    if (in == 2) {
        outlet_int(x->out, v + 1);
        // The nested call saw inlet 0; the outer call must find its own inlet number again.
        port_note(x, "after inlet " + std::to_string(proxy_getinlet(x)));
    }
    return nullptr;
}

TEST_F(OutletSendTest, a_proxy_owner_sending_back_to_itself_reads_inlet_zero)
{
    static t_class *c =
        port_class_with("outlet_send_test_proxyowner", sizeof(proxy_owner), "int", port_fn(proxy_owner_int), ATOM_LONG);
    port_ob *driver = make("driver", 0);
    auto *p = static_cast<proxy_owner *>(object_alloc(c));
    p->name = "P";
    p->proxy = proxy_new(p, 2, nullptr);
    p->out = outlet_new(p, nullptr);
    // The outlet leads to its own object and not to the proxy, so what it sends comes in at the
    // leftmost inlet.
    ASSERT_EQ(outlet_add(p->out, p), 0);
    void *feed = outlet_new(driver, nullptr);
    // The feed is connected to the inlet of the proxy, which marks its messages as coming from
    // inlet 2.
    ASSERT_EQ(outlet_add(feed, proxy_getinletptr(p->proxy)), 0);

    EXPECT_EQ(outlet_int(feed, 5), 1);
    // 5 comes in at inlet 2, is sent on as 6 and arrives at inlet 0; after that the outer call
    // reads 2 again.
    EXPECT_EQ(g_port_log, (log_t{"P int 5 inlet 2", "P int 6 inlet 0", "P after inlet 2"}));
    // The sender goes first. It is the one object in objects_, so the list is emptied to keep
    // TearDown from freeing it again.
    object_free(driver);
    objects_.clear();
    // The pointer is copied out because p is freed before the proxy.
    void *proxy = p->proxy;
    object_free(p);
    object_free(proxy);
}

TEST_F(OutletSendTest, data_objects_by_name)
{
    // Answers "array" and nothing else, so it tells a message sent by name from one that fell back
    // to another method.
    static t_class *array_taker =
        port_class_with("outlet_send_test_arraytaker", sizeof(port_ob), "array", port_fn(port_message), ATOM_VARARGS);
    port_ob *taker = make("T", 0, array_taker);
    port_ob *any = make("A", PORT_ANYTHING);
    port_ob *plain = make("P", PORT_INT);
    void *o = outlet_to(nullptr, {plain, any, taker});

    console_capture cap;
    EXPECT_EQ(outlet_object(o, gensym("array"), gensym("a")), 1);
    // The same name is refused for a dictionary, while for an array it is sent although nothing is
    // registered under it.
    EXPECT_EQ(outlet_object(o, gensym("dictionary"), gensym("a")), 0);
    // Nothing is registered as "a": a target without an "array" method gets
    // the name under its "anything" method.
    EXPECT_EQ(g_port_log, (log_t{"T array a", "A array a"}));
    // P has no fitting method, yet it posts no error, unlike with an ordinary message it does not
    // understand.
    EXPECT_TRUE(posts_of(cap).empty());

    // With this switch on, each target lacking a "string" method gets a warning, including T and
    // P, which then receive nothing. The switch is global and is set back right after the send.
    g_zov_postobjectcasts.store(1);
    g_port_log.clear();
    outlet_object(o, _sym_string, gensym("s"));
    g_zov_postobjectcasts.store(0);
    EXPECT_EQ(g_port_log, (log_t{"A string s"}));
    EXPECT_EQ(posts_of(cap), (std::vector<post_row>{{POST_KIND_WARNING, taker, "casting string object to symbol"},
                                                    {POST_KIND_WARNING, any, "casting string object to symbol"},
                                                    {POST_KIND_WARNING, plain, "casting string object to symbol"}}));
}

TEST_F(OutletSendTest, data_object_classes_send_strings_by_name)
{
    static t_class *strings = [] {
        t_class *made = class_new("outlet_send_test_stringclass", nullptr, nullptr, sizeof(port_ob), nullptr, 0);
        class_register(gensym("nobox"), made);
        // Set directly on the class after it is registered. The test expects a "string" message
        // from an outlet of this class to be treated as a data object sent by name.
        made->c_flags |= 0x10000000;
        return made;
    }();
    port_ob *any = make("A", PORT_ANYTHING);
    port_ob *x = make("x", 0, strings);
    void *from_data = outlet_new(x, nullptr);
    void *from_plain = outlet_to(nullptr, {any});
    ASSERT_EQ(outlet_add(from_data, any), 0);
    t_atom name = S("s");

    g_zov_postobjectcasts.store(1);
    console_capture cap;
    outlet_anything(from_plain, _sym_string, 1, &name);
    // Checked between the two sends, so the single warning below can be traced to the sender with
    // the flagged class.
    EXPECT_TRUE(posts_of(cap).empty());
    outlet_anything(from_data, _sym_string, 1, &name);
    g_zov_postobjectcasts.store(0);
    // The message itself arrives the same way from both senders; just the warning differs.
    EXPECT_EQ(g_port_log, (log_t{"A string s", "A string s"}));
    EXPECT_EQ(posts_of(cap), (std::vector<post_row>{{POST_KIND_WARNING, any, "casting string object to symbol"}}));
}

TEST_F(OutletSendTest, the_debugger_holds_sends_while_stopped)
{
    port_ob *a = make("A", PORT_ALL);
    void *o = outlet_to(nullptr, {a});
    linklist *stops = linklist_new();
    // The entry added next is the bare number 1 and not an object, so the list is marked as
    // holding plain data before it is filled and later freed.
    linklist_flags(stops, CONTAINER_FLAG_DATA);
    linklist_append(stops, reinterpret_cast<void *>(1));

    g_zov_trace.store(1);
    // Tracing alone: sends go on (the message stack sees them).
    EXPECT_EQ(outlet_int(o, 1), 1);
    linklist *debugger_stops = s_traceloop_list;
    // The list of the kernel is replaced for the test and put back at the end. A list with an
    // entry is not enough to hold sends: 2 still arrives because no debugger context is open yet.
    s_traceloop_list = stops;
    EXPECT_EQ(outlet_int(o, 2), 1);
    // Inside this context the ordinary sends still return 1, but the bang, 3 and the first list do
    // not reach A.
    eventcontext_begin(EVENTCONTEXT_CLASS_DEBUGGER, 0, 0, nullptr);
    EXPECT_EQ(outlet_bang(o), 1);
    EXPECT_EQ(outlet_int(o, 3), 1);
    std::vector<t_atom> list{L(1), L(2)};
    EXPECT_EQ(outlet_list(o, nullptr, 2, list.data()), 1);
    // The direct form is not held, so "now" and the second list arrive.
    EXPECT_EQ(outlet_anything_direct(o, gensym("now"), 0, nullptr), 1);
    EXPECT_EQ(outlet_anything_direct(o, _sym_list, 2, list.data()), 1);
    // The call returns the old setting, which is handed back below; that second call returns the 1
    // set here. 4 gets through in between and 5 is held again.
    long previous = outlet_overridetracing(1);
    EXPECT_EQ(outlet_int(o, 4), 1);
    EXPECT_EQ(outlet_overridetracing(previous), 1);
    EXPECT_EQ(outlet_int(o, 5), 1);
    eventcontext_end();
    // The kernel's own list is put back before stops is freed, so the global never points to a
    // freed list.
    s_traceloop_list = debugger_stops;
    g_zov_trace.store(0);
    object_free(stops);
    EXPECT_EQ(g_port_log, (log_t{"A int 1", "A int 2", "A now", "A list 1 2", "A int 4"}));
}

TEST_F(OutletSendTest, an_abort_request_stops_sends_and_the_outermost_clears_it)
{
    port_ob *a = make("A", PORT_ALL);
    void *o = outlet_to(nullptr, {a});
    t_atom word = S("w");
    const message rows[] = {
        {kind::bang, nullptr, {}},
        {kind::int_, nullptr, {L(1)}},
        {kind::float_, nullptr, {F(0.5)}},
        {kind::list, nullptr, {L(1), L(2)}},
        {kind::anything, "go", {word}},
        {kind::anything_exact, "go", {word}},
    };
    // Tracing stays on for the whole loop, since the abort request is tested as part of a traced
    // send.
    g_zov_trace.store(1);
    for (const message &m : rows) {
        SCOPED_TRACE(static_cast<int>(m.k));
        g_port_log.clear();
        // Set anew for each kind of message, because the send before has cleared it.
        s_msg_debug_wantabort.store(1);
        console_capture cap;
        EXPECT_EQ(send(o, m), 0);
        EXPECT_TRUE(g_port_log.empty());
        // None of these sends runs inside another, so each is the outermost one and has to take
        // the request back.
        EXPECT_EQ(s_msg_debug_wantabort.load(), 0);
        EXPECT_TRUE(posts_of(cap).empty());
    }
    g_zov_trace.store(0);
}

// A target that asks for an abort and then sends on: the inner send stops
// and leaves the request for the sends around it.
struct abort_probe {
    // Set by the test before the send, as the handler has no other way to know where to send on.
    void *next_outlet;
    long inner_result;
    // Read inside the handler, because the enclosing send may change the request once the handler
    // has returned.
    long request_after;
};
// A global, since the method is called with just the object and the number.
abort_probe g_abort_probe;

void *abort_then_send(void *, t_atom_long v)
{
    s_msg_debug_wantabort.store(1);
    // This send begins with the request already pending and runs inside another send, so it must
    // stop without clearing it.
    g_abort_probe.inner_result = outlet_int(g_abort_probe.next_outlet, v);
    g_abort_probe.request_after = s_msg_debug_wantabort.load();
    return nullptr;
}

TEST_F(OutletSendTest, an_abort_inside_a_send_is_left_for_the_enclosing_sends)
{
    static t_class *c = port_class_with("abort_then_send", sizeof(port_ob), "int", port_fn(abort_then_send), ATOM_LONG);
    port_ob *inner_target = make("C", PORT_ALL);
    port_ob *nester = make("N", 0, c);
    // Both results start at -1, a value no check expects, so a handler that never ran would make
    // the test fail.
    g_abort_probe = abort_probe{outlet_to(nullptr, {inner_target}), -1, -1};
    void *o = outlet_to(nullptr, {nester});
    g_zov_trace.store(1);
    console_capture cap;
    outlet_int(o, 7);
    g_zov_trace.store(0);
    // Cleared by hand so that nothing is left for later tests, whatever the outer send did with
    // the request.
    s_msg_debug_wantabort.store(0);
    EXPECT_EQ(g_abort_probe.inner_result, 0);
    EXPECT_EQ(g_abort_probe.request_after, 1);
    // C got nothing, and the handler of N writes no line of its own.
    EXPECT_TRUE(g_port_log.empty());
    EXPECT_TRUE(posts_of(cap).empty());
}

// The patcher table of a test: records the errors shown and keeps the
// outlets-disabled switch.
class recording_jpatcher final : public zov_test::jpatcher_table {
public:
    // One error as it was shown. The owner is kept because the test later sends it the message
    // that dismisses the error.
    struct shown {
        t_object *patcher;
        t_object *object;
        std::string text;
        t_object *owner;
    };

    void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message, t_object *owner,
                                        long, const char *, const char *, t_symbol *) override
    {
        // Sends in these tests also run on threads of their own, so each access to the recorded
        // data takes the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown.push_back({patcher, object, message, owner});
    }
    bool jpatcher_get_outletsdisabled(t_object *patcher) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A patcher counts as disabled as long as it is in the set; one never seen is enabled.
        return m_disabled.count(patcher) != 0;
    }
    void jpatcher_set_outletsdisabled(t_object *patcher, char flag) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (flag)
            m_disabled.insert(patcher);
        else
            m_disabled.erase(patcher);
    }
    // Makes each patcher its own top patcher, so no hierarchy has to be built.
    t_object *jpatcher_get_toppatcher(t_object *x) override { return x; }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown.clear();
        m_disabled.clear();
    }

    std::vector<shown> errors()
    {
        // Returns a copy, so the caller can go through the errors after the lock is released.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }

private:
    std::mutex m_mutex;
    std::vector<shown> m_shown;
    std::set<t_object *> m_disabled;
};

// An object whose outlet feeds its own inlet and re-sends what it gets.
struct echo_ob {
    t_object ob;
    void *out;
    long calls;
    // The lowest frame address seen. The stack grows towards lower addresses, so the lowest one is
    // the deepest call.
    uintptr_t deepest;
    // The test sets this to 1 first; it turns 0 when a send from within the loop is refused.
    long innermost_result;
};

void *echo_int(echo_ob *x, t_atom_long v)
{
    ++x->calls;
    auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Zero means that no frame has been noted yet.
    if (!x->deepest || frame < x->deepest)
        x->deepest = frame;
    // The outlet leads back to this object, so the call recurses until a send is refused. Nothing
    // in this method limits the depth.
    long sent = outlet_int(x->out, v + 1);
    // The refused send returns 0 to the deepest call. The calls around it get 1, so the 0 is kept
    // here and not read from the outermost result.
    if (!sent)
        x->innermost_result = 0;
    return nullptr;
}

t_class *echo_class()
{
    static t_class *c =
        port_class_with("outlet_send_test_echo", sizeof(echo_ob), "int", port_fn(echo_int), ATOM_LONG);
    return c;
}

struct run_result {
    long sent;
    uintptr_t stack_low;
    uintptr_t stack_size;
};

// The stack a send may use: an unlimited main-thread stack counts as 8 MiB.
uintptr_t stack_low_of_this_thread(uintptr_t *size)
{
    pthread_attr_t attr;
    void *addr = nullptr;
    size_t bytes = 0;
    // A GNU extension that reports where the stack of the running thread really lies, so it must
    // be called on the thread in question.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstack(&attr, &addr, &bytes);
    pthread_attr_destroy(&attr);
    auto low = reinterpret_cast<uintptr_t>(addr);
    rlimit rl;
    constexpr uintptr_t kEight = 8 * 1024 * 1024;
    // The main thread is the one whose thread id equals the process id. Its lower bound is moved
    // up so that the top stays in place: of 100 MiB reported, 92 are skipped and the upper 8
    // remain.
    if (getpid() == gettid() && getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur == RLIM_INFINITY && bytes > kEight) {
        low += bytes - kEight;
        bytes = kEight;
    }
    *size = bytes;
    return low;
}

// Uses up about depth * 64 KiB of stack before calling f.
void deep_call(int depth, const std::function<void()> &f)
{
    // Volatile, and read again after the recursive call, so the array stays in the frame and the
    // call cannot be turned into a jump that uses no stack.
    volatile char pad[64 * 1024];
    std::memset(const_cast<char *>(pad), depth, sizeof pad);
    if (depth > 0)
        deep_call(depth - 1, f);
    else
        f();
    (void)pad[depth];
}

// Where the first send is made: on the main thread, on a thread with a small stack, or on a thread
// that has already used much of its stack.
enum class where { main_thread, small_thread, deep_first_send };

run_result run_on(where w, echo_ob *echo)
{
    run_result out{};
    // The send and the measuring happen in one function, so the bounds belong to the stack the
    // loop ran on.
    std::function<void()> body = [&] {
        out.sent = outlet_int(echo->out, 1);
        uintptr_t size = 0;
        out.stack_low = stack_low_of_this_thread(&size);
        out.stack_size = size;
    };
    if (w == where::main_thread) {
        body();
        return out;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 512 KiB for the small stack and 8 MiB for the thread that starts deep.
    pthread_attr_setstacksize(&attr, w == where::small_thread ? 512 * 1024 : 8 * 1024 * 1024);
    struct arg_t {
        where w;
        std::function<void()> *body;
    } arg{w, &body};
    pthread_t t;
    // The thread function has to be a plain function pointer, so the lambda captures nothing and
    // gets its data through the last argument.
    pthread_create(
        &t, &attr,
        [](void *p) -> void * {
            auto *a = static_cast<arg_t *>(p);
            // A depth of 40 makes 41 frames of 64 KiB, about 2.6 MiB, in use before the outlet
            // sees its first send on this thread.
            if (a->w == where::deep_first_send)
                deep_call(40, *a->body);
            else
                (*a->body)();
            return nullptr;
        },
        &arg);
    // arg and body are locals of this function, so it must wait for the thread before it returns.
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    return out;
}

class OutletOverflowTest : public OutletSendTest {
protected:
    void SetUp() override
    {
        OutletSendTest::SetUp();
        // The kernel gets a pointer to table_ and not a copy, so the table must outlive its use.
        set_jpatcher_interface(&table_);
    }
    void TearDown() override
    {
        // Objects are freed while the table is still in place; it is taken away afterwards.
        OutletSendTest::TearDown();
        set_jpatcher_interface(nullptr);
    }
    recording_jpatcher table_;
};

TEST_F(OutletOverflowTest, a_feedback_loop_stops_and_disables_its_patcher)
{
    struct row {
        const char *what;
        where w;
        bool in_patcher;
        const char *outlet_type;
    };
    const row rows[] = {
        {"main thread, untyped outlet", where::main_thread, true, nullptr},
        {"main thread, typed outlet", where::main_thread, true, "int"},
        {"thread with a 512 KiB stack", where::small_thread, true, nullptr},
        {"first send of a thread made deep in its stack", where::deep_first_send, true, "int"},
        {"outside any patcher", where::main_thread, false, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Not given to the fixture; each round frees it by hand before its patcher.
        auto *echo = static_cast<echo_ob *>(object_alloc(echo_class()));
        port_ob *patcher = make("patcher", 0);
        port_ob *a = make("A", PORT_ALL);
        port_ob *neighbour = make("neighbour", 0);
        port_ob *loose = make("loose", 0);
        if (r.in_patcher) {
            // Storing the patcher under "#P" is what puts the object inside it. The row outside
            // any patcher leaves this out.
            object_obex_store(echo, gensym("#P"), &patcher->ob);
            object_obex_store(neighbour, gensym("#P"), &patcher->ob);
        }
        echo->out = outlet_new(echo, r.outlet_type);
        // Preset to 1 so that a 0 afterwards proves a send inside the loop was refused.
        echo->innermost_result = 1;
        ASSERT_EQ(outlet_add(echo->out, echo), 0);
        // near has its owner in the patcher of the loop and far belongs to no patcher. Both lead
        // to A, so the log shows which one may still send.
        void *near = outlet_new(neighbour, nullptr);
        void *far = outlet_new(loose, nullptr);
        ASSERT_EQ(outlet_add(near, a), 0);
        ASSERT_EQ(outlet_add(far, a), 0);

        console_capture cap;
        run_result res = run_on(r.w, echo);
        // The first send counts as sent although the loop below it was cut off.
        EXPECT_EQ(res.sent, 1);
        EXPECT_EQ(echo->innermost_result, 0);
        EXPECT_GT(echo->calls, 100);
        // It stopped close to the real end of the stack, not past it.
        ASSERT_GT(echo->deepest, res.stack_low);
        // The loop must also use most of the stack: with 512 KiB at most 256 KiB may be left, and
        // with 8 MiB at most 2 MiB.
        EXPECT_LT(echo->deepest - res.stack_low, std::min<uintptr_t>(res.stack_size / 2, 2 * 1024 * 1024));

        // The error is put on the queue during the overflow and is shown when the queue runs, so
        // the table is read after this call.
        sched_dequeue();
        auto errors = table_.errors();
        if (!r.in_patcher) {
            // Without a patcher there is nobody to show the error to and nothing to disable, so
            // sends go on at once.
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(s_outlet_insideoverflow.load(), 0);
            EXPECT_EQ(outlet_int(near, 1), 1);
        } else {
            // A single error, although the loop made more than a hundred nested sends.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].patcher, &patcher->ob);
            EXPECT_EQ(errors[0].object, &echo->ob);
            EXPECT_EQ(errors[0].text, "stack overflow -- outlets are disabled until this message is cleared");
            EXPECT_EQ(s_outlet_insideoverflow.load(), 1);
            g_port_log.clear();
            // The neighbour did nothing wrong but shares the patcher, so it is silenced along with
            // the loop; the outlet outside still sends.
            EXPECT_EQ(outlet_int(near, 1), 0);
            EXPECT_EQ(outlet_int(echo->out, 1), 0);
            EXPECT_EQ(outlet_int(far, 2), 1);
            EXPECT_EQ(g_port_log, log_t{"A int 2"});

            // Dismissing the error is what enables the outlets again, and the message goes to the
            // owner that was named when the error was shown.
            object_method(errors[0].owner, gensym("errordismissed"));
            EXPECT_EQ(s_outlet_insideoverflow.load(), 0);
            EXPECT_EQ(outlet_int(near, 3), 1);
            EXPECT_EQ(g_port_log, (log_t{"A int 2", "A int 3"}));
        }
        // Nothing on the console: the error goes to the patcher.
        EXPECT_TRUE(posts_of(cap).empty());
        object_free(echo);
        // Frees the objects of this round early. The list is emptied next, so that the real
        // TearDown at the end of the test does not free them again.
        OutletSendTest::TearDown();
        objects_.clear();
        table_.clear();
    }
}

// A loop that overflows while its patcher is freed: the error waits on the
// queue for a patcher that is gone by then.
TEST(OutletOverflowDocumentTest, a_patcher_freed_before_its_overflow_error_is_shown_is_left_alone)
{
    // The first box bangs while the document is being freed, and the outlet of the second leads
    // back to its own inlet. The loop therefore starts when the patcher is already going away.
    const std::string loop = R"({"patcher":{"boxes":[
        {"box":{"id":"obj-1","zovclass":"newobj","text":"freebang","patching_rect":[20.0,20.0,80.0,22.0]}},
        {"box":{"id":"obj-2","zovclass":"newobj","text":"t b","patching_rect":[20.0,60.0,80.0,22.0]}}],
        "lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}},
                 {"patchline":{"source":["obj-2",0],"destination":["obj-2",0]}}]}})";
    zov_test::document_load load = zov_test::load_document("loop.zovpat", loop);
    EXPECT_TRUE(load.loaded);
    // The overflow must really have happened, or the check that follows would pass without testing
    // anything.
    EXPECT_TRUE(zov_test::posted(load, "stack overflow"));
    // No patcher remains that could dismiss the error, so the overflow state must not stay set.
    EXPECT_EQ(s_outlet_insideoverflow.load(), 0);
}

}
