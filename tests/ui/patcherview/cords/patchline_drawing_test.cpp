// Patch cords as the view draws them: the path through the ends and the
// midpoints, straight or curved, its bounds, the painters by cord type, the
// marker of a dangling end, the selection highlight, the paint-method table
// and the curved-cords preference with its change-over.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/outlet.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/attr.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/outlet.h"
#include "zov/sysmem.h"

#include <cmath>

namespace {

using zov_test::view_drawing_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_jpatchline *rec(t_object *cord)
{
    return reinterpret_cast<t_jpatchline *>(cord);
}

// The path's elements as (type, last point, first control point).
struct element {
    juce::Path::Iterator::PathElementType type;
    // For a move or a line there is no control point, so cx and cy repeat the end point.
    float x, y, cx, cy;
};

std::vector<element> elements_of(t_object *cord)
{
    std::vector<element> out;
    // A cord without a path gives an empty list, which the size assertions of the callers catch
    // before they index into it.
    t_jpath *p = jpatchline_getpath(rec(cord));
    if (!p)
        return out;
    for (juce::Path::Iterator it(*jgraphics_juce_path_from_path(p)); it.next();) {
        // JUCE's iterator puts the end point in a different pair of fields for each type: the
        // third pair for a cubic, the second for a quadratic and the first for a move or a line.
        switch (it.elementType) {
        case juce::Path::Iterator::cubicTo:
            out.push_back({it.elementType, it.x3, it.y3, it.x1, it.y1});
            break;
        case juce::Path::Iterator::quadraticTo:
            out.push_back({it.elementType, it.x2, it.y2, it.x1, it.y1});
            break;
        default:
            out.push_back({it.elementType, it.x1, it.y1, it.x1, it.y1});
        }
    }
    return out;
}

size_t count_of(const std::vector<element> &e, juce::Path::Iterator::PathElementType type)
{
    return static_cast<size_t>(std::count_if(e.begin(), e.end(), [type](const element &x) { return x.type == type; }));
}

// Sets the preference as a user's change would, so outside a start-up context it can set off the
// change-over. Tests that want only the setting go through set_curved_at_startup.
void set_curved(long v)
{
    jpatchline_set_curved(v);
}

class patchline_drawing_test : public view_drawing_test {
protected:
    // The preference is shared by all cords, so it goes back to curved after each test, by the way
    // that starts no change-over.
    void TearDown() override
    {
        set_curved_at_startup(1);
        view_drawing_test::TearDown();
    }
    // Set as at start-up: no change-over.
    static void set_curved_at_startup(long v)
    {
        // The start-up context is what keeps the change-over from starting. Beginning one can
        // fail, and then there is nothing to end, so begun keeps the two calls paired.
        const bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, 0, 0, nullptr) != nullptr;
        set_curved(v);
        if (begun)
            eventcontext_end();
    }
};

TEST_F(patchline_drawing_test, the_cord_class_has_the_drawing_methods_and_the_preference)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 100 40 20");
    t_object *cord = connect(a, 0, b, 0);
    ASSERT_NE(cord, nullptr);
    // The methods are looked up by name on a real cord, so this checks what the class registered
    // and not just that the functions exist.
    for (const char *m : {"getbounds", "paint", "initpaintmethod"})
        EXPECT_NE(zgetfn(cord, S(m)), nullptr) << m;
    EXPECT_NE(object_attr_get(cord, S("paintcolor")), nullptr);
    EXPECT_NE(object_attr_get(cord, S("defpaintmethod")), nullptr);
}

TEST_F(patchline_drawing_test, a_curved_cord_between_aligned_ends_is_straight)
{
    set_curved_at_startup(1);
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 100 40 20");
    const std::vector<element> e = elements_of(connect(a, 0, b, 0));
    // One move and one line: even with curves on, a cord whose ends share an x needs no cubic.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].type, juce::Path::Iterator::lineTo);
}

