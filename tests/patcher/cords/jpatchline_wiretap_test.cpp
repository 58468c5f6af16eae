/*
 * Exercises watchpoints on patch cords: making, changing and removing them by message or
 * attribute, saving them with the cord, and stopping in the debugger. The fixture links a
 * recording view to the patcher, and heard() returns the cord notifications which that view has
 * logged. Tests call it once after connecting to drop what connecting caused, then again after
 * each step they check. Where messages must be noticed by a watchpoint, the test raises
 * g_zov_trace before it sends.
 */
#include "patcher/cords/jpatchline.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "patcher/record/jpatcher.h"
#include "support/debugger_fixture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/msg_stack.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/wiretap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;
using zov_test::recording_patcherview;
using zov_test::test_box;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Numbers given to object_method travel as pointer-sized arguments.
void *pv(t_atom_long n)
{
    return reinterpret_cast<void *>(n);
}

class jpatchline_wiretap_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The debugger stops only in editor targets.
        zov_test::kernel_init_editor();
        zov_test::test_box_class("tapbox", JBOX_DRAWFIRSTIN, 1, 1);
    }

    void SetUp() override
    {
        view = zov_test::link_view(p.patcher());
        a = box_at(10, 10, "obj-1");
        b = box_at(10, 100, "obj-2");
    }

    void TearDown() override
    {
        // The trace flag is global and the break test leaves it set, so it is cleared here or it
        // would carry over into the next test.
        g_zov_trace.store(0);
        zov_test::free_view(view);
    }

    test_box *box_at(double x, double y, const char *id)
    {
        std::string rect = std::to_string(x) + " " + std::to_string(y) + " 50 20";
        return reinterpret_cast<test_box *>(p.make("tapbox", box_dictionary({{"patching_rect", rect}, {"id", id}})));
    }

    t_jpatchline *connect(test_box *from, test_box *to, long inlet = 0)
    {
        t_atom av[4];
        atom_setobj(av, from);
        atom_setlong(av + 1, 0);
        atom_setobj(av + 2, to);
        atom_setlong(av + 3, inlet);
        t_atom rv;
        object_method_typed(p.patcher(), s("connect"), 4, av, &rv);
        // The new cord is taken from the front of the list, where connect puts it, and not from
        // the message's result. The pointer is therefore the requested cord only if connect
        // succeeded.
        return jpatchline_cast(static_cast<t_object *>(linklist_getindex(p.record()->p_lines, 0)));
    }

    // The distinct line notifications the views heard since the last call
    // (a watchpoint that changes tells its cord as well, so words repeat).
    std::set<std::string> heard()
    {
        // Notifications reach the view through the low priority queue, so the queue is run before
        // the log is read. Clearing the log afterwards makes the next call start from nothing.
        zov_test::pump_low_priority_queue();
        std::vector<std::string> words = zov_test::log_with(view, "linenotify");
        view->log->clear();
        return {words.begin(), words.end()};
    }

    // Gives null while no watchpoint exists, even on a pending cord that already keeps an id and
    // flags for one.
    static t_wiretap *tap_of(t_jpatchline *l)
    {
        return reinterpret_cast<t_wiretap *>(object_attr_getobj(l, s("wiretap")));
    }

    // Returns the id and the flags, which are 0 and 0 after the watchpoint is removed. Given a
    // null pointer, the attribute call allocates the atoms, so they are freed here.
    static std::vector<t_atom_long> info(t_jpatchline *l)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(l, s("wiretap_info"), &ac, &av);
        std::vector<t_atom_long> out;
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getlong(av + i));
        if (av)
            sysmem_freeptr(av);
        return out;
    }

    // Passes on as many values as it is given, none included, so a test can send too few.
    static void set_info(t_jpatchline *l, std::vector<t_atom_long> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setlong(&av[i], values[i]);
        object_attr_setvalueof(l, s("wiretap_info"), static_cast<long>(av.size()), av.data());
    }

    patcher_fixture p;
    recording_patcherview *view = nullptr;
    test_box *a = nullptr;
    test_box *b = nullptr;
};

