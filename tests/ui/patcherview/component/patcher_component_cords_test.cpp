// Drawing cords from ports, choosing where they connect, re-wiring selected
// cords by an end handle, dragging and removing cord corners, and deleting
// cords with the keyboard, in an unlocked view whose events enter through
// the window's peer.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "app/object/zov_sched_settings.h"
#include "ui/editing/hittest.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "ui/text/textfield_component.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/eventcontext.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatchercontroller.h"
#include "zov/sysmem.h"

#include <cmath>
#include <set>
#include <string>
#include <tuple>

namespace {

using zov_test::view_drawing_test;
using cord_ends = std::tuple<std::string, long, std::string, long>;

t_symbol *S(const char *s)
{
    return gensym(s);
}

const juce::ModifierKeys kShift = juce::ModifierKeys::shiftModifier;
const juce::ModifierKeys kOption = juce::ModifierKeys::altModifier;
const juce::ModifierKeys kCommand = juce::ModifierKeys::commandModifier;

class patcher_component_cords_test : public view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        view_drawing_test::SetUpTestSuite();
        zov_test::test_box_class("pct_wide", JBOX_CLASSBIT16, 3, 6);
        zov_patcher_internals_init();
        set_curved_at_startup(0);
    }
    static void TearDownTestSuite() { set_curved_at_startup(1); }
    // Straight cords: their corners are where the tests put them.
    static void set_curved_at_startup(long v)
    {
        const bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, 0, 0, nullptr) != nullptr;
        jpatchline_set_curved(v);
        if (begun)
            eventcontext_end();
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        juce::ModifierKeys::currentModifiers = {};
        zov_segpatchcords_set(false);
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (shown)
            pc(shown)->removeFromDesktop();
        view_drawing_test::TearDown();
        views.clear();
        shown = nullptr;
    }
    // Between the cases of a table: no view, no box.
    void reset()
    {
        TearDown();
        method deleteobj = zgetfn(patcher.patcher(), S("deleteobj"));
        while (t_object *b = jpatcher_get_firstobject(patcher.patcher()))
            fn_cast<void (*)(t_object *, t_object *)>(deleteobj)(patcher.patcher(), b);
        SetUp();
    }
    t_object *named(const char *cls, const char *name, const std::string &rect)
    {
        return box(cls, rect, {{"varname", name}});
    }
    // An unlocked view of 300 by 240 on the desktop, canvas at its origin.
    PatcherComponent *show()
    {
        shown = view(false, 300, 240);
        patcherview_set_visible(shown, 1);
        PatcherComponent *c = pc(shown);
        c->setBounds(40, 40, 300, 240);
        c->addToDesktop(0);
        c->doUpdateBounds(true, false);
        return c;
    }
    juce::Point<int> at_canvas(double x, double y) const
    {
        PatcherComponent *c = pc(shown);
        const juce::Point<double> p = c->canvasToContent({x, y});
        return c->getLocalPoint(c->getContentComponent(), p.toFloat()).roundToInt();
    }
    // The centre of a port in the view's pixels.
    juce::Point<int> port(t_object *b, long index, bool outlet) const
    {
        t_rect r{}, box{};
        jbox_ioplacement(reinterpret_cast<t_jbox *>(b), nullptr, index, &r, nullptr, outlet ? 1 : 0);
        jbox_get_patching_rect(b, &box);
        return at_canvas(box.x + r.x + r.width / 2, box.y + r.y + r.height / 2);
    }
    void mouse(juce::Point<int> p, bool down, juce::ModifierKeys mods = {})
    {
        juce::ModifierKeys::currentModifiers = mods;
        if (down)
            mods = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        pc(shown)->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                               juce::MouseInputSource::defaultPressure,
                                               juce::MouseInputSource::defaultOrientation, time += 20);
    }
    // Pressed at the first point, dragged through the others, released at the last.
    void drag(std::vector<juce::Point<int>> path, juce::ModifierKeys mods = {})
    {
        mouse(path.front(), false, mods);
        for (const auto &p : path)
            mouse(p, true, mods);
        mouse(path.back(), false, mods);
    }
    void click(juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        mouse(p, false, mods);
        mouse(p, true, mods);
        mouse(p, false, mods);
    }
    void press(int code)
    {
        pc(shown)->getContentComponent()->grabKeyboardFocus();
        pc(shown)->getPeer()->handleKeyPress(juce::KeyPress(code).withNativeDetails(false, 0));
        pc(shown)->getPeer()->handleKeyUpOrDown(false);
    }
    std::set<cord_ends> cords() const
    {
        std::set<cord_ends> out;
        for (t_object *c = jpatcher_get_firstline(patcher.patcher()); c; c = jpatchline_get_nextline(c)) {
            auto name = [](t_object *b) { return b ? std::string(jbox_get_varname(b)->s_name) : std::string("-"); };
            out.insert({name(jpatchline_get_box1(c)), static_cast<long>(jpatchline_get_outletnum(c)),
                        name(jpatchline_get_box2(c)), static_cast<long>(jpatchline_get_inletnum(c))});
        }
        return out;
    }
    t_object *cord_of(t_object *from, long outlet) const
    {
        for (t_object *c = jpatcher_get_firstline(patcher.patcher()); c; c = jpatchline_get_nextline(c))
            if (jpatchline_get_box1(c) == from && jpatchline_get_outletnum(c) == outlet)
                return c;
        return nullptr;
    }
    // The centre of the selected cord's handle at one end, in the view's pixels.
    juce::Point<int> handle(t_object *cord, bool atInlet) const
    {
        PatchlineComponent *line = pc(shown)->getPatchlineComponent(cord);
        if (line)
            for (const auto &h : line->getHandles())
                if (h->isAtInlet() == atInlet)
                    return pc(shown)->getLocalPoint(h->getParentComponent(), h->getBounds().getCentre());
        ADD_FAILURE() << "no handle";
        return {};
    }

    // A cord from a box down to one on its right, flat at y 80 between two
    // corners above its ends (at x sx and ex).
    t_object *stepped_cord(double &sx, double &ex)
    {
        t_object *a = named("vdt_box", "a", "20 20 60 20");
        t_object *b = named("vdt_box", "b", "150 150 60 20");
        t_object *cord = connect(a, 0, b, 0);
        double y = 0;
        jpatchline_getstartpoint(cord, &sx, &y);
        jpatchline_getendpoint(cord, &ex, &y);
        t_atom corners[4];
        atom_setfloat(corners, sx);
        atom_setfloat(corners + 1, 80);
        atom_setfloat(corners + 2, ex);
        atom_setfloat(corners + 3, 80);
        object_attr_setvalueof(cord, S("midpoints"), 4, corners);
        return cord;
    }

    // Three selected cords from outlets 0 to 2 of s to inlets 0 to 2 of d,
    // and a box u between them, shown.
    struct fan {
        t_object *s, *u, *d;
        std::vector<t_object *> three;
    };
    fan shown_fan(const char *urect)
    {
        fan f{named("pct_wide", "s", "20 20 150 20"), named("pct_wide", "u", urect),
              named("pct_wide", "d", "20 180 150 20"), {}};
        for (long i = 0; i < 3; ++i)
            f.three.push_back(connect(f.s, i, f.d, i));
        show();
        select_cords(shown, f.three);
        return f;
    }

    t_object *shown = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Either way round, a drag from one port to another connects them, the new
