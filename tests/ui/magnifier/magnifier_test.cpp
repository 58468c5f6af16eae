// The magnifier: its layout, the lens view that follows a patcher view under
// the pointer at zoom 2, the attributes kept in step both ways, the lens
// closing with the magnified view, a lens view freed elsewhere, the modes,
// the owner's refusal, the toggle's placement, the window hiding while
// another application is in front, and a picture of the lens.
#include "tests/ui/patcherview/shown_view_support.h"

#include "support/message_loop_wait.h"
#include "tests/ui/menu/menu_typing.h"
#include "ui/magnifier/magnifier.h"
#include "ui/magnifier/patcher_magnifier_component.h"
#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <vector>

namespace {

using zov_test::attr_numbers;

// Adds a magnifier to the fixture that shows views. Its set-up runs after the base's and its
// tear-down before it, so the magnifier is gone before the base clears up. A test may leave the
// window shown.
class magnifier_test : public zov_test::shown_view_test {
protected:
    void SetUp() override
    {
        shown_view_test::SetUp();
        x = magnifier_new();
        ASSERT_NE(x, nullptr);
        m = x->component;
    }
    void TearDown() override
    {
        // toggle() shows a hidden window and hides a shown one, so it is called just when the
        // window is up; follow() makes the opposite check for the same reason.
        if (m && m->isOnDesktop())
            m->toggle();
        object_free(&x->ob);
        shown_view_test::TearDown();
    }
    // A shown, magnifiable view at (40, 40) of the screen.
    PatcherComponent *shown(bool locked = false)
    {
        PatcherComponent *c = show(locked, 400, 300);
        object_attr_setsym(v, gensym("toolbarid"), gensym("patchereditor"));
        return c;
    }
    // The magnifier placed away from the view, then moved to the screen point.
    void follow(juce::Point<int> screen)
    {
        if (!m->isOnDesktop())
            m->toggle();
        // The view spans (40, 40) to (440, 340) and the window is 200 by 200, so here the two do
        // not overlap.
        m->setTopLeftPosition(600, 400);
        m->updateWithScreenPosition(screen);
    }
    t_magnifier *x = nullptr;
    PatcherMagnifierComponent *m = nullptr;
};

TEST_F(magnifier_test, the_lens_handle_and_settings_button_fit_the_window)
{
    EXPECT_EQ(m->getBounds(), juce::Rectangle<int>(100, 100, 200, 200));
    // The lens has its centre at (100, 100) and a radius of 95. The button's nearest corner, (171,
    // 171), is about 100 from the centre, so the button is clear of the lens.
    EXPECT_EQ(m->getSettingsButton().getBounds(), juce::Rectangle<int>(171, 171, 14, 14));
    EXPECT_EQ(m->getLensPath().getBounds(), juce::Rectangle<float>(5, 5, 190, 190));
    // About 127 from the centre, outside the lens. (20, 20) is outside it too, at about 113, but
    // belongs to no handle: the wedge is in one corner only.
    EXPECT_TRUE(m->getHandlePath().contains(190, 190)) << "the corner wedge";
    EXPECT_FALSE(m->getHandlePath().contains(20, 20));
    EXPECT_TRUE(m->getClippedHolder().hitTest(100, 100));
    EXPECT_FALSE(m->getClippedHolder().hitTest(3, 3)) << "outside the ellipse";
}

TEST_F(magnifier_test, the_lens_centres_the_canvas_point_at_zoom_two)
{
    PatcherComponent *c = shown();
    // Canvas (300, 120) is on the screen at (340, 160).
    follow({340, 160});
    ASSERT_EQ(m->getSourceComponent(), c);
    ASSERT_NE(m->getLensView(), nullptr);
    // The window's 200 pixels show 100 canvas units at zoom 2, so the rectangle starts 50 before
    // the point: 300 - 50 = 250 and 120 - 50 = 70.
    EXPECT_EQ(attr_numbers(m->getLensView(), "visiblecanvasrect"), (std::vector<double>{250, 70, 100, 100}));
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(m->getLensView()), 2.0);
    EXPECT_EQ(x->patcherview, v);
    EXPECT_EQ(x->floatingpatcherview, m->getLensView());
}

TEST_F(magnifier_test, lock_and_selection_follow_both_ways_without_an_echo)
{
    t_object *a = box("vdt_box", "10 10 40 20");
    shown();
    follow({100, 100});
    t_object *lens = m->getLensView();
    ASSERT_NE(lens, nullptr);
    // The lock is changed from each side in turn, and the other view has to take the new value. An
    // echo of the old value would undo the change.
    patcherview_set_locked(v, 1);
    EXPECT_EQ(patcherview_get_locked(lens), 1);
    patcherview_set_locked(lens, 0);
    EXPECT_EQ(patcherview_get_locked(v), 0);
    select_boxes(v, {a});
    EXPECT_EQ(pc(lens)->getSelectedBoxObjects(), std::vector<t_object *>{a});
}