TEST_F(jpatchline_wiretap_test, a_plugged_cord_makes_updates_and_frees_its_watchpoint)
{
    t_jpatchline *l = connect(a, b);
    ASSERT_NE(l, nullptr);
    heard();
    // The first argument is the watchpoint's id and the second its flags.
    object_method(l, s("addwiretap"), pv(5), pv(WIRETAP_WATCH));
    t_wiretap *tap = tap_of(l);
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(wiretap_get_id(tap), 5);
    EXPECT_EQ(tap->w_line, &l->l_ob);
    EXPECT_EQ(tap->w_dst, &b->box.b_ob);
    EXPECT_EQ(info(l), (std::vector<t_atom_long>{5, WIRETAP_WATCH}));
    EXPECT_TRUE(heard().count("linenotify addwiretap"));

    // A second request changes the flags of the same watchpoint.
    object_method(l, s("addwiretap"), pv(5), pv(WIRETAP_WATCH | WIRETAP_PRINT));
    EXPECT_EQ(tap_of(l), tap);
    EXPECT_EQ(wiretap_get_flags(tap), WIRETAP_WATCH | WIRETAP_PRINT);
    EXPECT_EQ(heard(), std::set<std::string>{"linenotify linechanged"});

    // Disabling clears the flags but keeps the watchpoint and its id, so the info reads 5, 0.
    // Removing it frees the watchpoint and the info reads 0, 0.
    object_method(l, s("disablewiretap"));
    EXPECT_EQ(wiretap_get_flags(tap), 0);
    EXPECT_EQ(info(l), (std::vector<t_atom_long>{5, 0}));
    EXPECT_EQ(heard(), std::set<std::string>{"linenotify linechanged"});

    object_method(l, s("removewiretap"));
    EXPECT_EQ(tap_of(l), nullptr);
    EXPECT_EQ(wiretap_count(), 0);
    EXPECT_EQ(info(l), (std::vector<t_atom_long>{0, 0}));
    EXPECT_EQ(heard(), std::set<std::string>{"linenotify removewiretap"});
}

TEST_F(jpatchline_wiretap_test, wiretap_info_makes_or_removes_and_needs_two_values)
{
    // One assignment to the attribute, whether a watchpoint is left after it, and the id and flags
    // then read back.
    struct row {
        const char *name;
        std::vector<t_atom_long> set;
        bool tapped;
        std::vector<t_atom_long> after;
    };
    // Each row starts from a cord watched as 4, 1.
    const row rows[] = {
        {"id and flags update", {4, 5}, true, {4, 5}},
        {"an id alone keeps a watchpoint", {4, 0}, true, {4, 0}},
        {"zeros remove it", {0, 0}, false, {0, 0}},
        {"one value changes nothing", {0}, true, {4, 1}},
        {"no value changes nothing", {}, true, {4, 1}},
    };
    t_jpatchline *l = connect(a, b);
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Setting 4, 1 again undoes the row before, and makes a new watchpoint after the row that
        // removed it.
        set_info(l, {4, 1});
        ASSERT_NE(tap_of(l), nullptr);
        set_info(l, r.set);
        EXPECT_EQ(tap_of(l) != nullptr, r.tapped);
        EXPECT_EQ(info(l), r.after);
        // The count would also show a second watchpoint left behind by an update.
        EXPECT_EQ(wiretap_count(), r.tapped ? 1 : 0);
    }
}

TEST_F(jpatchline_wiretap_test, a_pending_cord_gets_its_watchpoint_when_connected)
{
    t_atom av[3];
    atom_setobj(av, p.patcher());
    atom_setobj(av + 1, a);
    atom_setlong(av + 2, 0);
    auto *pending = jpatchline_cast(static_cast<t_object *>(object_new_typed(_sym_nobox, s("jpatchline"), 3, av)));
    ASSERT_NE(pending, nullptr);
    heard();
    // The cord has no destination to watch yet, so it just keeps the id and the flags. They can be
    // read back at once, and the watchpoint is made from them when the cord is completed.
    object_method(pending, s("addwiretap"), pv(3), pv(WIRETAP_WATCH));
    EXPECT_EQ(tap_of(pending), nullptr);
    EXPECT_EQ(info(pending), (std::vector<t_atom_long>{3, WIRETAP_WATCH}));
    EXPECT_TRUE(heard().empty()) << "nothing to tell before the watchpoint exists";
    ASSERT_EQ(object_method(pending, s("completeconnection"), b, nullptr), nullptr);
    ASSERT_NE(tap_of(pending), nullptr);
    EXPECT_EQ(wiretap_get_id(tap_of(pending)), 3);
}

TEST_F(jpatchline_wiretap_test, the_watchpoint_is_saved_with_the_cord_and_made_again_from_it)
{
    t_jpatchline *l = connect(a, b);
    t_dictionary *plain = dictionary_new();
    jpatchline_appendtodictionary(l, plain);
    // A cord without a watchpoint writes no watchpoint id.
    EXPECT_FALSE(dictionary_hasentry(plain, s("watchpoint_id")));
    object_free(plain);

    object_method(l, s("addwiretap"), pv(12), pv(WIRETAP_WATCH | WIRETAP_BREAK));
    t_dictionary *saved = dictionary_new();
    jpatchline_appendtodictionary(l, saved);
    t_atom_long id = 0, flags = 0;
    dictionary_getlong(saved, s("watchpoint_id"), &id);
    dictionary_getlong(saved, s("watchpoint_flags"), &flags);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(flags, WIRETAP_WATCH | WIRETAP_BREAK);

    // The old cord goes first, which releases both its connection and the id 12. The saved
    // dictionary holds its own values and outlives the cord.
    object_free(l);
    EXPECT_EQ(wiretap_count(), 0) << "the cord frees its watchpoint";
    t_atom av[2];
    atom_setobj(av, p.patcher());
    atom_setobj(av + 1, saved);
    auto *again = jpatchline_cast(static_cast<t_object *>(object_new_typed(_sym_nobox, s("jpatchline"), 2, av)));
    // The new cord has taken its id and flags from the dictionary by now, so the dictionary can be
    // freed before they are checked.
    object_free(saved);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(tap_of(again), nullptr);
    EXPECT_EQ(wiretap_get_id(tap_of(again)), 12) << "the id freed with the old cord is taken again";
    EXPECT_EQ(wiretap_get_flags(tap_of(again)), WIRETAP_WATCH | WIRETAP_BREAK);
}

