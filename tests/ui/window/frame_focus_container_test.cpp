// The frame's focus container: it remembers the part of the frame that had
// the keyboard focus and hands the focus back to it when the window gets it
// again, or to the patcher when nothing was remembered; focus coming inside
// wakes an inactive view; the top bars report holding the focus.
#include "tests/ui/window/frame_focus_fixture.h"

namespace {

using zov_test::frame_focus_container;
using zov_test::focusable;

TEST_F(frame_focus_container, without_a_remembered_part_the_patcher_takes_the_focus)
{
    PatcherFrameComponentFocusContainer &container = *frame->getFocusContainer();
    EXPECT_TRUE(container.getWantsKeyboardFocus());
    bool self = true, children = false;
    container.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self); // clicks go through to the parts
    EXPECT_TRUE(children);
    container.grabKeyboardFocus();
    EXPECT_TRUE(zov_test::pump_until([&] { return patcher.hasKeyboardFocus(false); }));
    EXPECT_TRUE(zov_test::pump_until([&] { return container.getLastFocused() == &patcher; }));
}

TEST_F(frame_focus_container, the_focus_comes_back_to_the_part_that_had_it)
{
    PatcherFrameComponentFocusContainer &container = *frame->getFocusContainer();
    focusable field;
    frame->getMessageContainer()->addAndMakeVisible(field);
    field.setBounds(0, 0, 50, 20);
    ASSERT_TRUE(focus(field));
    // The desktop tells its focus listeners a moment later.
    EXPECT_TRUE(zov_test::pump_until([&] { return container.getLastFocused() == &field; }));
    EXPECT_TRUE(frame->anyTopBarsHaveFocus());
    // Focus elsewhere keeps what was remembered.
    ASSERT_TRUE(focus(other));
    zov_test::pump_for(100);
    EXPECT_EQ(container.getLastFocused(), &field);
    EXPECT_FALSE(frame->anyTopBarsHaveFocus());
    container.grabKeyboardFocus();
    EXPECT_TRUE(zov_test::pump_until([&] { return field.hasKeyboardFocus(false); }));
    frame->getMessageContainer()->removeChildComponent(&field);
}

TEST_F(frame_focus_container, focus_coming_inside_wakes_an_inactive_view_once)
{
    view->active = 0;
    ASSERT_TRUE(focus(patcher));
    EXPECT_EQ(view->active, 1);
    const long activations = view->activations;
    ASSERT_TRUE(focus(other));
    ASSERT_TRUE(focus(patcher)); // already active: not told again
    EXPECT_EQ(view->activations, activations);
}

} // namespace
