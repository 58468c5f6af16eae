// A cord's component: where its end handles sit on cords of every length,
// which handle survives a deselection, its longest straight piece, its hover
// shadow and selection while boxes move, the text of its last message, and
// the delete button of locked cord editing.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "core/object/messages/outlet.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/attr.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/outlet.h"

#include <cmath>
#include <functional>

namespace {

using zov_test::view_drawing_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

class patchline_component_test : public view_drawing_test {
protected:
    // With curves off a cord without midpoints is one straight line, so its length is the distance
    // between its two ends.
    void SetUp() override
    {
        view_drawing_test::SetUp();
        set_curved_at_startup(0);
    }
    // The outlet cache is cleared here as well as the curved setting, so a test that turned it on
    // and stopped at a failed assertion does not leave it on for the next.
    void TearDown() override
    {
        set_curved_at_startup(1);
        g_outlet_cache.store(0);
        view_drawing_test::TearDown();
    }
    // A vertical straight cord from a box's outlet down to a box below, `length` long.
    t_object *vertical_cord(double length)
    {
        t_object *a = box("vdt_box", "20 20 40 20");
        // The y of 100 is only a starting place: set_length moves the box to give the cord its
        // length. The equal x of both boxes is what keeps the cord vertical.
        t_object *b = box("vdt_box", "20 100 40 20");
        t_object *cord = connect(a, 0, b, 0);
        set_length(cord, length);
        return cord;
    }
    // Moves the cord's destination box so that the cord is `length` long.
    static void set_length(t_object *cord, double length)
    {
        // The ends are measured and not assumed, so this holds wherever the boxes put their ports.
        double sx = 0, sy = 0, ex = 0, ey = 0;
        jpatchline_getstartpoint(cord, &sx, &sy);
        jpatchline_getendpoint(cord, &ex, &ey);
        t_object *b = jpatchline_get_box2(cord);
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        // With the start at y 40, the end at 100 and a length of 17.5, the box moves by 40 + 17.5
        // - 100 = -42.5, and the cord's end lands at 57.5.
        r.y += sy + length - ey;
        jbox_set_patching_rect(b, &r);
    }
    static double path_length(t_object *cord)
    {
        t_jpath *p = jpatchline_getpath(reinterpret_cast<t_jpatchline *>(cord));
        // A cord without a path gives -1, which no real length can match, so a comparison fails
        // clearly.
        return p ? jgraphics_path_getlength(p) : -1;
    }
    static PatchlineComponent *component(t_object *v, t_object *cord) { return pc(v)->getPatchlineComponent(cord); }
};

// Handles sit 6.6 in from each end of a long cord, 3 past the middle of
// their piece on a middling one, and as stubs past the ends of a short one.
TEST_F(patchline_component_test, handles_sit_on_the_pieces_their_cord_length_gives)
{
    // Between 17.3 and 17.5 the placing changes. Below that the handle's centre is 3 past an inset
    // of (length - 12) / 2: 17.3 gives 2.65 and 8 gives -2. The inset stops at -3, so at length 2,
    // where the formula would give -5, the centres sit exactly on the cord's two ends.
    struct row {
        double length;
        double first, last; // centres' distances down from the start point
    } rows[] = {
        {40, 6.6, 40 - 6.6},
        {17.5, 6.6, 17.5 - 6.6},
        {17.3, 2.65 + 3, 17.3 - 2.65 - 3},
        {14, 1 + 3, 14 - 1 - 3},
        {12, 3, 12 - 3},
        {8, -2 + 3, 8 + 2 - 3},
        {2, -3 + 3, 2 + 3 - 3},
    };
    t_object *cord = vertical_cord(40);
    t_object *v = view(false);
    for (const row &r : rows) {
        set_length(cord, r.length);
        // Checks the set-up before the handles: a wrong cord length would otherwise show up as
        // misplaced handles.
        ASSERT_NEAR(path_length(cord), r.length, 1e-6) << r.length;
        // Handles come with the selection, so the cord is selected anew after each change of
        // length and deselected at the end of the row.
        select_cords(v, {cord});
        PatchlineComponent *c = component(v, cord);
        ASSERT_NE(c, nullptr);
        // Asserted and not just expected, because both handles are fetched by index below.
        ASSERT_EQ(c->getHandles().size(), 2u);
        double sx = 0, sy = 0;
        jpatchline_getstartpoint(cord, &sx, &sy);
        const PatchlineHandleComponent &first = *c->getHandles()[0], &last = *c->getHandles()[1];
        ASSERT_TRUE(first.isLaidOut() && last.isLaidOut()) << r.length;
        // The cord is vertical, so the handle has the x of the cord's start and only its y varies
        // by row.
        EXPECT_NEAR(first.getCentre().x, sx, 1e-3) << r.length;
        EXPECT_NEAR(first.getCentre().y, sy + r.first, 1e-3) << r.length;
        EXPECT_NEAR(last.getCentre().y, sy + r.last, 1e-3) << r.length;
        // Handle 0 belongs to the outlet's end and handle 1 to the inlet's. The order is fixed,
        // and other tests rely on it to pick an end.
        EXPECT_FALSE(first.isAtInlet());
        EXPECT_TRUE(last.isAtInlet());
        EXPECT_EQ(last.getIndex(), 1);
        // A 12 by 12 square about the centre.
        const juce::Rectangle<double> b = last.getTargetBoundsCanvasRelative();
        EXPECT_NEAR(b.getCentreY(), sy + r.last, 1e-3);
        EXPECT_EQ(b.getWidth(), 12);
        select_cords(v, {});
    }
}

TEST_F(patchline_component_test, deselecting_keeps_only_the_handle_under_the_mouse)
{
    t_object *cord = vertical_cord(40);
    t_object *v = view(false);
    select_cords(v, {cord});
    PatchlineComponent *c = component(v, cord);
    ASSERT_EQ(c->getHandles().size(), 2u);
    PatchlineHandleComponent *end = c->getHandles()[1].get();
    // Being the view's active cord handle is what counts as being under the mouse; no real mouse
    // event is needed.
    pc(v)->setActiveCordHandle(end);
    select_cords(v, {});
    ASSERT_EQ(c->getHandles().size(), 1u);
    // The surviving handle is the same object, not a new one, though it has moved from index 1 to
    // index 0.
    EXPECT_EQ(c->getHandles()[0].get(), end);

    // Without an active handle a deselection removes both. The pointer kept in end must not be
    // used from here on.
    pc(v)->setActiveCordHandle(nullptr);
    select_cords(v, {cord});
    select_cords(v, {});
    EXPECT_TRUE(c->getHandles().empty());
}

TEST_F(patchline_component_test, the_longest_piece_is_the_first_of_the_longest)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 200 40 20");
    t_object *cord = connect(a, 0, b, 0);
    t_object *v = view(false, 300, 300);
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_getstartpoint(cord, &sx, &sy);
    jpatchline_getendpoint(cord, &ex, &ey);
    // The midpoints are a flat row of x, y pairs without the cord's ends; expected is the piece as
    // x1, y1, x2, y2. The two ends share an x, since the boxes do.
    struct {
        const char *what;
        std::vector<double> mid;
        std::vector<double> expected;
    } rows[] = {
        {"straight", {}, {sx, sy, ex, ey}},
        // Pieces of 10, 150, 10, 150 and 140: the first of the two longest.
        {"the first of equal pieces",
         {sx, sy + 10, sx + 150, sy + 10, sx + 150, sy + 20, ex, sy + 20},
         {sx, sy + 10, sx + 150, sy + 10}},
        // Pieces of 10, 0 and the rest: a later, longer one wins.
        {"a later longer piece", {sx, sy + 10, ex, sy + 10}, {ex, sy + 10, ex, ey}},
    };
    for (const auto &r : rows) {
        std::vector<t_atom> av(r.mid.size());
        for (size_t i = 0; i < r.mid.size(); ++i)
            atom_setfloat(&av[i], r.mid[i]);
        // The row without midpoints passes a count of zero, which leaves the cord with its two
        // ends alone.
        object_attr_setvalueof(cord, S("midpoints"), static_cast<long>(av.size()), av.data());
        double x1, y1, x2, y2;
        component(v, cord)->getLongestSegmentCanvasRelative(x1, y1, x2, y2);
        // Compared exactly: the piece has to come back with the very coordinates of the ends and
        // midpoints. Put in vectors, a failure prints all four numbers.
        EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), r.expected) << r.what;
    }
}

