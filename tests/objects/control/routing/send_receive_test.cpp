/*
 * Drives send and receive boxes with real messages and compares the text that the receives'
 * outlets record. A control_box makes the box from its name and arguments, and control_box::take()
 * returns the lines gathered since the last take: the box's prefix and outlet number, the
 * selector, then the typed atoms. Bindings hang on the symbol of the name, which is global, so
 * every test uses an sr_ name of its own. To give a receive its own scheduler, a test points #P at
 * a patcher that stores one under #S while the box is being made, then restores #P.
 */
#include "objects/control/routing/send_receive.h"

#include "objects/control/routing/list_objects.h"
#include "objects/control/routing/through.h"
#include "support/console_capture.h"
#include "support/control_box.h"
#include "support/sched_driver.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/scheduler.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zov_test;

// kernel_init comes before the class registrations, which run once for the suite. pack is
// registered too because the preset test uses it as a receiver that answers with stored state.
class SendReceiveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        send_initclass();
        receive_initclass();
        pack_initclass();
    }
    // The record is shared by all tests, so lines left by a test that stopped early would
    // otherwise show up in the next one.
    void SetUp() override { g_received.clear(); }
};

// The prefixes a and b tell the two receives apart: b was made last and answers first. Since all
// output is taken at the end, the order also shows that one message reaches both receives before
// the next one starts. The short name r must bind just as receive does.
TEST_F(SendReceiveTest, a_send_reaches_every_receive_the_newest_first)
{
    control_box first("receive", {S("sr_both")}, "a");
    control_box second("r", {S("sr_both")}, "b");
    control_box send("send", {S("sr_both")});
    ASSERT_TRUE(first && second && send);
    send.send("bang");
    send.send("int", {L(3)});
    send.send("foo", {F(1.5)});
    EXPECT_EQ(control_box::take(),
              (lines{"b0 bang", "a0 bang", "b0 int i3", "a0 int i3", "b0 foo d1.5", "a0 foo d1.5"}));
}

TEST_F(SendReceiveTest, a_receive_made_later_gets_the_next_send)
{
    control_box send("s", {S("sr_later")});
    send.send("int", {L(1)});
    // A message without a receive is dropped, not kept: the receive made below records the list
    // but not this int.
    EXPECT_EQ(control_box::take(), lines{});
    control_box receive("receive", {S("sr_later")});
    send.send("list", {L(1), L(2)});
    EXPECT_EQ(control_box::take(), lines{"o0 list i1 i2"});
}

TEST_F(SendReceiveTest, a_message_sent_to_the_name_reaches_the_receives)
{
    control_box receive("receive", {S("sr_direct")});
    // The binding is the object in the symbol's s_thing and takes messages directly, without a
    // send box. The temporary vector lives until the end of the full expression, so its data stays
    // valid during the call.
    typedmess(gensym("sr_direct")->s_thing, gensym("float"), 1, std::vector<t_atom>{F(2.5)}.data());
    EXPECT_EQ(control_box::take(), lines{"o0 float d2.5"});
}

// Without a name the box starts unbound and has an inlet, through which set binds it. A set
// without an argument unbinds it again, after which getname answers null instead of the old name.
TEST_F(SendReceiveTest, an_unnamed_receive_has_an_inlet_and_listens_after_set)
{
    control_box send("send", {S("sr_set")});
    control_box receive("receive");
    ASSERT_TRUE(receive);
    EXPECT_EQ(inlet_count(receive.get()), 1);
    send.send("bang");
    EXPECT_EQ(control_box::take(), lines{});
    receive.send("set", {S("sr_set")});
    send.send("bang");
    EXPECT_EQ(control_box::take(), lines{"o0 bang"});
    receive.send("set");
    send.send("bang");
    EXPECT_EQ(control_box::take(), lines{});
    EXPECT_EQ(object_method(receive.get(), gensym("getname")), nullptr);
}

TEST_F(SendReceiveTest, set_moves_a_receive_and_the_same_name_changes_nothing)
{
    control_box a("send", {S("sr_from")});
    control_box b("send", {S("sr_to")});
    control_box receive("receive", {S("sr_from")});
    EXPECT_EQ(inlet_count(receive.get()), 0) << "a named receive shows no inlet";
    // Setting the current name must not attach the box a second time, or int 1 below would be
    // recorded twice. After the move to sr_to, int 2 on the old name is lost and int 3 arrives.
    receive.send("set", {S("sr_from")});
    a.send("int", {L(1)});
    receive.send("set", {S("sr_to")});
    a.send("int", {L(2)});
    b.send("int", {L(3)});
    EXPECT_EQ(control_box::take(), (lines{"o0 int i1", "o0 int i3"}));
    EXPECT_EQ(object_method(receive.get(), gensym("getname")), gensym("sr_to"));
}

