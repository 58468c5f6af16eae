// What rides on cords: the watchpoint and disabled badges in every flag
// combination with tracing on and off, where they are drawn at all, the
// channel badge, and the message debugger's pill: its runs, waits, timing
// and picture.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/outlet.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/patchcords/patchline_badges.h"
#include "ui/patcherview/listeners/overlay_clock.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/attr.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/outlet.h"

#include <cmath>

namespace {

using zov_test::view_drawing_test;

// The time that test_clock hands to the overlay clock, in milliseconds. It moves only when a test
// sets it, and nothing puts it back between tests, so most tests step it relative to its present
// value.
uint32_t now_ms = 1000;
uint32_t test_clock()
{
    return now_ms;
}

t_jpatchline *rec(t_object *cord)
{
    return reinterpret_cast<t_jpatchline *>(cord);
}

class patchline_badges_test : public view_drawing_test {
protected:
    // Curved cords are turned off before the cord is made, and both boxes share the same x, so the
    // cord is one straight vertical piece whose middle and length are easy to state.
    void SetUp() override
    {
        view_drawing_test::SetUp();
        overlay_clock_set(test_clock);
        set_curved_at_startup(0);
        a = box("vdt_box", "20 20 40 20");
        b = box("vdt_box", "20 220 40 20");
        cord = connect(a, 0, b, 0);
    }
    // The clock and the curved setting outlive a test, so both are put back here before the base
    // class tears down its own part.
    void TearDown() override
    {
        set_curved_at_startup(1);
        overlay_clock_set(nullptr);
        view_drawing_test::TearDown();
    }
    // Looked up anew on each call, so a test can ask the same question of several views of the one
    // cord.
    PatchlineComponent *component(t_object *v) const { return pc(v)->getPatchlineComponent(cord); }
    void set_watchpoint(long id, long flags) { jpatchline_addwiretap(rec(cord), id, flags); }
    void set_disabled(bool on) { object_attr_setlong(cord, gensym("disabled"), on ? 1 : 0); }
    void set_tracing(bool on) { patcher.record()->p_tracing = on ? 1 : 0; }
    static juce::Image picture(juce::Component *c)
    {
        return c->createComponentSnapshot(c->getLocalBounds(), true);
    }
    // Whether the badge drew anything.
    static bool drew(juce::Component *c)
    {
        // A component that is not opaque is rendered onto a transparent image, so a single pixel
        // with alpha above zero proves that something was painted.
        const juce::Image im = picture(c);
        for (int y = 0; y < im.getHeight(); ++y)
            for (int x = 0; x < im.getWidth(); ++x)
                if (im.getPixelAt(x, y).getAlpha() != 0)
                    return true;
        return false;
    }
    // Steps the pill without a message loop. The clock has to be set before the callback is called
    // by hand, since the position is worked out from the time the callback finds.
    static void pill_runs_to(PatchlineMessageAnimation *m, uint32_t at)
    {
        now_ms = at;
        m->timerCallback();
    }
    t_object *a = nullptr, *b = nullptr, *cord = nullptr;
};

TEST_F(patchline_badges_test, the_badge_sits_at_the_middle_of_the_longest_piece_while_there_is_reason)
{
    t_object *v = view(false, 200, 300);
    EXPECT_EQ(component(v)->getBadge(), nullptr);
    set_watchpoint(1, 1);
    PatchlineBadgeComponent *badge = component(v)->getBadge();
    ASSERT_NE(badge, nullptr);
    double x1, y1, x2, y2;
    component(v)->getLongestSegmentCanvasRelative(x1, y1, x2, y2);
    const juce::Rectangle<double> r = badge->getTargetBoundsCanvasRelative();
    // An 18 by 18 square whose corner lies 8 left of and 8 above the middle. For a piece from (48,
    // 40) to (48, 220) the middle is (48, 130) and the corner (40, 122).
    EXPECT_EQ(r, juce::Rectangle<double>((x1 + x2) / 2 - 8, (y1 + y2) / 2 - 8, 18, 18));
    // The square's centre is 9 from its corner but the corner is only 8 before the middle, so the
    // centre lies 1 past it: 91 along a piece of 180.
    EXPECT_NEAR(badge->getBadgePositionAlongPath(), (y2 - y1) / 2 + 1, 1e-3);
    // A watchpoint and the disabled state are separate reasons for a badge: the first is taken
    // away before the second is tried alone.
    jpatchline_removewiretap(rec(cord));
    EXPECT_EQ(component(v)->getBadge(), nullptr);
    set_disabled(true);
    EXPECT_NE(component(v)->getBadge(), nullptr);
}

// A locked view that is not tracing shows only the disabled cords' badges.
TEST_F(patchline_badges_test, where_a_badge_is_drawn)
{
    struct {
        const char *what;
        bool locked, tracing, disabled, hidden, drawn;
    } rows[] = {
        {"unlocked", false, false, false, false, true},
        {"locked, not tracing", true, false, false, false, false},
        {"locked, tracing", true, true, false, false, true},
        {"locked, disabled", true, false, true, false, true},
        {"locked, hidden", true, true, false, true, false},
        {"unlocked, hidden", false, true, false, true, true},
    };
    // The watchpoint stays on for all the rows, so the badge component exists in each of them and
    // only its drawing differs.
    set_watchpoint(3, 1);
    for (const auto &r : rows) {
        set_disabled(r.disabled);
        set_tracing(r.tracing);
        rec(cord)->l_hidden = r.hidden ? 1 : 0;
        // The view is made after the row's state is set, so it starts out from that state.
        t_object *v = view(r.locked, 200, 300);
        PatchlineBadgeComponent *badge = component(v)->getBadge();
        ASSERT_NE(badge, nullptr) << r.what;
        EXPECT_EQ(drew(badge), r.drawn) << r.what;
    }
    rec(cord)->l_hidden = 0;
}

// Flags 0, 1 (monitor), 3 (monitor and break), 7 (and print), a disabled
// cord; the upper row tracing, the lower one not; then the channel badge.
TEST_F(patchline_badges_test, pictures_of_badges)
{
    struct {
        long id, flags;
        bool disabled;
    } badges[] = {{-1, 0, false}, {2, 1, false}, {5, 3, false}, {12, 7, false}, {4, 1, true}};
    // Five columns and two rows of 24 by 24 cells. An 18 wide badge drawn 3 in from its cell's
    // corner leaves a margin of 3 on every side.
    juce::Image strip(juce::Image::ARGB, 5 * 24, 2 * 24, true);
    {
        // The block around this Graphics ends before the strip is compared, so the drawing is
        // finished by then.
        juce::Graphics g(strip);
        g.fillAll(juce::Colours::white);
        for (int tracing = 0; tracing < 2; ++tracing)
            for (int i = 0; i < 5; ++i) {
                set_tracing(tracing == 0);
                set_disabled(badges[i].disabled);
                set_watchpoint(badges[i].id, badges[i].flags);
                // The record is also given the row's id and flags directly, so it holds exactly
                // these values, the -1 and 0 of the first row included.
                rec(cord)->l_wiretapid = badges[i].id;
                rec(cord)->l_wiretapflags = badges[i].flags;
                t_object *v = view(false, 200, 300);
                PatchlineBadgeComponent *badge = component(v)->getBadge();
                ASSERT_NE(badge, nullptr);
                // The fourth badge without tracing, for example, has i = 3 and tracing = 1 and
                // lands at (75, 27).
                g.drawImageAt(picture(badge), i * 24 + 3, tracing * 24 + 3);
            }
    }
    zov_test::expect_matches_golden(strip, goldens(), "cord_badges");

    t_object *v = view(false, 200, 300);
    // The temporary badge has to be shown before it can be fetched. The cord is still in the
    // loop's last state here: disabled, with tracing off.
    component(v)->showTemporaryBadge();
    ASSERT_NE(component(v)->getTemporaryBadge(), nullptr);
    zov_test::expect_matches_golden(picture(component(v)->getTemporaryBadge()), goldens(), "cord_channel_badge");
}

class message_animation_test : public patchline_badges_test {
protected:
    // The cord's animation after the message debugger set its state.
    PatchlineMessageAnimation *pulsate(t_object *v, char state)
    {
        // The state goes into the record first because updatePulsation is given no argument and
        // has to find it there. In these tests 1 loops to the breakpoint, 2 runs the whole cord, 3
        // is pending and 0 continues.
        rec(cord)->l_pulsate = state;
        component(v)->updatePulsation();
        return component(v)->getAnimation();
    }
    static float length(t_object *c)
    {
        // Measured with JUCE's own float length, so that the pill's positions can be compared with
        // it exactly.
        return juce::Path(*jgraphics_juce_path_from_path(jpatchline_getpath(rec(c)))).getLength();
    }
};

TEST_F(message_animation_test, a_breakpoint_runs_to_the_badge_and_waits_there)
{
    t_object *v = view(false, 200, 300);
    PatchlineMessageAnimation *m = pulsate(v, 1);
    ASSERT_NE(m, nullptr);
    const float half = length(cord) / 2; // no badge: half the cord
    EXPECT_EQ(m->getStartPosition(), 0);
    EXPECT_EQ(m->getTargetPosition(), half);
    EXPECT_TRUE(m->isLooping());
    EXPECT_EQ(m->getTimerInterval(), 20);
    pill_runs_to(m, 1100);
    // The run started at 1000 and takes 250 ms, so at 1100 it has done 100/250 of the way: 36 of a
    // half that is 90 long.
    EXPECT_NEAR(m->getCurrentPosition(), half * 100 / 250, 1e-3);
    pill_runs_to(m, 1250);
    EXPECT_TRUE(m->isWaiting());
    EXPECT_EQ(m->getCurrentPosition(), half);
    // While the pill waits, the timer needs to fire only once, at the end of the 500 ms hold,
    // which is 1250 + 500 = 1750 on the test clock.
    EXPECT_EQ(m->getTimerInterval(), 500);
    // After the hold it starts again from the start.
    pill_runs_to(m, 1750);
    EXPECT_FALSE(m->isWaiting());
    EXPECT_EQ(m->getCurrentPosition(), 0);
    EXPECT_EQ(m->getTimerInterval(), 20);

    // Pending: between 45 and 55 percent; the colours of break and post.
    m = pulsate(v, 3);
    EXPECT_NEAR(m->getStartPosition(), 0.45f * length(cord), 1e-3);
    EXPECT_NEAR(m->getTargetPosition(), 0.55f * length(cord), 1e-3);
    EXPECT_EQ(m->getColour(), theme_colour("patchline_badge_break").withAlpha(0.7f));
}

// 8 ms a unit of the way left, at least 1 s and at most 2 s, kept on the cord.
TEST_F(message_animation_test, a_complete_run_takes_its_time_from_the_way_left)
{
    // At 8 ms a unit, 50 would take 400 ms and is raised to 1000, 200 takes 1600 as it is, and 400
    // would take 3200 and is cut to 2000.
    struct {
        double length;
        unsigned ms;
    } rows[] = {{50, 1000}, {200, 1600}, {400, 2000}};
    for (const auto &r : rows) {
        t_rect rect{};
        jbox_get_patching_rect(b, &rect);
        double sy = 0, ey = 0, x = 0;
        jpatchline_getstartpoint(cord, &x, &sy);
        jpatchline_getendpoint(cord, &x, &ey);
        // Shifts the lower box by the difference between the wanted and the present end. A cord
        // from 40 to 220 that is to be 50 long moves it by 40 + 50 - 220 = -130.
        rect.y += sy + r.length - ey;
        jbox_set_patching_rect(b, &rect);
        t_object *v = view(false, 200, 500);
        PatchlineMessageAnimation *m = pulsate(v, 2);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getRunTime(), r.ms) << r.length;
        EXPECT_FALSE(m->isLooping());
        EXPECT_EQ(rec(cord)->l_pulsationtime, static_cast<double>(r.ms)) << r.length;
        // The run ends and the cord lets the pill go.
        pill_runs_to(m, now_ms + r.ms);
        // Asked of the component and not through m, because the component has dropped the
        // animation by now.
        EXPECT_EQ(component(v)->getAnimation(), nullptr) << r.length;
    }
}

