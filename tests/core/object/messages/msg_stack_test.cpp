/*
 * Exercises the per-thread message stack and the stops built on it by sending real messages
 * through outlets to recording port objects. A stopping test sets the patcher's tracing mode,
 * installs a step callback on a run loop, turns on g_zov_trace and then sends. The send doesn't
 * return until the stop ends, so the callback is where a test looks at the stopped state and
 * chooses to continue, step, pause or abort. What reached the receivers is read from g_port_log,
 * which is shared by the tests and cleared before each one.
 */
#include "zov/msg_stack.h"

#include "core/object/messages/message_debug.h"
#include "core/object/messages/outlet.h"
#include "support/atom_builders.h"
#include "support/debugger_fixture.h"
#include "support/port_recorder.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <string>
#include <vector>

using namespace zov_test;

namespace {

// The debugger stops only in editor targets.
class MsgStack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The flag outlives a single run of the suite, so repeating the tests in one process
        // doesn't initialise the core twice.
        static std::once_flag once;
        std::call_once(once, [] { zov_core_init(ZOV_TARGET_EDITOR_NODB); });
    }
    void SetUp() override { g_port_log.clear(); }
    void TearDown() override
    {
        // The trace switch is global, so a test that leaves it on would otherwise have the next
        // one traced as well.
        g_zov_trace.store(0);
        // Newest first: the helpers make a sender after its receiver, so the sender and its outlet
        // go before the object they point to.
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            object_free(*it);
        sched_dequeue();
    }

    // The fixture keeps the object and frees it in TearDown; a test must not free it itself.
    port_ob *make(const char *name, unsigned methods = PORT_ALL)
    {
        port_ob *x = port_new(name, methods);
        objects_.push_back(x);
        return x;
    }

    // An outlet of a new sender to the receiver; its connection breaks
    // when asked to.
    void *outlet_to(port_ob *receiver, bool breaks = false)
    {
        port_ob *x = make("sender");
        void *o = outlet_new(x, nullptr);
        outlet_add(o, receiver);
        // The connection just added is the only one, so the head of the list is the one to mark.
        // Bit 2 is what makes a connection break.
        if (breaks)
            outlet_cast(o)->o_connections->d_flags |= 2;
        return o;
    }

    // An outlet to "c", whose connection breaks and is sent first, and to
    // the receiver; both in the patcher with cords.
    void *outlet_to_two(port_ob *receiver)
    {
        port_ob *c = make("c");
        patcher_.hold(receiver);
        patcher_.hold(c);
        void *o = outlet_new(make("x"), nullptr);
        outlet_add(o, receiver);
        outlet_add(o, c); // sends go head first
        // The head is now c's connection, since it was added last; the receiver's stays without a
        // break.
        outlet_cast(o)->o_connections->d_flags |= 2;
        return o;
    }

    // Gives the calling thread's own stack with its fields open to inspection, so it must be
    // called on the thread that sends.
    t_msg_stack *stack() { return reinterpret_cast<t_msg_stack *>(msg_stack_current()); }

    // Outlives the objects it holds, which ask it for their scheduler when freed.
    patcher_with_cords patcher_;
    // Plain pointers: the vector's destructor frees nothing. TearDown does, while patcher_ is
    // still alive.
    std::vector<void *> objects_;
};

// Hears what a stack tells its clients.
struct listener {
    // Must stay first, so that a pointer to the listener is also a pointer to its object header.
    t_object ob;
    // Borrowed from the test, which must keep the vector alive until the listener is detached and
    // freed.
    std::vector<std::string> *heard;
};

void *listener_notify(listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    x->heard->push_back(msg->s_name);
    return nullptr;
}

