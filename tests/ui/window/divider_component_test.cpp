// The divider beside a bar: the width a drag gives its target and what it
// tells its listener.
#include "tests/ui/ui_services_fixture.h"
#include "ui/window/divider_component.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(divider_component, a_drag_widens_within_the_minimum_and_the_parent)
{
    struct width_case {
        int kind, start, dx, minimum, parent, expected;
    };
    // Widening right adds the drag, 200 + 30 = 230; widening left subtracts it, 300 + 40 = 340.
    // 200 - 150 = 50 is raised to the minimum of 100, and 300 + 900 = 1200 is cut to 800 - 3 =
    // 797. The parent's limit wins over the minimum: a parent of 2 has no room beside the divider,
    // so the answer is 0 and not 100.
    const width_case cases[] = {
        {DividerComponent::widensRight, 200, 30, 100, 800, 230},
        {DividerComponent::widensRight, 200, -150, 100, 800, 100}, // never narrower than the browser's minimum
        {DividerComponent::widensLeft, 300, -40, 0, 800, 340},
        {DividerComponent::widensLeft, 300, 260, 0, 800, 40},
        {DividerComponent::widensLeft, 300, 400, 0, 800, 0},
        {DividerComponent::widensLeft, 300, -900, 0, 800, 797}, // the parent less the divider
        {DividerComponent::widensRight, 200, 30, 100, 2, 0},   // a parent narrower than the divider
        {DividerComponent::widensLeft, 0, 0, 0, 0, 0},
        {5, 200, 30, 0, 800, 0}, // an unknown kind
    };
    // The last argument, 3, is the divider's own width, which the parent has to hold beside the
    // target.
    for (const width_case &c : cases)
        EXPECT_EQ(divider_width(c.kind, c.start, c.dx, c.minimum, c.parent, 3), c.expected)
            << c.kind << " " << c.start << " " << c.dx << " " << c.parent;
}

struct recording_listener : DividerComponentListener {
    void dividerBarDragStart(juce::Component *) override { events.push_back("start"); }
    void dividerBarDragged(juce::Component *, int w, int h) override
    {
        width = w;
        height = h;
        events.push_back("dragged");
    }
    void dividerBarDragStop(juce::Component *, const juce::Rectangle<int> &b) override
    {
        startBounds = b;
        events.push_back("stop");
    }
    std::vector<std::string> events;
    // Starting at -1 tells "not called yet" apart from a reported width of 0.
    int width = -1, height = -1;
    juce::Rectangle<int> startBounds;
};

class divider_drag : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
};

TEST_F(divider_drag, tells_the_listener_the_width_from_the_bounds_at_the_press)
{
    juce::Component parent, target;
    parent.setSize(500, 300);
    target.setBounds(10, 0, 200, 280);
    recording_listener listener;
    // Declared after the target and the listener it points to, so it is destroyed before them.
    DividerComponent divider(&target, &listener, DividerComponent::widensRight, 100);
    parent.addAndMakeVisible(divider);
    divider.setBounds(210, 0, 3, 280);
    divider.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, &divider, &divider, juce::Time(), {}, juce::Time(), 1, false));
    // Measured from the current width the next drag would give 150 + 50 = 200; from the width at
    // the press it gives 200 + 50 = 250.
    target.setSize(150, 280); // the listener's resize must not move the drag's origin
    divider.dragBy(50);
    EXPECT_EQ(listener.width, 250);
    EXPECT_EQ(listener.height, 280);
    // 200 + 400 = 600 is more than fits, so the parent's 500 less the divider's 3 gives 497.
    divider.dragBy(400);
    EXPECT_EQ(listener.width, 497);
    divider.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &divider, &divider, juce::Time(), {}, juce::Time(), 1, false));
    // The stop hands over the bounds from the press, though the target is only 150 wide by now.
    EXPECT_EQ(listener.startBounds, juce::Rectangle<int>(10, 0, 200, 280));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"start", "dragged", "dragged", "stop"}));
}

} // namespace
