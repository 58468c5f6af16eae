// The application's desktop helpers: the component under a screen point
// that a predicate accepts, and hiding the temporary windows.
#include "app/shell/zov_application.h"
#include "app/toolkit/toolkit_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ZovApplicationDesktop : public zov_test::toolkit_test {};

// A window at (100, 100), 200 by 100, with two overlapping children; the
// later child is on top.
struct stacked_window : zov_test::desktop_window {
    juce::Component below;
    juce::Component above;
    juce::Component inside_above;

    stacked_window()
    {
        below.setBounds(0, 0, 120, 100);
        above.setBounds(60, 0, 140, 100);
        inside_above.setBounds(0, 0, 40, 40); // at (160, 100) on the screen
        above.addAndMakeVisible(inside_above);
        addAndMakeVisible(below);
        addAndMakeVisible(above);
    }
};

TEST_F(ZovApplicationDesktop, finds_the_deepest_accepted_component_at_a_point)
{
    stacked_window w;
    struct row {
        const char *name;
        juce::Point<int> point;
        std::function<bool(juce::Component *)> accept;
        juce::Component *expected;
    };
    const row rows[] = {
        {"the top-most child's own child", {170, 110}, [](juce::Component *) { return true; }, &w.inside_above},
        {"the top-most child where it overlaps", {170, 150}, [](juce::Component *) { return true; }, &w.above},
        {"a refused child gives way to the one below",
         {170, 150},
         [&](juce::Component *c) { return c != &w.above; },
         &w.below},
        {"then to the window itself",
         {170, 150},
         [&](juce::Component *c) { return c != &w.above && c != &w.below; },
         &w},
        {"nothing accepted", {170, 150}, [](juce::Component *) { return false; }, nullptr},
        {"outside every window", {10, 10}, [](juce::Component *) { return true; }, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ZovApplication::findAcceptableComponentAt(r.point, r.accept), r.expected);
    }
}

TEST_F(ZovApplicationDesktop, hides_only_the_temporary_windows)
{
    zov_test::desktop_window plain;
    juce::Component popup;
    popup.setBounds(400, 100, 50, 50);
    popup.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    popup.setVisible(true);

    ZovApplication::hideAllTemporaryWindows();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(plain.isVisible());
    popup.removeFromDesktop();
}

} // namespace