listener *new_listener(std::vector<std::string> *heard)
{
    // The class is built and registered on the first call only; later listeners share it.
    static t_class *c = [] {
        t_class *k = class_new("zovtest_stacklistener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<listener *>(object_alloc(c));
    x->heard = heard;
    return x;
}

TEST_F(MsgStack, start_up_binds_the_current_stack_and_makes_one_per_thread)
{
    EXPECT_EQ(gensym("__MSG_STACK_CURRENT__")->s_thing,
              reinterpret_cast<t_object *>(fn_cast<method>(msg_stack_current)));
    t_object *mine = msg_stack_current();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(msg_stack_current(), mine);
    EXPECT_EQ(object_classname(mine), gensym("msg_stack"));
    t_object *other = nullptr;
    // Joined before the comparison, so other is set by then. That thread has ended, so the pointer
    // is only compared and never followed.
    std::thread([&] { other = msg_stack_current(); }).join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, mine);
}

// Of 300 atoms numbered from 0, the first 256 are kept, so the last one held is number 255. The
// outlet is reported by its ordinal, which is 1 for the left one because the right one, made
// later, is the head.
TEST_F(MsgStack, pushes_keep_at_most_256_atoms_and_name_the_outlet_and_owner)
{
    port_ob *owner = make("owner");
    void *left = outlet_new(owner, nullptr);
    void *right = outlet_new(owner, nullptr); // made right to left: now the head
    EXPECT_EQ(outlet_ordinal(right), 0);
    EXPECT_EQ(outlet_ordinal(left), 1);
    std::vector<t_atom> many(300);
    for (size_t i = 0; i < many.size(); ++i)
        atom_setlong(&many[i], static_cast<t_atom_long>(i));
    t_object *s = msg_stack_current();
    message_debug_push_outlet(s, left, gensym("list"), 300, many.data());
    t_msg_stack_node *top = stack()->s_top;
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->n_argc, 256);
    EXPECT_EQ(atom_getlong(top->n_argv + 255), 255);
    EXPECT_EQ(top->n_src, &owner->ob);
    EXPECT_EQ(top->n_outlet, 1);
    // Base and top being the same node means exactly one entry.
    EXPECT_EQ(stack()->s_base, top);
    // The count comes back in the pointer-sized return value, hence the cast of 1; an empty count
    // compares equal to nullptr.
    EXPECT_EQ(object_method(top, gensym("getsize")), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_attr_getsym(top, gensym("messagesym")), gensym("list"));
    EXPECT_EQ(object_attr_getsym(top, gensym("classsym")), gensym("<none>")) << "no destination yet";
    EXPECT_EQ(object_attr_getsym(top, gensym("breakpoint")), gensym(""));
    EXPECT_EQ(msg_stack_contains_object(&owner->ob), 1);
    message_debug_pop_outlet(s, left);
    EXPECT_EQ(stack()->s_base, nullptr);
    EXPECT_EQ(msg_stack_contains_object(&owner->ob), 0);
}

TEST_F(MsgStack, an_inlet_destination_becomes_its_owner)
{
    port_ob *b = make("b");
    void *in = inlet_new(b, nullptr);
    // Made directly and never pushed, so the test frees the node itself.
    t_msg_stack_node *n = msg_stack_node_new(static_cast<t_object *>(in), gensym("bang"), 0, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->n_dst, &b->ob);
    // The cord is asked for by the inlet it goes in by.
    EXPECT_EQ(n->n_linearg, 1);
    object_free(n);
    n = msg_stack_node_new(&b->ob, gensym("bang"), 0, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->n_linearg, 0);
    object_free(n);
}

TEST_F(MsgStack, zero_whenever_it_empties_and_modified_only_for_counted_clients)
{
    std::vector<std::string> heard;
    listener *l = new_listener(&heard);
    t_object *s = msg_stack_current();
    ASSERT_EQ(object_attach_byptr(l, s), ERR_NONE);
    port_ob *b = make("b");
    void *o = outlet_to(b);
    g_zov_trace.store(1);
    outlet_bang(o);
    EXPECT_EQ(heard, (std::vector<std::string>{"zero"}));
    heard.clear();
    // Being attached is enough to hear "zero", but "modified" is sent only while a client is
    // counted. The same bang that gave one notice before now gives three more ahead of it.
    object_method(s, gensym("addclient"));
    outlet_bang(o);
    object_method(s, gensym("removeclient"));
    EXPECT_EQ(heard, (std::vector<std::string>{"modified", "modified", "modified", "zero"}));
    // Detached before it is freed, so the stack, which lives on after this test, keeps no link to
    // it.
    object_detach_byptr(l, s);
    object_free(l);
}

