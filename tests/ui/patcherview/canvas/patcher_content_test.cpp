// The canvas of a view: locked and unlocked backgrounds, the device area,
// the dot and line grids at two zooms, the rubber band and the drop frame;
// the viewport's margins and animated scroll; focus along the boxes'
// "nextfocus" and "prevfocus"; the scroll-bar metrics.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "app/object/zov_object.h"
#include "ui/patcherview/component/patcher_look_and_feel.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/bpatcher/jbpatcher.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/attr.h"
#include "support/ui_box.h"
#include "zov/jbox.h"
#include "zov/class.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using zov_test::view_drawing_test;

// A holder whose only concern here is its corner size.
struct corner_holder {
    // The header has to stay the first member: object_alloc returns memory that is used both as a
    // t_object and as this struct.
    t_object ob;
    double bordercornersize;
};

// Filled in by SetUpTestSuite. holder_new allocates from it, so the class has to be registered
// before a pctest_holder is made.
t_class *s_holder_class = nullptr;

void *holder_new()
{
    auto *x = static_cast<corner_holder *>(object_alloc(s_holder_class));
    // A failed allocation goes back to the caller as null, with no field touched.
    if (x)
        x->bordercornersize = 0;
    return x;
}

// A box naming the boxes focus moves to.
struct focus_box {
    // First member, so one pointer serves as the box and as this struct.
    t_jbox box;
    t_symbol *nextfocus;
    t_symbol *prevfocus;
};

// The callback gives both names a valid symbol at creation, so neither pointer is indeterminate
// before an attribute writes it.
void *focus_box_new(t_symbol *s, long argc, t_atom *argv)
{
    return zov_test::ui_box_new<focus_box>(s, argc, argv, [](focus_box *x) {
        x->nextfocus = x->prevfocus = gensym("");
    });
}

void focus_box_free(focus_box *x)
{
    jbox_free(&x->box);
}

// Both attributes are bound to the struct by byte offset, so setting "nextfocus" by name on a box
// writes straight into the field. If the class cannot be made, the function returns and nothing is
// registered.
void make_focus_box_class()
{
    t_class *c = zov_test::ui_box_class("pctest_focus", sizeof(focus_box), fn_cast<method>(focus_box_new),
                                        fn_cast<method>(focus_box_free));
    if (!c)
        return;
    class_addattr(c, attr_offset_new("nextfocus", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(focus_box, nextfocus))));
    class_addattr(c, attr_offset_new("prevfocus", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(focus_box, prevfocus))));
    class_register(_sym_box, c);
}

// Time seen by the viewport while fake_clock is installed. It moves only when a test assigns it,
// so each animation step is repeatable.
std::uint32_t s_now = 0;
// A plain function, because PatcherViewport::clock is a bare function pointer and could not hold a
// capturing lambda.
std::uint32_t fake_clock()
{
    return s_now;
}

// Registers the two helper classes once for the suite, then gives each test a patcher with a 15 by
// 15 grid. The pixel tests count on that spacing.
class patcher_content_test : public view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        view_drawing_test::SetUpTestSuite();
        s_holder_class = class_new("pctest_holder", fn_cast<method>(holder_new), nullptr, sizeof(corner_holder),
                                   nullptr, 0);
        class_addattr(s_holder_class, attr_offset_new("bordercornersize", _sym_float64, 0, nullptr, nullptr,
                                                      static_cast<long>(offsetof(corner_holder, bordercornersize))));
        // Registered under "nobox", the name space object_new is given when the holder is made.
        // The focus class goes under the box name space instead.
        class_register(gensym("nobox"), s_holder_class);
        make_focus_box_class();
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        grid(15, 15);
    }
    void TearDown() override
    {
        // The clock is a static shared by the viewports, so a fake one left in place would reach
        // later tests. Restoring it here also covers a test that an ASSERT ended early.
        PatcherViewport::clock = saved_clock;
        view_drawing_test::TearDown();
    }
    void grid(double x, double y)
    {
        t_atom av[2];
        atom_setfloat(av, x);
        atom_setfloat(av + 1, y);
        object_attr_setvalueof(patcher.patcher(), gensym("gridsize"), 2, av);
    }
    // The content alone, at its size, painted without a window.
    static PatcherContentComponent *content(t_object *v)
    {
        return static_cast<PatcherContentComponent *>(pc(v)->getContentComponent());
    }
    // Paints into a cleared ARGB image, so a pixel that nothing drew on keeps alpha 0; several
    // tests read that as "not painted". An empty clip, the default, means the whole image.
    static juce::Image paint_content(t_object *v, int w, int h, juce::Rectangle<int> clip = {})
    {
        PatcherContentComponent *c = content(v);
        c->setSize(w, h);
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics g(image);
        if (!clip.isEmpty())
            g.reduceClipRegion(clip);
        c->paintEntireComponent(g, false);
        return image;
    }
    // Initialised when the fixture object is built, before the test body can install another
    // clock.
    std::uint32_t (*saved_clock)() = PatcherViewport::clock;
};

