// What rides on a box component: the mouse listener that reports to the
// patcher's box listeners, the watcher of the box's place on screen, the
// badge of held outlet calls and the hint of a parameter connection.
#include "ui/patcherview/boxoverlays/box_mouse_listener.h"
#include "ui/patcherview/boxoverlays/param_connection_component.h"
#include "ui/patcherview/boxoverlays/pending_outlet_calls_component.h"

#include "tests/ui/patcherview/view_drawing_support.h"
#include "app/ui/theme_colour.h"
#include "ui/patcherview/boxes/box_component.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Every callback below appends to this one list, so a comparison checks the order and the number
// of messages as well as their text. SetUp empties it for each test.
strings s_heard;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Each message name gives its own instance of this function, which is how a plain callback knows
// which message it was called for. The point is cut to whole numbers, so 10.0 is recorded as "10".
template <const char *Name>
void heard_pointer(t_object *, t_object *box, t_object *view, t_pt *pt, long)
{
    s_heard.push_back(std::string(Name) + (box ? " box" : " null") + (view ? " view " : " null ") +
                      std::to_string(static_cast<int>(pt->x)) + "," + std::to_string(static_cast<int>(pt->y)));
}
// Named arrays with static storage, because a string literal can't be a template argument. The
// same array also registers the method, so the recorded text can't differ from the message that
// was sent.
constexpr char k_move[] = "boxmousemove", k_enter[] = "boxmouseenter", k_leave[] = "boxmouseleave",
               k_down[] = "boxmousedown", k_drag[] = "boxmousedrag", k_up[] = "boxmouseup";

void screen_rect_changed(t_object *, t_object *view)
{
    s_heard.push_back(std::string("boxscreenrectchanged") + (view ? " view" : " null"));
}
void visibility_changed(t_object *, t_object *, long showing)
{
    s_heard.push_back("boxvisibilitychanged " + std::to_string(showing));
}

// The parameter connector: every box is connected to the one object it names.
struct connector {
    // The object header has to come first: the same address is used both as a t_object and as a
    // connector.
    t_object ob;
    t_object *target;
};
// The box that is asked about is ignored, so one target answers for all of them. A null target
// also gives a null label, which means no connection.
void connect_info(connector *x, t_object *, t_object **target, t_symbol **label)
{
    *target = x->target;
    *label = x->target ? S("cutoff") : nullptr;
}

class box_overlays_test : public zov_test::view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base's one of the same name, so the base's set-up has to be
        // called by hand.
        view_drawing_test::SetUpTestSuite();
        zov_test::test_box_class("bot_three", JBOX_CLASSBIT16, 1, 3);
        t_class *w = zov_test::test_box_class("bot_watched", JBOX_CLASSBIT16, 1, 1);
        // These two methods are what make bot_watched a box that asks to be told. They are added
        // to this class alone, so the other boxes of these tests record nothing when they move.
        class_addmethod(w, fn_cast<method>(screen_rect_changed), "boxscreenrectchanged", ATOM_PRIVATE, 0);
        class_addmethod(w, fn_cast<method>(visibility_changed), "boxvisibilitychanged", ATOM_PRIVATE, 0);
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        s_heard.clear();
    }

    // Takes an outlet by its index from 0 and looks up the outlet itself, which jbox_pending
    // needs. The tests pass a count of 0 to end the holding at that outlet.
    static void hold(t_object *b, long outlet, long count)
    {
        jbox_pending(reinterpret_cast<t_jbox *>(b), outlet_nth(jbox_get_object(b), outlet), count);
    }
    // Builds a single click that has not been dragged. The point is in the coordinates of the
    // component and serves as both the current and the pressed position.
    static juce::MouseEvent event_at(juce::Component *c, juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0, 0, 0, 0, 0, c, c,
                                juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
    }
    // Copies the children of the tools layer in their order there, so that a test can compare the
    // whole layer and notice an overlay left behind.
    static std::vector<juce::Component *> tools(t_object *v)
    {
        std::vector<juce::Component *> out;
        for (juce::Component *k : pc(v)->getToolsLayer()->getChildren())
            out.push_back(k);
        return out;
    }
    t_object *connect_everything_to(t_object *target)
    {
        // A function-local static, so the class is registered on the first call only, however many
        // tests ask for a connector.
        static t_class *c = [] {
            t_class *k = class_new("bot_connector", nullptr, nullptr, sizeof(connector), nullptr, 0);
            class_addmethod(k, fn_cast<method>(connect_info), "boxconnectinfo", ATOM_PRIVATE, 0);
            return k;
        }();
        auto *x = static_cast<connector *>(object_alloc(c));
        // Set before the patcher receives the connector, so that any question it gets from then on
        // finds the target in place.
        x->target = target;
        // The patcher frees it.
        object_attr_setobj(patcher.patcher(), S("paramconnector"), &x->ob);
        return &x->ob;
    }
};

