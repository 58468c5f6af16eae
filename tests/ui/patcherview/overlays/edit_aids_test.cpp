// The edit aids over boxes: the inspector button's size at every zoom, its
// mark on the box view and its picture; the drag-over picture's place,
// nothing drawn for an object without one, and the pictures that boxes
// moved over a box that takes boxes in get and lose.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "ui/patcherview/overlays/edit_aids.h"

namespace {

using zov_test::view_drawing_test;

// "vdt_ports_locked" boxes take in any other box.
long takes_any(t_object *, t_object *)
{
    return 1;
}

class edit_aids_test : public view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        view_drawing_test::SetUpTestSuite();
        // Added after the base set-up, so the class can already be found by name. The method sits
        // on the class, not on one object, so each "vdt_ports_locked" box made afterwards answers
        // it.
        class_addmethod(class_findbyname(gensym("box"), gensym("vdt_ports_locked")), fn_cast<method>(takes_any),
                        "testdragoverfeedback", ATOM_PRIVATE, 0);
    }
    static bool badged(t_object *v, t_object *b) { return edit_aids_find_dragover_badge(bc(v, b)) != nullptr; }
};

TEST_F(edit_aids_test, the_inspector_button_is_18_pixels_at_every_zoom)
{
    t_object *a = box("vdt_box", "40 40 60 20");
    t_object *v = view(false, 300, 200);
    for (double zoom : {1.0, 2.0, 0.5}) {
        // The zoom is set before the button exists, and the button is placed only by
        // updateComponentBounds below. Each pass has its own button, which leaves the tools layer
        // when it is destroyed at the end of the pass.
        ASSERT_TRUE(pc(v)->ZoomTo(zoom, {0, 0}));
        InspectorButtonComponent button(bc(v, a));
        pc(v)->getToolsLayer()->addAndMakeVisible(button);
        button.updateComponentBounds();
        EXPECT_FLOAT_EQ(button.getBoundsFractional().getWidth(), 18) << zoom;
        EXPECT_FLOAT_EQ(button.getBoundsFractional().getHeight(), 18) << zoom;
        const juce::Rectangle<double> r = button.getTargetBoundsCanvasRelative();
        // The size on screen is fixed, so the size in canvas units shrinks as the zoom grows: 18
        // at zoom 1, 9 at zoom 2, 36 at zoom 0.5. Four fifths of it lie left of the box, so at
        // zoom 2 it starts at 40 - 7.2 = 32.8.
        EXPECT_DOUBLE_EQ(r.getWidth(), 18 / zoom);
        // Across the box's left edge, level with its middle.
        EXPECT_DOUBLE_EQ(r.getX(), 40 - 0.8 * 18 / zoom);
        EXPECT_DOUBLE_EQ(r.getCentreY(), 50);
    }
}

TEST_F(edit_aids_test, the_button_marks_its_box_view_while_it_lives)
{
    t_object *a = box("vdt_box", "40 40 60 20");
    t_object *v = view(false, 300, 200);
    {
        // The block ends the button's life, and its destructor has to take the mark off the box
        // view again.
        InspectorButtonComponent button(bc(v, a));
        EXPECT_TRUE(bc(v, a)->getProperties().contains(InspectorButtonComponent::PROP_INSPECTORBUTTON));
    }
    EXPECT_FALSE(bc(v, a)->getProperties().contains(InspectorButtonComponent::PROP_INSPECTORBUTTON));

    // A box view that goes first leaves the button without a box.
    auto button = std::make_unique<InspectorButtonComponent>(bc(v, a));
    // Freeing the box destroys its view while the button is still alive. The button must then
    // report no box and an empty rectangle instead of using the old pointer.
    object_free(a);
    EXPECT_EQ(button->getBox(), nullptr);
    EXPECT_TRUE(button->getTargetBoundsCanvasRelative().isEmpty());
}