TEST_F(jpatchline_wiretap_test, a_watched_cord_keeps_what_passes_and_the_views_hear_of_it)
{
    // The first inlet is the box itself, the second an inlet record: the
    // watchpoint sits on the connection to either.
    for (long inlet : {0L, 1L}) {
        SCOPED_TRACE(inlet);
        // Both rounds send to the same box, so what the first one received is dropped.
        b->received->clear();
        t_jpatchline *l = connect(a, b, inlet);
        ASSERT_NE(l, nullptr);
        object_method(l, s("addwiretap"), pv(0), pv(WIRETAP_WATCH));
        t_wiretap *tap = tap_of(l);
        ASSERT_NE(tap, nullptr);
        heard();
        // The flag is up for this one send, which the watchpoint counts once.
        g_zov_trace.store(1);
        outlet_int(outlet_nth(a, 0), 5);
        g_zov_trace.store(0);
        EXPECT_EQ(b->received->size(), 1u);
        EXPECT_EQ(tap->w_count, 1);
        EXPECT_TRUE(heard().count("linenotify watchpoint_gotmessage"));
        // A watchpoint that changed tells its cord, which tells the views.
        wiretap_redraw();
        EXPECT_EQ(heard(), std::set<std::string>{"linenotify linechanged"});
        // The watchpoint goes with its cord, so the second round starts without one.
        object_free(l);
    }
}

TEST_F(jpatchline_wiretap_test, pulsate_keeps_the_state_for_the_views)
{
    t_jpatchline *l = connect(a, b);
    heard();
    // The state is kept as given and announced for each message, including the one that sets it to
    // 0.
    for (long state : {2L, 3L, 0L}) {
        object_method(l, s("pulsate"), pv(state));
        EXPECT_EQ(l->l_pulsate, state);
        EXPECT_EQ(heard(), std::set<std::string>{"linenotify pulsate"});
    }
}

// The debugger finds the real cord of a stopped send, highlights it, names
// its watchpoint and tells boxes of the sends it holds meanwhile.
TEST_F(jpatchline_wiretap_test, a_break_on_a_cord_stops_there_and_boxes_hear_of_held_sends)
{
    test_box *c = box_at(100, 10, "obj-3");
    test_box *d = box_at(100, 100, "obj-4");
    t_jpatchline *l = connect(a, b);
    // A second pair without a watchpoint, whose send during the stop is the one that gets held.
    connect(c, d);
    object_attr_setchar(p.patcher(), s("tracing"), 1);
    object_method(l, s("addwiretap"), pv(7), pv(WIRETAP_WATCH | WIRETAP_BREAK));
    zov_test::bound_run_loop loop;
    std::vector<long> pulses_in_stop;
    long pending_in_stop = -1;
    // step runs while the debugger is stopped, once for each turn of its loop. Turn 0 reads the
    // highlight and sends 9 from c; the next turn finds that send pending and continues. Without
    // msg_debug_continue the stop would not end.
    loop.step = [&](int, int turn) {
        if (turn == 0) {
            pulses_in_stop.push_back(l->l_pulsate);
            outlet_int(outlet_nth(c, 0), 9); // held while stopped
            return;
        }
        pending_in_stop = jbox_getpendingoutletcallcount(&c->box, 0);
        msg_debug_continue();
    };
    g_zov_trace.store(1);
    // This call returns after the stop has been continued, so the values collected in step are
    // ready for the checks below.
    outlet_int(outlet_nth(a, 0), 5);
    EXPECT_EQ(pulses_in_stop, std::vector<long>{1});
    EXPECT_EQ(pending_in_stop, 1);
    EXPECT_EQ(*b->received, std::vector<std::string>{"int i5"});
    EXPECT_EQ(l->l_pulsate, 0) << "the highlight ends with the stop";
    // Continuing delivers the 5 that was stopped but not the 9 that was held; that one goes out
    // when sched_dequeue runs, and the pending count then falls from 1 to 0.
    EXPECT_TRUE(d->received->empty());
    sched_dequeue();
    EXPECT_EQ(*d->received, std::vector<std::string>{"int i9"}) << "replayed after the traced event";
    EXPECT_EQ(jbox_getpendingoutletcallcount(&c->box, 0), 0);
}

}