// cord is selected and keeps no corner from the drag.
TEST_F(patcher_component_cords_test, a_drag_between_ports_connects_them)
{
    for (bool fromOutlet : {true, false}) {
        reset();
        t_object *a = named("vdt_box", "a", "20 20 60 20");
        t_object *b = named("vdt_box", "b", "20 120 60 20");
        PatcherComponent *c = show();
        const juce::Point<int> out = port(a, 0, true), in = port(b, 1, false);
        if (fromOutlet)
            drag({out, out + juce::Point<int>(2, 30), in});
        else
            drag({in, in - juce::Point<int>(2, 30), out});
        EXPECT_EQ(cords(), (std::set<cord_ends>{{"a", 0, "b", 1}})) << fromOutlet;
        EXPECT_FALSE(c->hasPendingLines());
        t_object *made = cord_of(a, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(jpatchline_get_nummidpoints(made), 0) << fromOutlet;
        EXPECT_EQ(c->getSelectedCordObjects(), (std::vector<t_object *>{made})) << fromOutlet;
    }
}

// Released where nothing can take it, the cord retracts into its outlet and goes.
TEST_F(patcher_component_cords_test, a_cord_released_away_from_any_port_is_gone)
{
    struct {
        const char *where;
        double x, y;
    } cases[] = {{"empty canvas", 250, 200}, {"its own box", 60, 28}, {"the far side of a box", 200, 40}};
    for (const auto &k : cases) {
        reset();
        t_object *a = named("vdt_box", "a", "20 20 60 20");
        named("vdt_box", "b", "20 120 60 20");
        PatcherComponent *c = show();
        const juce::Point<int> out = port(a, 0, true);
        drag({out, out + juce::Point<int>(5, 20), at_canvas(k.x, k.y)});
        EXPECT_FALSE(c->hasPendingLines()) << k.where;
        EXPECT_EQ(cords().size(), 1u) << k.where << ": still retracting";
        pump(400);
        EXPECT_TRUE(cords().empty()) << k.where;
    }
}

// What the loose end would connect to as it moves.
TEST_F(patcher_component_cords_test, the_target_is_a_connectable_port_near_the_pointer)
{
    t_object *a = named("vdt_box", "a", "20 20 60 20");
    t_object *b = named("vdt_box", "b", "20 120 60 20");
    t_object *far = named("vdt_box", "far", "200 120 60 20");
    PatcherComponent *c = show();
    const juce::Point<int> out = port(a, 0, true);
    mouse(out, false);
    mouse(out, true);
    mouse(port(b, 1, false) - juce::Point<int>(0, 10), true);
    EXPECT_EQ(c->getNearHit(), HITTEST_INLET);
    EXPECT_EQ(c->getNearComponent(), c->getBoxComponent(b));
    EXPECT_EQ(c->getNearIndex(), 1);
    // Back over the box it started from: that box, no port of it.
    mouse(at_canvas(50, 30), true);
    EXPECT_EQ(c->getNearHit(), HITTEST_BOX);
    EXPECT_EQ(c->getNearComponent(), c->getBoxComponent(a));
    // The far box's inlets lie outside the square round the pointer.
    mouse(at_canvas(90, 100), true);
    EXPECT_NE(c->getNearComponent(), c->getBoxComponent(far));
    mouse(at_canvas(90, 100), false);
    EXPECT_EQ(cords().count({"a", 0, "far", 0}), 0u);
}

// Background boxes of a patcher that locks its background are never targets.
TEST_F(patcher_component_cords_test, a_locked_background_box_is_no_target)
{
    t_object *a = named("vdt_box", "a", "20 20 60 20");
    t_object *b = named("vdt_box", "b", "20 120 60 20");
    object_attr_setlong(b, S("background"), 1);
    object_attr_setlong(patcher.patcher(), S("bglocked"), 1);
    show();
    drag({port(a, 0, true), port(a, 0, true) + juce::Point<int>(0, 40), port(b, 0, false)});
    pump(400);
    EXPECT_TRUE(cords().empty());
}

// A plain click on an outlet leaves the cord following the pointer; the
// next click on an inlet connects it, Escape drops it at once.
TEST_F(patcher_component_cords_test, a_click_on_an_outlet_leaves_the_cord_until_the_next_click)
{
    for (bool escape : {false, true}) {
        reset();
        t_object *a = named("vdt_box", "a", "20 20 60 20");
        t_object *b = named("vdt_box", "b", "20 120 60 20");
        PatcherComponent *c = show();
        click(port(a, 0, true));
        ASSERT_EQ(c->getPendingCords().size(), 1u) << escape;
        const juce::Point<int> in = port(b, 0, false);
        mouse(in - juce::Point<int>(0, 20), false);
        mouse(in, false);
        double x = 0, y = 0;
        jpatchline_getendpoint(c->getPendingCords().front(), &x, &y);
        EXPECT_EQ(at_canvas(x, y), in) << "the loose end follows";
        if (escape)
            press(juce::KeyPress::escapeKey);
        else
            click(in);
        EXPECT_FALSE(c->hasPendingLines()) << escape;
        const std::set<cord_ends> expected =
            escape ? std::set<cord_ends>{} : std::set<cord_ends>{cord_ends{"a", 0, "b", 0}};
        EXPECT_EQ(cords(), expected) << escape;
    }
}

// Shift at the release connects and starts the next cord from the same
// outlet with the same colour; a plain click on an inlet connects that one.
TEST_F(patcher_component_cords_test, shift_at_the_release_continues_from_the_same_outlet)
{
    t_object *a = named("vdt_box", "a", "20 20 60 20");
    t_object *b = named("vdt_box", "b", "20 120 60 20");
    t_object *d = named("vdt_box", "d", "120 120 60 20");
    PatcherComponent *c = show();
    const juce::Point<int> out = port(a, 0, true);
    mouse(out, false);
    mouse(out, true);
    ASSERT_EQ(c->getPendingCords().size(), 1u);
    t_atom red[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(red + i, i == 0 || i == 3 ? 1.0 : 0.0);
    object_attr_setvalueof(c->getPendingCords().front(), S("patchlinecolor"), 4, red);
    mouse(out + juce::Point<int>(0, 40), true, kShift);
    mouse(port(b, 0, false), true, kShift);
    mouse(port(b, 0, false), false, kShift);
    EXPECT_EQ(cords().count({"a", 0, "b", 0}), 1u);
    ASSERT_EQ(c->getPendingCords().size(), 1u);
    EXPECT_TRUE(c->isContinuedConnecting());
    t_jrgba colour{};
    jpatchline_getcolor(reinterpret_cast<t_jpatchline *>(c->getPendingCords().front()), &colour);
    EXPECT_EQ(colour.red, 1.0);
    EXPECT_EQ(colour.green, 0.0);
    EXPECT_TRUE(c->getSelectedCordObjects().empty()) << "shift keeps the made cord unselected";
    mouse(port(d, 0, false) - juce::Point<int>(0, 20), false);
    click(port(d, 0, false));
    EXPECT_EQ(cords(), (std::set<cord_ends>{{"a", 0, "b", 0}, {"a", 0, "d", 0}}));
    EXPECT_FALSE(c->hasPendingLines());
}

// The inlet-end handle of a selected cord moves that end; option copies
// the cord instead; put back where it was, the cord stays as it was.
TEST_F(patcher_component_cords_test, a_cord_end_handle_re_wires_or_copies_the_cord)
{
    struct {
        const char *what;
        bool back;
        juce::ModifierKeys mods;
        std::set<cord_ends> after;
    } cases[] = {
        {"moved", false, {}, {{"a", 0, "c", 0}}},
        {"copied", false, kOption, {{"a", 0, "b", 0}, {"a", 0, "c", 0}}},
        {"put back", true, {}, {{"a", 0, "b", 0}}},
    };
    for (const auto &k : cases) {
        reset();
        t_object *a = named("vdt_box", "a", "20 20 60 20");
        t_object *b = named("vdt_box", "b", "20 120 60 20");
        t_object *cb = named("vdt_box", "c", "140 120 60 20");
        t_object *cord = connect(a, 0, b, 0);
        PatcherComponent *c = show();
        select_cords(shown, {cord});
        const juce::Point<int> grip = handle(cord, true);
        const juce::Point<int> to = k.back ? port(b, 0, false) : port(cb, 0, false);
        mouse(grip - juce::Point<int>(0, 8), false, k.mods);
        mouse(grip, false, k.mods);
        ASSERT_NE(c->getActiveCordHandle(), nullptr) << k.what;
        mouse(grip, true, k.mods);
        mouse(grip + juce::Point<int>(30, -10), true, k.mods);
        mouse(to - juce::Point<int>(0, 10), true, k.mods);
        mouse(to, true, k.mods);
        mouse(to, false, k.mods);
        EXPECT_EQ(cords(), k.after) << k.what;
        EXPECT_FALSE(c->hasPendingLines()) << k.what;
        EXPECT_EQ(jpatchercontroller_insidetransaction(jpatcher_get_controller(patcher.patcher())), 0) << k.what;
    }
}

// Three selected cords leaving outlets 0, 1 and 2 move together by the
// handle of one of them, keeping their spacing: dropped on outlet 3 they
// leave outlets 3, 4 and 5. A target that cannot take all three is none.
TEST_F(patcher_component_cords_test, selected_cords_with_one_end_move_together_one_port_apart)
{
    for (long dropAt : {3, 4}) {
        reset();
        const fan f = shown_fan("20 80 150 20");
        PatcherComponent *c = pc(shown);
        t_object *u = f.u;
        const juce::Point<int> grip = handle(f.three[0], false);
        const juce::Point<int> to = port(u, dropAt, true);
        mouse(grip + juce::Point<int>(0, 8), false);
        mouse(grip, false);
        mouse(grip, true);
        mouse(grip + juce::Point<int>(10, 20), true);
        mouse(to + juce::Point<int>(0, 10), true);
        mouse(to, true);
        EXPECT_EQ(c->getPendingCords().size(), 3u) << dropAt;
        EXPECT_EQ(c->getNearComponent() == c->getBoxComponent(u), dropAt == 3) << dropAt;
        mouse(to, false);
        if (dropAt == 3) {
            EXPECT_EQ(cords(), (std::set<cord_ends>{{"u", 3, "d", 0}, {"u", 4, "d", 1}, {"u", 5, "d", 2}}));
            EXPECT_EQ(c->getSelectedCordObjects().size(), 3u);
        } else {
            pump(400);
            EXPECT_TRUE(cords().empty());
        }
    }
}

// An inner segment drags across itself; command-click on segment 2 takes
// away the corner it starts at.
TEST_F(patcher_component_cords_test, cord_segments_drag_and_lose_corners)
{
    double sx = 0, ex = 0;
    t_object *cord = stepped_cord(sx, ex);
    PatcherComponent *c = show();
    pump();
    const double midx = (sx + ex) / 2;
    drag({at_canvas(midx, 80), at_canvas(midx + 4, 90), at_canvas(midx + 4, 95)});
    EXPECT_EQ(zov_test::attr_numbers(cord, "midpoints"), (std::vector<double>{sx, 95, ex, 95}));
    EXPECT_EQ(c->getSelectedCordObjects(), (std::vector<t_object *>{cord}));
    click(at_canvas(ex, 120), kCommand);
    EXPECT_EQ(zov_test::attr_numbers(cord, "midpoints"), (std::vector<double>{sx, 95}));
}

// The cord under a rectangle of the view and which of its segments.
TEST_F(patcher_component_cords_test, a_cord_meets_a_rectangle_on_one_of_its_segments)
{
    double sx = 0, ex = 0;
    t_object *cord = stepped_cord(sx, ex);
    const int mid = int((sx + ex) / 2);
    PatcherComponent *c = show();
    PatchlineComponent *line = c->getPatchlineComponent(cord);
    ASSERT_NE(line, nullptr);
    struct {
        const char *what;
        juce::Rectangle<int> r;
        bool meets;
        long segment;
    } cases[] = {
        {"on the first leg", {int(sx) - 2, 60, 4, 4}, true, 0},
        {"on the flat leg", {mid, 78, 4, 4}, true, 1},
        {"on the last leg", {int(ex) - 2, 120, 4, 4}, true, 2},
        {"inside the bend, off the stroke", {mid, 110, 4, 4}, false, -1},
        {"outside the bounds", {250, 220, 4, 4}, false, -1},
        {"holding it all", {0, 0, 300, 240}, true, -1},
    };
    for (const auto &k : cases) {
        long segment = -1;
        const juce::Point<int> tl = at_canvas(k.r.getX(), k.r.getY());
        const juce::Rectangle<int> r(tl.x, tl.y, k.r.getWidth(), k.r.getHeight());
        EXPECT_EQ(line->intersects(r, segment), k.meets) << k.what;
        EXPECT_EQ(segment, k.segment) << k.what;
    }
}

// Backspace takes the selected cord and the selected box; an unselected
// cord of another box stays.
TEST_F(patcher_component_cords_test, backspace_removes_the_selected_cords_then_boxes)
{
    t_object *a = named("vdt_box", "a", "20 20 60 20");
    t_object *b = named("vdt_box", "b", "20 120 60 20");
    t_object *d = named("vdt_box", "d", "140 120 60 20");
    t_object *ab = connect(a, 0, b, 0);
    connect(a, 1, d, 0);
    connect(b, 0, d, 1);
    show();
    select_cords(shown, {ab});
    select_boxes(shown, {b});
    press(juce::KeyPress::backspaceKey);
    EXPECT_EQ(cords(), (std::set<cord_ends>{{"a", 1, "d", 0}}));
    EXPECT_EQ(jpatcher_get_count(patcher.patcher()), 2);
}

}

namespace {

// Boxes dragged together take the corners of the cords between them along;
// a cord to a box left behind keeps its corners.
TEST_F(patcher_component_cords_test, moving_boxes_moves_the_corners_of_the_cords_between_them)
{
    t_object *a = named("vdt_box", "a", "20 20 60 20");
    t_object *b = named("vdt_box", "b", "150 150 60 20");
    t_object *d = named("vdt_box", "d", "150 20 60 20");
    t_object *inner = connect(a, 0, b, 0);
    t_object *outer = connect(a, 1, d, 0);
    t_atom corners[4];
    for (t_object *cord : {inner, outer}) {
        atom_setfloat(corners, 30);
        atom_setfloat(corners + 1, 60);
        atom_setfloat(corners + 2, 120);
        atom_setfloat(corners + 3, 60);
        object_attr_setvalueof(cord, S("midpoints"), 4, corners);
    }
    const std::vector<double> before = zov_test::attr_numbers(inner, "midpoints");
    const std::vector<double> outerBefore = zov_test::attr_numbers(outer, "midpoints");
    show();
    select_boxes(shown, {a, b});
    drag({at_canvas(60, 25), at_canvas(63, 29), at_canvas(70, 35)});
    const std::vector<double> moved = zov_test::attr_numbers(inner, "midpoints");
    ASSERT_EQ(moved.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(moved[i], before[i] + 10) << i;
    const std::vector<double> outerAfter = zov_test::attr_numbers(outer, "midpoints");
    ASSERT_EQ(outerAfter.size(), 4u);
    EXPECT_EQ(outerAfter[2], outerBefore[2]) << "the corner by the box left behind stays";
    EXPECT_EQ(outerAfter[3], outerBefore[3]);
    EXPECT_EQ(zov_test::attr_numbers(a, "patching_rect"), (std::vector<double>{30, 30, 60, 20}));
}

}

namespace {

std::string field_text(t_object *box)
{
    long size = 0;
    char *text = nullptr;
    object_method(jbox_get_textfield(box), S("gettextptr"), &text, &size);
    return text ? text : "";
}

// A click on a selected message box edits its text in place; typed keys
// reach the box's text as they change it, Return ends the edit.
TEST_F(patcher_component_cords_test, a_selected_box_edits_its_text_in_place)
{
    t_object *m = newobject_sprintf(patcher.patcher(), "@zovclass message @patching_rect 20 20 80 20 @text hello");
    ASSERT_NE(m, nullptr);
    // A box whose text the editor types unlocked, Return not part of it.
    object_attr_setchar(jbox_get_textfield(m), S("editwhenunlocked"), 1);
    object_attr_setchar(jbox_get_textfield(m), S("wantsreturn"), 0);
    PatcherComponent *c = show();
    select_boxes(shown, {m});
    click(at_canvas(40, 30));
    BoxComponent *b = c->getBoxComponent(m);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->getTextField()->isEditing());
    EXPECT_EQ(c->getEditBox(), m);
    TextfieldTextEditor *editor = b->getTextField()->getEditor();
    EXPECT_EQ(editor->getText(), "hello");
    editor->moveCaretToEnd();
    for (juce::juce_wchar ch : {'!', '?'})
        c->getPeer()->handleKeyPress(juce::KeyPress(ch, {}, ch).withNativeDetails(false, 0));
    EXPECT_EQ(field_text(m), "hello!?");
    EXPECT_TRUE(b->canCutOrCopyTextEditing() == false);
    c->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey).withNativeDetails(false, 0));
    EXPECT_FALSE(b->getTextField()->isEditing());
    EXPECT_EQ(c->getEditBox(), nullptr);
    EXPECT_EQ(field_text(m), "hello!?");
}