TEST_F(edit_aids_test, a_picture_of_the_inspector_button)
{
    t_object *a = box("vdt_box", "40 40 60 20");
    t_object *v = view(false, 160, 100);
    InspectorButtonComponent button(bc(v, a));
    pc(v)->getToolsLayer()->addAndMakeVisible(button);
    button.updateComponentBounds();
    zov_test::expect_matches_golden(snapshot(v), goldens(), "inspector_button");
}

TEST_F(edit_aids_test, an_object_without_a_dragover_picture_gets_nothing_drawn)
{
    t_object *a = box("vdt_box", "40 40 60 20");
    t_object *v = view(false, 200, 120);
    edit_aids_add_dragover_badge(bc(v, a), a);
    // A new child goes on top, so the badge is the last child of the layer. Another kind of
    // component there gives null and stops the test at the assertion.
    auto *badge = dynamic_cast<DragoverFeedbackBadgeComponent *>(pc(v)->getToolsLayer()->getChildComponent(
        pc(v)->getToolsLayer()->getNumChildComponents() - 1));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    const juce::Rectangle<double> box = bc(v, a)->getTargetBoundsCanvasRelative();
    // A 16 by 16 square inside the top right corner of the box view: with a right edge at 100 it
    // starts at x 84.
    EXPECT_EQ(badge->getTargetBoundsCanvasRelative(),
              juce::Rectangle<double>(box.getRight() - 16, box.getY(), 16, 16));
    // The badge is there and visible, so only its pixels can show that it paints nothing: one
    // pixel with an alpha above zero is enough to fail.
    const juce::Image im = badge->createComponentSnapshot(badge->getLocalBounds(), true);
    bool drawn = false;
    for (int y = 0; y < im.getHeight(); ++y)
        for (int x = 0; x < im.getWidth(); ++x)
            drawn = drawn || im.getPixelAt(x, y).getAlpha() != 0;
    EXPECT_FALSE(drawn);
    edit_aids_remove_dragover_badge(bc(v, a));
    // The badge may already be deleted here. The search compares addresses only and doesn't read
    // through the pointer.
    EXPECT_EQ(pc(v)->getToolsLayer()->getIndexOfChildComponent(badge), -1);
}

TEST_F(edit_aids_test, boxes_moved_over_a_box_that_takes_boxes_in_are_badged_until_the_move_ends)
{
    struct row {
        const char *name;
        bool moveTheTaker;
    };
    for (const row &r : {row{"a plain box over the taker", false}, row{"the taker over a plain box", true}}) {
        t_object *taker = box("vdt_ports_locked", "40 40 60 20");
        t_object *plain = box("vdt_box", "200 40 60 20");
        t_object *v = view(false, 300, 120);
        t_object *moved = r.moveTheTaker ? taker : plain;
        t_object *shown = plain; // the badge is on the box taken in
        // Either way the two end up overlapping: the plain box goes from 200 to 50, over the
        // taker's 40 to 100, or the taker goes from 40 to 190 and reaches 250, over the plain box
        // at 200.
        const double dx = r.moveTheTaker ? 150 : -150;
        pc(v)->beginMoveBoxes({moved}, "Move", false);
        pc(v)->moveBoxes(dx, 0);
        EXPECT_TRUE(badged(v, shown)) << r.name;
        EXPECT_FALSE(badged(v, taker)) << r.name;
        if (DragoverFeedbackBadgeComponent *b = edit_aids_find_dragover_badge(bc(v, shown))) {
            EXPECT_EQ(b->getParentComponent(), pc(v)->getToolsLayer()) << r.name;
        }
        // Offsets count from where the move began, not from the last call. The moved box is now at
        // y 100, below the other one, which ends at 60; the next call with dx and 0 brings back
        // the first overlap.
        pc(v)->moveBoxes(dx / 2, 60); // apart again
        EXPECT_FALSE(badged(v, shown)) << r.name;
        pc(v)->moveBoxes(dx, 0);
        EXPECT_TRUE(badged(v, shown)) << r.name;
        pc(v)->endMoveBoxes(true);
        EXPECT_FALSE(badged(v, shown)) << r.name;
        // Both boxes go before the next row, which puts new ones at the same places.
        object_free(taker);
        object_free(plain);
    }
}

}
