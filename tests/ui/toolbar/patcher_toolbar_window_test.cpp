// Toolbars in an active window: the editor's four pinned toolbars drawn
// with enabled entries, entries enabled again once the window is active
// (at a click that comes before the next paint too), and an unpinned
// toolbar sliding in over the patcher area.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "support/message_loop_wait.h"
#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

namespace {

// The tests need a window that really becomes active, since entries are enabled only there. Each
// one builds a shown_frame and asserts its active flag before anything else.
class toolbar_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
        zov_test::toolbar_suite_init();
        // Loads the interface that defines the "patchereditor" group, from which shown_frame fills
        // its toolbars.
        ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json",
                                           zov_test::folder_id(zov_test::shipped_interfaces_folder())),
                  ERR_NONE);
    }

    // The frame as the content of a window of its own, focused.
    struct shown_frame {
        // The optional setup function gets the patcher before the toolbars are built, which is the
        // moment to choose pinned or unpinned edges.
        explicit shown_frame(std::function<void(zov_test::toolbar_patcher &)> setup = {})
            : frame("patchereditor", std::move(setup)), window("toolbars", juce::Colours::white, 0)
        {
            window.setUsingNativeTitleBar(true);
            // Not owned: the toolbar_frame keeps the component, and the window only shows it.
            window.setContentNonOwned(frame.frame.get(), false);
            window.setBounds(100, 100, 360, 240);
            window.setVisible(true);
            window.toFront(true);
            // The window system grants the focus later, through messages, so the message loop has
            // to run. If that takes too long, active stays false and the test stops at its first
            // assertion.
            active = zov_test::pump_until([&] { return window.isActiveWindow(); });
            frame.frame->layout(0);
        }
        // Members are destroyed in reverse order, so the window goes before the frame. Its content
        // is detached first, leaving the frame's component with its owner alone.
        ~shown_frame() { window.clearContentComponent(); }

        zov_test::toolbar_frame frame;
        juce::DocumentWindow window;
        bool active = false;
    };
};

}

TEST_F(toolbar_window_test, entries_of_an_active_window_are_enabled)
{
    shown_frame shown;
    ASSERT_TRUE(shown.active);
    auto &bottom = shown.frame.toolbar(PatcherToolbarComponent::bottom);
    ASSERT_TRUE(bottom.isWindowActive());
    // Entries take up the window's activity when their states are refreshed, not at the moment the
    // window changes.
    bottom.updateItemStates();
    int enabled = 0;
    // Adds one for each enabled item. Spacers count as well, so the sum must equal the number of
    // items.
    for (int i = 0; i < bottom.getNumItems(); ++i)
        enabled += bottom.getItemComponent(i)->isEnabled();
    EXPECT_EQ(enabled, bottom.getNumItems());
    juce::Image image =
        shown.frame.frame->createComponentSnapshot(shown.frame.frame->getLocalBounds(), true, 1.0f);
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/toolbar/golden"),
                                    "toolbars_pinned_active");
}

TEST_F(toolbar_window_test, a_click_before_the_next_paint_finds_its_entry_enabled)
{
    shown_frame shown;
    ASSERT_TRUE(shown.active);
    auto &bottom = shown.frame.toolbar(PatcherToolbarComponent::bottom);
    PatcherToolbarItemComponent *entry = nullptr;
    // The cast gives null for spacers and other items, so the loop stops at the first real entry.
    for (int i = 0; i < bottom.getNumItems() && !entry; ++i)
        entry = dynamic_cast<PatcherToolbarItemComponent *>(bottom.getItemComponent(i));
    ASSERT_NE(entry, nullptr);
    // Drawn while the window was inactive, the entries are disabled; hidden,
    // the toolbar is not drawn again until the click.
    bottom.setVisible(false);
    shown.window.setVisible(false);
    // Losing the active state also arrives through messages, so it must be waited for before the
    // painting below.
    ASSERT_TRUE(zov_test::pump_until([&] { return !bottom.isWindowActive(); }));
    juce::Image image(juce::Image::ARGB, bottom.getWidth(), bottom.getHeight(), true);
    juce::Graphics g(image);
    // Painting into an image by hand refreshes the entries while the window is inactive and so
    // disables them. The assertion after it makes sure that the test really starts from a stale,
    // disabled entry.
    bottom.paintEntireComponent(g, true);
    ASSERT_FALSE(entry->isEnabled());
    shown.window.setVisible(true);
    shown.window.toFront(true);
    ASSERT_TRUE(zov_test::pump_until([&] { return shown.window.isActiveWindow(); }));
    // Shown again only after the wait. The repaint this asks for would need the message loop,
    // which does not run before the press below.
    bottom.setVisible(true);
    const juce::Point<float> at(entry->getWidth() / 2.0f, entry->getHeight() / 2.0f);
    // Sent straight to the entry, so no paint can come between the window's activation and the
    // press.
    entry->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                      juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, entry, entry,
                                      juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE(entry->isEnabled());
    // A disabled JUCE button stays in its normal state when pressed, so "down" proves that the
    // entry was enabled before the press was handled, not after it.
    EXPECT_EQ(entry->getState(), juce::Button::buttonDown);
}

