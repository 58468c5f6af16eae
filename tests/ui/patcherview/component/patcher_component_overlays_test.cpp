// Marks the patcher component lays over its canvas: tinges over boxes and
// ports that fade and delete themselves (or go with the component), the
// pulsing palette target, the cords highlighted at a port, and the colour
// of the selection.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "support/message_loop_wait.h"
#include "ui/patcherview/component/patcher_component_listener.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using tinge_ptr = juce::Component::SafePointer<TingeComponent>;

// Exercises the marks that a patcher view lays over its canvas and checks where they sit, how long
// they live and which cords they pick out. Tests that need boxes and cords make them before
// opening the view, then act on the view's component through pc(v). The helpers read tinges back
// from the children of the tools layer, so a fading tinge still counts after the component has
// stopped keeping it. Because tinges can delete themselves, tests that outlive one hold it in a
// tinge_ptr, which turns null on deletion, and pump the message loop while they wait.
class patcher_component_overlays_test : public zov_test::view_drawing_test {
protected:
    // Copies the pointers into a vector of its own, so that callers may delete the tinges while
    // looping over the result: a deleted component leaves its parent's child list, which would
    // upset a loop over the layer itself.
    static std::vector<TingeComponent *> tinges_shown(t_object *v)
    {
        std::vector<TingeComponent *> out;
        for (juce::Component *c : pc(v)->getToolsLayer()->getChildren())
            if (auto *t = dynamic_cast<TingeComponent *>(c))
                out.push_back(t);
        return out;
    }
    // Gives the bounds in canvas units and in the child order of the layer, so a test can compare
    // them with a literal list, and an empty list means that no tinge is shown.
    static std::vector<juce::Rectangle<double>> tinge_rects(t_object *v)
    {
        std::vector<juce::Rectangle<double>> out;
        for (TingeComponent *t : tinges_shown(v))
            out.push_back(t->getTargetBoundsCanvasRelative());
        return out;
    }
};