TEST_F(patchline_component_test, a_selected_cord_is_drawn_unselected_while_boxes_move)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "60 80 40 20");
    t_object *cord = connect(a, 0, b, 0);
    t_object *v = view(false);
    const juce::Image plain = snapshot(v);
    select_cords(v, {cord});
    // Handles aside: only the cord's own drawing counts here.
    for (auto &h : component(v, cord)->getHandles())
        h->setVisible(false);
    const juce::Image selected = snapshot(v);
    // The flag is up only while the one snapshot is taken. The cord stays selected all the time,
    // so only the drawing can account for a difference.
    pc(v)->movingBoxes = true;
    const juce::Image moving = snapshot(v);
    pc(v)->movingBoxes = false;
    // This comes first because it gives the next check its meaning: if selecting changed no
    // pixels, the moving picture would match the plain one anyway.
    EXPECT_FALSE(same_pixels(plain, selected));
    EXPECT_TRUE(same_pixels(plain, moving));
}

// The hover shadow (dark on a light editing background, light on a dark one) and the end handles.
TEST_F(patchline_component_test, pictures_of_hover_shadows_and_handles)
{
    t_object *a = box("vdt_box", "20 10 40 20");
    t_object *b = box("vdt_box", "90 80 40 20");
    t_object *cord = connect(a, 0, b, 0);
    struct {
        const char *golden;
        t_jrgba background;
        bool hovered, selected;
    } rows[] = {
        {"cord_hover_shadow_light", {0.95, 0.95, 1, 1}, true, false},
        {"cord_hover_shadow_dark", {0.15, 0.15, 0.2, 1}, true, false},
        {"cord_handles", {0.95, 0.95, 1, 1}, false, true},
    };
    for (const auto &r : rows) {
        // The background is written into the patcher's record before the row's view is made. It
        // decides whether the shadow comes out dark or light.
        patcher.record()->p_editing_bgcolor = r.background;
        t_object *v = view(false, 160, 120);
        // Hovering is set on the component directly, so the picture does not depend on where the
        // real mouse is.
        component(v, cord)->setMouseIsOver(r.hovered);
        if (r.selected)
            select_cords(v, {cord});
        if (r.selected) {
            // The destination's handle under the mouse: drawn opaque.
            PatchlineHandleComponent *h = component(v, cord)->getHandles()[1].get();
            // The event is made up, with the handle as both its target and its origin. Only the
            // call to mouseEnter matters here; the position in it is left at zero.
            h->mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, h,
                                           h, juce::Time(), {}, juce::Time(), 0, false));
        }
        zov_test::expect_matches_golden(snapshot(v), goldens(), r.golden);
        // Clears the selection before the next row makes its view; in the rows that selected
        // nothing it changes nothing.
        select_cords(v, {});
    }
}