TEST_F(toolbar_window_test, an_unpinned_toolbar_slides_in_over_the_patcher_area)
{
    // The value 2 at index 0 makes the bottom toolbar unpinned. The indices follow the toolbar
    // positions, and a later test uses index 2 for the left one.
    shown_frame shown([](zov_test::toolbar_patcher &p) { p.pins[0] = 2; });
    ASSERT_TRUE(shown.active);
    auto &bottom = shown.frame.toolbar(PatcherToolbarComponent::bottom);
    ASSERT_FALSE(bottom.isPinned());
    ASSERT_FALSE(bottom.isExtended());
    const auto P = shown.frame.frame->getBoundsForPatcherAndVisibleBars();
    bottom.showDynamicToolbar(true);
    EXPECT_TRUE(bottom.isExtended());
    auto &animator = juce::Desktop::getInstance().getAnimator();
    // The slide has only begun, so the goal is asked of the animator and not of the toolbar. The
    // bar ends flush with the area's lower edge: with a bottom at 240 it would start at 206 and be
    // 34 high.
    EXPECT_EQ(animator.getComponentDestination(&bottom),
              juce::Rectangle<int>(P.getX(), P.getBottom() - 34, P.getWidth(), 34));
    // The true argument moves the component to its goal at once, so the final bounds can be
    // checked without waiting.
    animator.cancelAnimation(&bottom, true);
    // Tells the animator's listeners now that something changed; otherwise the news would wait for
    // the message loop.
    animator.sendSynchronousChangeMessage();
    EXPECT_EQ(bottom.getBounds(), juce::Rectangle<int>(P.getX(), P.getBottom() - 34, P.getWidth(), 34));
}

TEST_F(toolbar_window_test, widening_the_drawer_takes_the_extended_unpinned_toolbars_out_of_its_way)
{
    shown_frame shown([](zov_test::toolbar_patcher &p) { p.pins[0] = p.pins[2] = 2; });
    ASSERT_TRUE(shown.active);
    PatcherFrameComponent &f = *shown.frame.frame;
    auto &bottom = shown.frame.toolbar(PatcherToolbarComponent::bottom);
    auto &left = shown.frame.toolbar(PatcherToolbarComponent::left);
    juce::Component sidebar;
    f.openDrawer(&sidebar);
    auto &animator = juce::Desktop::getInstance().getAnimator();
    struct drag_case {
        bool heldOpen, drawer, bottomOut, leftOut;
    };
    // Only the drawer's divider retracts them, and never a toolbar held open.
    const drag_case cases[] = {{false, true, true, true}, {true, true, true, false}, {false, false, false, false}};
    for (const drag_case &c : cases) {
        // The toolbars start each row slid out, since retracting can only be seen on an extended
        // one.
        for (PatcherToolbarComponent *t : {&bottom, &left}) {
            t->showDynamicToolbar(false);
            ASSERT_TRUE(t->isExtended());
        }
        left.setHeldOpen(c.heldOpen);
        // Starts a drag of the divider that belongs to the given component: the drawer's own in
        // the first two rows, the sidebar's in the third. The cast gives both branches one type.
        f.dividerBarDragStart(c.drawer ? static_cast<juce::Component *>(f.getDrawer()) : &sidebar);
        EXPECT_EQ(!bottom.isExtended(), c.bottomOut) << c.heldOpen << c.drawer;
        EXPECT_EQ(!left.isExtended(), c.leftOut) << c.heldOpen << c.drawer;
        if (c.bottomOut) {
            // Extended turns false at once while the bar is still moving, so the check is that its
            // goal equals the bounds the toolbar reports for its retracted state.
            EXPECT_EQ(animator.getComponentDestination(&bottom), bottom.getBoundsForDynamicLayout());
        }
        // Released before the cleanup, so that no held state is carried into the next row.
        left.setHeldOpen(false);
        // Back to rest for the next case.
        for (PatcherToolbarComponent *t : {&bottom, &left}) {
            if (t->isExtended())
                t->retract();
            animator.cancelAnimation(t, true);
        }
        // Lets the listeners handle the end of the cancelled slides before the next row starts new
        // ones.
        animator.sendSynchronousChangeMessage();
    }
}

TEST_F(toolbar_window_test, a_toolbar_moved_to_another_window_answers_for_that_window)
{
    shown_frame shown;
    ASSERT_TRUE(shown.active);
    auto &bottom = shown.frame.toolbar(PatcherToolbarComponent::bottom);
    ASSERT_TRUE(bottom.isWindowActive());
    {
        // Never shown, so never active.
        juce::DocumentWindow other("other", juce::Colours::white, 0);
        // The frame leaves the first window, which itself stays active. A toolbar that kept its
        // earlier answer would still say true below.
        shown.window.clearContentComponent();
        other.setContentNonOwned(shown.frame.frame.get(), false);
        EXPECT_FALSE(bottom.isWindowActive());
        // Detached before the block ends and the second window is destroyed with it.
        other.clearContentComponent();
    }
    EXPECT_FALSE(bottom.isWindowActive()); // in no window at all
    // Back in the window that stayed active, the answer is true again without any wait.
    shown.window.setContentNonOwned(shown.frame.frame.get(), false);
    EXPECT_TRUE(bottom.isWindowActive());
}