// Typing into the one selected box begins its edit with that key; a box
// that is not selected is not edited by a click.
TEST_F(patcher_component_cords_test, a_key_typed_at_the_one_selected_box_begins_its_edit)
{
    t_object *m = newobject_sprintf(patcher.patcher(), "@zovclass message @patching_rect 20 20 80 20 @text hello");
    ASSERT_NE(m, nullptr);
    // A box whose text the editor types unlocked.
    object_attr_setchar(jbox_get_textfield(m), S("editwhenunlocked"), 1);
    zov_autoboxedit_set(true);
    PatcherComponent *c = show();
    click(at_canvas(40, 30));
    EXPECT_FALSE(c->getBoxComponent(m)->getTextField()->isEditing()) << "a click that selects does not edit";
    ASSERT_EQ(c->getSelectedBoxObjects(), (std::vector<t_object *>{m}));
    c->getContentComponent()->grabKeyboardFocus();
    c->getPeer()->handleKeyPress(juce::KeyPress('z', {}, 'z').withNativeDetails(false, 0));
    zov_autoboxedit_set(false);
    TextfieldComponent *t = c->getBoxComponent(m)->getTextField();
    ASSERT_TRUE(t->isEditing());
    EXPECT_TRUE(t->getEditor()->getText().contains("z"));
    EXPECT_TRUE(c->getSelectedBoxObjects().empty());
    // A click on another box ends the edit and keeps the typed text.
    named("vdt_box", "other", "20 100 60 20");
    click(at_canvas(40, 110));
    EXPECT_FALSE(t->isEditing());
    EXPECT_EQ(c->getEditBox(), nullptr);
    EXPECT_NE(field_text(m).find('z'), std::string::npos);
}

}