TEST_F(patchline_drawing_test, a_nearly_level_cord_is_curved_less)
{
    set_curved_at_startup(1);
    t_object *a = box("vdt_box", "0 0 40 20");
    t_object *b = box("vdt_box", "100 15 40 20");
    t_object *cord = connect(a, 0, b, 0);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    jpatchline_getstartpoint(cord, &x0, &y0);
    jpatchline_getendpoint(cord, &x1, &y1);
    // The formula below holds only for ends more than 20 apart across and less than 20 apart in
    // height. These two checks stop the test if the boxes or their ports no longer give that.
    ASSERT_GT(std::fabs(x1 - x0), 20);
    ASSERT_LT(std::fabs(y1 - y0), 20);
    // The factor is 0.3 at a height difference of 20 and falls to 0.15 for a level cord. A
    // difference of 5 gives 0.3 - 15 / 40 * 0.3 = 0.1875.
    const double k = 0.3 - (20 - std::fabs(y1 - y0)) / 40 * 0.3;
    const double l = std::hypot(x1 - x0, y1 - y0);
    // Ends closer than 100 scale the factor down further: at a distance of 50 only half of it is
    // left.
    const double A = k * (l < 100 ? l / 100 : 1);
    const std::vector<element> e = elements_of(cord);
    ASSERT_EQ(count_of(e, juce::Path::Iterator::cubicTo), 1u);
    // The first control point lies straight below the start by 100 * A, for example 18.75 when A
    // is 0.1875. Element 0 is the move to the start, so the curve is element 1.
    EXPECT_NEAR(e[1].cy, y0 + 100 * A, 1e-3);
}

TEST_F(patchline_drawing_test, corners_are_rounded_by_fifteen_curved_and_three_straight)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "200 150 40 20");
    for (long curved : {1L, 0L}) {
        set_curved_at_startup(curved);
        t_object *cord = connect(a, 0, b, 0);
        // Two midpoints at the same height give a level middle piece with a corner at each end.
        object_attr_setparse(cord, S("midpoints"), "28 100 206 100");
        const std::vector<element> e = elements_of(cord);
        EXPECT_EQ(count_of(e, juce::Path::Iterator::cubicTo), 0u) << curved; // straight segments
        ASSERT_GE(e.size(), 3u);
        // The first segment stops the radius short of the first corner.
        const double r = curved ? 15 : 3;
        // The first corner is at y 100, so the first line ends at 85 with curves on and at 97 with
        // them off.
        EXPECT_NEAR(e[1].y, 100 - r, 1e-3) << curved;
        // Freed so that the next pass connects the same outlet and inlet afresh under the other
        // setting.
        object_free(cord);
    }
}

TEST_F(patchline_drawing_test, bounds_are_the_path_and_a_margin_of_two_or_three)
{
    set_curved_at_startup(0);
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 100 40 20");
    t_object *cord = connect(a, 0, b, 0);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    jpatchline_getstartpoint(cord, &x0, &y0);
    jpatchline_getendpoint(cord, &x1, &y1);
    t_rect r{};
    jpatchline_getbounds(rec(cord), &r);
    EXPECT_NEAR(r.y, y0 - 2, 1e-3);
    // The margin of 2 counts at both ends, so the height grows by 4.
    EXPECT_NEAR(r.height, y1 - y0 + 4, 1e-3);
    // Dangling: 3.
    t_object *loose = dangling(a, 0, 120, 90);
    ASSERT_NE(loose, nullptr);
    jpatchline_getbounds(rec(loose), &r);
    EXPECT_NEAR(r.y + r.height, 90 + 3, 1e-3);
    object_free(loose);
    // A missing cord or a missing rectangle must be put up with: these two calls only have to
    // return.
    jpatchline_getbounds(nullptr, &r);
    jpatchline_getbounds(rec(cord), nullptr);

    // The box span of the view takes the cords between the boxes in.
    t_object *v = view(false, 300, 200);
    // The boxes end at x 60, while the midpoints lead the cord out to 250. Only a span that takes
    // the cord in can reach that far.
    object_attr_setparse(cord, S("midpoints"), "28 60 250 60 250 90 28 90");
    t_rect span{};
    jpatcher_boxspan(patcher.patcher(), v, 0, nullptr, &span);
    EXPECT_GE(span.x + span.width, 250);
}