TEST_F(magnifier_test, the_lens_closes_with_the_magnified_view_and_a_lens_view_freed_elsewhere_is_only_forgotten)
{
    shown();
    follow({100, 100});
    ASSERT_NE(m->getLensView(), nullptr);
    patcherview_set_visible(v, 0);
    EXPECT_EQ(m->getLensView(), nullptr) << "hiding the magnified view";
    EXPECT_EQ(m->getSourceComponent(), nullptr);

    patcherview_set_visible(v, 1);
    follow({100, 100});
    t_object *lens = m->getLensView();
    ASSERT_NE(lens, nullptr);
    // Frees the lens view without going through the magnifier. The component's pointer, the
    // object's pointer and the holder's content all have to be dropped, or they would refer to
    // freed memory.
    object_free(lens);
    EXPECT_EQ(m->getLensView(), nullptr);
    EXPECT_EQ(x->floatingpatcherview, nullptr);
    EXPECT_EQ(m->getClippedHolder().getContentComponent(), nullptr);
}

TEST_F(magnifier_test, in_the_option_mode_only_a_move_with_option_held_follows)
{
    shown();
    // follow() is not used here, as it would open a lens before the first check. For the same
    // reason the row without option runs first.
    m->toggle();
    m->setTopLeftPosition(600, 400);
    m->setMode(PatcherMagnifierComponent::underCursorWithOption);
    struct row {
        juce::ModifierKeys mods;
        bool follows;
    };
    for (const row &r : {row{{}, false}, row{juce::ModifierKeys::altModifier, true}}) {
        SCOPED_TRACE(r.follows);
        mouse(60, 60, false, r.mods);
        // The event names the component really under the pointer but is handed to the magnifier,
        // which follows moves made over other components.
        auto *source = juce::MouseInputSource(juce::Desktop::getInstance().getMainMouseSource()).getComponentUnderMouse();
        ASSERT_NE(source, nullptr);
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {60, 60}, r.mods, 1, 0, 0, 0, 0,
                                 source, source, juce::Time::getCurrentTime(), {60, 60}, juce::Time::getCurrentTime(),
                                 1, false);
        m->mouseMove(e);
        EXPECT_EQ(m->getLensView() != nullptr, r.follows);
    }
}