namespace {

// Pictures: a cord being drawn onto the inlet it would connect to, drawn
// highlighted; three cords re-wired together to another box; a box whose
// text is being edited.
TEST_F(patcher_component_cords_test, pictures_of_connecting_re_wiring_and_text_editing)
{
    t_object *a = named("vdt_box", "a", "10 10 60 20");
    t_object *b = named("vdt_box", "b", "30 70 60 20");
    // Twice the size: the highlighted inlet shows.
    show()->ZoomTo(2.0, {0, 0});
    const juce::Point<int> out = port(a, 0, true);
    mouse(out, false);
    mouse(out, true);
    mouse(out + juce::Point<int>(10, 40), true);
    mouse(port(b, 1, false), true);
    pump();
    zov_test::expect_matches_golden(snapshot(shown), goldens(), "cord_pending_target");
    mouse(port(b, 1, false), false);

    reset();
    const fan f = shown_fan("120 100 150 20");
    t_object *u = f.u;
    const juce::Point<int> grip = handle(f.three[0], false);
    mouse(grip + juce::Point<int>(0, 8), false);
    mouse(grip, false);
    mouse(grip, true);
    mouse(grip + juce::Point<int>(40, 40), true);
    mouse(port(u, 2, true) + juce::Point<int>(0, 10), true);
    mouse(port(u, 2, true), true);
    mouse(port(u, 2, true), false);
    EXPECT_EQ(cords(), (std::set<cord_ends>{{"u", 2, "d", 0}, {"u", 3, "d", 1}, {"u", 4, "d", 2}}));
    pump(400); // the old cords fade out
    zov_test::expect_matches_golden(snapshot(shown), goldens(), "cords_rewired");

    reset();
    t_object *m = newobject_sprintf(patcher.patcher(), "@zovclass message @patching_rect 20 20 100 20 @text hello");
    ASSERT_NE(m, nullptr);
    object_attr_setchar(jbox_get_textfield(m), S("editwhenunlocked"), 1);
    PatcherComponent *c = show();
    c->beginEditBox(m, "edited text");
    pump();
    zov_test::expect_matches_golden(snapshot(shown), goldens(), "box_text_editing");
    c->endEditBox();
}

}