TEST_F(patchline_drawing_test, signal_dashes_follow_the_probe_phase)
{
    // Phase 0 gives the plain pattern, one dash and one gap of 4, and not the long list of the
    // other phases.
    EXPECT_EQ(jpatchline_signal_dashes(0), (std::vector<double>{4, 4}));
    // The first dash grows by half a unit a phase: 1 gives 0.5 and 8 gives 4. Phase 16 would come
    // to the whole period of 8 and gives 0.08 instead.
    struct {
        int phase;
        double first;
    } cases[] = {{16, 0.08}, {8, 4.0}, {1, 0.5}};
    for (const auto &c : cases) {
        const std::vector<double> d = jpatchline_signal_dashes(c.phase);
        ASSERT_EQ(d.size(), 32u) << c.phase;
        EXPECT_NEAR(d.front(), c.first, 1e-9) << c.phase;
        // The first and last entries together make one period of 8, so the 32 entries add up to
        // 128 at each of these phases: 0.5 + 30 * 4 + 7.5 for phase 1.
        EXPECT_NEAR(d.back(), 8 - c.first, 1e-9) << c.phase;
        // Only the two outer entries vary, which leaves 30 fours. At phase 8 the outer two are 4
        // as well, so all 32 count.
        EXPECT_EQ(std::count(d.begin(), d.end(), 4.0), c.phase == 8 ? 32 : 30);
    }
}

// An outlet fed through an inlet carries every feeder's type: the cord is of
// each of them, and of no other.
TEST_F(patchline_drawing_test, a_cord_from_a_fed_outlet_is_of_every_feeders_type)
{
    // A box class whose outlet carries a type other than signal, so that the hub can be fed by two
    // different kinds.
    zov_test::test_box_class("vdt_matrixout", JBOX_CLASSBIT16, 1, 1, "vdr_matrix");
    t_object *sig = box("vdt_signal", "20 20 40 20");
    t_object *mx = box("vdt_matrixout", "100 20 40 20");
    t_object *hub = box("vdt_box", "20 100 40 20");
    t_object *dst = box("vdt_box", "20 180 40 20");
    t_object *cord = connect(hub, 0, dst, 0);
    ASSERT_NE(cord, nullptr);
    void *in = jbox_getinlet(reinterpret_cast<t_jbox *>(hub), 1);
    ASSERT_NE(in, nullptr);
    // The feeders are joined to the hub's inlet outlet by outlet, without making cords. The cord
    // under test stays the one from the hub to dst.
    ASSERT_EQ(outlet_add(outlet_nth(sig, 0), in), 0);
    ASSERT_EQ(outlet_add(outlet_nth(mx, 0), in), 0);
    t_outlet *fed = outlet_cast(rec(cord)->l_outlet);
    ASSERT_NE(fed, nullptr);
    // Set by hand, this link is what ties the hub's outlet to the inlet that feeds it. The cord's
    // types are then found by following it back to the two feeders.
    fed->o_chainedinlet = in;
    EXPECT_TRUE(jpatchline_istype(rec(cord), S("signal")));
    EXPECT_TRUE(jpatchline_istype(rec(cord), S("vdr_matrix")));
    // A type that neither feeder has must be refused, or a check that said yes to everything would
    // pass the two lines above.
    EXPECT_FALSE(jpatchline_istype(rec(cord), S("vdr_geometry")));
    // Undone in reverse: the outlet lets go of the inlet first and the feeders are taken off after
    // it, before the fixture clears the boxes away.
    fed->o_chainedinlet = nullptr;
    outlet_rm(outlet_nth(sig, 0), in);
    outlet_rm(outlet_nth(mx, 0), in);
}

