// The listeners over cords: the hovered cord and its resize cursors, the
// event probe's bubble (its delay, at once again on the same cord, "no
// data", option posting, never on signal cords), the signal probe with no
// channels, and the signal bubble's paging through fake visualizers.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "app/ui/zov_look_and_feel.h"
#include "core/object/messages/outlet.h"
#include "support/console_capture.h"
#include "ui/editing/hittest.h"
#include "zov/attr.h"
#include "zov/outlet.h"

#include <vector>

namespace {

using zov_test::view_drawing_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// One entry for each fake_activate call, in the order kind, visualizer, first channel, count. It
// outlives a test, so the paging test clears it before use.
std::vector<std::vector<long>> activations;
// Reached through a symbol's s_thing after a reinterpret_cast, so the compiler can't check the
// signature; four longs in and one out must match what the bubble calls.
long fake_activate(long kind, long visualizer, long first, long count)
{
    activations.push_back({kind, visualizer, first, count});
    return 0;
}

// Hovering is simulated by handing a cord and a segment number to the view, and timers are fired
// by calling their callbacks. Slots in the view's listener list pick the listener under test: 2
// for the signal probe, 3 for the hovered cord, 5 for the event probe.
class probe_listeners_test : public view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        view_drawing_test::SetUpTestSuite();
        if (!zov_instance())
            m_obj_init();
    }
    // The bubbles' fonts go before the toolkit.
    static void TearDownTestSuite() { zov_system_font_clear(); }
    void cancel_fades()
    {
        // Faded-out bubbles leave copies of themselves on the desktop a while.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        set_curved_at_startup(0);
        juce::ModifierKeys::currentModifiers = {};
        // The name space and both preferences are set afresh for every test, because the test of
        // where the probe stays off changes some of them.
        object_attr_setsym(patcher.patcher(), S("classnamespace"), S("box"));
        preferences_setlong("eventprobing", 1);
        preferences_setlong("probeenable", 1);
        // A process-wide value, like the curved setting above; TearDown puts it back to 0 so that
        // other suites don't inherit it.
        g_outlet_cache.store(1);
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        g_outlet_cache.store(0);
        set_curved_at_startup(1);
        view_drawing_test::TearDown();
        cancel_fades();
    }
    // The cast gives null if the slot holds another listener type, so the slot numbers in the
    // tests must follow any change in registration order.
    template <typename L>
    static L *listener(t_object *v, size_t slot)
    {
        return dynamic_cast<L *>(pc(v)->getListeners()[slot].get());
    }
    // Pass locked as true for a view made with view(true); the hit code for cords differs between
    // locked and unlocked views.
    static void hover(t_object *v, t_object *cord, long segment, bool locked = false)
    {
        pc(v)->updateMouseNearParameters(locked ? HITTEST_LINE_LOCKED : HITTEST_LINE,
                                         pc(v)->getPatchlineComponent(cord), segment);
    }
    static void leave(t_object *v) { pc(v)->updateMouseNearParameters(HITTEST_NONE, nullptr, 0); }
};

