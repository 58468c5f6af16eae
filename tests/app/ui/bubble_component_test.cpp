/*
 * Checks where a message bubble places itself beside a rectangle, a point or a component, how it
 * breaks its text, and when it goes away. Bubbles are real desktop windows, so their bounds are
 * screen coordinates; the numbers suit a screen of 1280 by 1024. A bubble shown at a component can
 * delete itself, so those tests watch it through a SafePointer, while the others own it.
 */
#include "app/ui/bubble_component.h"

#include "tests/app/toolkit/toolkit_fixture.h"

#include <gtest/gtest.h>

namespace {

class Bubble : public zov_test::toolkit_test {
protected:
    // Deleted by the test or by itself; tests that let it go null the pointer.
    MyBubbleMessageComponent *make()
    {
        auto *b = new MyBubbleMessageComponent();
        // The bubble takes neither keys nor clicks.
        b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses |
                        juce::ComponentPeer::windowIgnoresMouseClicks);
        return b;
    }
};

TEST_F(Bubble, flips_once_to_the_opposite_side_without_checking_it)
{
    std::unique_ptr<MyBubbleMessageComponent> b(make());
    b->preferredSide = 0; // below
    // The target ends at 1020, which leaves 4 pixels below it, so the bubble goes above.
    b->showAt(juce::Rectangle<int>(600, 1000, 40, 20), "near the bottom");
    EXPECT_LT(b->getBounds().getBottom(), 1000);

    // Neither side fits: above all the same.
    b->showAt(juce::Rectangle<int>(600, 5, 40, 1015), "tall");
    // With 5 pixels above and 4 below, the one flip still happens and the bubble runs off the top
    // of the screen.
    EXPECT_LT(b->getY(), 0);
    EXPECT_LT(b->getBounds().getBottom(), 5);

    // Choosing: the larger free space wins, here the right side.
    b->preferredSide = -1;
    // The target spans 10 to 50 across and 400 to 600 down: 10 pixels are free on the left, 400
    // above, 424 below and 1230 on the right.
    b->showAt(juce::Rectangle<int>(10, 400, 40, 200), "right");
    EXPECT_GT(b->getX(), 50);
}

TEST_F(Bubble, wraps_texts_from_251_pixels_into_balanced_lines)
{
    std::unique_ptr<MyBubbleMessageComponent> b(make());
    juce::String text = "word";
    juce::String below;
    // Adds words until the text reaches the limit. The comma keeps the order: below takes the old
    // text before it grows, and so ends as the longest one under the limit.
    while (b->font.getStringWidthFloat(text) < MyBubbleMessageComponent::wrapWidth)
        below = text, text += " w";
    int w = 0, h = 0;
    b->showAt(juce::Rectangle<int>(600, 500, 10, 10), below);
    b->getContentSize(w, h);
    // One line is exactly the font's height, rounded up; the text one word longer must be taller.
    EXPECT_EQ(h, static_cast<int>(std::ceil(b->font.getHeight())));
    b->showAt(juce::Rectangle<int>(600, 500, 10, 10), text);
    b->getContentSize(w, h);
    EXPECT_GT(h, static_cast<int>(std::ceil(b->font.getHeight())));
    EXPECT_LE(b->layout.getWidth(), 250.0f);

    // Line feeds break lines of a long text and are spaces in a short one.
    b->showAt(juce::Rectangle<int>(600, 500, 10, 10), "a\nb");
    EXPECT_EQ(b->singleLineText, "a b");
}

TEST_F(Bubble, drawn_nothing_when_drawing_is_off)
{
    std::unique_ptr<MyBubbleMessageComponent> b(make());
    b->showAt(juce::Rectangle<int>(600, 500, 10, 10), "hidden");
    b->drawEnabled = false;
    const juce::Image image = b->createComponentSnapshot(b->getLocalBounds());
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0);
    // Switching the drawing off only blanks the bubble; it stays on the desktop.
    EXPECT_TRUE(b->isOnDesktop());
}

