/*
 * Works on the binding behind a name directly, without send or receive boxes. A recorder behind an
 * outlet is attached for one scheduler, and messages are sent on behalf of another. On the main
 * thread a send is dispatched at once; from a thread marked as a timer thread it waits for the
 * receiver's scheduler. Receivers are removed before the binding is detached, and hooks that
 * remove them in mid-send show that the list of peers survives this.
 */
#include "objects/control/routing/through.h"

#include "core/sched/system/systhread.h"
#include "support/control_box.h"
#include "zov/scheduler.h"
#include "zov/systimer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace zov_test;

// The binding, the recorder, its outlet and two schedulers are made anew for every test. attached
// records whether the outlet is still on the binding, so that TearDown removes it exactly when a
// test has not done so.
class ThroughTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        through_initclass();
    }
    void SetUp() override
    {
        g_received.clear();
        binding = through_new(gensym("th_test"));
        ASSERT_NE(binding, nullptr);
        recorder = static_cast<receiver_ob *>(object_alloc(receiver_class(true)));
        recorder->name = "rec";
        port = outlet_new(nullptr, nullptr);
        outlet_add(port, recorder);
        theirs = scheduler_new();
        mine = scheduler_new();
        // The clocks differ on purpose: a message due at 100 has taken the sender's time, while
        // one stamped by the receiver's clock would be due at 40.
        scheduler_settime(theirs, 40);
        scheduler_settime(mine, 100);
    }
    void TearDown() override
    {
        // Hooks capture locals of the test by reference, so one left over after a failed assertion
        // must not be called any more.
        g_hook = nullptr;
        if (attached)
            through_rm(binding, theirs, port);
        through_detach(binding);
        object_free(port);
        object_free(recorder);
        object_free(theirs);
        object_free(mine);
    }

    // Sends from a thread that runs the sender's scheduler.
    void send_from_timer_thread(long flags, int count, through_completion done = nullptr, void *arg = nullptr)
    {
        // The mark belongs to the thread that sets it, so it is made inside the new thread. Each
        // atom lives for one pass of the loop, and the thread has ended before anything is
        // dispatched, so a waiting message has to hold its own values.
        std::thread sender([&] {
            systhread_marktimerthread();
            for (int i = 1; i <= count; ++i) {
                t_atom a = L(i);
                through_scheduler_sendit_extended(binding, mine, nullptr, flags, gensym("int"), 1, &a, done, arg);
            }
        });
        // Joining first lets the tests read the record and the counters without a race.
        sender.join();
    }

    void attach()
    {
        ASSERT_EQ(through_add(binding, theirs, port), 0);
        attached = true;
    }

    t_through *binding = nullptr;
    receiver_ob *recorder = nullptr;
    void *port = nullptr;
    t_object *theirs = nullptr;
    t_object *mine = nullptr;
    bool attached = false;
};

void count_call(void *arg)
{
    ++*static_cast<int *>(arg);
}

TEST_F(ThroughTest, a_send_from_another_scheduler_is_dispatched_by_the_receivers_at_the_senders_time)
{
    attach();
    send_from_timer_thread(0, 3);
    EXPECT_EQ(g_received, lines{});
    // Running the receiver's clock to 99 delivers nothing; at 100, the sender's time, all three
    // messages come in the order sent.
    scheduler_run(theirs, 99);
    EXPECT_EQ(g_received, lines{});
    scheduler_run(theirs, 100);
    EXPECT_EQ(g_received, (lines{"rec int i1", "rec int i2", "rec int i3"}));
}

TEST_F(ThroughTest, a_send_that_may_not_be_deferred_never_reaches_other_schedulers)
{
    attach();
    // Flag 1 forbids handing the message over, so it is dropped, not delayed: running far past the
    // sender's time brings nothing.
    send_from_timer_thread(1, 2);
    scheduler_run(theirs, 1000);
    EXPECT_EQ(g_received, lines{});
}