TEST_F(patchline_component_test, the_probe_text_is_the_last_message_as_message_text)
{
    g_outlet_cache.store(1);
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 120 40 20");
    t_object *cord = connect(a, 0, b, 0);
    t_object *v = view(false);
    object_method(cord, S("eventprobe_start"));
    PatchlineComponent *c = component(v, cord);
    // A probe that has started but seen no message gives this text, not an empty one.
    EXPECT_EQ(PatchlineComponent::getProbeValues(c), "no data");
    void *out = outlet_nth(a, 0);
    t_atom two[2], twelve[12];
    atom_setlong(two, 1);
    atom_setfloat(two + 1, 2.5);
    for (int i = 0; i < 12; ++i)
        atom_setlong(twelve + i, i);
    // The selector "list" is left out of the text, while other selectors lead it. A selector with
    // a space is put in quotes. After ten atoms the text ends in three dots, so of the twelve
    // atoms 0 to 11 the last two are not shown.
    struct {
        const char *what;
        std::function<void()> send;
        const char *text;
    } rows[] = {
        {"an int", [&] { outlet_int(out, 7); }, "7"},
        {"a list alone", [&] { outlet_list(out, S("list"), 2, two); }, "1 2.5"},
        {"a selector alone", [&] { outlet_anything(out, S("bang"), 0, nullptr); }, "bang"},
        {"a selector and atoms", [&] { outlet_anything(out, S("set"), 2, two); }, "set 1 2.5"},
        {"a selector message text quotes", [&] { outlet_anything(out, S("two words"), 0, nullptr); },
         "\"two words\""},
        {"more than ten atoms", [&] { outlet_list(out, S("list"), 12, twelve); }, "0 1 2 3 4 5 6 7 8 9 ..."},
    };
    for (const auto &r : rows) {
        // Each send replaces the message before it, so the rows need no reset in between.
        r.send();
        EXPECT_EQ(PatchlineComponent::getProbeValues(c), r.text) << r.what;
    }
    object_method(cord, S("eventprobe_stop"));
}

class patchline_deleter_test : public patchline_component_test {
protected:
    void SetUp() override
    {
        patchline_component_test::SetUp();
        a = box("vdt_box", "20 20 40 20");
        b = box("vdt_box", "20 120 40 20");
        cord = connect(a, 0, b, 0);
        // Set before the locked view is made. The button needs both: a locked patcher and cord
        // editing allowed in it.
        patcher.record()->p_lockededit = 1;
        v = view(true);
    }
    // Offers the button at (30, 70) and returns whichever one the view then has, so a refused
    // offer shows as null.
    PatchlineDeleterComponent *offer()
    {
        patchline_offer_deleter(pc(v), component(v, cord), {30, 70});
        return patchline_find_deleter(pc(v));
    }
    static juce::MouseEvent event(juce::Component *c)
    {
        // A single click at (4, 4) without dragging, which is inside the 16 by 16 button.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {4, 4}, {}, 0, 0, 0, 0, 0, c, c,
                                juce::Time(), {4, 4}, juce::Time(), 1, false);
    }
    bool cord_exists() const
    {
        // Walks the patcher's list and compares pointers only. The cord itself is never read, so
        // this can be asked after the cord has been freed.
        for (t_object *c = jpatcher_get_firstline(patcher.patcher()); c; c = jpatchline_get_nextline(c))
            if (c == cord)
                return true;
        return false;
    }
    t_object *a = nullptr, *b = nullptr, *cord = nullptr, *v = nullptr;
};

