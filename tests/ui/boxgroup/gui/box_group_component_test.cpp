// Group outlines in a patcher view: made when a group is shown in an
// unlocked view, marked by the view's selection, gone while the view is
// locked, and freed with the view or the group.
#include "ui/boxgroup/gui/box_group_component.h"

#include "tests/ui/patcherview/view_drawing_support.h"
#include "zov/attr.h"
#include "zov/jboxgroup.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs group outlines in real patcher views: each test groups some of three boxes, then looks up
// the BoxGroupComponents in the view's two layers and checks their span, colour and selection
// state. Boxes and groups belong to the patcher, while a view holds outlines of its own, so group
// can run before a view exists. Selected outlines are looked for in the hide-when-dragging layer,
// unselected ones in the tools layer. After a lock change the tests pump before they look.
class box_group_component_test : public zov_test::view_drawing_test {
protected:
    void SetUp() override
    {
        view_drawing_test::SetUp();
        jboxgroup_initclass();
        // The span checks count on these places: a and b together cover x 20 to 130 and y 20 to
        // 80, a and c cover x 20 to 60 and y 20 to 110.
        a = box("vdt_box", "20 20 40 20");
        b = box("vdt_box", "90 60 40 20");
        c = box("vdt_box", "20 90 40 20");
    }

    long group(t_object *v, std::vector<t_object *> members)
    {
        std::vector<t_atom> av(members.size());
        for (size_t i = 0; i < members.size(); ++i)
            atom_setobj(&av[i], members[i]);
        return jboxgroup_newforpatcherview(v, patcher.patcher(), static_cast<long>(av.size()), av.data());
    }

    static std::vector<BoxGroupComponent *> outlines_in(juce::Component *layer)
    {
        std::vector<BoxGroupComponent *> out;
        for (juce::Component *k : layer->getChildren())
            if (auto *o = dynamic_cast<BoxGroupComponent *>(k))
                out.push_back(o);
        return out;
    }
    static std::vector<BoxGroupComponent *> outlines(t_object *v)
    {
        // Searches both layers, since an outline changes layer with the selection; those in the
        // hide-when-dragging layer come first in the result.
        std::vector<BoxGroupComponent *> out = outlines_in(pc(v)->getHideWhenDraggingLayer());
        for (BoxGroupComponent *o : outlines_in(pc(v)->getToolsLayer()))
            out.push_back(o);
        return out;
    }

    t_object *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(box_group_component_test, a_new_group_is_framed_selected_around_its_members)
{
    t_object *v = view(false);
    ASSERT_EQ(group(v, {a, b}), 0);
    std::vector<BoxGroupComponent *> shown = outlines_in(pc(v)->getHideWhenDraggingLayer());
    ASSERT_EQ(shown.size(), 1u);
    BoxGroupComponent *o = shown.front();
    EXPECT_EQ(o->getSpan(), juce::Rectangle<double>(20, 20, 110, 60));
    // Six units beyond the span on each side: 20 - 6 = 14 for the corner, 110 + 12 = 122 and 60 +
    // 12 = 72 for the size.
    EXPECT_EQ(o->getTargetBoundsCanvasRelative(), juce::Rectangle<double>(14, 14, 122, 72));
    EXPECT_TRUE(o->isSelected());
    EXPECT_TRUE(o->getWantsRectangles());
    EXPECT_TRUE(o->isVisible());
    EXPECT_EQ(o->getOutlineColour().getAlpha(), 191); // 0.75
}

TEST_F(box_group_component_test, the_selection_marks_the_outline_and_moves_it_between_layers)
{
    t_object *v = view(false);
    ASSERT_EQ(group(v, {a, b}), 0);
    select_boxes(v, {c});
    ASSERT_EQ(outlines_in(pc(v)->getToolsLayer()).size(), 1u);
    BoxGroupComponent *o = outlines_in(pc(v)->getToolsLayer()).front();
    EXPECT_FALSE(o->isSelected());
    EXPECT_FALSE(o->getWantsRectangles());
    EXPECT_EQ(o->getOutlineColour().getAlpha(), 64); // 0.25
    select_boxes(v, {b});
    // The same pointer must turn up again: the outline is moved between layers, not made anew.
    EXPECT_EQ(outlines_in(pc(v)->getHideWhenDraggingLayer()), std::vector<BoxGroupComponent *>{o});
    EXPECT_TRUE(o->isSelected());
}

TEST_F(box_group_component_test, a_locked_view_shows_no_outline_and_unlocking_brings_it_back)
{
    t_object *v = view(false);
    ASSERT_EQ(group(v, {a, b}), 0);
    select_boxes(v, {c});
    object_attr_setchar(v, gensym("locked"), 1);
    pump();
    EXPECT_TRUE(outlines(v).empty());
    object_attr_setchar(v, gensym("locked"), 0);
    pump();
    ASSERT_EQ(outlines(v).size(), 1u);
    EXPECT_TRUE(outlines(v).front()->isVisible());
}

// Each view of the patcher gets an outline of its own when it is made.
TEST_F(box_group_component_test, views_made_later_frame_the_patchers_groups)
{
    ASSERT_EQ(group(nullptr, {a, c}), 0);
    t_object *v = view(false);
    ASSERT_EQ(outlines(v).size(), 1u);
    EXPECT_EQ(outlines(v).front()->getSpan(), juce::Rectangle<double>(20, 20, 40, 90));
    EXPECT_FALSE(outlines(v).front()->isSelected());
}

TEST_F(box_group_component_test, outlines_go_with_their_group_and_with_their_view)
{
    t_object *v = view(false);
    t_object *w = view(false);
    ASSERT_EQ(group(v, {a, b}), 0);
    EXPECT_EQ(outlines(v).size(), 1u);
    // The second view frees its outline; the group lives on in the first.
    views.erase(std::find(views.begin(), views.end(), w));
    // w has left views by now, so the fixture's list keeps no freed view.
    object_free(w);
    EXPECT_EQ(outlines(v).size(), 1u);
    t_atom one;
    atom_setobj(&one, a);
    // The pair loses a, and a group left with b alone is deleted, so the outline goes and b counts
    // as ungrouped.
    patcherview_removefromgroup_withboxes(v, 1, &one, nullptr, nullptr);
    EXPECT_TRUE(outlines(v).empty());
    EXPECT_EQ(jboxgroup_boxisgrouped(b), 0);
}

TEST_F(box_group_component_test, pictures_of_group_outlines)
{
    t_object *v = view(false);
    ASSERT_EQ(group(v, {a, b}), 0);
    t_object *d = box("vdt_box", "150 95 30 15");
    ASSERT_EQ(group(v, {c, d}), 0);
    // Only the first group holds a, so the picture shows one selected and one unselected outline.
    select_boxes(v, {a});
    zov_test::expect_matches_golden(snapshot(v), zov_test::source_folder("tests/ui/boxgroup/gui/golden"), "group_outlines");
}

}
