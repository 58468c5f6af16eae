// A group's outline under the pointer: once the view's selection meets the
// group its handles scale the members' places (their sizes too with
// command); the inside of the outline never takes a click from them.
#include "ui/boxgroup/gui/box_group_component.h"

#include "tests/ui/patcherview/shown_view_support.h"
#include "zov/attr.h"
#include "zov/jboxgroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rect = std::vector<double>;

class box_group_scaling_test : public zov_test::shown_view_test {
protected:
    void SetUp() override
    {
        shown_view_test::SetUp();
        jboxgroup_initclass();
    }
    static rect rect_of(t_object *b) { return zov_test::attr_numbers(b, "patching_rect"); }
    // Two boxes 100 apart, grouped in the shown view.
    void grouped(t_object *&a, t_object *&b)
    {
        a = box("vdt_box", "20 20 40 20");
        b = box("vdt_box", "120 20 40 20");
        shown = show(false, 400, 300);
        std::vector<t_atom> members(2);
        atom_setobj(&members[0], a);
        atom_setobj(&members[1], b);
        ASSERT_EQ(jboxgroup_newforpatcherview(v, patcher.patcher(), 2, members.data()), 0);
    }
    PatcherComponent *shown = nullptr;
    BoxGroupComponent *outline(PatcherComponent *pc) const
    {
        for (juce::Component *layer : {pc->getHideWhenDraggingLayer(), pc->getToolsLayer()})
            for (juce::Component *k : layer->getChildren())
                if (auto *o = dynamic_cast<BoxGroupComponent *>(k))
                    return o;
        return nullptr;
    }
};

// Two boxes 100 apart, their group's bottom-right handle dragged to twice the span.
TEST_F(box_group_scaling_test, a_selected_groups_handle_scales_its_members)
{
    const struct {
        juce::ModifierKeys m;
        rect a, b;
    } cases[] = {
        {{}, {20, 20, 40, 20}, {220, 20, 40, 20}},
        {juce::ModifierKeys::commandModifier, {20, 20, 80, 40}, {220, 20, 80, 40}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        t_object *a = nullptr, *b = nullptr;
        grouped(a, b);
        select_boxes(v, {a});
        BoxGroupComponent *o = outline(shown);
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->getWantsRectangles());
        mouse(160, 40, false, c.m);
        mouse(160, 40, true, c.m);
        mouse(230, 50, true, c.m);
        mouse(300, 60, true, c.m);
        mouse(300, 60, false, c.m);
        EXPECT_EQ(rect_of(a), c.a);
        EXPECT_EQ(rect_of(b), c.b);
    }
}

TEST_F(box_group_scaling_test, the_outline_takes_no_click_inside_and_no_handle_unselected)
{
    t_object *other = box("vdt_box", "20 200 40 20");
    t_object *a = nullptr, *b = nullptr;
    grouped(a, b);
    BoxGroupComponent *o = outline(shown);
    ASSERT_NE(o, nullptr);
    // In outline coordinates: the bottom-right handle, and a point between the members.
    const juce::Point<int> handle = o->getLocalPoint(shown, juce::Point<int>(160, 40));
    const juce::Point<int> inside = o->getLocalPoint(shown, juce::Point<int>(90, 30));
    select_boxes(v, {a});
    EXPECT_TRUE(o->hitTest(handle.x, handle.y));
    EXPECT_FALSE(o->hitTest(inside.x, inside.y));
    select_boxes(v, {other});
    EXPECT_FALSE(o->getWantsRectangles());
    EXPECT_FALSE(o->hitTest(handle.x, handle.y));
}

} // namespace