TEST_F(box_overlays_test, the_listener_reports_each_gesture_once_per_entry_with_the_box_point)
{
    static t_class *c = [] {
        t_class *k = class_new("bot_listener", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, fn_cast<method>(heard_pointer<k_move>), k_move, ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(heard_pointer<k_enter>), k_enter, ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(heard_pointer<k_leave>), k_leave, ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(heard_pointer<k_down>), k_down, ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(heard_pointer<k_drag>), k_drag, ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(heard_pointer<k_up>), k_up, ATOM_PRIVATE, 0);
        return k;
    }();
    auto *listener = static_cast<t_object *>(object_alloc(c));
    jpatcher_addboxlistener(patcher.patcher(), listener);
    t_object *b = box("vdt_box", "20 20 60 30");
    t_object *v = view(true);
    BoxComponent *component = bc(v, b);
    juce::Component child;
    component->addAndMakeVisible(child);
    child.setBounds(10, 10, 20, 10);
    {
        // The listener lives only in this block. The list is compared after it has gone, so a
        // message sent on its way out would show up as an extra entry.
        BoxComponentMouseListener l(component, nullptr, true);
        // (17, 12) in the component is (10, 5) in the box, past its margin of 7.
        const juce::MouseEvent at = event_at(component, {17, 12});
        l.mouseEnter(at);
        // The child sits at (10, 10), so this point is (11, 11) in the component and, less the
        // margin of 7, (4, 4) in the box. A wrongly repeated entry would read "4,4".
        l.mouseEnter(event_at(&child, {1, 1})); // into a child: no second entry
        l.mouseMove(at);
        l.mouseDown(at);
        l.mouseDrag(at);
        l.mouseUp(at);
        l.mouseExit(at);
        EXPECT_FALSE(l.isMouseInside());
    }
    EXPECT_EQ(s_heard, (strings{"boxmouseenter box view 10,5", "boxmousemove box view 10,5",
                                "boxmousedown box view 10,5", "boxmousedrag box view 10,5",
                                "boxmouseup box view 10,5", "boxmouseleave box view 10,5"}));
    // Taken off the patcher's list before it is freed, so that the patcher is not left with a
    // pointer to a dead object.
    jpatcher_removeboxlistener(patcher.patcher(), listener);
    object_free(listener);
}

// (Visibility is heard only as showing changes, which needs a window.)
TEST_F(box_overlays_test, a_box_that_asks_hears_its_moves)
{
    t_object *plain = box("vdt_box", "100 20 40 20");
    t_object *b = box("bot_watched", "20 20 40 20");
    t_object *v = view(false);
    // Drops whatever was heard while the view was being built, so that only the changes below
    // count.
    s_heard.clear();
    // The move and the resize each change the bounds once, which gives the two expected messages.
    // The plain box is moved as well and adds none.
    bc(v, b)->setTopLeftPosition(40, 40);
    bc(v, b)->setSize(60, 30);
    bc(v, plain)->setTopLeftPosition(40, 80);
    EXPECT_EQ(s_heard, (strings{"boxscreenrectchanged view", "boxscreenrectchanged view"}));
}