// named_receiver occupies the symbol before the boxes are made, so neither can put its binding
// there. Both constructions fail, with one console line each.
TEST_F(SendReceiveTest, a_name_bound_to_another_object_cannot_be_used)
{
    named_receiver taken("sr_taken");
    console_capture console;
    control_box send("send", {S("sr_taken")});
    control_box receive("receive", {S("sr_taken")});
    EXPECT_FALSE(send);
    EXPECT_FALSE(receive);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"sr_taken: already exists", "sr_taken: already exists"}));

    // A failed set has to leave the old binding in place, so a receive does not go deaf because of
    // a wrong name. The console was compared before this point, so what set posts is not checked.
    control_box keeps("receive", {S("sr_kept")});
    keeps.send("set", {S("sr_taken")});
    EXPECT_EQ(object_method(keeps.get(), gensym("getname")), gensym("sr_kept"));
}

// The inner scopes end the boxes one at a time. The entry must survive the receive, because the
// send still uses the binding, and must go with the send, which also has to clear the symbol.
TEST_F(SendReceiveTest, the_instance_table_lists_names_while_a_binding_exists)
{
    t_symbol *name = gensym("sr_listed");
    {
        control_box send("send", {S("sr_listed")});
        EXPECT_TRUE(hashtab_hasentry(through_instancetab(), name));
        {
            control_box receive("receive", {S("sr_listed")});
        }
        EXPECT_TRUE(hashtab_hasentry(through_instancetab(), name));
    }
    EXPECT_FALSE(hashtab_hasentry(through_instancetab(), name));
    EXPECT_EQ(name->s_thing, nullptr);
}

TEST_F(SendReceiveTest, a_receiver_may_free_the_last_send_during_the_send)
{
    t_atom name = S("sr_free");
    // These are plain pointers because the hook frees both boxes itself, in the middle of the
    // send; a scoped holder would still refer to them afterwards.
    auto *send = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("send"), 1, &name));
    auto *receive = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("receive"), 1, &name));
    auto *recorder = static_cast<receiver_ob *>(object_alloc(receiver_class(true)));
    recorder->name = "rec";
    outlet_add(outlet_nth(receive, 0), recorder);
    // The hook runs while the send is still dispatching to the recorder. The binding therefore
    // loses its last users during its own walk and has to stay valid until that walk is over.
    g_hook = [&] {
        object_free(receive);
        object_free(send);
    };
    typedmess(send, gensym("hook"), 0, nullptr);
    g_hook = nullptr;
    EXPECT_EQ(g_received, lines{"rec hook"});
    EXPECT_EQ(gensym("sr_free")->s_thing, nullptr);
    object_free(recorder);
}

// During a preset the _preset symbol holds the binbuf that collects records. The send passes the
// request on to what its receives are connected to, here pack, and the record must name the send
// as its target, so that recalling it goes through the send again.
TEST_F(SendReceiveTest, preset_collects_the_receivers_records_readdressed_to_the_send)
{
    control_box pack("pack", {L(4), L(5)});
    control_box send("send", {S("sr_preset")});
    control_box receive("receive", {S("sr_preset")});
    outlet_add(outlet_nth(receive.get(), 0), pack.get());
    t_binbuf *stored = binbuf_new();
    t_symbol *preset = gensym("_preset");
    preset->s_thing = stored;
    object_method(send.get(), gensym("preset"));
    // The send must leave the caller's binbuf bound when it is done; the test itself then clears
    // the symbol.
    EXPECT_EQ(preset->s_thing, stored);
    preset->s_thing = nullptr;
    long type = 0, stuff = 0;
    t_atom a;
    std::vector<t_atom> got;
    // binbuf_getatom returns nonzero at the end of the data, which stops the loop.
    while (!binbuf_getatom(stored, &type, &stuff, &a))
        got.push_back(a);
    // The object comes first, then the four atoms compared as text below; the sixth atom is
    // covered by the count alone.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].a_w.w_obj, send.get());
    EXPECT_EQ(atoms_text_of(4, got.data() + 1), "s:send s:list i4 i5");
    object_free(stored);
}

TEST_F(SendReceiveTest, receives_in_a_patcher_with_its_own_scheduler_attach_to_its_peer)
{
    t_object *patcher = sched_test_object_new();
    t_object *sched = scheduler_new();
    object_obex_store(patcher, gensym("#S"), sched);
    t_symbol *pound_p = gensym("#P");
    void *was = pound_p->s_thing;
    pound_p->s_thing = patcher;
    // The receive looks up its scheduler while it is made, so #P needs to point at the patcher for
    // this statement only. The outer receive is made after #P is restored and lands on the global
    // scheduler's peer.
    auto inner = std::make_unique<control_box>("receive", std::vector<t_atom>{S("sr_peer")}, "in");
    pound_p->s_thing = was;
    control_box outer("receive", {S("sr_peer")}, "out");
    auto *binding = static_cast<t_through *>(gensym("sr_peer")->s_thing);
    ASSERT_NE(binding, nullptr);
    ASSERT_NE(binding->peers, nullptr);
    EXPECT_EQ(linklist_getsize(binding->peers), 2) << "the global scheduler's peer and the patcher's";

    control_box send("send", {S("sr_peer")});
    send.send("bang");
    EXPECT_EQ(control_box::take(), (lines{"in0 bang", "out0 bang"})) << "peers in the order made; main-thread sends are not handed over";
    // This was the last receive of the patcher's peer, so the peer goes with it. It also has to be
    // gone before the patcher and its scheduler are freed below.
    inner.reset();
    EXPECT_EQ(linklist_getsize(binding->peers), 1);
    object_free(patcher);
    object_free(sched);
}