TEST_F(message_animation_test, continuing_runs_on_to_the_end_unless_there_already)
{
    t_object *v = view(false, 200, 300);
    PatchlineMessageAnimation *m = pulsate(v, 1);
    // The clock stands still between the two states, yet the new run starts at the half: it goes
    // on from the breakpoint's target and not from where the pill had got to.
    m = pulsate(v, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getStartPosition(), length(cord) / 2);
    EXPECT_EQ(m->getTargetPosition(), length(cord));
    EXPECT_FALSE(m->isLooping());
    EXPECT_EQ(m->getColour(), theme_colour("patchline_badge_post").withAlpha(0.7f));
    pill_runs_to(m, now_ms + 100);
    const float there = m->getCurrentPosition();
    // A second request to continue during the run must not restart it, so both the present
    // position and the start stay as they were.
    m->triggerContinueAnimation();
    EXPECT_EQ(m->getCurrentPosition(), there);
    EXPECT_EQ(m->getStartPosition(), length(cord) / 2);
}

TEST_F(message_animation_test, a_picture_of_the_pill)
{
    g_outlet_cache.store(1);
    object_method(cord, gensym("eventprobe_start"));
    // The outlet cache and the cord's probe are switched on before the message is sent, since the
    // pill's text is the last message the probe saw.
    outlet_int(outlet_nth(a, 0), 42);
    t_object *v = view(false, 200, 300);
    PatchlineMessageAnimation *m = pulsate(v, 1);
    EXPECT_EQ(m->getText(), "42");
    // Runs to the end of the 250 ms way, where the pill stands still at its target, so the picture
    // does not depend on timing.
    pill_runs_to(m, now_ms + 250);
    zov_test::expect_matches_golden(picture(m), goldens(), "cord_message_pill");
    object_method(cord, gensym("eventprobe_stop"));
    // The cache flag is global and this fixture's TearDown leaves it alone, so the test switches
    // it off itself.
    g_outlet_cache.store(0);
}

}