namespace {

// Escape while a cord end is being moved puts the cord back as it was,
// corners and all, and leaves no edit open.
TEST_F(patcher_component_cords_test, escape_or_deactivating_while_moving_a_cord_end_puts_the_cord_back)
{
    for (const char *way : {"escape", "deactivate"}) {
        SCOPED_TRACE(way);
        reset();
        double sx = 0, ex = 0;
        t_object *cord = stepped_cord(sx, ex);
        const std::vector<double> corners = zov_test::attr_numbers(cord, "midpoints");
        t_object *cb = named("vdt_box", "c", "20 150 60 20");
        PatcherComponent *c = show();
        object_method(shown, S("activate"), reinterpret_cast<void *>(1));
        select_cords(shown, {cord});
        const juce::Point<int> grip = handle(cord, true);
        mouse(grip - juce::Point<int>(0, 8), false);
        mouse(grip, false);
        mouse(grip, true);
        mouse(grip - juce::Point<int>(30, 10), true);
        mouse(port(cb, 0, false), true);
        ASSERT_TRUE(c->hasPendingLines());
        EXPECT_EQ(cords(), (std::set<cord_ends>{{"a", 0, "-", -1}})) << "only the cord being drawn is left";
        if (std::string(way) == "escape")
            press(juce::KeyPress::escapeKey);
        else
            object_method(shown, S("activate"), reinterpret_cast<void *>(0));
        mouse(port(cb, 0, false), false);
        EXPECT_FALSE(c->hasPendingLines());
        EXPECT_EQ(cords(), (std::set<cord_ends>{{"a", 0, "b", 0}}));
        t_object *back = jpatcher_get_firstline(patcher.patcher());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(zov_test::attr_numbers(back, "midpoints"), corners);
        EXPECT_EQ(jpatchercontroller_insidetransaction(jpatcher_get_controller(patcher.patcher())), 0);
    }
}

}