TEST_F(SendReceiveTest, a_receive_attached_during_a_send_retries_from_the_low_priority_queue)
{
    sched_driver driver;
    control_box send("send", {S("sr_busy")});
    control_box receive("receive", {S("sr_busy")});
    t_object *patcher = sched_test_object_new();
    t_object *sched = scheduler_new();
    object_obex_store(patcher, gensym("#S"), sched);
    std::unique_ptr<control_box> late;
    // The hook runs inside the send, which holds the peer list at that moment. The new receive
    // needs a new peer for the patcher's scheduler, cannot add it now and has to put the
    // attachment off.
    g_hook = [&] {
        t_symbol *pound_p = gensym("#P");
        void *was = pound_p->s_thing;
        pound_p->s_thing = patcher;
        late = std::make_unique<control_box>("receive", std::vector<t_atom>{S("sr_busy")}, "late");
        pound_p->s_thing = was;
    };
    send.send("hook");
    g_hook = nullptr;
    send.send("bang");
    EXPECT_EQ(control_box::take(), (lines{"o0 hook", "o0 bang"})) << "not attached while the send held the list";
    // One step of the driver lets the queued retry run. The send is over by then, so the
    // attachment succeeds and the next bang reaches both.
    driver.advance(1);
    send.send("bang");
    EXPECT_EQ(control_box::take(), (lines{"o0 bang", "late0 bang"}));
    late.reset();
    object_free(patcher);
    object_free(sched);
}

TEST_F(SendReceiveTest, a_receive_that_cannot_attach_twice_says_so)
{
    sched_driver driver;
    control_box send("send", {S("sr_stuck")});
    control_box receive("receive", {S("sr_stuck")});
    auto *binding = static_cast<t_through *>(gensym("sr_stuck")->s_thing);
    t_object *patcher = sched_test_object_new();
    t_object *sched = scheduler_new();
    object_obex_store(patcher, gensym("#S"), sched);
    console_capture console;
    // The read lock is held across both the construction and the step that runs the retry, so the
    // first attempt and the second both find the list busy. The box then reports once and stays
    // unattached, while the older receive goes on working.
    systhread_rwlock_rdlock(binding->peerlock);
    t_symbol *pound_p = gensym("#P");
    void *was = pound_p->s_thing;
    pound_p->s_thing = patcher;
    auto stuck = std::make_unique<control_box>("receive", std::vector<t_atom>{S("sr_stuck")}, "stuck");
    pound_p->s_thing = was;
    driver.advance(1);
    systhread_rwlock_rdunlock(binding->peerlock);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"can't connect receive (probably busy)"});
    send.send("bang");
    EXPECT_EQ(control_box::take(), lines{"o0 bang"});
    stuck.reset();
    object_free(patcher);
    object_free(sched);
}

TEST_F(SendReceiveTest, dblclick_is_labelled_for_the_editor)
{
    for (const char *name : {"send", "receive"}) {
        control_box b(name, {S("sr_label")});
        // The label is an attribute of the method's own object, so it is read from there and not
        // from the box.
        t_object *mo = class_getmethod_object(object_class(b.get()), gensym("dblclick"));
        ASSERT_NE(mo, nullptr) << name;
        EXPECT_EQ(object_attr_getsym(mo, gensym("label")), gensym("Show Others")) << name;
    }
}

TEST_F(SendReceiveTest, assistance_names_the_binding)
{
    control_box send("send", {S("sr_help")});
    control_box receive("receive", {S("sr_help")});
    control_box unnamed("receive");
    char text[512];
    // which is 1 for an inlet and 2 for an outlet; the null after it is index 0. The result is
    // copied, because all calls share one buffer.
    auto assist = [&](const control_box &b, long which) {
        object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(which), nullptr, text);
        return std::string(text);
    };
    EXPECT_EQ(assist(send, 1), "Message to Send to receive sr_help");
    EXPECT_EQ(assist(receive, 1), "set Changes Receive Source (currently sr_help)");
    EXPECT_EQ(assist(receive, 2), "Message Received from send sr_help");
    EXPECT_EQ(assist(unnamed, 1), "set Changes Receive Source (currently not assigned)");
    // The buffer still holds the inlet's text from the call before, so an empty result means the
    // method itself wrote the empty string.
    EXPECT_EQ(assist(unnamed, 2), "");
}

}