TEST_F(patcher_content_test, pictures_of_the_unlocked_canvas)
{
    struct row {
        const char *name;
        double zoom;
        bool lines;
        double devicewidth;
    };
    // The first four rows cross dots and lines with zoom 1 and 2 at device width 0; the last adds
    // a 200 wide device area. Each row writes the width itself, so the value left on the shared
    // patcher by the row before does not matter.
    for (const row &r : {row{"canvas_dots_zoom1", 1, false, 0}, row{"canvas_dots_zoom2", 2, false, 0},
                         row{"canvas_lines_zoom1", 1, true, 0}, row{"canvas_lines_zoom2", 2, true, 0},
                         row{"canvas_device_area", 1, false, 200}}) {
        SCOPED_TRACE(r.name);
        object_attr_setfloat(patcher.patcher(), gensym("devicewidth"), r.devicewidth);
        t_object *v = view(false, 300, 150);
        object_attr_setlong(v, gensym("grid"), r.lines ? 1 : 0);
        patcherview_set_zoomfactor(v, r.zoom);
        zov_test::expect_matches_golden(paint_content(v, 300, 150), goldens(), r.name);
    }
}

TEST_F(patcher_content_test, dots_sit_on_every_grid_point_times_the_zoom_and_only_inside_the_clip)
{
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        t_object *v = view(false, 300, 150);
        patcherview_set_zoomfactor(v, zoom);
        const juce::Image image = paint_content(v, 300, 150, {0, 0, 150, 150});
        // Any pixel that differs from this colour counts as part of a dot.
        const juce::Colour background = content(v)->getBackgroundColour();
        const int step = static_cast<int>(15 * zoom);
        int dots = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 150; ++x)
                if (image.getPixelAt(x, y) != background) {
                    ++dots;
                    EXPECT_EQ(x % step, 0) << x << " " << y;
                    EXPECT_EQ(y % step, 0) << x << " " << y;
                }
        // At zoom 1 the step is 15, giving 10 by 10 = 100 dots in the 150 pixel square; at zoom 2
        // it is 30, giving 5 by 5 = 25. As pixels are counted, an exact match also means that each
        // dot is one pixel.
        EXPECT_EQ(dots, (150 / step) * (150 / step));
        EXPECT_EQ(image.getPixelAt(225, 0).getAlpha(), 0) << "outside the clip nothing is drawn";
    }
}

TEST_F(patcher_content_test, the_device_area_is_shown_only_when_presentation_matches_and_no_snapshot_runs)
{
    object_attr_setfloat(patcher.patcher(), gensym("devicewidth"), 200);
    // With a height of 0 the area takes the content's height, hence the 150 expected below at both
    // zooms.
    object_attr_setfloat(patcher.patcher(), gensym("deviceheight"), 0);
    t_object *v = view(false, 300, 150);
    content(v)->setSize(300, 150);
    EXPECT_EQ(content(v)->getDeviceArea(), juce::Rectangle<int>(0, 0, 200, 150));
    patcherview_set_zoomfactor(v, 0.5);
    content(v)->setSize(300, 150);
    // The width of 200 is scaled by the zoom of 0.5 to 100, while the height still follows the
    // content.
    EXPECT_EQ(content(v)->getDeviceArea(), juce::Rectangle<int>(0, 0, 100, 150));
    patcherview_set_zoomfactor(v, 1);
    patcherview_set_presentation(v, 1);
    EXPECT_TRUE(content(v)->getDeviceArea().isEmpty()) << "the view shows the presentation, the patcher opens without";
    // Now the patcher opens in presentation and the view shows it, so the two agree and the area
    // returns.
    object_attr_setlong(patcher.patcher(), gensym("openinpresentation"), 1);
    content(v)->setSize(300, 150);
    EXPECT_EQ(content(v)->getDeviceArea().getWidth(), 200);
}

TEST_F(patcher_content_test, an_unset_device_size_leaves_no_outside_area)
{
    t_object *v = view(false, 300, 150);
    const juce::Image image = paint_content(v, 300, 150);
    // With neither dimension set, the area is the whole content. The far corner, off the 15 pixel
    // grid, must then show plain background.
    EXPECT_EQ(content(v)->getDeviceArea(), juce::Rectangle<int>(0, 0, 300, 150));
    EXPECT_EQ(image.getPixelAt(299, 149), content(v)->getBackgroundColour());
}