TEST_F(probe_listeners_test, a_draggable_middle_segment_shows_its_resize_cursor)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 200 40 20");
    t_object *cord = connect(a, 0, b, 0);
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_getstartpoint(cord, &sx, &sy);
    jpatchline_getendpoint(cord, &ex, &ey);
    // Down, across, down, back across, down to the inlet.
    std::vector<t_atom> mid(8);
    // Four bends make five segments, numbered from 0 at the outlet. Segments 1 and 3 run across
    // and 0, 2 and 4 run down. The points are built from the cord's real ends, so the first and
    // last segments stay vertical wherever the ports lie.
    const double points[8] = {sx, sy + 20, sx + 100, sy + 20, sx + 100, sy + 60, ex, sy + 60};
    for (int i = 0; i < 8; ++i)
        atom_setfloat(&mid[i], points[i]);
    object_attr_setvalueof(cord, S("midpoints"), 8, mid.data());
    t_object *v = view(false, 300, 300);
    // A segment moves only at right angles to itself: segment 1 runs across and gets the up-down
    // cursor, segment 2 runs down and gets the left-right one. Segments 0 and 4 are tied to a port
    // and keep the normal cursor.
    struct {
        long segment;
        juce::MouseCursor::StandardCursorType cursor;
    } rows[] = {
        {0, juce::MouseCursor::NormalCursor},
        {1, juce::MouseCursor::UpDownResizeCursor},
        {2, juce::MouseCursor::LeftRightResizeCursor},
        {4, juce::MouseCursor::NormalCursor},
    };
    auto *hovering = listener<PatchlinePatcherComponentListener>(v, 3);
    for (const auto &r : rows) {
        hover(v, cord, r.segment);
        EXPECT_EQ(hovering->getHovered(), pc(v)->getPatchlineComponent(cord)) << r.segment;
        EXPECT_TRUE(pc(v)->getPatchlineComponent(cord)->isMouseOver());
        // The cursor is set on the view's content component, not on the cord, so leaving the cord
        // has to reset it there too.
        EXPECT_EQ(pc(v)->getContentComponent()->getMouseCursor(), juce::MouseCursor(r.cursor)) << r.segment;
        leave(v);
        EXPECT_FALSE(pc(v)->getPatchlineComponent(cord)->isMouseOver());
        EXPECT_EQ(pc(v)->getContentComponent()->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    }
}

TEST_F(probe_listeners_test, the_event_probe_shows_the_last_message_after_a_rest)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 120 40 20");
    t_object *cord = connect(a, 0, b, 0);
    t_object *v = view(true);
    auto *events = listener<EventProbePatcherComponentListener>(v, 5);
    hover(v, cord, 0, true);
    EXPECT_EQ(events->getTimerInterval(), 100);
    EXPECT_EQ(events->getBubble(), nullptr);
    events->timerCallback();
    ASSERT_NE(events->getBubble(), nullptr);
    // Nothing has passed through the cord yet.
    EXPECT_EQ(events->getBubble()->singleLineText, "no data");

    // A message passes: the bubble follows, and with option the console too.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    {
        zov_test::console_capture console;
        outlet_int(outlet_nth(a, 0), 5);
        // The watchpoint is reported by hand after the real send, so the bubble's update is tested
        // on its own. The text "5" comes from the message sent just above.
        events->lineWatchpointGotMessage(pc(v), pc(v)->getPatchlineComponent(cord));
        EXPECT_EQ(events->getBubble()->singleLineText, "5");
        ASSERT_FALSE(console.rows().empty());
        EXPECT_EQ(console.rows().back().text, "5");
        // The console row is attributed to a, the box that sent the message, not to b or the cord.
        EXPECT_EQ(console.rows().back().object, static_cast<void *>(a));
    }
    juce::ModifierKeys::currentModifiers = {};
    leave(v);
    EXPECT_EQ(events->getBubble(), nullptr);
    EXPECT_FALSE(events->isTimerRunning());

    // The cord reported again while it is the one waiting: at once.
    hover(v, cord, 0, true);
    EXPECT_TRUE(events->isTimerRunning());
    // The hover above has only started the timer. A second report of the same cord must show the
    // bubble and stop the timer without waiting for the callback.
    events->mouseEnterLine(pc(v), pc(v)->getPatchlineComponent(cord));
    EXPECT_NE(events->getBubble(), nullptr);
    EXPECT_FALSE(events->isTimerRunning());
    leave(v);
}