TEST_F(Bubble, point_placement_keeps_clear_of_its_area)
{
    std::unique_ptr<MyBubbleMessageComponent> b(make());
    // The area spans 280 to 320 across and 290 to 310 down, around the point.
    b->showAt(300, 300, juce::Rectangle<int>(280, 290, 40, 20), "value");
    EXPECT_GE(b->getY(), 310); // below the area
    EXPECT_GT(b->getX(), 300); // right of the point
    // A preference of -1 puts the bubble on the left of the point.
    b->horizontalPreference = -1;
    b->showAt(300, 300, juce::Rectangle<int>(280, 290, 40, 20), "value");
    EXPECT_LT(b->getBounds().getRight(), 300);
    EXPECT_EQ(b->pointX, 300);
}

// Adds a window with a target inside it, at (120, 120) on the screen and 60 by 30 in size. SetUp
// waits until the process is in the foreground before a test shows a bubble there.
class BubbleAtTarget : public Bubble {
protected:
    void SetUp() override
    {
        window = std::make_unique<zov_test::desktop_window>();
        target.setBounds(20, 20, 60, 30);
        window->addAndMakeVisible(target);
        window->toFront(true);
        ASSERT_TRUE(zov_test::pump_until([] { return juce::Process::isForegroundProcess(); }));
    }

    // Declared before the target and so destroyed after it: the target leaves its parent while
    // that still exists.
    std::unique_ptr<zov_test::desktop_window> window;
    juce::Component target;
};

TEST_F(BubbleAtTarget, shows_again_at_the_same_target_without_moving)
{
    MyBubbleMessageComponent *b = make();
    b->hideDelayMs = 0;
    b->showAt(&target, "first");
    EXPECT_TRUE(b->isVisible());
    // The shift is a marker: placing the bubble anew would undo it. A second call for the same
    // target returns false and leaves the bounds alone.
    const juce::Rectangle<int> moved = b->getBounds().translated(37, 11);
    b->setBounds(moved);
    EXPECT_FALSE(b->showContentAt(&target));
    EXPECT_EQ(b->getBounds(), moved);

    // A target that goes away takes the bubble with it.
    juce::Component::SafePointer<juce::Component> alive(b);
    // The bubble is deleted within this call, with no message loop run, so b must not be used
    // afterwards.
    target.setVisible(false);
    EXPECT_EQ(alive.getComponent(), nullptr);
}

TEST_F(BubbleAtTarget, shows_nothing_for_a_target_another_window_covers)
{
    juce::Component other; // outlives the bubble that watches it
    zov_test::desktop_window cover;
    // The target covers 120 to 180 by 120 to 150, so only 10 by 10 pixels overlap; a partly
    // covered target counts as covered.
    cover.setBounds(170, 140, 50, 50); // over the target's bottom-right corner
    cover.toFront(false);
    std::unique_ptr<MyBubbleMessageComponent> b(make());
    EXPECT_FALSE(b->showContentAt(&target));
    // Hidden first, because the next target, from (190, 120) to (250, 150), would lie partly under
    // it too.
    cover.setVisible(false);
    other.setBounds(90, 20, 60, 30);
    window->addAndMakeVisible(other);
    EXPECT_TRUE(b->showContentAt(&other));
}

TEST_F(BubbleAtTarget, hides_itself_after_its_delay)
{
    juce::Component::SafePointer<juce::Component> b(make());
    auto *bubble = static_cast<MyBubbleMessageComponent *>(b.getComponent());
    bubble->hideDelayMs = 30;
    bubble->showAt(&target, "soon gone");
    // The null pointer shows that the bubble was deleted and not merely hidden; bubble dangles
    // from then on.
    EXPECT_TRUE(zov_test::pump_until([&] { return b.getComponent() == nullptr; }));
}

}