namespace {

// Shift-dragging a box with ports and no cords onto a cord splices it in:
// the cord is highlighted while the box is over it, and the two new cords
// keep its colour, the first the corners before the box, the second those
// after. Without shift, or with a cord of its own, the box only moves.
TEST_F(patcher_component_cords_test, a_box_shift_dragged_onto_a_cord_goes_into_it)
{
    struct {
        const char *what;
        juce::ModifierKeys mods;
        bool ownCord, spliced;
    } cases[] = {{"shift", kShift, false, true}, {"no shift", {}, false, false}, {"a box with a cord", kShift, true, false}};
    for (const auto &k : cases) {
        reset();
        double sx = 0, ex = 0;
        t_object *cord = stepped_cord(sx, ex);
        t_object *p = named("vdt_box", "p", "100 200 60 20");
        t_object *q = named("vdt_box", "q", "220 200 60 20");
        if (k.ownCord)
            connect(p, 1, q, 0);
        t_atom red[4];
        for (int i = 0; i < 4; ++i)
            atom_setfloat(red + i, i == 0 || i == 3 ? 1.0 : 0.0);
        object_attr_setvalueof(cord, S("patchlinecolor"), 4, red);
        PatcherComponent *c = show();
        t_rect inlet{};
        jbox_ioplacement(reinterpret_cast<t_jbox *>(p), nullptr, 0, &inlet, nullptr, 0);
        const double dy = 80 - (200 + inlet.y + inlet.height / 2);
        mouse(at_canvas(130, 210), false, k.mods);
        mouse(at_canvas(130, 210), true, k.mods);
        mouse(at_canvas(130, 210 + dy / 2), true, k.mods);
        mouse(at_canvas(130, 210 + dy), true, k.mods);
        EXPECT_EQ(c->getCordUnderDraggedBox() != nullptr, k.spliced) << k.what;
        mouse(at_canvas(130, 210 + dy), false, k.mods);
        EXPECT_EQ(zov_test::attr_numbers(p, "patching_rect")[1], 200 + dy) << k.what;
        if (!k.spliced) {
            EXPECT_EQ(cords().count({"a", 0, "b", 0}), 1u) << k.what;
            continue;
        }
        EXPECT_EQ(cords(), (std::set<cord_ends>{{"a", 0, "p", 0}, {"p", 0, "b", 0}}));
        t_object *into = nullptr;
        for (t_object *l = jpatcher_get_firstline(patcher.patcher()); l; l = jpatchline_get_nextline(l)) {
            t_jrgba colour{};
            jpatchline_getcolor(reinterpret_cast<t_jpatchline *>(l), &colour);
            EXPECT_EQ(colour.red, 1.0);
            EXPECT_EQ(colour.green, 0.0);
            if (jpatchline_get_box2(l) == p)
                into = l;
        }
        ASSERT_NE(into, nullptr);
        EXPECT_EQ(zov_test::attr_numbers(into, "midpoints"), (std::vector<double>{sx, 80}));
        EXPECT_EQ(zov_test::attr_numbers(cord_of(p, 0), "midpoints"), (std::vector<double>{ex, 80}));
    }
}

}