TEST_F(probe_listeners_test, the_event_probe_stays_off_where_it_does_not_belong)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 120 40 20");
    t_object *s = box("vdt_signal", "100 20 40 20");
    t_object *t = box("vdt_signal", "100 120 40 20");
    t_object *cord = connect(a, 0, b, 0);
    t_object *signal = connect(s, 0, t, 0);
    // Each row breaks just one condition and leaves the others as the probe wants them, so a
    // failure points to the condition named in it.
    struct {
        const char *what;
        t_object *cord;
        bool probing;
        const char *ns;
    } rows[] = {
        {"a signal cord", signal, true, "box"},
        {"event probing off", cord, false, "box"},
        {"another class name space", cord, true, "other"},
    };
    for (const auto &r : rows) {
        preferences_setlong("eventprobing", r.probing ? 1 : 0);
        object_attr_setsym(patcher.patcher(), S("classnamespace"), S(r.ns));
        // Made after the preference and the name space are set, so each row's view starts out
        // under that row's conditions.
        t_object *v = view(true);
        auto *events = listener<EventProbePatcherComponentListener>(v, 5);
        hover(v, r.cord, 0, true);
        EXPECT_FALSE(events->isTimerRunning()) << r.what;
        EXPECT_EQ(events->getBubble(), nullptr) << r.what;
        leave(v);
    }
}

TEST_F(probe_listeners_test, a_signal_cord_without_channels_shows_no_bubble)
{
    t_object *s = box("vdt_signal", "100 20 40 20");
    t_object *t = box("vdt_signal", "100 120 40 20");
    t_object *signal = connect(s, 0, t, 0);
    t_object *v = view(false);
    auto *probe = listener<SignalProbePatcherComponentListener>(v, 2);
    hover(v, signal, 0);
    EXPECT_EQ(probe->getBubble(), nullptr);
    EXPECT_FALSE(probe->isTimerRunning());
    leave(v);
}

// 32 channels, 16 a page: space pages on and wraps, left from the first page goes to the last.
TEST_F(probe_listeners_test, the_signal_bubble_pages_through_the_channels)
{
    // gensym returns the same symbol for the same name, so a function stored in its s_thing is
    // found by whoever looks the name up. It is set to null at the end so that nothing calls the
    // fake later.
    t_symbol *activate = S("visualizers_activate");
    activate->s_thing = reinterpret_cast<t_object *>(fake_activate);
    activations.clear();
    SignalBubbleComponent bubble(32);
    int w = 0, h = 0;
    bubble.getContentSize(w, h);
    EXPECT_EQ(w, 100);
    // 16 channel lines, 2 lines for paging and 1 more, 19 in all. The 8 channel bubble below has
    // no paging lines and comes to 8 + 1 = 9.
    EXPECT_EQ(h, bubble.getLineHeight() * (16 + 2 + 1));
    // The bubble keeps its page between steps, so the order matters: the first channel goes 0, 16,
    // 0, 16, 0, 16.
    struct {
        int key;
        int first;
    } steps[] = {{juce::KeyPress::spaceKey, 16}, {juce::KeyPress::spaceKey, 0}, {juce::KeyPress::leftKey, 16},
                 {juce::KeyPress::leftKey, 0},   {juce::KeyPress::rightKey, 16}};
    for (const auto &s : steps) {
        EXPECT_TRUE(bubble.keyPressed(juce::KeyPress(s.key), nullptr));
        EXPECT_EQ(bubble.getFirstChannel(), s.first);
        ASSERT_FALSE(activations.empty());
        // Every page turn has to activate the visualizer for the new range; the first step gives
        // first channel 16 and count 16.
        EXPECT_EQ(activations.back(), (std::vector<long>{0, SignalBubbleComponent::visualizer(), s.first, 16}));
    }
    // A key the bubble has no use for must be reported as not handled.
    EXPECT_FALSE(bubble.keyPressed(juce::KeyPress('a'), nullptr));

    // All channels on one page: space stays, no paging lines.
    SignalBubbleComponent few(8);
    few.getContentSize(w, h);
    EXPECT_EQ(h, few.getLineHeight() * (8 + 1));
    few.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), nullptr);
    EXPECT_EQ(few.getFirstChannel(), 0);
    activate->s_thing = nullptr;
}

}
