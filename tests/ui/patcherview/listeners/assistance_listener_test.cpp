// Assistance over ports: the delays (750 ms, 200 ms back at the same box
// soon after), nothing with command held, the bubble's text and side, the
// clue instead with the preference off, no bubble in presentation, and a
// cord drawn from the left opening it to the right.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "app/ui/zov_look_and_feel.h"
#include "app/ui/bubble_component.h"
#include "ui/clue/jclue.h"
#include "ui/editing/hittest.h"
#include "ui/patcherview/listeners/overlay_clock.h"
#include "zov/attr.h"
#include "zov/class.h"

#include <cstdio>

namespace {

using zov_test::view_drawing_test;

// Milliseconds that test_clock hands out; nothing moves them but the tests. The value is shared by
// the whole process and only ever grows, so time never runs backwards between tests.
uint32_t now_ms = 10000;
uint32_t test_clock()
{
    return now_ms;
}

// The buffer is taken to hold 512 characters, the limit passed to snprintf. io 1 means an inlet
// and any other value an outlet, so io 1 with index 0 gives "inlet 0: what comes in".
void port_assist(t_object *, t_object *, long io, long index, char *s)
{
    std::snprintf(s, 512, io == 1 ? "inlet %ld: what comes in" : "outlet %ld: what goes out", index);
}

// Inlet 1 is cold.
void port_inletinfo(t_object *, t_object *, long index, char *cold)
{
    *cold = index == 1 ? 1 : 0;
}

// Each test gets two boxes, a and b, far enough apart to be told apart as "same" and "other", and
// an unlocked view v. The tests feed the view's hit parameters directly and fire the listener's
// timer by hand, so no real pointer or waiting is involved.
class assistance_listener_test : public view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        view_drawing_test::SetUpTestSuite();
        // Another suite in the same process may already have done this, so it runs only when there
        // is no instance yet.
        if (!zov_instance())
            m_obj_init();
        t_class *c = zov_test::test_box_class("asst_box", JBOX_CLASSBIT16, 2, 2);
        class_addmethod(c, fn_cast<method>(port_assist), "assist", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(port_inletinfo), "inletinfo", ATOM_PRIVATE, 0);
    }
    // The bubbles' fonts go before the toolkit.
    static void TearDownTestSuite() { zov_system_font_clear(); }
    static void cancel_fades()
    {
        // Faded-out bubbles leave copies of themselves on the desktop a while.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        // The listener's sense of "soon after" now follows now_ms. TearDown passes nullptr to take
        // the fake clock out again, so later suites don't run on frozen time.
        overlay_clock_set(test_clock);
        juce::ModifierKeys::currentModifiers = {};
        preferences_setlong("assistance", 1);
        a = box("asst_box", "20 20 60 20");
        b = box("asst_box", "200 120 60 20");
        v = view(false, 400, 300);
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        preferences_setlong("assistance", 1);
        overlay_clock_set(nullptr);
        view_drawing_test::TearDown();
        cancel_fades();
    }
    // Depends on the assistance listener being the first one registered on the view. If that order
    // changes, the cast yields null and the index here has to follow.
    AssistancePatcherComponentListener *assistance() const
    {
        return dynamic_cast<AssistancePatcherComponentListener *>(pc(v)->getListeners()[0].get());
    }
    void enter(t_object *box, int hit, long index) { pc(v)->updateMouseNearParameters(hit, bc(v, box), index); }
    void leave() { pc(v)->updateMouseNearParameters(HITTEST_NONE, nullptr, 0); }
    // Null both when there is no assistance component and when there is one without a bubble, so
    // tests that need to tell these apart ask getAssistance() themselves.
    MyBubbleMessageComponent *shown_bubble() const
    {
        AssistanceComponent *c = assistance()->getAssistance();
        return c ? c->getBubble() : nullptr;
    }
    t_object *a = nullptr, *b = nullptr, *v = nullptr;
};

TEST_F(assistance_listener_test, the_delay_is_shorter_back_at_the_same_box_soon_after)
{
    struct {
        const char *what;
        int hit;
        bool sameBox;
        uint32_t after;
        int interval;
    } rows[] = {
        {"an outlet of the same box within 1 s", HITTEST_OUTLET, true, 999, 200},
        {"an outlet of the same box after 1 s", HITTEST_OUTLET, true, 1000, 750},
        {"an inlet of the same box within 2 s", HITTEST_INLET, true, 1999, 200},
        {"an inlet of the same box after 2 s", HITTEST_INLET, true, 2000, 750},
        {"an outlet of another box", HITTEST_OUTLET, false, 10, 750},
    };
    for (const auto &r : rows) {
        // Puts the previous row's visit well beyond the 2 s window, so the first entry starts from
        // the full delay. In the first row a is left at 15000 and entered again at 15999, which
        // gives 200.
        now_ms += 5000;
        enter(a, r.hit, 0);
        EXPECT_EQ(assistance()->getTimerInterval(), 750) << r.what;
        leave();
        now_ms += r.after;
        // The second entry uses port 1 where the first used port 0, so the short delay is shown to
        // depend on the box and not on the port.
        enter(r.sameBox ? a : b, r.hit, 1);
        EXPECT_EQ(assistance()->getTimerInterval(), r.interval) << r.what;
        leave();
    }
}

