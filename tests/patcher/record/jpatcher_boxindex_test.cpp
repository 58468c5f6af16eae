#include "patcher/record/jpatcher_boxindex.h"

#include "core/object/messages/dispatch.h"
#include "patcher/cords/jpatchline.h"
#include "support/atom_builders.h"
#include "support/patcher_fixture.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zov_test::L;
using zov_test::patcher_fixture;

class jpatcher_boxindex_test : public ::testing::Test {
public:
    void SetUp() override
    {
        zov_test::test_box_class("boxindexplain", JBOX_DRAWFIRSTIN, 0, 1);
        for (int i = 0; i < 8; ++i)
            made.push_back(p.make("boxindexplain"));
    }

    t_object *at(t_atom_long n) { return jpatcher_boxat(p.record(), n); }

    // Every position looked up twice: enough walking to build the array.
    void read_all()
    {
        for (int pass = 0; pass < 2; ++pass)
            for (t_atom_long n = 0; n < static_cast<t_atom_long>(made.size()); ++n)
                at(n);
    }

    // The positions answer the box list's own order, nothing past its ends.
    void expect_list_order(const std::string &after)
    {
        std::vector<t_jbox *> order = p.boxes();
        for (size_t n = 0; n < order.size(); ++n)
            EXPECT_EQ(at(static_cast<t_atom_long>(n)), &order[n]->b_ob) << after << ", position " << n;
        EXPECT_EQ(at(-1), nullptr) << after;
        EXPECT_EQ(at(static_cast<t_atom_long>(order.size())), nullptr) << after;
    }

    long connect_positions(t_atom_long from, t_atom_long to)
    {
        t_atom av[4] = {L(from), L(0), L(to), L(0)};
        method m = zgetfn(p.patcher(), gensym("connect"));
        return fn_cast<long (*)(t_object *, t_symbol *, long, t_atom *)>(m)(p.patcher(), gensym("connect"), 4, av);
    }

    patcher_fixture p{0};
    std::vector<t_jbox *> made; // oldest first
};

TEST_F(jpatcher_boxindex_test, every_change_to_the_box_list_shows_in_the_positions)
{
    struct change {
        const char *name;
        std::function<void(jpatcher_boxindex_test &)> run;
    };
    const change changes[] = {
        {"a new box", [](jpatcher_boxindex_test &t) { t.made.push_back(t.p.make("boxindexplain")); }},
        {"a freed box",
         [](jpatcher_boxindex_test &t) {
             object_free(t.made[3]);
             t.made.erase(t.made.begin() + 3);
         }},
        {"bringtofront", [](jpatcher_boxindex_test &t) { jbox_bringtofront(t.made[1]); }},
        {"sendtoback", [](jpatcher_boxindex_test &t) { jbox_sendtoback(t.made[2]); }},
        {"bringforward", [](jpatcher_boxindex_test &t) { jbox_bringforward(t.made[4]); }},
        {"sendbackward", [](jpatcher_boxindex_test &t) { jbox_sendbackward(t.made[0]); }},
        {"orderbefore", [](jpatcher_boxindex_test &t) { jbox_orderbefore(t.made[0], t.made[5]); }},
        {"orderafter", [](jpatcher_boxindex_test &t) { jbox_orderafter(t.made[5], t.made[1]); }},
        {"a swapped list",
         [](jpatcher_boxindex_test &t) {
             linklist *reversed = linklist_new();
             linklist_flags(reversed, CONTAINER_FLAG_REF);
             for (t_jbox *b : t.p.boxes())
                 linklist_insertindex(reversed, b, 0);
             jpatcher_swapboxlist(t.p.patcher(), reversed);
         }},
    };
    for (const change &c : changes) {
        read_all();
        c.run(*this);
        expect_list_order(c.name);
    }
}

struct walk_free {
    jpatcher_boxindex_test *test;
    t_jbox *trigger; // the box being visited when the other one goes
    t_jbox *victim;
    std::vector<t_object *> seen; // every position, read after the free
};

void *free_during_walk(t_jbox *b, walk_free *w)
{
    if (b != w->trigger || !w->seen.empty())
        return nullptr;
    object_free(w->victim);
    // Read twice: the second pass would come from a rebuilt array.
    t_jpatcher *x = w->test->p.record();
    for (int pass = 0; pass < 2; ++pass) {
        w->seen.clear();
        for (t_atom_long n = 0; n < linklist_getsize(x->p_boxes); ++n)
            w->seen.push_back(jpatcher_boxat(x, n));
    }
    return nullptr;
}

// Inside a walk the freed box keeps its position as an empty slot until the
// walk ends; positions read meanwhile must count it, and drop it after.
TEST_F(jpatcher_boxindex_test, a_removal_waiting_for_a_walk_keeps_its_position_until_the_walk_ends)
{
    read_all();
    std::vector<t_jbox *> before = p.boxes();
    walk_free w{this, before[0], before[1], {}};
    linklist_funall(p.record()->p_boxes, fn_cast<method>(free_during_walk), &w);
    std::vector<t_object *> expected;
    for (t_jbox *b : before)
        expected.push_back(b == before[1] ? nullptr : &b->b_ob);
    EXPECT_EQ(w.seen, expected);
    EXPECT_EQ(at(1), &before[2]->b_ob);
    expect_list_order("after the walk");
}

// Cords written after all their boxes, as files hold them: each names its
// ends by position, newest box first.
TEST_F(jpatcher_boxindex_test, cords_by_position_join_the_boxes_at_those_positions)
{
    const auto n = static_cast<t_atom_long>(made.size());
    for (t_atom_long i = 1; i < n; ++i)
        ASSERT_EQ(connect_positions(n - i, n - 1 - i), 0);
    jbox_sendtoback(made[0]);
    ASSERT_EQ(connect_positions(1, 0), 0); // made[0] is at 0 now, the newest box at 1
    linklist *lines = p.record()->p_lines;
    ASSERT_EQ(linklist_getsize(lines), n);
    auto *last = jpatchline_cast(static_cast<t_object *>(linklist_getindex(lines, 0)));
    EXPECT_EQ(last->l_box1, &made.back()->b_ob);
    EXPECT_EQ(last->l_box2, &made[0]->b_ob);
    for (t_atom_long i = 1; i < n; ++i) {
        auto *l = jpatchline_cast(static_cast<t_object *>(linklist_getindex(lines, n - i)));
        EXPECT_EQ(l->l_box1, &made[static_cast<size_t>(i - 1)]->b_ob) << "cord " << i;
        EXPECT_EQ(l->l_box2, &made[static_cast<size_t>(i)]->b_ob) << "cord " << i;
    }
}

#ifndef NDEBUG
// The safety net: a change made behind the serial's back stops the
// program at the next lookup instead of joining a wrong box.
TEST_F(jpatcher_boxindex_test, a_change_the_serial_missed_stops_the_lookup)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    read_all();
    ASSERT_EQ(at(0), &made.back()->b_ob);
    EXPECT_DEATH(
        {
            linklist_swap(p.record()->p_boxes, 0, 1);
            at(0);
        },
        "");
}
#endif

}