TEST_F(box_overlays_test, the_badge_sits_at_the_first_outlet_with_held_calls_until_none_are_held)
{
    t_object *b = box("bot_three", "20 20 80 20");
    t_object *v = view(false);
    BoxComponent *component = bc(v, b);
    EXPECT_EQ(component->getPendingCallsBadge(), nullptr);
    hold(b, 2, 3);
    PendingOutletCallsComponent *badge = component->getPendingCallsBadge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getOutletIndex(), 2);
    EXPECT_EQ(tools(v), (std::vector<juce::Component *>{badge}));
    // From the outlet's bottom-right corner.
    t_rect outlet{};
    // The placement is measured from the box's own corner, so the checks add the box's position of
    // 20, 20 to get canvas units.
    jbox_ioplacement(reinterpret_cast<t_jbox *>(b), v, 2, &outlet, nullptr, 1);
    const juce::Rectangle<double> r = badge->getTargetBoundsCanvasRelative();
    EXPECT_DOUBLE_EQ(r.getX(), 20 + outlet.x + outlet.width);
    EXPECT_DOUBLE_EQ(r.getY(), 20 + outlet.y + outlet.height);
    EXPECT_GT(r.getWidth(), 36);
    // A held call at an earlier outlet keeps the badge where it was.
    hold(b, 0, 1);
    EXPECT_EQ(component->getPendingCallsBadge(), badge);
    EXPECT_EQ(badge->getOutletIndex(), 2);
    // Outlet 0 is let go first, which leaves the badge's own outlet as the last one holding calls.
    // Only when that is at 0 too does the badge go.
    hold(b, 0, 0);
    hold(b, 2, 0);
    EXPECT_EQ(component->getPendingCallsBadge(), nullptr);
    EXPECT_TRUE(tools(v).empty());
}

TEST_F(box_overlays_test, the_close_button_removes_the_badge_while_calls_are_held)
{
    t_object *b = box("bot_three", "20 20 80 20");
    t_object *v = view(false);
    hold(b, 1, 5);
    BoxComponent *component = bc(v, b);
    PendingOutletCallsComponent *badge = component->getPendingCallsBadge();
    ASSERT_NE(badge, nullptr);
    // Released beside the close circle: the badge stays.
    const juce::Point<float> beside(static_cast<float>(badge->getWidth() - 2), 2);
    badge->mouseDown(event_at(badge, beside));
    EXPECT_TRUE(badge->isPressed());
    badge->mouseUp(event_at(badge, beside));
    EXPECT_FALSE(badge->isPressed());
    // Has to stop the test on failure: the badge is used again below, and a removed one would
    // leave a dangling pointer.
    ASSERT_EQ(component->getPendingCallsBadge(), badge);
    // On it: gone, though the outlet still holds its calls.
    const juce::Point<float> close(7, 7);
    ASSERT_TRUE(badge->isOverCloseButton(close));
    badge->mouseDown(event_at(badge, close));
    // The release removes the badge, not the press. From here on the pointer must not be used, so
    // the component is asked instead.
    badge->mouseUp(event_at(badge, close));
    EXPECT_EQ(component->getPendingCallsBadge(), nullptr);
    EXPECT_TRUE(tools(v).empty());
}

TEST_F(box_overlays_test, the_badge_shows_the_count_and_a_close_button)
{
    t_object *b = box("bot_three", "20 20 80 20");
    t_object *v = view(false);
    hold(b, 0, 12);
    zov_test::expect_matches_golden(snapshot(v), goldens(), "pending_calls_badge");
}