// An owner that has no "allowmagnifier": its view is never magnified.
t_object *plain_owner()
{
    // A function-local static, so the class is made and registered once however often the function
    // runs. Each call allocates a new object, which the caller frees.
    static t_class *c = [] {
        t_class *made = class_new("mgtest_owner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

TEST_F(magnifier_test, a_view_whose_owner_refuses_or_without_a_toolbar_keeps_the_last_source)
{
    PatcherComponent *c = shown();
    follow({100, 100});
    ASSERT_EQ(m->getSourceComponent(), c);
    t_object *first = m->getLensView();
    // The magnifier window itself is never found under the pointer.
    juce::Component *over = m->findComponentAt(m->getScreenBounds().getCentre());
    EXPECT_TRUE(over != m && !m->isParentOf(over));

    t_object *owner = plain_owner();
    struct row {
        const char *name;
        t_object *owner;
        const char *toolbar;
        bool taken;
    };
    // The refused rows come first, because they compare with the source and lens taken at the
    // start, and the last row replaces the source.
    for (const row &r : {row{"an owner without allowmagnifier", owner, "patchereditor", false},
                         row{"no toolbar id", nullptr, "", false}, row{"a plain view", nullptr, "patchereditor", true}}) {
        SCOPED_TRACE(r.name);
        t_object *other = view(false, 200, 100);
        pc(other)->setBounds(500, 40, 200, 100);
        pc(other)->addToDesktop(0);
        pc(other)->setVisible(true);
        patcherview_set_visible(other, 1);
        object_attr_setsym(other, gensym("toolbarid"), gensym(r.toolbar));
        if (r.owner)
            object_attr_setobj(other, gensym("owner"), r.owner);
        // Inside the new view, which spans (500, 40) to (700, 140), and outside the first one,
        // which ends at x = 440.
        m->updateWithScreenPosition({550, 80});
        EXPECT_EQ(m->getSourceComponent(), r.taken ? pc(other) : c);
        if (!r.taken) {
            EXPECT_EQ(m->getLensView(), first);
        }
        // The owner is detached here because it is freed after the loop. The view leaves the
        // desktop so that it does not lie over the next row's view at the same place.
        object_attr_setobj(other, gensym("owner"), nullptr);
        pc(other)->removeFromDesktop();
    }
    object_free(owner);
}

TEST_F(magnifier_test, the_first_show_is_centred_on_the_main_display_and_the_next_where_it_was)
{
    // Static, so an earlier test may have left a position in it. Once cleared, the next show
    // counts as the first.
    PatcherMagnifierComponent::lastPosition = {};
    m->toggle();
    ASSERT_TRUE(m->isOnDesktop());
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // 100 is half the side of the window: an area of 1000 by 800 at the origin gives (400, 300).
    EXPECT_EQ(m->getScreenPosition(),
              juce::Point<int>(area.getX() + area.getWidth() / 2 - 100, area.getY() + area.getHeight() / 2 - 100));
    m->setTopLeftPosition(321, 123);
    m->toggle();
    EXPECT_FALSE(m->isOnDesktop());
    m->toggle();
    EXPECT_EQ(m->getScreenPosition(), juce::Point<int>(321, 123));
}

TEST_F(magnifier_test, the_window_hides_while_another_application_has_the_focus)
{
    // A window of the test holds the focus: the application is in front.
    zov_test::menu_focus_holder holder;
    holder.hold();
    ASSERT_TRUE(juce::Process::isForegroundProcess());
    m->toggle();
    ASSERT_TRUE(m->isOnDesktop());
    EXPECT_TRUE(m->isVisible());
    EXPECT_NE(m->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIgnoresKeyPresses, 0);

    // Another client's window takes the focus.
    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 50, 50, 0, 0, 0);
    XSelectInput(other, w, StructureNotifyMask);
    XMapWindow(other, w);
    XEvent e;
    // X refuses the focus to a window that is not yet viewable, so the test waits until the window
    // is mapped.
    do
        XWindowEvent(other, w, StructureNotifyMask, &e);
    while (e.type != MapNotify);
    XSetInputFocus(other, w, RevertToParent, CurrentTime);
    // Sends the buffered requests and waits until the server has handled them, before the test
    // pumps its own messages.
    XSync(other, False);
    zov_test::pump_until([&] { return !m->isVisible(); }, 10000);
    EXPECT_FALSE(m->isVisible());
    XDestroyWindow(other, w);
    XCloseDisplay(other);
    holder.release();
}

TEST_F(magnifier_test, a_drag_from_the_handle_moves_the_window_and_one_from_outside_does_not)
{
    m->toggle();
    struct row {
        const char *name;
        juce::Point<float> press;
        bool moves;
    };
    // (100, 60) is 40 from the centre, inside the lens; (3, 3) is outside both lens and handle. No
    // release is sent between the rows, so each press has to decide afresh whether the window
    // moves.
    for (const row &r : {row{"the handle", {190, 190}, true}, row{"the lens", {100, 60}, true},
                         row{"the square's corner", {3, 3}, false}}) {
        SCOPED_TRACE(r.name);
        m->setTopLeftPosition(300, 200);
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Time t = juce::Time::getCurrentTime();
        const auto event = [&](juce::Point<float> at, bool dragged) {
            return juce::MouseEvent(source, at, juce::ModifierKeys::leftButtonModifier, 1, 0, 0, 0, 0, m, m, t, r.press,
                                    t, 1, dragged);
        };
        m->mouseDown(event(r.press, false));
        m->mouseDrag(event(r.press + juce::Point<float>(10, 5), true));
        EXPECT_EQ(m->getScreenPosition(), r.moves ? juce::Point<int>(310, 205) : juce::Point<int>(300, 200));
    }
}

TEST_F(magnifier_test, picture_of_the_lens_over_boxes)
{
    box("vdt_box", "20 20 60 30");
    box("vdt_box", "60 60 40 20");
    shown();
    // (100, 100) on the screen is canvas (60, 60), so the lens covers 10 to 110 both ways, a
    // square that holds both boxes.
    follow({100, 100});
    ASSERT_NE(m->getLensView(), nullptr);
    zov_test::expect_matches_golden(m->createComponentSnapshot(m->getLocalBounds(), false),
                                    zov_test::source_folder("tests/ui/magnifier/golden"), "magnifier_lens");
    m->releaseLens();
    zov_test::expect_matches_golden(m->createComponentSnapshot(m->getLocalBounds(), false),
                                    zov_test::source_folder("tests/ui/magnifier/golden"), "magnifier_dimmed");
}

}