TEST_F(MsgStack, a_break_stops_before_the_receiver_and_continue_goes_on)
{
    patcher_with_cords &p = patcher_;
    p.set_tracing(1);
    port_ob *b = make("b");
    fake_cord *cord = p.hold(b);
    void *o = outlet_to(b, true);
    bound_run_loop loop;
    std::vector<std::string> seen_in_stop;
    // Runs inside outlet_int, while the message to b is on the stack but not yet delivered. The
    // log is copied here because by the time the send returns it already holds b's entry.
    loop.step = [&](int depth, int) {
        seen_in_stop = g_port_log;
        EXPECT_EQ(depth, 1);
        EXPECT_EQ(msg_debug_intraceloop(), 1);
        EXPECT_EQ(msg_stack_contains_object(&b->ob), 1);
        EXPECT_NE(msg_debug_canstep(), nullptr);
        msg_debug_continue();
    };
    g_zov_trace.store(1);
    outlet_int(o, 5);
    EXPECT_TRUE(seen_in_stop.empty()) << "stopped before the receiver";
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"b int 5"}));
    EXPECT_EQ(p.pulses, (std::vector<long>{1, 0}));
    EXPECT_EQ(msg_debug_intraceloop(), 0);
    (void)cord;
}

// Each stop records how many messages had arrived. Stepping gives 0 before c, then 1 before b,
// although b's connection has no break; continuing gives only the 0.
TEST_F(MsgStack, step_stops_at_the_very_next_message_and_continue_at_the_next_break)
{
    patcher_with_cords &p = patcher_;
    p.set_tracing(1);
    port_ob *b = make("b");
    void *o = outlet_to_two(b);
    std::vector<std::string> stops;
    bound_run_loop loop;
    loop.step = [&](int, int) {
        stops.push_back(std::to_string(g_port_log.size()));
        msg_debug_step();
    };
    g_zov_trace.store(1);
    outlet_bang(o);
    EXPECT_EQ(stops, (std::vector<std::string>{"0", "1"})) << "before c, then before b";
    EXPECT_EQ(stack()->s_breakatnext, 0) << "cleared when the stack emptied";
    stops.clear();
    g_port_log.clear();
    loop.step = [&](int, int) {
        stops.push_back(std::to_string(g_port_log.size()));
        msg_debug_continue();
    };
    outlet_bang(o);
    EXPECT_EQ(stops, (std::vector<std::string>{"0"})) << "only at the break";
    EXPECT_EQ(g_port_log.size(), 2u);
}

TEST_F(MsgStack, sends_during_a_stop_are_held_and_replayed_one_per_event)
{
    patcher_with_cords &p = patcher_;
    p.set_tracing(1);
    port_ob *b = make("b");
    p.hold(b);
    port_ob *d = make("d");
    void *o = outlet_to(b, true);
    void *other = outlet_to(d);
    bound_run_loop loop;
    // Turns 0 and 1 send to d and return without continuing, so the stop goes on and both sends
    // are queued. Turn 2 finds two held and ends the stop.
    loop.step = [&](int, int turn) {
        if (turn < 2) {
            outlet_int(other, turn);
            return;
        }
        EXPECT_EQ(object_method(debugqueue_getinstance(), gensym("getsize")), reinterpret_cast<void *>(2));
        msg_debug_continue();
    };
    g_zov_trace.store(1);
    outlet_bang(o);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"b bang"}));
    sched_dequeue(); // the first replay; its own end queues the next
    sched_dequeue();
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"b bang", "d int 0", "d int 1"}));
    EXPECT_EQ(object_method(debugqueue_getinstance(), gensym("getsize")), nullptr);
}

TEST_F(MsgStack, abort_skips_the_rest_of_the_stopped_send)
{
    patcher_with_cords &p = patcher_;
    p.set_tracing(1);
    port_ob *b = make("b");
    void *o = outlet_to_two(b);
    bound_run_loop loop;
    loop.step = [](int, int) { msg_debug_abort(); };
    g_zov_trace.store(1);
    outlet_bang(o);
    EXPECT_TRUE(g_port_log.empty());
    EXPECT_EQ(s_msg_debug_wantabort.load(), 0) << "cleared with the outermost send";
    // With tracing off the break on c's connection no longer stops, so both messages arrive in
    // this one send.
    g_zov_trace.store(0);
    outlet_bang(o);
    EXPECT_EQ(g_port_log.size(), 2u) << "the next event runs normally";
}

