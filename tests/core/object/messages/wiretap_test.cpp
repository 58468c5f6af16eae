/*
 * Puts watchpoints on one connection from a sender's outlet to a receiver, then checks the ids
 * they get, the messages they keep and the console rows they print. Messages sent through the
 * outlet reach the receiver's log in any case, while a watchpoint records them once g_zov_trace is
 * nonzero. That flag and the port log are global, so the fixture resets them around each test.
 */
#include "zov/wiretap.h"

#include "core/object/messages/message_debug.h"
#include "core/object/messages/outlet.h"
#include "support/console_capture.h"
#include "support/port_recorder.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace zov_test;

namespace {

class Wiretap : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // gtest can run suite setup again when tests are repeated in one process; the once flag
        // keeps the kernel from being initialised a second time.
        static std::once_flag once;
        std::call_once(once, [] { zov_core_init(ZOV_TARGET_EDITOR_NODB); });
    }
    void SetUp() override
    {
        g_port_log.clear();
        receiver_ = port_new("r", PORT_ALL);
        sender_ = port_new("s", PORT_ALL);
        out_ = outlet_new(sender_, nullptr);
        outlet_add(out_, receiver_);
    }
    void TearDown() override
    {
        // Tracing goes off first so that a test which turned it on does not affect the next; the
        // watchpoints are then freed before the two ports they were created with.
        g_zov_trace.store(0);
        for (t_wiretap *t : taps_)
            object_free(t);
        object_free(sender_);
        object_free(receiver_);
    }

    t_wiretap *tap(t_atom_long id = 0, long flags = WIRETAP_WATCH)
    {
        t_wiretap *t = wiretap_new(out_, &sender_->ob, &receiver_->ob, receiver_, nullptr, nullptr, id, flags);
        taps_.push_back(t);
        return t;
    }

    std::string last(t_wiretap *t)
    {
        // The getter starts from a zero count and a null pointer and hands back an atom array that
        // this helper has to free.
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(t, gensym("lastmessage"), &ac, &av);
        std::string text = port_atoms(ac, av);
        if (av)
            sysmem_freeptr(av);
        return text;
    }

    std::string history(t_wiretap *t)
    {
        long size = 0;
        char *text = nullptr;
        history_totext_count(t->w_history, t->w_history->h_capacity, 0, &size, &text);
        std::string out = text ? text : "";
        sysmem_freeptr(text);
        return out;
    }

    port_ob *receiver_;
    port_ob *sender_;
    void *out_;
    // Owned by the fixture: a test that frees a watchpoint itself must also erase it here, or
    // TearDown would free it again.
    std::vector<t_wiretap *> taps_;
};

TEST_F(Wiretap, ids_are_the_requested_one_when_free_else_the_lowest_free)
{
    t_wiretap *a = tap();
    EXPECT_EQ(a->w_id, 1);
    t_wiretap *b = tap(3);
    EXPECT_EQ(b->w_id, 3);
    // Ids 1 and 3 are taken by now, so the second request for 3 falls back to 2, and the next
    // call, which asks for no particular id, gets 4.
    EXPECT_EQ(tap(3)->w_id, 2);
    EXPECT_EQ(tap(0)->w_id, 4);
    EXPECT_EQ(wiretap_count(), 4);
    object_free(a);
    taps_.erase(taps_.begin());
    EXPECT_EQ(tap()->w_id, 1) << "free again after its watchpoint";
}

TEST_F(Wiretap, the_list_of_watchpoints_runs_in_id_order)
{
    for (t_atom_long id : {3, 1, 5, 2})
        tap(id);
    std::vector<t_atom_long> ids;
    for (linklistelem *e = s_wiretap_list->l_head; e; e = e->le_next)
        ids.push_back(static_cast<t_wiretap *>(e->le_item)->w_id);
    EXPECT_EQ(ids, (std::vector<t_atom_long>{1, 2, 3, 5}));
}

TEST_F(Wiretap, records_what_passes_only_while_tracing)
{
    t_wiretap *t = tap();
    outlet_bang(out_);
    EXPECT_EQ(t->w_count, 0);
    g_zov_trace.store(1);
    outlet_bang(out_);
    EXPECT_EQ(last(t), "bang");
    t_atom av[2];
    atom_setlong(av, 1);
    atom_setlong(av + 1, 2);
    outlet_anything(out_, gensym("set"), 2, av);
    EXPECT_EQ(last(t), "set 1 2");
    atom_setsym(av, gensym("a"));
    outlet_list(out_, nullptr, 2, av);
    EXPECT_EQ(last(t), "list a 2") << "a list led by a symbol is an anything";
    outlet_int(out_, 7);
    EXPECT_EQ(last(t), "7");
    EXPECT_EQ(t->w_count, 4);
    EXPECT_EQ(history(t), "bang set 1 2 list a 2 7");
    EXPECT_EQ(g_port_log.size(), 5u) << "the receiver got every message";
}

TEST_F(Wiretap, the_history_keeps_the_newest_2048_atoms)
{
    t_history *h = history_new(0);
    ASSERT_EQ(h->h_capacity, 2048);
    for (int i = 0; i < 2050; ++i) {
        t_atom a;
        atom_setlong(&a, i);
        history_append(h, &a);
    }
    // Values 2048 and 2049 replaced 0 and 1, so the oldest atom left is the 2 in slot 2.
    EXPECT_EQ(h->h_start, 2);
    long size = 16;
    char text[16];
    char *p = text;
    history_totext_count(h, 2048, 0, &size, &p);
    // These 15 characters and the closing zero fill the 16 bytes exactly, so the text stops before
    // 10.
    EXPECT_EQ(std::string(text), "2 3 4 5 6 7 8 9");
    object_free(h);
}

TEST_F(Wiretap, print_posts_each_message_as_coming_from_the_watchpoint)
{
    t_wiretap *t = tap(0, WIRETAP_WATCH | WIRETAP_PRINT);
    console_capture console;
    g_zov_trace.store(1);
    outlet_int(out_, 5);
    t_atom a;
    atom_setsym(&a, gensym("x"));
    outlet_anything(out_, gensym("go"), 1, &a);
    ASSERT_EQ(console.rows().size(), 2u);
    std::string cls = object_classname(receiver_)->s_name;
    // An int is printed without a selector, which leaves two spaces before the 5; the message
    // below has "go" in that place.
    EXPECT_EQ(console.rows()[0].text, "(to " + cls + ")  5");
    EXPECT_EQ(console.rows()[1].text, "(to " + cls + ") go x");
    EXPECT_EQ(console.rows()[0].object, t);
    EXPECT_EQ(console.rows()[0].kind, 4);
    EXPECT_EQ(console.rows()[0].flags, 7);
}

} // namespace