// Where the connector leaves the source, for a target frame placed around it.
TEST_F(box_overlays_test, the_hint_routes_below_right_left_above_then_over_the_top)
{
    // Needed only to construct the hint. The frames being tested go straight to createPath, so
    // where this box lies has no influence on the rows.
    t_object *target = box("vdt_box", "0 0 10 10");
    t_object *v = view(false);
    const juce::Rectangle<double> s(100, 100, 40, 20);
    // The source spans 100 to 140 across and 100 to 120 down, so each start is the middle of one
    // of its sides: (120, 120) is the bottom, (140, 110) the right. A target both above and to the
    // right leaves from the right side, because that rule is tried before the one for above.
    struct row {
        const char *name;
        juce::Rectangle<double> target;
        juce::Point<double> start; // in canvas units
    } rows[] = {
        {"below", {100, 200, 40, 20}, {120, 120}},
        {"right", {200, 100, 40, 20}, {140, 110}},
        {"left", {0, 100, 40, 20}, {100, 110}},
        {"above", {100, 0, 40, 20}, {120, 100}},
        {"above and right: the right-hand rule", {200, 0, 40, 20}, {140, 110}},
        {"overlapping: over the top", {110, 90, 40, 40}, {120, 100}},
    };
    for (const row &r : rows) {
        ParamConnectionComponent hint(pc(v), nullptr, target, S("cutoff"));
        hint.createPath(&s, r.target);
        // The path starts at (1.5, 1.5), room for the stroke; the origin is canvas (0, 0) of it.
        const juce::Rectangle<float> bounds = hint.getOutlinePath().getBounds();
        // Adding this to a path point gives a canvas point: the path's (1.5, 1.5) lands exactly on
        // the origin.
        const juce::Point<double> shift = hint.getOrigin() - juce::Point<double>(1.5, 1.5);
        std::vector<juce::Point<double>> starts;
        // The outline can consist of several sub-paths, so the start of each is collected and it
        // is enough that one of them lies at the expected point.
        for (juce::Path::Iterator it(hint.getOutlinePath()); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                starts.push_back(juce::Point<double>(it.x1, it.y1) + shift);
        bool found = false;
        for (const juce::Point<double> &p : starts)
            found = found || p.getDistanceFrom(r.start) < 0.01;
        EXPECT_TRUE(found) << r.name;
        EXPECT_NEAR(bounds.getX(), 1.5, 0.01) << r.name;
        EXPECT_NEAR(bounds.getY(), 1.5, 0.01) << r.name;
    }
    // Over the top rises 25 above the higher top, and the origin follows.
    ParamConnectionComponent hint(pc(v), nullptr, target, S("cutoff"));
    hint.createPath(&s, {110, 90, 40, 40});
    // The target's top at 90 is the higher one, since the source's is at 100. The origin has to
    // lie above 90 - 19.5 - 20 = 50.5.
    EXPECT_LT(hint.getOrigin().y, 90 - 1.5 * 13 - 20);
}

TEST_F(box_overlays_test, the_hint_appears_with_a_connection_and_goes_when_asked)
{
    t_object *source = box("vdt_box", "20 80 40 20");
    t_object *target = box("vdt_box", "120 30 40 20");
    t_object *v = view(false);
    BoxComponent *component = bc(v, source);
    component->visualizeParamConnect(true);
    EXPECT_EQ(component->getParamConnection(), nullptr); // no connector
    connect_everything_to(target);
    // Asked again now that a connector can answer. The first request found none and left no hint
    // behind.
    component->visualizeParamConnect(true);
    ParamConnectionComponent *hint = component->getParamConnection();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(tools(v), (std::vector<juce::Component *>{hint}));
    EXPECT_FALSE(hint->getTargetBoundsCanvasRelative().isEmpty());
    zov_test::expect_matches_golden(snapshot(v), goldens(), "param_connection_hint");
    component->visualizeParamConnect(false);
    EXPECT_EQ(component->getParamConnection(), nullptr);
    EXPECT_TRUE(tools(v).empty());
}

TEST_F(box_overlays_test, the_hint_label_text_stands_out_from_its_fill)
{
    t_object *source = box("vdt_box", "20 80 40 20");
    t_object *target = box("vdt_box", "120 30 40 20");
    t_object *v = view(false);
    connect_everything_to(target);
    BoxComponent *component = bc(v, source);
    component->visualizeParamConnect(true);
    ParamConnectionComponent *hint = component->getParamConnection();
    ASSERT_NE(hint, nullptr);
    // Taken at scale 1, so a pixel of the image is one unit of the component and the label's
    // bounds can be used as pixel positions directly.
    const juce::Image shown = hint->createComponentSnapshot(hint->getLocalBounds(), true, 1.0f);
    juce::Colour fill(0xff3a8ee6);
    jcolor_getjucecolor(S("patcher_circle_fill"), fill);
    // The label's inner part, where the text is drawn: pixels far from the fill are its letters.
    const juce::Rectangle<int> label = hint->getLabelPath().getBounds().reduced(3).toNearestInt();
    int letters = 0;
    for (int y = label.getY(); y < label.getBottom(); ++y)
        for (int x = label.getX(); x < label.getRight(); ++x) {
            const juce::Colour c = shown.getPixelAt(x, y);
            // The absolute difference counts letters lighter or darker than the fill. On a fill of
            // brightness 0.5, white at 1.0 counts, while a blended edge pixel at 0.7 does not.
            letters += std::abs(c.getPerceivedBrightness() - fill.getPerceivedBrightness()) > 0.4f ? 1 : 0;
        }
    EXPECT_GT(letters, 20) << "the text of \"cutoff\" on a fill of " << fill.toDisplayString(true);
    component->visualizeParamConnect(false);
}

TEST_F(box_overlays_test, a_target_without_a_box_component_gives_empty_bounds)
{
    t_object *source = box("vdt_box", "20 80 40 20");
    t_object *v = view(false);
    // The patcher itself is passed as the target: a valid object, but not a box, so the view has
    // no component for it to measure.
    ParamConnectionComponent hint(pc(v), bc(v, source), patcher.patcher(), S("cutoff"));
    EXPECT_TRUE(hint.getTargetBoundsCanvasRelative().isEmpty());
}

}