TEST_F(ThroughTest, the_completion_runs_once_after_the_last_dispatch)
{
    attach();
    int calls = 0;
    send_from_timer_thread(0, 1, count_call, &calls);
    // The sender has returned, but the message still waits, so the completion must wait too.
    EXPECT_EQ(calls, 0);
    scheduler_run(theirs, 100);
    EXPECT_EQ(calls, 1);

    t_atom a = L(5);
    // Here the completion has run by the time the call returns, without the scheduler being moved
    // on.
    through_scheduler_sendit_extended(binding, mine, nullptr, 0, gensym("int"), 1, &a, count_call, &calls);
    EXPECT_EQ(calls, 2) << "on the main thread nothing is handed over";
    EXPECT_EQ(g_received, (lines{"rec int i1", "rec int i5"}));
}

TEST_F(ThroughTest, the_last_receiver_of_a_peer_may_detach_during_a_send)
{
    attach();
    // The peer loses its last receiver while the send is walking the peers, so its removal has to
    // wait until the walk is done. Clearing attached keeps TearDown from removing the outlet a
    // second time.
    g_hook = [&] {
        through_rm(binding, theirs, port);
        attached = false;
    };
    through_scheduler_sendit(binding, nullptr, nullptr, 0, gensym("hook"), 0, nullptr);
    g_hook = nullptr;
    EXPECT_EQ(g_received, lines{"rec hook"});
    EXPECT_EQ(linklist_getsize(binding->peers), 0) << "removed when the send was over";
    through_scheduler_sendit(binding, nullptr, nullptr, 0, gensym("bang"), 0, nullptr);
    EXPECT_EQ(g_received, lines{"rec hook"});
}

TEST_F(ThroughTest, a_receiver_may_send_through_the_same_name_and_detach_in_the_nested_send)
{
    attach();
    int depth = 0;
    g_hook = [&] {
        // The first call, at depth 1, sends again through the same binding; the nested call, at
        // depth 2, detaches. The outer walk then continues over a peer emptied beneath it, and
        // once both sends are over the peer must be gone.
        if (++depth > 1) {
            through_rm(binding, theirs, port);
            attached = false;
            return;
        }
        through_scheduler_sendit(binding, nullptr, nullptr, 0, gensym("hook"), 0, nullptr);
    };
    through_scheduler_sendit(binding, nullptr, nullptr, 0, gensym("hook"), 0, nullptr);
    g_hook = nullptr;
    EXPECT_EQ(g_received, (lines{"rec hook", "rec hook"}));
    EXPECT_EQ(linklist_getsize(binding->peers), 0);
}

TEST_F(ThroughTest, receivers_without_a_scheduler_use_the_main_binding)
{
    // With a null scheduler the outlet is attached to the binding itself, so no peer list is made
    // and a message to the binding arrives directly.
    ASSERT_EQ(through_add(binding, nullptr, port), 0);
    typedmess(binding, gensym("list"), 2, std::vector<t_atom>{L(1), S("x")}.data());
    through_rm(binding, nullptr, port);
    typedmess(binding, gensym("bang"), 0, nullptr);
    EXPECT_EQ(g_received, lines{"rec list i1 s:x"});
    EXPECT_EQ(binding->peers, nullptr);
}

std::string g_handled;

void *record_handlesend(t_object *, t_symbol *name, t_symbol *s, long ac, t_atom *av)
{
    g_handled = std::string(name->s_name) + " " + s->s_name + " " + atoms_text_of(ac, av);
    return nullptr;
}

TEST_F(ThroughTest, the_sender_object_is_told_of_each_send)
{
    // The static local registers the class once, even if the test is repeated in one process.
    static t_class *c = [] {
        t_class *made = class_new("th_handlesend", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(made, as_method(record_handlesend), "handlesend", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    auto *sender = static_cast<t_object *>(object_alloc(c));
    t_atom a = L(2);
    // Nothing is attached to the binding here, so the sender is told of its send even when no
    // receiver hears it.
    through_scheduler_sendit(binding, nullptr, sender, 0, gensym("int"), 1, &a);
    EXPECT_EQ(g_handled, "th_test int i2");
    object_free(sender);
}

}
