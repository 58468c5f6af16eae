/*
 * Checks how boxes change places in their patcher's box list, which runs from the back box at
 * index 0 to the front one. A fixture makes two background boxes and three plain ones, and the
 * tests move them and compare return codes, indexes or the whole list. The last two tests ask for
 * a move while the list is being walked: the move is accepted at once but waits until the low
 * priority queue is pumped.
 */
#include "zov/jbox.h"

#include "core/object/messages/dispatch.h"
#include "support/patcher_fixture.h"
#include "zov/linklist.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zov_test::patcher_fixture;

// Two background boxes at the back, then three others: bg0 bg1 a b c.
class jbox_order_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("jboxorderplain", 0);
        zov_test::test_box_class("jboxorderbg", JBOX_BACKGROUND);
        // The boxes are made front to back because a new box enters its layer at the back: c, b, a
        // gives a b c, and bg1, bg0 then go behind them.
        c = p.make("jboxorderplain");
        b = p.make("jboxorderplain");
        a = p.make("jboxorderplain");
        bg1 = p.make("jboxorderbg");
        bg0 = p.make("jboxorderbg");
        ASSERT_EQ(p.boxes(), (std::vector<t_jbox *>{bg0, bg1, a, b, c}));
    }
    long index(t_jbox *x) const { return linklist_objptr2index(p.record()->p_boxes, x); }

    patcher_fixture p{1};
    t_jbox *bg0 = nullptr, *bg1 = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(jbox_order_test, background_boxes_stay_behind_the_others)
{
    EXPECT_EQ(jbox_bringtofront(bg0), 0);
    // The front of the background layer is index 1, not 4, since bg0 may not pass a plain box.
    EXPECT_EQ(index(bg0), 1);
    EXPECT_EQ(jbox_sendtoback(c), 0);
    EXPECT_EQ(index(c), 2);
    // The list is now bg1 bg0 c a b, so bg0 has only plain boxes ahead and c only background ones
    // behind.
    EXPECT_EQ(jbox_canmoveforward(bg0), 0);
    EXPECT_EQ(jbox_canmoveforward(bg1), 1);
    EXPECT_EQ(jbox_canmovebackward(c), 0);
    EXPECT_EQ(jbox_canmovebackward(a), 1);
}

TEST_F(jbox_order_test, forward_and_backward_move_one_place_within_the_layer)
{
    zov_test::recording_view *v = p.add_view();
    EXPECT_EQ(jbox_bringforward(bg1), 0);
    EXPECT_EQ(p.boxes(), (std::vector<t_jbox *>{bg0, bg1, a, b, c}));
    EXPECT_EQ(jbox_bringforward(a), 0);
    EXPECT_EQ(p.boxes(), (std::vector<t_jbox *>{bg0, bg1, b, a, c}));
    // b already stands first of the plain boxes at index 2, so the call returns 0 and moves
    // nothing. bg0 at index 0 has no box behind it at all, which gives -1.
    EXPECT_EQ(jbox_sendbackward(b), 0);
    EXPECT_EQ(p.boxes(), (std::vector<t_jbox *>{bg0, bg1, b, a, c}));
    EXPECT_EQ(jbox_sendbackward(bg0), -1);
    // Three words match the three calls that returned 0, two of which left the order as it was.
    EXPECT_EQ(*v->words, (std::vector<std::string>{"zorder", "zorder", "zorder"}));
}

TEST_F(jbox_order_test, ordering_against_no_other_box_goes_to_the_ends)
{
    // With a null box, ordering before goes to the front of the list and ordering after goes to
    // the back of the box's own layer.
    EXPECT_EQ(jbox_orderbefore(a, nullptr), 0);
    EXPECT_EQ(index(a), 4);
    EXPECT_EQ(jbox_orderafter(a, nullptr), 0);
    EXPECT_EQ(index(a), 2);
    EXPECT_EQ(jbox_orderafter(a, c), 0);
    EXPECT_EQ(p.boxes(), (std::vector<t_jbox *>{bg0, bg1, b, c, a}));
    EXPECT_EQ(jbox_orderincrement(a), -1);
    EXPECT_EQ(jbox_orderdecrement(bg0), -1);
    EXPECT_EQ(jbox_orderdecrement(a), 0);
    EXPECT_EQ(p.boxes(), (std::vector<t_jbox *>{bg0, bg1, b, a, c}));
}

struct walk {
    t_jbox *mover;
    long result;
};

long move_during_walk(t_jbox *x, walk *w)
{
    if (x == w->mover)
        w->result = jbox_bringtofront(x);
    return 0;
}

TEST_F(jbox_order_test, a_move_during_a_walk_waits_for_the_low_priority_queue)
{
    // The result starts at -2, so the 0 checked below can only come from the callback having
    // reached a.
    walk w{a, -2};
    linklist_funall(p.record()->p_boxes, fn_cast<method>(move_during_walk), &w);
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(index(a), 2);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(index(a), 4);
}

TEST_F(jbox_order_test, freeing_the_box_drops_its_waiting_move)
{
    walk w{b, -2};
    linklist_funall(p.record()->p_boxes, fn_cast<method>(move_during_walk), &w);
    // b is freed between asking for the move and pumping the queue, so the queue must no longer
    // hold the box when it runs.
    object_free(b);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(p.boxes(), (std::vector<t_jbox *>{bg0, bg1, a, c}));
}

}