namespace {

// Pictures: the outline an auto-locked view draws round the box under the
// pointer, and a box being sized with its other handles hidden.
TEST_F(patcher_component_cords_test, pictures_of_the_hover_outline_and_a_box_mid_size)
{
    named("vdt_box", "a", "40 40 80 30");
    show();
    object_attr_setlong(shown, S("autolockunselected"), 1);
    mouse(at_canvas(60, 50), false, kShift);
    mouse(at_canvas(62, 52), false, kShift);
    pump();
    zov_test::expect_matches_golden(snapshot(shown), goldens(), "autolock_hover_outline");
    mouse(at_canvas(250, 200), false);

    reset();
    t_object *b = named("vdt_box", "b", "40 40 80 30");
    named("vdt_box", "other", "160 40 60 30");
    PatcherComponent *c = show();
    select_boxes(shown, {b});
    // The bottom-right handle of a box that grows in width only sizes its right edge.
    BoxSizingComponent *corner = nullptr;
    for (const auto &h : c->getSizingComponents())
        if (h->getPosition() == 4)
            corner = h.get();
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->getMode(), 3);
    const juce::Point<int> grip = c->getLocalPoint(corner->getParentComponent(), corner->getBounds().getCentre());
    mouse(grip, false);
    mouse(grip, true);
    mouse(grip + juce::Point<int>(10, 10), true);
    mouse(grip + juce::Point<int>(30, 20), true);
    pump();
    zov_test::expect_matches_golden(snapshot(shown), goldens(), "box_mid_size");
    mouse(grip + juce::Point<int>(30, 20), false);
    EXPECT_EQ(zov_test::attr_numbers(b, "patching_rect"), (std::vector<double>{40, 40, 110, 30}));
}

}

namespace {

// Segmented cords: the press on an outlet leaves the cord drawn, each click
// on the canvas adds a corner, option-click takes the last one back, and a
// click on an inlet connects with the corners kept.
TEST_F(patcher_component_cords_test, a_segmented_cord_takes_a_corner_at_each_click)
{
    t_object *a = named("vdt_box", "a", "20 20 60 20");
    t_object *b = named("vdt_box", "b", "200 180 60 20");
    zov_segpatchcords_set(true);
    PatcherComponent *c = show();
    click(port(a, 0, true));
    ASSERT_TRUE(c->isSegmentedConnecting());
    ASSERT_EQ(c->getPendingCords().size(), 1u);
    mouse(at_canvas(150, 60), false);
    click(at_canvas(150, 60));
    mouse(at_canvas(150, 120), false);
    click(at_canvas(150, 120));
    t_object *drawn = c->getPendingCords().front();
    EXPECT_EQ(jpatchline_get_nummidpoints(drawn), 3);
    click(at_canvas(150, 120), kOption);
    EXPECT_EQ(jpatchline_get_nummidpoints(drawn), 2) << "option-click takes the last corner back";
    const juce::Point<int> in = port(b, 0, false);
    mouse(in - juce::Point<int>(0, 10), false);
    mouse(in, false);
    click(in);
    zov_segpatchcords_set(false);
    EXPECT_EQ(cords(), (std::set<cord_ends>{{"a", 0, "b", 0}}));
    EXPECT_EQ(zov_test::attr_numbers(jpatcher_get_firstline(patcher.patcher()), "midpoints"),
              (std::vector<double>{150, 60}));
}

}