TEST_F(patcher_content_test, a_locked_view_fills_its_colour_unless_its_holder_rounds_the_corners)
{
    t_object *v = view(true, 300, 150);
    const juce::Colour locked = content(v)->getBackgroundColour();
    t_jrgba expected{};
    jpatcher_get_bgcolor(patcher.patcher(), &expected);
    EXPECT_EQ(locked, juce_color_from_jrgba(&expected));
    juce::Image image = paint_content(v, 300, 150);
    // This pixel is a grid point, so an unlocked view would have a dot here.
    EXPECT_EQ(image.getPixelAt(15, 15), locked) << "no grid when locked";
    auto *holder = static_cast<corner_holder *>(object_new(gensym("nobox"), gensym("pctest_holder")));
    ASSERT_NE(holder, nullptr);
    auto *record = reinterpret_cast<t_patcherview *>(v);
    // The holder is written directly into the view's record, which stands in for a real host and
    // lets the corner size be varied.
    record->holder = &holder->ob;
    for (double corner : {4.0, 0.0}) {
        SCOPED_TRACE(corner);
        holder->bordercornersize = corner;
        image = paint_content(v, 300, 150);
        // The centre lies far from any corner, so alpha 0 shows that the whole fill is skipped for
        // a corner size of 4, not just the rounded parts.
        EXPECT_EQ(image.getPixelAt(150, 75).getAlpha(), corner != 0 ? 0 : 255);
    }
    // Detached before the holder is freed, since the view outlives it and would otherwise keep a
    // dangling pointer.
    record->holder = nullptr;
    object_free(&holder->ob);
}

TEST_F(patcher_content_test, a_locked_view_inside_a_box_takes_the_background_its_box_mode_gives)
{
    jbpatcher_initclass();
    t_dictionary *d = zov_test::box_dictionary({{"zovclass", "bpatcher"}, {"patching_rect", "10 10 100 80"}, {"embed", "1"}});
    t_dictionary *inside = dictionary_new();
    dictionary_appendlong(inside, gensym("fileversion"), 1);
    // The nested patcher travels inside d, so only d is released once the box has been built.
    dictionary_appenddictionary(d, gensym("patcher"), reinterpret_cast<t_object *>(inside));
    t_object *box = newobject_fromdictionary(patcher.patcher(), d);
    object_free(d);
    ASSERT_NE(box, nullptr);
    t_object *inner = jbox_get_object(box);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(object_classname(inner), gensym("jpatcher"));
    jpatcher_set_locked(inner, 1);
    t_atom av[2];
    atom_setobj(av, inner);
    atom_setsym(av + 1, gensym(""));
    auto *v = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av));
    ASSERT_NE(v, nullptr);
    views.push_back(v);
    // Without a holder the corner rule cannot apply, so the background depends on the box around
    // the inner patcher.
    ASSERT_EQ(reinterpret_cast<t_patcherview *>(v)->holder, nullptr);
    pc(v)->setBounds(0, 0, 100, 80);
    t_jrgba own{};
    jpatcher_get_bgcolor(inner, &own);
    t_jrgba boxcolour{0.2, 0.6, 0.4, 1};
    object_attr_setjrgba(box, gensym("bgcolor"), &boxcolour);
    struct row {
        long mode;
        juce::Colour expected;
    };
    // Mode 0 paints nothing, mode 1 uses the inner patcher's own colour and mode 2 uses the colour
    // set on the box.
    for (const row &r : {row{0, juce::Colours::transparentBlack}, row{1, juce_color_from_jrgba(&own)},
                         row{2, juce_color_from_jrgba(&boxcolour)}}) {
        SCOPED_TRACE(r.mode);
        object_attr_setlong(box, gensym("bgmode"), r.mode);
        const juce::Image image = paint_content(v, 100, 80);
        EXPECT_EQ(image.getPixelAt(50, 40).getARGB(), r.expected.getARGB());
    }
}

TEST_F(patcher_content_test, picture_of_the_drop_frame_over_a_box)
{
    t_object *v = view(false, 300, 150);
    box("vdt_box", "30 30 60 20");
    pc(v)->getProperties().set("dragactive", true);
    // The grid attribute is 0 here, which selects dots as in the canvas pictures.
    object_attr_setlong(v, gensym("grid"), 0);
    PatcherComponent *c = pc(v);
    c->getContentComponent()->setSize(300, 150);
    zov_test::expect_matches_golden(c->getContentComponent()->createComponentSnapshot({0, 0, 300, 150}, false),
                                    goldens(), "canvas_drop_frame");
    pc(v)->getProperties().set("dragactive", false);
}