TEST_F(MsgStack, autocontinue_runs_the_event_out_and_switches_tracing_off)
{
    patcher_.set_tracing(1);
    port_ob *b = make("b");
    void *o = outlet_to_two(b);
    // The second connection in the list is b's. With both marked, a count of one stop shows that
    // autocontinue passes over later breaks too.
    outlet_cast(o)->o_connections->d_next->d_flags |= 2; // b would break as well
    int stops = 0;
    bound_run_loop loop;
    loop.step = [&](int, int) {
        ++stops;
        msg_debug_autocontinue();
    };
    g_zov_trace.store(1);
    outlet_bang(o);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(g_port_log.size(), 2u);
    EXPECT_EQ(g_zov_trace.load(), 0);
    EXPECT_EQ(stack()->s_autocontinue, 0);
}

TEST_F(MsgStack, deleting_the_connection_during_a_stop_aborts_the_send)
{
    patcher_.set_tracing(1);
    port_ob *b = make("b");
    void *o = outlet_to_two(b);
    // Read before the send, because once the connection is removed the head is no longer c's.
    auto *c = static_cast<port_ob *>(outlet_cast(o)->o_connections->d_x1);
    bound_run_loop loop;
    loop.step = [&](int, int) {
        // Removes the very connection the send is stopped on. The continue that follows ends the
        // stop but doesn't revive the send.
        outlet_rm(o, c);
        msg_debug_continue();
    };
    g_zov_trace.store(1);
    outlet_bang(o);
    EXPECT_TRUE(g_port_log.empty()) << "neither c, now gone, nor b after it";
    EXPECT_EQ(s_msg_debug_wantabort.load(), 0);
}

TEST_F(MsgStack, no_stop_without_a_cord_or_a_break)
{
    patcher_with_cords &p = patcher_;
    p.set_tracing(1);
    port_ob *b = make("b");
    // Puts b in the patcher without a cord, so the break on its connection has nothing to stop at
    // and the message goes straight through.
    p.hold(b, false);
    void *o = outlet_to(b, true);
    bound_run_loop loop;
    int stops = 0;
    loop.step = [&](int, int) {
        ++stops;
        msg_debug_continue();
    };
    g_zov_trace.store(1);
    outlet_bang(o);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"b bang"}));
}

TEST_F(MsgStack, illustration_steps_by_itself_and_pause_holds_it)
{
    patcher_with_cords &p = patcher_;
    // Mode 2 illustrates: it stops at a connection that has no break set, and the stop can end
    // without a call from the callback.
    p.set_tracing(2);
    port_ob *b = make("b");
    fake_cord *cord = p.hold(b);
    cord->pulsationtime = -1; // already past its deadline
    void *o = outlet_to(b);
    bound_run_loop loop;
    int turns = 0;
    loop.step = [&](int, int) { ++turns; };
    g_zov_trace.store(1);
    outlet_bang(o);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"b bang"}));
    EXPECT_LT(turns, 1000) << "the poll stepped on";
    EXPECT_EQ(p.pulses.front(), 2) << "an illustration pulses with 2";

    // Paused, the stop waits for continue.
    p.pulses.clear();
    int last_turn = -1;
    loop.step = [&](int, int turn) {
        last_turn = turn;
        // Paused on the first turn, before the poll can step on. The stop then lasts through turn
        // 20, where continue ends it.
        if (turn == 0) {
            msg_debug_pause();
            EXPECT_EQ(msg_debug_illustrationpaused(), 1);
        }
        if (turn == 20)
            msg_debug_continue();
    };
    outlet_bang(o);
    EXPECT_EQ(last_turn, 20);
    EXPECT_EQ(stack()->s_paused, 0) << "continue clears the pause";
    EXPECT_EQ(p.pulses, (std::vector<long>{2, 1, 0, 0}));
}

} // namespace
