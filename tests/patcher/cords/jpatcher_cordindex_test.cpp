// The cords at a box stay those a walk of the whole cord list finds, in its
// order, through added, removed and completed cords, a swapped list and a
// freed box; and a moved box updates exactly its own cords.
#include "patcher/cords/jpatcher_cordindex.h"

#include "patcher/record/jpatcher_internal.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zov_test::patcher_fixture;

class jpatcher_cordindex_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("cordindexbox", JBOX_DRAWFIRSTIN, 1, 2);
        for (double x : {10.0, 100.0, 200.0, 300.0})
            boxes.push_back(p.make_at("cordindexbox", x, 10));
    }

    t_object *box(size_t i) const { return &boxes[i]->b_ob; }

    // What a walk of every cord finds for the box.
    std::vector<t_jpatchline *> walked(t_object *b) const
    {
        std::vector<t_jpatchline *> out;
        for (t_jpatchline *l : jpatcher_cords_of(p.record()))
            if (l->l_box1 == b || l->l_box2 == b)
                out.push_back(l);
        return out;
    }

    // Every box, asked twice so that the second answer comes from the index.
    void expect_index_matches_walk(const std::string &step) const
    {
        for (int round = 0; round < 2; ++round)
            for (size_t i = 0; i < boxes.size(); ++i)
                EXPECT_EQ(jpatcher_cords_at(p.record(), box(i)), walked(box(i))) << step << ", box " << i;
    }

    patcher_fixture p;
    std::vector<t_jbox *> boxes;
};

TEST_F(jpatcher_cordindex_test, follows_every_change_to_the_cords)
{
    t_object *pending = nullptr;
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"no cords", [] {}},
        {"a chain", [&] {
             p.cord(boxes[0], boxes[1]);
             p.cord(boxes[1], boxes[2]);
         }},
        {"a second cord between the same boxes",
         [&] { jpatcher_doconnectobj(p.patcher(), box(0), 1, box(1), 0); }},
        {"a cord from a box to itself", [&] { jpatcher_doconnectobj(p.patcher(), box(2), 0, box(2), 1); }},
        {"a pending cord", [&] { pending = p.cord(boxes[3], nullptr); }},
        {"the pending cord completed", [&] { jpatchline_completeconnection(jpatchline_cast(pending), box(0), 0); }},
        {"a cord freed", [&] { object_free(jpatcher_getpatchline(p.patcher(), box(0), 0, box(1), 0)); }},
        {"the list swapped for its reverse",
         [&] {
             linklist *reversed = linklist_new();
             for (t_jpatchline *l : jpatcher_cords_of(p.record()))
                 linklist_insertindex(reversed, &l->l_ob, 0);
             jpatcher_swaplinelist(p.patcher(), reversed);
         }},
        {"a box freed with its cords",
         [&] {
             object_free(box(1));
             boxes.erase(boxes.begin() + 1);
         }},
    };
    for (const auto &[name, act] : steps) {
        act();
        expect_index_matches_walk(name);
    }
}

TEST_F(jpatcher_cordindex_test, a_moved_box_updates_its_own_cords_only)
{
    zov_test::recording_patcherview *view = zov_test::link_view(p.patcher());
    p.cord(boxes[0], boxes[1]);
    p.cord(boxes[2], boxes[3]);
    zov_test::pump_low_priority_queue();
    const auto updated_by_moving = [&](size_t i) {
        view->log->clear();
        const t_rect r = boxes[i]->b_patching_rect;
        jbox_setrect(boxes[i], _sym_patching_rect, r.x, r.y + 5, r.width, r.height);
        zov_test::pump_low_priority_queue();
        return zov_test::log_with(view, "linenotify").size();
    };
    // Three moves: the first walks, the second builds the index, the third reads it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(updated_by_moving(0), 1u);
    // A cord made after the index was built is found.
    p.cord(boxes[3], boxes[0]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(updated_by_moving(0), 2u);
    EXPECT_EQ(updated_by_moving(2), 1u);
    zov_test::free_view(view);
}

}