TEST_F(patcher_content_test, the_viewport_paints_only_the_strips_under_its_scroll_bars)
{
    t_object *v = view(false, 200, 120);
    PatcherViewport *vp = pc(v)->getViewport();
    vp->setScrollBarsShown(true, true);
    // The content hidden, so that only the viewport's own strips show.
    pc(v)->getContentComponent()->setSize(600, 600);
    pc(v)->getContentComponent()->setVisible(false);
    // Confirms that the vertical bar takes its thickness from the width; the sample points below
    // rely on that.
    ASSERT_EQ(vp->getMaximumVisibleWidth(), 200 - vp->getScrollBarThickness());
    const juce::Image image = vp->createComponentSnapshot(vp->getLocalBounds(), false);
    const juce::Colour editing = content(v)->getBackgroundColour();
    // The points at x 192 and y 112 are 8 pixels from the edges, so they fall under the bars for
    // any thickness of 8 or more. The point at 100, 50 stays clear of both.
    EXPECT_EQ(image.getPixelAt(192, 100), editing) << "under the vertical bar";
    EXPECT_EQ(image.getPixelAt(170, 112), editing) << "under the horizontal bar";
    EXPECT_EQ(image.getPixelAt(100, 50).getAlpha(), 0) << "the visible area is left to the content";
    pc(v)->getContentComponent()->setVisible(true);
}

