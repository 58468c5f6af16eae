// Unpinned toolbars and the mouse: where the mouse wakes a retracted
// toolbar (a band across the patcher area's edge, in the editors' mode
// only), and that resting there asks for the toolbar after a wait.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "ui/toolbar/patcher_toolbar_frame_listener.h"

#include <gtest/gtest.h>

namespace {

class toolbar_frame_listener_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::toolbar_suite_init();
        // The editors' toolbars, which alone may be unpinned.
        ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json",
                                           zov_test::folder_id(zov_test::shipped_interfaces_folder())),
                  ERR_NONE);
    }
};

juce::MouseEvent move_at(juce::Component *c, juce::Point<float> at)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0, 0, 0, 0, 0, c, c,
                            juce::Time(), at, juce::Time(), 0, false);
}

}

TEST_F(toolbar_frame_listener_test, a_retracted_left_toolbar_wakes_in_a_band_across_the_patcher_edge)
{
    zov_test::toolbar_frame frame("patchereditor", [](zov_test::toolbar_patcher &p) { p.pins[2] = 2; });
    frame.frame->layout(0);
    ASSERT_EQ(frame.frame->getToolbarMode(), 2);
    auto &left = frame.toolbar(PatcherToolbarComponent::left);
    ASSERT_FALSE(left.isPinned());
    auto *listener = left.getFrameListener();
    ASSERT_NE(listener, nullptr);
    const auto P = frame.frame->getBoundsForPatcherAndVisibleBars();
    const int y = P.getCentreY();
    const struct {
        int dx;
        bool in;
    } cases[] = {{-5, false}, {-4, true}, {0, true}, {3, true}, {4, false}, {60, false}};
    for (const auto &c : cases)
        EXPECT_EQ(listener->isScreenPositionInActivationArea({P.getX() + c.dx, y}), c.in) << c.dx;

    // Pinned toolbars never wake.
    auto &bottom = frame.toolbar(PatcherToolbarComponent::bottom);
    ASSERT_TRUE(bottom.isPinned());
    EXPECT_FALSE(bottom.getFrameListener()->isScreenPositionInActivationArea({P.getCentreX(), P.getBottom() - 1}));
}

TEST_F(toolbar_frame_listener_test, resting_in_the_band_asks_for_the_toolbar_and_leaving_does_not)
{
    zov_test::toolbar_frame frame("patchereditor", [](zov_test::toolbar_patcher &p) { p.pins[2] = 2; });
    frame.frame->layout(0);
    auto &left = frame.toolbar(PatcherToolbarComponent::left);
    auto *listener = left.getFrameListener();
    const auto P = frame.frame->getBoundsForPatcherAndVisibleBars();
    listener->mouseMove(move_at(frame.frame.get(), juce::Point<int>(P.getX() + 1, P.getCentreY()).toFloat()));
    EXPECT_TRUE(listener->isShowPending());
    EXPECT_TRUE(listener->isTimerRunning());
    // The wait ends with the mouse elsewhere: the toolbar stays out.
    listener->timerCallback();
    EXPECT_FALSE(listener->isShowPending());
    EXPECT_FALSE(left.isExtended());
    listener->mouseMove(move_at(frame.frame.get(), juce::Point<int>(P.getCentreX(), P.getCentreY()).toFloat()));
    EXPECT_FALSE(listener->isTimerRunning()); // retracted already: nothing to do
}