TEST_F(patchline_drawing_test, a_cord_paints_with_its_type_and_its_colour)
{
    t_object *sa = box("vdt_signal", "20 20 40 20");
    t_object *sb = box("vdt_signal", "20 100 40 20");
    t_object *signal = connect(sa, 0, sb, 0);
    ASSERT_NE(signal, nullptr);
    EXPECT_TRUE(jpatchline_issignaltype(rec(signal)));
    EXPECT_FALSE(jpatchline_ismultichannelsignal(rec(signal)));
    EXPECT_EQ(jpatchline_gettype(rec(signal)), S("signal"));
    EXPECT_TRUE(jpatchline_istype(rec(signal), S("signal")));
    t_jrgba c{};
    object_attr_getjrgba(signal, S("paintcolor"), &c);
    // A signal cord takes the patcher's default signal colour, unlike the message cord below,
    // which takes the cord's own.
    EXPECT_NEAR(c.red, patcher.record()->p_default_sigplcolor.red, 1e-9);

    // A type without a painter is a message cord, in the patcher's cord colour.
    t_object *ma = box("vdt_box", "100 20 40 20");
    t_object *mb = box("vdt_box", "100 100 40 20");
    t_object *message = connect(ma, 0, mb, 0);
    EXPECT_FALSE(jpatchline_issignaltype(rec(message)));
    object_attr_getjrgba(message, S("paintcolor"), &c);
    t_jrgba own{};
    jpatchline_getcolor(rec(message), &own);
    EXPECT_EQ(c.red, own.red);

    // The default type is used when the ports give none.
    object_attr_setsym(message, S("defpaintmethod"), S("vdr_matrix"));
    // The matrix type has a painter of its own, so naming it as the default gives the cord an
    // entry to paint with.
    EXPECT_NE(rec(message)->l_paintmethod, nullptr);
    object_attr_getjrgba(message, S("paintcolor"), &c);
    EXPECT_EQ(c.red, own.red); // not the matrix colour it is drawn in
}

// A painter that counts its calls.
int s_painted_a = 0, s_painted_b = 0;
// Draws nothing and ignores its arguments; the counter is all that shows which of the two painters
// the view called.
void painter_a(t_object *, t_object *, long, long)
{
    ++s_painted_a;
}
void painter_b(t_object *, t_object *, long, long)
{
    ++s_painted_b;
}

TEST_F(patchline_drawing_test, a_replaced_painter_stays_valid_until_the_cord_looks_again)
{
    ASSERT_EQ(jpatchline_addpaintmethod(S("vdt_kind"), painter_a, 3, 3), ERR_NONE);
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 100 40 20");
    t_object *cord = connect(a, 0, b, 0);
    // The boxes' ports know nothing of this made-up kind, so the cord gets it as its default type.
    object_attr_setsym(cord, S("defpaintmethod"), S("vdt_kind"));
    t_object *v = view(false);
    snapshot(v);
    EXPECT_GT(s_painted_a, 0);
    // Replaced: the cord still holds the old entry, which is still there.
    ASSERT_EQ(jpatchline_addpaintmethod(S("vdt_kind"), painter_b, 3, 3), ERR_NONE);
    // Both counters are cleared before each snapshot, so they tell only of the drawing that
    // follows.
    s_painted_a = s_painted_b = 0;
    snapshot(v);
    EXPECT_GT(s_painted_a, 0);
    EXPECT_EQ(s_painted_b, 0);
    // This method makes the cord look its painter up in the table again. Without it the cord would
    // go on calling painter_a.
    object_method(cord, S("initpaintmethod"));
    s_painted_a = s_painted_b = 0;
    snapshot(v);
    EXPECT_EQ(s_painted_a, 0);
    EXPECT_GT(s_painted_b, 0);
    // The table itself must hold the replacement with the values it was registered with, here the
    // 3.
    EXPECT_EQ(jpatchline_paintmethod_lookup(S("vdt_kind"))->a, 3);
}