TEST_F(patcher_component_overlays_test, a_structured_tinge_covers_a_box_or_one_of_its_ports)
{
    t_object *b = box("vdt_box", "40 30 60 24");
    t_object *v = view(false);
    // Filled in relative to the box, which is why the rows below add the box's corner (40, 30) to
    // them.
    t_rect inlet{}, outlet{};
    jbox_ioplacement(reinterpret_cast<t_jbox *>(b), nullptr, 1, &inlet, nullptr, 0);
    jbox_ioplacement(reinterpret_cast<t_jbox *>(b), nullptr, 0, &outlet, nullptr, 1);
    struct row {
        const char *name;
        int hit;
        long index;
        std::vector<juce::Rectangle<double>> expected;
    };
    // A tinge reaches 4 units past its target on each side: the box at 40 30 60 24 gives x 40 - 4
    // = 36, y 30 - 4 = 26, width 60 + 8 = 68 and height 24 + 8 = 32. Hits 0, 5 and 6 tinge nothing
    // even though a box is passed along, and so does an inlet index past the last one.
    const row rows[] = {
        {"nothing", 0, 0, {}},
        {"a cord", 5, 0, {}},
        {"a locked cord", 6, 0, {}},
        {"the box", 1, 0, {{36, 26, 68, 32}}},
        {"the box frame", 7, 0, {{36, 26, 68, 32}}},
        {"the second inlet", 2, 1, {{40 + inlet.x - 4, 30 + inlet.y - 4, inlet.width + 8, inlet.height + 8}}},
        {"the first outlet", 3, 0, {{40 + outlet.x - 4, 30 + outlet.y - 4, outlet.width + 8, outlet.height + 8}}},
        {"an inlet it lacks", 2, 5, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        pc(v)->structuredTinge(r.hit, b, r.index);
        EXPECT_EQ(tinge_rects(v), r.expected);
        // Each row must start from an empty layer, or the tinge of the row before would show up in
        // the next list.
        for (TingeComponent *t : tinges_shown(v))
            delete t;
    }
}

TEST_F(patcher_component_overlays_test, a_kept_tinge_fades_once_and_a_negative_time_removes_it_at_once)
{
    t_object *v = view(false);
    // The last argument asks for a kept tinge, which stays put until fadeTingeAndDelete is called
    // for it, and is the case in which the pointer is returned.
    tinge_ptr kept = pc(v)->tinge({10, 10, 30, 20}, false, false, false, true);
    ASSERT_NE(kept.getComponent(), nullptr);
    EXPECT_FLOAT_EQ(kept->getOpacity(), 0.5f);
    EXPECT_FALSE(kept->isFading());
    // With a time of 0 the fading starts at once, but the tinge lives on until the message loop
    // runs. The component drops it from getTinges right here.
    pc(v)->fadeTingeAndDelete(kept, 0);
    EXPECT_TRUE(kept->isFading());
    EXPECT_TRUE(pc(v)->getTinges().empty());
    // A second call finds it no longer kept and leaves its fading alone.
    pc(v)->fadeTingeAndDelete(kept, -1);
    // The -1 would have deleted a tinge that was still kept, as it does to the next one below.
    EXPECT_NE(kept.getComponent(), nullptr);
    // It fades out in 0.05 steps and deletes itself.
    EXPECT_TRUE(zov_test::pump_until([&] { return kept == nullptr; }, 10000));

    tinge_ptr now = pc(v)->tinge({10, 10, 30, 20}, true, false, false, true);
    pc(v)->fadeTingeAndDelete(now, -1);
    EXPECT_EQ(now.getComponent(), nullptr);
    EXPECT_TRUE(tinges_shown(v).empty());
}

TEST_F(patcher_component_overlays_test, timed_tinges_delete_themselves_and_survivors_go_with_the_component)
{
    t_object *v = view(false);
    // A timed tinge is not handed out, as it deletes itself, so the test has to find it through
    // the layer.
    EXPECT_EQ(pc(v)->tinge({10, 10, 30, 20}, false, false, false, false), nullptr);
    // Stops the test here when there is no tinge, since front() of an empty vector is undefined.
    ASSERT_EQ(tinges_shown(v).size(), 1u);
    tinge_ptr timed = tinges_shown(v).front();
    EXPECT_FALSE(timed->isFading());
    EXPECT_TRUE(zov_test::pump_until([&] { return timed == nullptr; }, 10000));

    // One still waiting, one kept and one fading when the view goes: all three go with it.
    pc(v)->tinge({10, 10, 30, 20}, true, false, false, false);
    pc(v)->tinge({50, 10, 30, 20}, false, false, false, true);
    TingeComponent *fading = pc(v)->tinge({90, 10, 30, 20}, false, false, false, true);
    pc(v)->fadeTingeAndDelete(fading, 0);
    // Safe pointers are taken while the tinges live; raw ones could not be checked after the view
    // is freed. The size check that follows keeps the last loop from passing on an empty list.
    std::vector<tinge_ptr> left;
    for (TingeComponent *t : tinges_shown(v))
        left.emplace_back(t);
    ASSERT_EQ(left.size(), 3u);
    // Empties the fixture's list first, because this test frees the view itself.
    views.clear();
    object_free(v);
    for (const tinge_ptr &t : left)
        EXPECT_EQ(t.getComponent(), nullptr);
}

TEST_F(patcher_component_overlays_test, the_palette_target_is_one_at_a_time_and_pulses_between_bounds)
{
    t_object *v = view(false);
    pc(v)->showTarget(30, 40);
    // The second call must leave a single target, at the new place, not add another one beside it.
    pc(v)->showTarget(60, 50);
    PaletteTargetComponent *t = pc(v)->getTargetComponent();
    ASSERT_NE(t, nullptr);
    int targets = 0;
    for (juce::Component *c : pc(v)->getToolsLayer()->getChildren())
        targets += dynamic_cast<PaletteTargetComponent *>(c) != nullptr;
    EXPECT_EQ(targets, 1);
    // The point given is the top left corner of a 20 by 20 square, not its centre.
    EXPECT_EQ(t->getTargetBoundsCanvasRelative(), (juce::Rectangle<double>(60, 50, 20, 20)));
    // Up by 0.1 to 0.8, down to 0.2, up again.
    const float expected[] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.3f};
    EXPECT_FLOAT_EQ(t->getOpacity(), 0.2f);
    for (float e : expected) {
        // Stepped by hand with no message loop running in between, so the values come in a fixed
        // sequence. The tolerance allows for the rounding that builds up as 0.1 is added and taken
        // away in float.
        t->step();
        EXPECT_NEAR(t->getOpacity(), e, 1e-5);
    }
    // A zero first argument hides the target, so t must not be used after this line.
    object_method(v, gensym("showtarget"), reinterpret_cast<void *>(0L), nullptr, nullptr);
    EXPECT_EQ(pc(v)->getTargetComponent(), nullptr);
}