namespace {

// A click on a cord selects it alone; shift adds it, and a shift-click on a
// selected cord takes it out at the release; a click beside it selects nothing.
TEST_F(patcher_component_cords_test, clicks_on_cords_select_them)
{
    t_object *a = named("vdt_box", "a", "20 20 60 20");
    t_object *b = named("vdt_box", "b", "20 150 60 20");
    t_object *d = named("vdt_box", "d", "200 150 60 20");
    t_object *ab = connect(a, 0, b, 0);
    t_object *ad = connect(a, 1, d, 0);
    PatcherComponent *c = show();
    auto on = [&](t_object *cord) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        jpatchline_getstartpoint(cord, &x0, &y0);
        jpatchline_getendpoint(cord, &x1, &y1);
        return at_canvas((x0 + x1) / 2, (y0 + y1) / 2);
    };
    select_boxes(shown, {d});
    click(on(ab));
    EXPECT_EQ(c->getSelectedCordObjects(), (std::vector<t_object *>{ab}));
    EXPECT_TRUE(c->getSelectedBoxObjects().empty());
    click(on(ad), kShift);
    EXPECT_EQ(c->getSelectedCordObjects(), (std::vector<t_object *>{ab, ad}));
    mouse(on(ab), false, kShift);
    mouse(on(ab), true, kShift);
    EXPECT_EQ(c->getSelectedCordObjects().size(), 2u) << "kept until the release";
    mouse(on(ab), false, kShift);
    EXPECT_EQ(c->getSelectedCordObjects(), (std::vector<t_object *>{ad}));
    click(on(ab) + juce::Point<int>(25, 0));
    EXPECT_TRUE(c->getSelectedCordObjects().empty());
}

}

namespace {

// Locking the view, showing it in presentation, deactivating or hiding it
// drops a cord being drawn.
TEST_F(patcher_component_cords_test, locking_presenting_deactivating_or_hiding_drops_the_cord_being_drawn)
{
    for (const char *change : {"locked", "presentation", "activate", "invis"}) {
        reset();
        t_object *a = named("vdt_box", "a", "20 20 60 20");
        named("vdt_box", "b", "20 120 60 20");
        PatcherComponent *c = show();
        object_method(shown, S("activate"), reinterpret_cast<void *>(1));
        click(port(a, 0, true));
        ASSERT_TRUE(c->hasPendingLines()) << change;
        if (std::string(change) == "activate")
            object_method(shown, S("activate"), reinterpret_cast<void *>(0));
        else if (std::string(change) == "invis")
            object_method(shown, S("invis"));
        else
            object_attr_setlong(shown, S(change), 1);
        EXPECT_FALSE(c->hasPendingLines()) << change;
        EXPECT_TRUE(cords().empty()) << change;
        EXPECT_EQ(c->getNearHit(), HITTEST_NONE) << change;
    }
}

}

namespace {

// The editor's font follows the zoom: at zoom 2 the box's font is edited at
// twice its size, and again after the view zooms back.
TEST_F(patcher_component_cords_test, the_edited_text_follows_the_zoom)
{
    t_object *m = newobject_sprintf(patcher.patcher(), "@zovclass message @patching_rect 20 20 100 20 @text hi");
    ASSERT_NE(m, nullptr);
    object_attr_setchar(jbox_get_textfield(m), S("editwhenunlocked"), 1);
    PatcherComponent *c = show();
    c->ZoomTo(2.0, {0, 0});
    c->beginEditBox(m, nullptr);
    TextfieldComponent *t = c->getBoxComponent(m)->getTextField();
    ASSERT_TRUE(t->isEditing());
    const double size = jbox_get_fontsize(m);
    EXPECT_FLOAT_EQ(t->getEditor()->getFont().getHeight(), float(2 * size));
    c->ZoomTo(1.0, {0, 0});
    pump();
    EXPECT_FLOAT_EQ(t->getEditor()->getFont().getHeight(), float(size));
    c->endEditBox();
}

}

namespace {

// The box a cord is about to connect to goes: the pointer is near nothing,
// and the release connects nothing.
TEST_F(patcher_component_cords_test, a_target_freed_mid_drag_is_forgotten)
{
    t_object *a = named("vdt_box", "a", "20 20 60 20");
    t_object *b = named("vdt_box", "b", "20 120 60 20");
    PatcherComponent *c = show();
    const juce::Point<int> out = port(a, 0, true), in = port(b, 0, false);
    mouse(out, false);
    mouse(out, true);
    mouse(in - juce::Point<int>(0, 10), true);
    mouse(in, true);
    ASSERT_EQ(c->getNearHit(), HITTEST_INLET);
    method deleteobj = zgetfn(patcher.patcher(), S("deleteobj"));
    fn_cast<void (*)(t_object *, t_object *)>(deleteobj)(patcher.patcher(), b);
    EXPECT_EQ(c->getNearHit(), HITTEST_NONE);
    mouse(in, false);
    pump(400);
    EXPECT_TRUE(cords().empty());
}

}

namespace {

// Leaving presentation fades the cords in over the patcher's box animation
// time, as it fades in the boxes.
TEST_F(patcher_component_cords_test, cords_fade_in_with_the_boxes_when_presentation_ends)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 80 40 20");
    t_object *cord = connect(a, 0, b, 0);
    ASSERT_NE(cord, nullptr);
    t_object *v = view(false);
    object_attr_setlong(patcher.patcher(), gensym("boxanimatetime"), 200);
    PatcherComponent *c = pc(v);
    c->addToDesktop(0);
    c->setVisible(true);
    ASSERT_TRUE(c->isShowing());
    snapshot(v); // only what was painted fades
    juce::ComponentAnimator &animator = juce::Desktop::getInstance().getAnimator();
    PatchlineComponent *line = c->getPatchlineComponent(cord);
    patcherview_set_presentation(v, 1);
    EXPECT_FALSE(line->isVisible());
    patcherview_set_presentation(v, 0);
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(animator.isAnimating(line));
    animator.cancelAllAnimations(true);
    c->removeFromDesktop();
}

}