TEST_F(patchline_deleter_test, the_button_is_offered_only_where_locked_cords_may_be_edited)
{
    PatchlineDeleterComponent *d = offer();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getParentComponent(), pc(v));
    // A 16 by 16 button centred on the offered point: 30 - 8 = 22 and 70 - 8 = 62.
    EXPECT_EQ(d->getBounds(), juce::Rectangle<int>(22, 62, 16, 16));
    EXPECT_TRUE(d->isVisible());
    // The same cord again keeps the button.
    EXPECT_EQ(offer(), d);
    // Leaving the button takes it away but keeps the cord. d is dead after this, so the view is
    // asked instead.
    d->mouseExit(event(d));
    EXPECT_EQ(patchline_find_deleter(pc(v)), nullptr);
    EXPECT_TRUE(cord_exists());

    // Each of the two conditions is broken on its own: first editing is forbidden in a locked
    // patcher, then it is allowed again but the patcher is unlocked.
    patcher.record()->p_lockededit = 0;
    EXPECT_EQ(offer(), nullptr);
    patcher.record()->p_lockededit = 1;
    jpatcher_set_locked(patcher.patcher(), 0);
    EXPECT_EQ(offer(), nullptr);
}

// Releasing on the button removes the cord as an edit: the patcher is dirty.
TEST_F(patchline_deleter_test, releasing_on_the_button_removes_the_cord_as_an_edit)
{
    // Making the boxes and the cord may already have marked the patcher as changed, so the mark is
    // cleared to let only the removal set it.
    jpatcher_set_dirty(patcher.patcher(), 0);
    PatchlineDeleterComponent *d = offer();
    ASSERT_NE(d, nullptr);
    d->mouseDown(event(d));
    // Pressing alone removes nothing: it only marks the button, and the release does the work.
    EXPECT_TRUE(d->isPressed());
    d->mouseUp(event(d));
    EXPECT_EQ(patchline_find_deleter(pc(v)), nullptr);
    EXPECT_FALSE(cord_exists());
    EXPECT_NE(jpatcher_get_dirty(patcher.patcher()), 0);
    // The removal has to close the transaction it runs in. One left open would take later edits in
    // with it.
    EXPECT_EQ(jpatchercontroller_insidetransaction(jpatcher_get_controller(patcher.patcher())), 0);
}

TEST_F(patchline_deleter_test, the_button_goes_with_its_view)
{
    ASSERT_NE(offer(), nullptr);
    // Frees the view while its button is still up. The list of views is then emptied so that the
    // fixture does not meet the freed view again.
    object_free(v);
    views.clear();
}

}

namespace {

// A handle answers only inside its circle, not in its square's corners; the
// cord answers near its path only.
TEST_F(patchline_component_test, handles_and_cords_answer_hits_on_their_shapes)
{
    t_object *cord = vertical_cord(40);
    t_object *v = view(false);
    select_cords(v, {cord});
    PatchlineComponent *c = component(v, cord);
    PatchlineHandleComponent &h = *c->getHandles()[0];
    // For a square of 12 the corners lie about 8.5 from this centre, outside a circle of radius 6,
    // so the two corner checks must miss.
    const juce::Point<int> centre = h.getLocalBounds().getCentre();
    EXPECT_TRUE(h.hitTest(centre.x, centre.y));
    EXPECT_FALSE(h.hitTest(0, 0));
    EXPECT_FALSE(h.hitTest(h.getWidth() - 1, h.getHeight() - 1));

    double sx = 0, sy = 0;
    jpatchline_getstartpoint(cord, &sx, &sy);
    // Takes a point on the cord, 20 below its start, from canvas to content coordinates, and then
    // to the component's own, which are what hitTest expects.
    const juce::Point<double> on = pc(v)->canvasToContent({sx, sy + 20});
    const juce::Point<int> local = (on - c->getPosition().toDouble()).roundToInt();
    EXPECT_TRUE(c->hitTest(local.x, local.y));
    // The cord is vertical, so 8 to the side is 8 away from it and already too far to hit.
    EXPECT_FALSE(c->hitTest(local.x + 8, local.y));
}

}