TEST_F(patcher_component_overlays_test, the_cords_of_a_port_are_highlighted_until_the_next_call)
{
    t_object *a = box("vdt_box", "10 10 40 20");
    t_object *b = box("vdt_box", "10 80 40 20");
    t_object *c = box("vdt_box", "90 80 40 20");
    // Outlet 0 of a feeds both b and inlet 1 of c, while inlet 0 of c takes its cord from b. Each
    // port tested below therefore has its own set of cords.
    t_object *ab = connect(a, 0, b, 0);
    t_object *ac = connect(a, 0, c, 1);
    t_object *bc_cord = connect(b, 1, c, 0);
    t_object *v = view(false);
    // Reads the highlight from the cord's mouse-over state, which the component sets here without
    // any pointer moving.
    auto over = [&](t_object *cord) { return pc(v)->getPatchlineComponent(cord)->isMouseOver(); };
    pc(v)->hiliteConnectedLines(a, 0, true);
    std::vector<t_object *> lit = pc(v)->getHilitedLines();
    // Both lists are sorted by address, because the order in which cords are highlighted is not
    // part of what is checked.
    std::sort(lit.begin(), lit.end());
    std::vector<t_object *> both{ab, ac};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(lit, both);
    EXPECT_TRUE(over(ab) && over(ac));
    EXPECT_FALSE(over(bc_cord));
    // An inlet: only its cord; the outlet's go dark.
    pc(v)->hiliteConnectedLines(c, 0, false);
    EXPECT_EQ(pc(v)->getHilitedLines(), std::vector<t_object *>{bc_cord});
    EXPECT_FALSE(over(ab) || over(ac));
    // A port without cords, and index -1, clear and highlight nothing.
    pc(v)->hiliteConnectedLines(a, 1, true);
    EXPECT_TRUE(pc(v)->getHilitedLines().empty());
    EXPECT_FALSE(over(bc_cord));
    pc(v)->hiliteConnectedLines(a, 0, true);
    pc(v)->hiliteConnectedLines(nullptr, -1, true);
    EXPECT_TRUE(pc(v)->getHilitedLines().empty());
    EXPECT_FALSE(over(ab));
    // A highlighted cord that goes is forgotten.
    pc(v)->hiliteConnectedLines(a, 0, true);
    // Freed while highlighted: the list must drop this cord and keep the other, or it would hold a
    // dangling pointer.
    object_free(ab);
    EXPECT_EQ(pc(v)->getHilitedLines(), std::vector<t_object *>{ac});
}

// The pointer over a port lights its cords until it leaves; with the
// command key held nothing lights.
TEST_F(patcher_component_overlays_test, the_cords_of_the_port_under_the_pointer_light_up_while_it_stays)
{
    t_object *a = box("vdt_box", "10 10 40 20");
    t_object *b = box("vdt_box", "10 80 40 20");
    t_object *c = box("vdt_box", "90 80 40 20");
    t_object *ab = connect(a, 0, b, 0);
    t_object *bc_cord = connect(b, 1, c, 0);
    t_object *v = view(false);
    PatcherComponent *p = pc(v);
    // Called directly with the component and the port, so no mouse events are needed.
    BoxIOComponentListener listener;
    listener.mouseEnterOutletArea(p, p->getBoxComponent(a), 0);
    EXPECT_EQ(p->getHilitedLines(), std::vector<t_object *>{ab});
    listener.mouseExitOutletArea(p, p->getBoxComponent(a), 0);
    EXPECT_TRUE(p->getHilitedLines().empty());
    EXPECT_FALSE(p->getPatchlineComponent(ab)->isMouseOver());
    listener.mouseEnterInletArea(p, p->getBoxComponent(c), 0);
    EXPECT_EQ(p->getHilitedLines(), std::vector<t_object *>{bc_cord});
    listener.mouseExitInletArea(p, p->getBoxComponent(c), 0);
    EXPECT_TRUE(p->getHilitedLines().empty());

    // The modifiers are a static of JUCE shared by the whole process, so they are reset straight
    // after the call and before any check.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    listener.mouseEnterOutletArea(p, p->getBoxComponent(a), 0);
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_TRUE(p->getHilitedLines().empty());
}