TEST_F(patchline_drawing_test, a_dangling_end_has_a_grey_disc_and_an_edited_cord_no_highlight)
{
    set_curved_at_startup(0);
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 100 40 20");
    t_object *v = view(false);
    t_object *loose = dangling(a, 0, 150, 80);
    ASSERT_NE(loose, nullptr);
    const juce::Colour grey = juce::Colour::fromFloatRGBA(0.7f, 0.7f, 0.7f, 1);
    // The loose end was put at (150, 80), so this pixel is in the middle of the disc.
    const juce::Colour seen = snapshot(v).getPixelAt(150, 80);
    // A small difference is allowed for rounding and blending; 0.7 of full red is about 179.
    EXPECT_LE(std::abs(seen.getRed() - grey.getRed()), 6) << seen.toString().toStdString();
    // The loose cord goes before the plain picture is taken, so it cannot add to the differences
    // counted below.
    object_free(loose);

    t_object *cord = connect(a, 0, b, 0);
    const juce::Image plain = snapshot(v);
    select_cords(v, {cord});
    const juce::Image selected = snapshot(v);
    double x0 = 0, y0 = 0;
    jpatchline_getstartpoint(cord, &x0, &y0);
    // The highlight, 5 wide about the cord, changes pixels beside it.
    auto differing = [&](const juce::Image &img) {
        int n = 0;
        // Looks at 20 rows, starting 20 below the cord's start. That keeps clear of the end
        // handles, which also appear on selection: the upper one is 12 high, centred 6.6 down the
        // cord, and so ends at 12.6.
        for (int y = juce::roundToInt(y0) + 20; y < juce::roundToInt(y0) + 40; ++y)
            for (int x = juce::roundToInt(x0) - 5; x <= juce::roundToInt(x0) + 5; ++x)
                n += img.getPixelAt(x, y) != plain.getPixelAt(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(differing(selected), 0);
    // The cord is still selected here, so an image equal to the plain one shows that being edited
    // is what suppresses the highlight.
    rec(cord)->l_editactive = 1;
    EXPECT_EQ(differing(snapshot(v)), 0);
    rec(cord)->l_editactive = 0;
}

TEST_F(patchline_drawing_test, the_change_over_runs_by_the_new_setting_and_not_at_start_up)
{
    double progress = 0;
    set_curved_at_startup(0);
    EXPECT_FALSE(jpatchline_changeover_running(&progress));
    // After 800 ms a change to straight must be over, while a change to curved, or one to straight
    // made with shift held, must still be running. The first case sets the value that is already
    // in force.
    struct {
        long v;
        bool shift;
        bool runningAfter800;
    } cases[] = {{0, false, false}, {1, false, true}, {0, true, true}};
    for (const auto &c : cases) {
        // The modifier state is global in JUCE. Shift is set just for the call to set_curved and
        // cleared right after it, so the events pumped below do not see it.
        juce::ModifierKeys::currentModifiers =
            c.shift ? juce::ModifierKeys(juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        set_curved(c.v);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        // The preference has its new value at once, even while the change-over is still running.
        EXPECT_EQ(jpatchline_curved(), c.v != 0);
        const juce::uint32 start = juce::Time::getMillisecondCounter();
        // This test runs on real time, and pumping lets the change-over's timers fire meanwhile.
        // The unsigned difference stays right even if the counter wraps round.
        while (juce::Time::getMillisecondCounter() - start < 800)
            pump(20);
        EXPECT_EQ(jpatchline_changeover_running(&progress), c.runningAfter800) << c.v << (c.shift ? " shift" : "");
        // Let it end before the next.
        const juce::uint32 end = juce::Time::getMillisecondCounter();
        // Waits for the end so that the next case does not start inside this one, but for 4 s at
        // most, so a change-over that never ends cannot hang the test.
        while (jpatchline_changeover_running(nullptr) && juce::Time::getMillisecondCounter() - end < 4000)
            pump(20);
    }
}

// The pictures: curved, straight and cornered message cords, a signal cord
// and a dangling cord.
TEST_F(patchline_drawing_test, pictures_of_cords)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "120 110 40 20");
    t_object *c = box("vdt_box", "220 20 40 20");
    t_object *sa = box("vdt_signal", "300 20 40 20");
    t_object *sb = box("vdt_signal", "320 110 40 20");
    connect(a, 0, b, 0);
    // Uses the second outlet and the second inlet, so that this cord ends beside the first cord on
    // the same box.
    t_object *cornered = connect(c, 1, b, 1);
    object_attr_setparse(cornered, S("midpoints"), "253 60 200 60 200 90 153 90");
    connect(sa, 0, sb, 0);
    dangling(a, 1, 90, 150);
    // The same cords are pictured under both settings. Each pass makes its view after the setting,
    // so no change-over is caught half way.
    for (long curved : {1L, 0L}) {
        set_curved_at_startup(curved);
        t_object *v = view(false, 400, 180);
        zov_test::expect_matches_golden(snapshot(v), goldens(), curved ? "cords_curved" : "cords_straight");
        object_free(v);
        // The freed view is the last in the fixture's list and is taken out of it, so that it is
        // not freed a second time.
        views.pop_back();
    }
}

}