TEST_F(assistance_listener_test, with_command_held_a_port_shows_nothing)
{
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    enter(a, HITTEST_OUTLET, 0);
    EXPECT_FALSE(assistance()->isTimerRunning());
    EXPECT_TRUE(pc(v)->getHilitedLines().empty());
    leave();
}

TEST_F(assistance_listener_test, the_bubble_shows_the_port_text_until_the_pointer_leaves_or_connects)
{
    enter(a, HITTEST_OUTLET, 1);
    // Called directly in place of waiting for the 750 ms; the callback must also stop the timer,
    // or it would fire again.
    assistance()->timerCallback();
    EXPECT_FALSE(assistance()->isTimerRunning());
    MyBubbleMessageComponent *bubble = shown_bubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->singleLineText, "asst_box: outlet 1: what goes out"); // the box editor's wording
    EXPECT_TRUE(bubble->drawEnabled);
    EXPECT_EQ(bubble->preferredSide, 0);
    EXPECT_TRUE(bubble->isOnDesktop());
    assistance()->mouseConnectBegin(pc(v));
    EXPECT_EQ(assistance()->getAssistance(), nullptr);

    enter(a, HITTEST_INLET, 0);
    assistance()->timerCallback();
    ASSERT_NE(shown_bubble(), nullptr);
    leave();
    EXPECT_EQ(assistance()->getAssistance(), nullptr);
}

// With the preference off the text goes to the clue at once, after the
// box name, by the port's kind.
TEST_F(assistance_listener_test, with_the_preference_off_the_clue_tells_at_once)
{
    // Changed after SetUp has built the view with the preference on, so the listener has to read
    // it at the time of entry.
    preferences_setlong("assistance", 0);
    struct {
        int hit;
        long index;
        // The kind is 7 for outlets; inlets divide by what port_inletinfo reports, 6 for the cold
        // inlet 1 and 5 for inlet 0.
        long kind;
        const char *text;
    } rows[] = {
        {HITTEST_OUTLET, 0, 7, "outlet 0: what goes out"},
        {HITTEST_INLET, 1, 6, "inlet 1: what comes in"},
        {HITTEST_INLET, 0, 5, "inlet 0: what comes in"},
    };
    for (const auto &r : rows) {
        enter(a, r.hit, r.index);
        EXPECT_EQ(assistance()->getTimerInterval(), 1);
        assistance()->timerCallback();
        ASSERT_NE(shown_bubble(), nullptr);
        // The bubble component is still made with the preference off, but it is kept from drawing.
        EXPECT_FALSE(shown_bubble()->drawEnabled);
        EXPECT_EQ(zov_clue::last().flag, r.kind);
        EXPECT_EQ(zov_clue::last().headline, "asst_box");
        EXPECT_EQ(zov_clue::last().text, r.text);
        leave();
    }
}

// Leaving a box clears its annotation with the longer linger; with the
// preference off, the assistance's going clears the clue at once.
TEST_F(assistance_listener_test, the_clue_is_cleared_by_what_left)
{
    assistance()->mouseEnterBox(pc(v), bc(v, a));
    assistance()->mouseExitBox(pc(v), bc(v, a));
    EXPECT_EQ(zov_clue::last_cleared().kind, 8);
    EXPECT_EQ(zov_clue::last_cleared().extra, 0);

    preferences_setlong("assistance", 0);
    enter(a, HITTEST_OUTLET, 0);
    assistance()->timerCallback();
    ASSERT_NE(shown_bubble(), nullptr);
    assistance()->mouseConnectBegin(pc(v));
    EXPECT_EQ(zov_clue::last_cleared().kind, 0);
    EXPECT_EQ(zov_clue::last_cleared().extra, 1);
}

TEST_F(assistance_listener_test, presentation_shows_no_bubble)
{
    object_attr_setlong(v, gensym("presentation"), 1);
    enter(a, HITTEST_OUTLET, 0);
    // Skips the timer, so a missing component can't be put down to a delay that has not run out.
    assistance()->makeAssistanceComponent(pc(v));
    EXPECT_EQ(assistance()->getAssistance(), nullptr);
    leave();
}

TEST_F(assistance_listener_test, a_cord_drawn_in_from_the_left_opens_the_bubble_to_the_right)
{
    ASSERT_NE(pc(v)->startConnecting(a, 0, true), nullptr);
    // The point lies just above b's top left corner, while a ends at x 80, so the pending cord
    // reaches b from the left.
    pc(v)->updatePendingLinesEndpoint(pc(v)->canvasToContent({200, 118}));
    enter(b, HITTEST_INLET, 0);
    assistance()->makeAssistanceComponent(pc(v));
    ASSERT_NE(shown_bubble(), nullptr);
    EXPECT_EQ(shown_bubble()->preferredSide, 1);
    leave();
    // The cord was never connected, so it is dropped here before the view is torn down.
    pc(v)->abandonPendingLine(true);
}

}