TEST_F(patcher_component_overlays_test, the_colour_of_the_selection_is_the_first_cords_else_the_first_boxs)
{
    t_object *a = box("vdt_box", "10 10 40 20");
    t_object *b = box("vdt_box", "10 80 40 20");
    t_object *cord = connect(a, 0, b, 0);
    t_jrgba red{1, 0, 0, 1};
    ASSERT_EQ(object_attr_setjrgba(cord, gensym("patchlinecolor"), &red), ERR_NONE);
    t_object *v = view(false);
    t_jrgba got{};
    EXPECT_EQ(pc(v)->getColorOfSelection(&got), 0);
    // The box is selected along with the cord, so that red, set on the cord alone, shows which of
    // them is asked first.
    select_boxes(v, {a});
    select_cords(v, {cord});
    EXPECT_EQ(pc(v)->getColorOfSelection(&got), 1);
    EXPECT_DOUBLE_EQ(got.red, 1);
    EXPECT_DOUBLE_EQ(got.green, 0);
    EXPECT_DOUBLE_EQ(got.blue, 0);
}

TEST_F(patcher_component_overlays_test, pictures_of_tinges_the_target_and_highlighted_cords)
{
    t_object *a = box("vdt_box", "20 15 50 20");
    t_object *b = box("vdt_box", "20 80 50 20");
    t_object *c = box("vdt_box", "110 80 50 20");
    connect(a, 0, b, 0);
    connect(a, 0, c, 1);
    connect(b, 1, c, 0);
    t_object *v = view(false);
    pc(v)->structuredTinge(1, a, 0);
    zov_test::expect_matches_golden(snapshot(v), goldens(), "tinge_box");
    // Cleared between pictures so that each one holds a single kind of mark.
    for (TingeComponent *t : tinges_shown(v))
        delete t;
    pc(v)->structuredTinge(2, c, 1);
    zov_test::expect_matches_golden(snapshot(v), goldens(), "tinge_inlet");
    for (TingeComponent *t : tinges_shown(v))
        delete t;
    pc(v)->showTarget(120, 20);
    zov_test::expect_matches_golden(snapshot(v), goldens(), "palette_target");
    pc(v)->hideTarget();
    pc(v)->hiliteConnectedLines(a, 0, true);
    zov_test::expect_matches_golden(snapshot(v), goldens(), "cords_highlighted");
}


// Selecting in one view tinges the box in an unlocked view of the other mode;
// a move keeps its tinge until the move ends.
TEST_F(patcher_component_overlays_test, a_selection_tinges_the_box_in_the_view_of_the_other_mode)
{
    // The two rectangles differ, so the tinge tells which one was used: 100 50 40 20 grown by 4 on
    // each side is 96 46 48 28, the box's place in the presentation.
    t_object *b = box("vdt_box", "20 20 40 20", {{"presentation", "1"}, {"presentation_rect", "100 50 40 20"}});
    t_object *editing = view(false);
    t_object *shown = view(false);
    patcherview_set_presentation(shown, 1);
    select_boxes(editing, {b});
    EXPECT_EQ(tinge_rects(shown), (std::vector<juce::Rectangle<double>>{{96, 46, 48, 28}}));
    EXPECT_TRUE(tinge_rects(editing).empty());
    // Removes the tinge of the selection, so that the one found next comes from the move.
    for (TingeComponent *t : tinges_shown(shown))
        delete t;
    object_notify(editing, gensym("startmoveboxes"), nullptr);
    EXPECT_EQ(pc(shown)->getTinges().size(), 1u);
    // Held safely, since the end of the move takes it off the list while it still has to fade.
    tinge_ptr kept = pc(shown)->getTinges().front().get();
    object_notify(editing, gensym("endmoveboxes"), nullptr);
    EXPECT_TRUE(pc(shown)->getTinges().empty());
    ASSERT_NE(kept.getComponent(), nullptr);
    EXPECT_TRUE(kept->isFading());
}

}