// Drives the timer callback by hand against the fake clock, so no real time passes and every
// intermediate position can be checked.
TEST_F(patcher_content_test, each_tick_covers_the_distance_over_the_ticks_left_and_the_last_lands)
{
    PatcherViewport::clock = fake_clock;
    struct tick {
        std::uint32_t at;
        juce::Point<int> position;
        bool running;
    };
    struct row {
        const char *name;
        juce::Point<int> target;
        std::vector<tick> ticks;
    };
    // The figures fit whole 33 ms ticks left of 200. At 33, 167 / 33 gives 5, so 100 / 5 = 20 and
    // 7 / 5 rounds to 1. At 66 four are left: 80 / 4 = 20 and 6 / 4 rounds to 2, giving 40, 3. At
    // 165 the target is reached but the animation still runs; at 198 no tick is left and it stops.
    // A distance of 1 over 5 rounds to 0, so that row lands at once.
    const std::vector<row> rows{
        {"five steps then the end", {100, 7},
         {{33, {20, 1}, true}, {66, {40, 3}, true}, {99, {60, 4}, true}, {132, {80, 6}, true},
          {165, {100, 7}, true}, {198, {100, 7}, false}}},
        {"a move rounding to nothing lands", {1, 0}, {{33, {1, 0}, false}}},
        {"a late tick lands", {300, 0}, {{33, {60, 0}, true}, {250, {300, 0}, false}}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_object *v = view(false, 200, 120);
        PatcherViewport *vp = pc(v)->getViewport();
        // Large enough for every target, up to x 300, to lie within the scroll range of a 200 wide
        // view.
        pc(v)->getContentComponent()->setSize(2000, 2000);
        vp->setViewPosition(0, 0);
        // Reset before the animation starts, so that it begins at 0 and ends at 200 in each row.
        s_now = 0;
        vp->startScrollAnimation(r.target, 200);
        EXPECT_EQ(vp->getTimerInterval(), 33);
        for (const tick &t : r.ticks) {
            s_now = t.at;
            vp->timerCallback();
            EXPECT_EQ(vp->getViewPosition(), t.position) << t.at;
            EXPECT_EQ(vp->isScrollAnimating(), t.running) << t.at;
        }
    }
}

TEST_F(patcher_content_test, a_bounds_update_put_off_during_a_gesture_follows_when_the_animator_reports)
{
    t_object *v = view(false, 200, 120);
    PatcherComponent *c = pc(v);
    // With the mouse held, the update is recorded as pending instead of being carried out.
    c->mouseIsDown = true;
    c->doUpdateBounds(false, true);
    ASSERT_TRUE(c->isBoundsUpdatePending());
    c->mouseIsDown = false;
    juce::ChangeBroadcaster other;
    struct row {
        const char *name;
        juce::ChangeBroadcaster *source;
        bool updated;
    };
    // The order matters: the unrelated broadcaster must come first and leave the update pending,
    // because the animator's report clears it.
    for (const row &r : {row{"another broadcaster", &other, false},
                         row{"the animator", &juce::Desktop::getInstance().getAnimator(), true}}) {
        SCOPED_TRACE(r.name);
        c->changeListenerCallback(r.source);
        // The queue is drained before looking, so that an update deferred to it has had its chance
        // to run.
        zov_test::pump_low_priority_queue();
        EXPECT_EQ(c->isBoundsUpdatePending(), !r.updated);
    }
}

TEST_F(patcher_content_test, focus_follows_next_and_previous_only_in_a_locked_view)
{
    t_object *a = box("pctest_focus", "10 10 40 20");
    t_object *b = box("pctest_focus", "60 10 40 20");
    t_object *lost = box("pctest_focus", "10 60 40 20");
    jbox_set_varname(b, gensym("second"));
    // Both attributes of a name the box that exists, "second", and both of lost name one that does
    // not. Either direction can therefore be tested from the same box.
    for (auto [from, name] : {std::pair{a, "second"}, std::pair{lost, "nobody"}})
        for (const char *attribute : {"nextfocus", "prevfocus"})
            ASSERT_EQ(object_attr_setsym(from, gensym(attribute), gensym(name)), ERR_NONE);
    t_object *v = view(true, 200, 120);
    PatcherComponent *c = pc(v);
    PatcherKeyboardFocusTraverser walk(*c);
    bc(v, b)->setWantsKeyboardFocus(true);
    EXPECT_EQ(walk.getNextComponent(bc(v, a)), bc(v, b));
    EXPECT_EQ(walk.getPreviousComponent(bc(v, a)), bc(v, b));
    struct row {
        const char *name;
        juce::Component *current;
    };
    bc(v, b)->setWantsKeyboardFocus(false);
    // Each case ends in the same fallback: next goes to the content component, previous to the
    // patcher component itself.
    for (const row &r : {row{"the named box does not want focus", bc(v, a)}, row{"no box of that name", bc(v, lost)},
                         row{"not a box", c->getContentComponent()}, row{"nothing", nullptr}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(walk.getNextComponent(r.current), c->getContentComponent());
        EXPECT_EQ(walk.getPreviousComponent(r.current), c);
    }
    // The target wants focus again, so the lock is the only thing that differs from the first
    // check, which reached it.
    bc(v, b)->setWantsKeyboardFocus(true);
    patcherview_set_locked(v, 0);
    EXPECT_EQ(walk.getNextComponent(bc(v, a)), c->getContentComponent()) << "unlocked";
}

TEST_F(patcher_content_test, arrow_keys_scroll_the_viewport_only_with_the_preference)
{
    // The application object may already exist from an earlier test in the same process, so it is
    // created only when absent.
    if (!zov_instance())
        m_obj_init();
    t_object *app = zov_instance();
    ASSERT_NE(app, nullptr);
    t_object *v = view(false, 200, 120);
    PatcherViewport *vp = pc(v)->getViewport();
    pc(v)->getContentComponent()->setSize(2000, 2000);
    for (long on : {0L, 1L}) {
        SCOPED_TRACE(on);
        object_attr_setlong(app, gensym("arrowkeysscrollpatcher"), on);
        // Starting at the top leaves the down key room to scroll. The return value tells whether
        // the viewport consumed the key.
        vp->setViewPosition(0, 0);
        EXPECT_EQ(vp->keyPressed(juce::KeyPress(juce::KeyPress::downKey)), on != 0);
    }
    // The preference lives on the application object, which outlasts this test, so it is switched
    // off again.
    object_attr_setlong(app, gensym("arrowkeysscrollpatcher"), 0);
}

TEST_F(patcher_content_test, scroll_bars_follow_the_preference_with_system_default_as_always)
{
    if (!zov_instance())
        m_obj_init();
    t_object *app = zov_instance();
    ASSERT_NE(app, nullptr);
    struct row {
        long mode;
        int fade, width;
    };
    // Mode 0 gives thin bars, 11 wide, that fade out over 700 ms; modes 1 and 2 both give bars 15
    // wide with no fade.
    for (const row &r : {row{0, 700, 11}, row{1, 0, 15}, row{2, 0, 15}}) {
        SCOPED_TRACE(r.mode);
        object_attr_setlong(app, gensym("scrollbarmode"), r.mode);
        // Built after the preference is set, so the result holds whether the value is read at
        // construction or on each call.
        PatcherLookAndFeel lf;
        EXPECT_EQ(lf.getScrollbarFadeOutTime(), r.fade);
        EXPECT_EQ(lf.getDefaultScrollbarWidth(), r.width);
    }
}

}
