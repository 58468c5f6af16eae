// The patcher component of a view, off the desktop: its layers and
// listeners, how the canvas follows the boxes and the visible area, zoom,
// the conversions between screen, content and canvas, and how the locked,
// unlocked and presentation states show. Boxes are the test box, which
// paints its rectangle green. The views are the editor's (flags 0x20), so
// they may be unlocked.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/search_path.h"
#include "support/x_errors.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/param_global.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Tests the patcher component of a view without opening a window. The fixture makes a fresh
// patcher for each test, fills it with boxes written as text, and creates views whose component is
// sized by hand to stand in for the window. Tests then change the lock, zoom, selection or scroll
// position and read the result from the component's layers, bounds and coordinate conversions. The
// patcher owns its views and boxes, so freeing it ends them all. An attribute listener on the view
// records which changes were announced.
t_symbol *S(const char *s)
{
    return gensym(s);
}

class patcher_component_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
        // The class of the test box is an external in this folder of the build, so the path must
        // be set before the first box is made. Without the variable the current folder is the
        // starting point.
        zov_test::search_path_set({std::string(bin ? bin : ".") + "/tests/fixtures/externals"});
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        // Colours of the two states, so that pictures tell them apart.
        set_floats(patcher, "locked_bgcolor", {0.85, 0.85, 0.85, 1});
        set_floats(patcher, "editing_bgcolor", {0.95, 0.95, 1, 1});
    }
    void TearDown() override
    {
        // The listener is attached to a view, and the view goes with the patcher, so it has to be
        // freed first.
        if (listener)
            zov_test::attr_listener_free(listener);
        object_free(patcher); // and its views
    }

    // Packs the values into atoms and sets them as one list, as a colour needs its four parts
    // together.
    static void set_floats(t_object *o, const char *attr, std::vector<double> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_attr_setvalueof(o, S(attr), static_cast<long>(av.size()), av.data());
    }
    // Describes the box as text, with any further attributes from more added at the end, and lets
    // the patcher create and own it. The result is null when the class cannot be loaded.
    t_object *rect_box(double x, double y, double w, double h, const std::string &more = "")
    {
        return newobject_sprintf(patcher, "@zovclass zovtestrect @patching_rect %g %g %g %g %s", x, y, w, h,
                                 more.c_str());
    }
    // A view without a window, its component sized as a window would.
    t_patcherview *view(bool locked, int width = 200, int height = 100)
    {
        // The lock is set on the patcher before the view exists, so that the view starts out in
        // that state.
        object_attr_setlong(patcher, _sym_locked, locked ? 1 : 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        auto *v = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        // Sizing is skipped when no view was made, and the caller gets the null.
        if (v)
            v->patchercomponent->setBounds(0, 0, width, height);
        return v;
    }
    static PatcherComponent *pc(t_patcherview *v) { return v->patchercomponent; }
    // Hands the boxes over as a list of atoms, the form that setSelectedBoxes takes.
    static void select(t_patcherview *v, const std::vector<t_object *> &boxes)
    {
        std::vector<t_atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            atom_setobj(&av[i], boxes[i]);
        pc(v)->setSelectedBoxes(static_cast<long>(av.size()), av.data());
    }
    static juce::Component *content(t_patcherview *v) { return pc(v)->getContentComponent(); }
    static juce::Point<int> view_position(t_patcherview *v) { return pc(v)->getViewport()->getViewPosition(); }
    // Changes made before this call are not recorded, so a test calls it just ahead of the change
    // it watches.
    void listen(t_patcherview *v) { listener = zov_test::attr_listener_new(&v->ob); }
    // The changes of that attribute heard since the last call.
    std::vector<std::string> heard(const char *attribute)
    {
        std::vector<std::string> out;
        for (const std::string &name : *listener->changed)
            if (name == attribute)
                out.push_back(name);
        // Clears the whole record, other attributes included, so a second call sees only what came
        // after the first.
        listener->changed->clear();
        return out;
    }
    // JUCE draws children from index 0 upwards, so a higher index lies further to the front.
    static int index_in_content(t_patcherview *v, juce::Component *layer)
    {
        return content(v)->getIndexOfChildComponent(layer);
    }

    t_object *patcher = nullptr;
    zov_test::attr_listener *listener = nullptr;
};

TEST_F(patcher_component_test, the_test_box_class_loads)
{
    zov_test::console_capture console;
    // The console text goes into the failure message, since a class that does not load leaves its
    // reason there.
    EXPECT_NE(rect_box(0, 0, 10, 10), nullptr) << testing::PrintToString(console.texts());
}

TEST_F(patcher_component_test, layers_stack_back_to_front_and_cords_go_behind_the_boxes_when_locked)
{
    t_patcherview *v = view(false);
    PatcherComponent *c = pc(v);
    std::vector<juce::Component *> layers;
    for (int i = 0; i < content(v)->getNumChildComponents(); ++i)
        layers.push_back(content(v)->getChildComponent(i));
    // Unlocked: cords over the boxes, behind the tools.
    EXPECT_EQ(layers, (std::vector<juce::Component *>{c->getBackgroundLayer(), c->getBoxLayer(), c->getCordLayer(),
                                                       c->getToolsLayer(), c->getHideWhenDraggingLayer(),
                                                       c->getPatchingToolsLayer()}));
    // The background keeps index 0, so the cords and boxes trade 1 and 2. Locking puts the cords
    // behind whatever the setting says; when unlocked, the setting decides.
    struct {
        bool locked, under;
        int cords, boxes;
    } rows[] = {{true, false, 1, 2}, {false, false, 2, 1}, {false, true, 1, 2}};
    for (const auto &r : rows) {
        // Changed before the update below, whose result the indices then show.
        c->setCordsUnderBoxes(r.under);
        patcherview_set_locked(&v->ob, r.locked ? 1 : 0);
        c->updateVisibilityOfContent(false, false);
        EXPECT_EQ(index_in_content(v, c->getCordLayer()), r.cords) << r.locked << r.under;
        EXPECT_EQ(index_in_content(v, c->getBoxLayer()), r.boxes) << r.locked << r.under;
        EXPECT_TRUE(c->getCordLayer()->isVisible());
    }
    // Clicks: cords never, the other layers only to what they hold.
    bool self = true, children = true;
    // The first flag is for the layer itself, the second for its children. Both start as true, so
    // the false values must come from the call.
    c->getCordLayer()->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    c->getBoxLayer()->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

TEST_F(patcher_component_test, six_listeners_in_their_order_and_the_static_settings)
{
    // Set before the view is made, because the event listener checked last carries this namespace.
    object_attr_setsym(patcher, S("classnamespace"), S("box"));
    t_patcherview *v = view(true);
    const auto &l = pc(v)->getListeners();
    // Guards the indexing below, which has no range check of its own.
    ASSERT_EQ(l.size(), 6u);
    EXPECT_NE(dynamic_cast<AssistancePatcherComponentListener *>(l[0].get()), nullptr);
    auto *sizing = dynamic_cast<SizingPatcherComponentListener *>(l[1].get());
    ASSERT_NE(sizing, nullptr);
    EXPECT_EQ(sizing->owner, pc(v));
    EXPECT_EQ(sizing->delayMs, 950);
    EXPECT_NE(dynamic_cast<SignalProbePatcherComponentListener *>(l[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<PatchlinePatcherComponentListener *>(l[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<BoxIOComponentListener *>(l[4].get()), nullptr);
    auto *events = dynamic_cast<EventProbePatcherComponentListener *>(l[5].get());
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->classnamespace, S("box"));

    EXPECT_EQ(PatcherComponent::s_boxfadetime, 200);
    EXPECT_EQ(PatcherComponent::s_scrollanimatetime, 200);
    EXPECT_EQ(PatcherComponent::s_boxsnapmargin, 2);
    struct {
        t_atom_long set, stored;
    } margins[] = {{5, 5}, {0, 0}, {-3, 0}, {2, 2}};
    // A negative margin is stored as 0. The last row returns the static to its default of 2, which
    // the tests that run later share.
    for (const auto &m : margins) {
        t_atom a;
        atom_setlong(&a, m.set);
        // The setting belongs to the class and not to an object, so the null object and attribute
        // are fine here.
        PatcherComponent::patchercomponent_setboxsnapmargin(nullptr, nullptr, 1, &a);
        // A zero count and a null pointer make the getter allocate the atoms, which the caller
        // then frees.
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(PatcherComponent::patchercomponent_getboxsnapmargin(nullptr, nullptr, &ac, &av), ERR_NONE);
        EXPECT_EQ(atom_getlong(av), m.stored);
        sysmem_freeptr(av);
    }

    // The disable screen greys the view; the freeze screen takes the host's freeze colour.
    EXPECT_EQ(pc(v)->getDisableScreen()->getColour(), juce::Colour(245, 245, 245).withAlpha(0.7f));
    // Only the colour comes from the host: the alpha is a fixed 100 of 255, whatever the host's
    // colour has.
    const t_jrgba freeze = dova_default_color_rgba(42);
    const juce::Colour f = pc(v)->getFreezeScreen()->getColour();
    EXPECT_EQ(f.getRed(), juce::roundToInt(freeze.red * 255));
    EXPECT_EQ(f.getAlpha(), 100);
    EXPECT_FALSE(pc(v)->getDisableScreen()->isVisible());
    EXPECT_FALSE(pc(v)->getFreezeScreen()->isVisible());
}

// Canvas sizes against a view 200 by 100; the visible sizes are measured
// inside the scroll bars (15 pixels), which show once the content is larger.
TEST_F(patcher_component_test, the_canvas_follows_the_boxes_the_visible_area_the_margin_and_the_zoom)
{
    // The content size is in pixels after the zoom, and the offset is how far canvas (0, 0) lies
    // from the content's left and top edge.
    struct row {
        const char *name;
        bool locked;
        bool margin;
        double zoom;
        std::vector<std::array<double, 4>> boxes;
        juce::Rectangle<int> content; // at the view position (0, 0) unless said otherwise
        juce::Point<int> offset;
    };
    // With boxes beyond, the right edge 150 + 100 = 250 sets the width, and the horizontal bar
    // leaves 100 - 15 = 85 of height. With boxes before the origin, the visible 185 by 85 is still
    // covered from canvas (0, 0) on, so 40 + 185 = 225 and 30 + 85 = 115. At zoom 0.5, 200 by 100
    // canvas units would fill only 100 by 50 pixels, so the visible area decides.
    const row rows[] = {
        {"locked, empty: the visible area", true, true, 1, {}, {0, 0, 200, 100}, {0, 0}},
        // Half a visible width and height beyond it: 185 + 92.5, 85 + 42.5.
        {"unlocked with the margin", false, true, 1, {}, {0, 0, 278, 128}, {0, 0}},
        {"unlocked without it", false, false, 1, {}, {0, 0, 200, 100}, {0, 0}},
        // As many canvas units as the view has pixels: twice the view.
        {"zoom 2", true, false, 2, {}, {0, 0, 370, 170}, {0, 0}},
        {"zoom 0.5", true, false, 0.5, {}, {0, 0, 200, 100}, {0, 0}},
        {"boxes beyond", true, false, 1, {{150, 20, 100, 30}}, {0, 0, 250, 85}, {0, 0}},
        // Boxes left of and above the origin: the world offset makes the
        // leftmost and topmost edge content pixel 0.
        {"boxes before the origin", true, false, 1, {{-40, -30, 20, 20}}, {0, 0, 225, 115}, {40, 30}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        for (const auto &b : r.boxes)
            rect_box(b[0], b[1], b[2], b[3]);
        t_patcherview *v = view(r.locked);
        // Written straight into the field, which recomputes nothing; the update of the bounds
        // below takes it into account.
        v->patchingmargin = r.margin ? 1 : 0;
        pc(v)->ZoomTo(r.zoom, {0, 0});
        pc(v)->doUpdateBounds(true, false);
        EXPECT_EQ(content(v)->getWidth(), r.content.getWidth());
        EXPECT_EQ(content(v)->getHeight(), r.content.getHeight());
        EXPECT_EQ(pc(v)->getZoomController()->getWorldOffset(), r.offset);
        object_free(v);
        // Starts over with an empty patcher, since the boxes of this row would otherwise enlarge
        // the canvas of the next. The view is freed before its patcher.
        TearDown();
        SetUp();
    }
}

TEST_F(patcher_component_test, a_box_far_away_keeps_the_content_inside_the_toolkits_integers)
{
    // An int ends near 2.1e9, so 1e12 is hundreds of times too large. The box on the right strains
    // the width and the one on the left the world offset.
    rect_box(1e12, 20, 20, 20);
    rect_box(-1e12, 20, 20, 20);
    t_patcherview *v = view(true);
    pc(v)->doUpdateBounds(true, false);
    EXPECT_GT(content(v)->getWidth(), 0);
    EXPECT_LE(content(v)->getWidth(), std::numeric_limits<int>::max());
    EXPECT_LT(std::abs(pc(v)->getZoomController()->getWorldOffset().x), std::numeric_limits<int>::max());
}

TEST_F(patcher_component_test, resizing_keeps_the_canvas_point_at_the_top_left)
{
    // Large enough for the view to scroll to (120, 80), and still to reach it once the view has
    // grown to 250 by 160. A smaller canvas would force the position back.
    rect_box(0, 0, 600, 400);
    t_patcherview *v = view(true);
    pc(v)->scrollViewportTo({120, 80}, false);
    ASSERT_EQ(view_position(v), juce::Point<int>(120, 80));
    pc(v)->setBounds(0, 0, 250, 160);
    EXPECT_EQ(view_position(v), juce::Point<int>(120, 80));
}

TEST_F(patcher_component_test, a_zoom_keeps_its_point_on_screen_and_is_heard_once_changed)
{
    rect_box(0, 0, 600, 400);
    t_patcherview *v = view(true);
    listen(v);
    // Follows a canvas point through the zoom to a content pixel, then through the scroll position
    // to the component, which is where the user sees it.
    auto on_component = [&](juce::Point<double> canvas) {
        return pc(v)->getLocalPoint(content(v), pc(v)->canvasToContent(canvas).toFloat());
    };
    const juce::Point<double> p{50, 30};
    const juce::Point<float> before = on_component(p);
    ASSERT_TRUE(pc(v)->ZoomTo(2.0, p));
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 2.0);
    // One pixel of slack, because the view scrolls by whole pixels.
    EXPECT_NEAR(on_component(p).x, before.x, 1.0);
    EXPECT_NEAR(on_component(p).y, before.y, 1.0);
    // Also empties the record, so the next check sees only the notices that follow.
    EXPECT_EQ(heard("zoomfactor"), (std::vector<std::string>{"zoomfactor"}));
    // Within 0.001 of the zoom: nothing, not even a notice.
    pc(v)->ZoomTo(2.0005, p);
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 2.0);
    EXPECT_TRUE(heard("zoomfactor").empty());
    // Near 1 is 1.
    pc(v)->ZoomTo(1.004, p);
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1.0);
    EXPECT_EQ(heard("zoomfactor"), (std::vector<std::string>{"zoomfactor"}));
}

// A zoom of 0 has no inverse, and a negative or NaN one no size: refused,
// with an error, and nothing changes.
TEST_F(patcher_component_test, a_zoom_not_above_zero_or_not_finite_is_refused)
{
    t_patcherview *v = view(true);
    // Starting from 1.5 tells a refused zoom from one that falls back to 1.
    patcherview_set_zoomfactor(&v->ob, 1.5);
    const juce::Rectangle<int> before = content(v)->getBounds();
    // Both ways in are tried for every value, the attribute and ZoomTo. The console capture is new
    // each time, so each bad value has to be reported by itself.
    for (double z : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        zov_test::console_capture console;
        EXPECT_NE(patcherview_set_zoomfactor(&v->ob, z), ERR_NONE) << z;
        EXPECT_FALSE(pc(v)->ZoomTo(z, {0, 0})) << z;
        EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1.5);
        EXPECT_EQ(content(v)->getBounds(), before);
        ASSERT_FALSE(console.texts().empty()) << z;
    }
}

TEST_F(patcher_component_test, a_zoom_about_the_selection_scrolls_it_into_view_with_room_around)
{
    rect_box(0, 0, 20, 20);
    t_object *far = rect_box(700, 500, 40, 40);
    // Without it the canvas could end close to the far box, and the view could not scroll on to
    // leave room to its right and below.
    rect_box(900, 700, 10, 10); // room around it on the canvas
    t_patcherview *v = view(true, 400, 300);
    select(v, {far});
    // Called without a point, the zoom goes about the selection.
    pc(v)->ZoomTo(2.0);
    const juce::Rectangle<double> shown = pc(v)->getVisibleCanvasRect();
    // Asks for 20 canvas units around the box, whose sides are 700 to 740 and 500 to 540. At zoom
    // 2 a pixel is half a unit, hence the slack of 0.5.
    EXPECT_LE(shown.getX(), 700 - 20 + 0.5);
    EXPECT_GE(shown.getRight(), 740 + 20 - 0.5);
    EXPECT_LE(shown.getY(), 500 - 20 + 0.5);
    EXPECT_GE(shown.getBottom(), 540 + 20 - 0.5);
}

TEST_F(patcher_component_test, points_round_to_whole_content_pixels_and_the_screen_truncates)
{
    t_patcherview *v = view(true);
    struct {
        double zoom, in, out;
    } rows[] = {{1, 10.5, 11}, {1, 10.49, 10}, {2, 10.3, 10.5}, {2, 10.2, 10}};
    // The value is scaled to content pixels, rounded and scaled back: at zoom 2, 10.3 is 20.6
    // pixels, rounds to 21 and returns as 10.5, while 10.2 is 20.4, rounds to 20 and returns as
    // 10.
    for (const auto &r : rows) {
        pc(v)->ZoomTo(r.zoom, {0, 0});
        double x = r.in, y = r.in;
        // Passes addresses, and the method writes the rounded values back in place.
        object_method(&v->ob, S("quantizetozoom"), &x, &y);
        EXPECT_DOUBLE_EQ(x, r.out) << r.zoom << " " << r.in;
        EXPECT_DOUBLE_EQ(y, r.out) << r.zoom << " " << r.in;
    }
    pc(v)->ZoomTo(1, {0, 0});
    juce::Component window;
    window.setBounds(200, 150, 300, 300);
    window.addAndMakeVisible(pc(v));
    pc(v)->setTopLeftPosition(10, 20);
    struct {
        double cx, cy;
        long sx, sy;
    } points[] = {{5, 7, 215, 177}, {-0.5, -0.5, 210, 170}, {2.9, 3.9, 212, 173}};
    for (const auto &p : points) {
        long sx = 0, sy = 0;
        patcherview_canvas_to_screen(&v->ob, p.cx, p.cy, &sx, &sy);
        EXPECT_EQ(sx, p.sx) << p.cx;
        EXPECT_EQ(sy, p.sy) << p.cy;
    }
    double cx = 0, cy = 0;
    patcherview_screen_to_canvas(&v->ob, 215, 177, &cx, &cy);
    EXPECT_DOUBLE_EQ(cx, 5);
    EXPECT_DOUBLE_EQ(cy, 7);
    // What no ancestor clips: the window cuts the view at its right edge.
    window.setSize(110, 300);
    const juce::Rectangle<double> shown = pc(v)->getVisibleCanvasRect();
    EXPECT_DOUBLE_EQ(shown.getWidth(), 100);
    EXPECT_DOUBLE_EQ(shown.getHeight(), 100);
    // The component belongs to the view and the window is a local, so they are parted before the
    // window goes.
    window.removeChildComponent(pc(v));
}

TEST_F(patcher_component_test, locking_hides_hidden_boxes_and_deselects_presentation_shows_its_boxes_alone)
{
    t_object *plain = rect_box(10, 10, 20, 20);
    t_object *hidden = rect_box(40, 10, 20, 20, "@hidden 1");
    t_object *shown = rect_box(70, 10, 20, 20, "@presentation 1 @presentation_rect 5 5 30 30");
    t_patcherview *v = view(false);
    auto visible = [&](t_object *b) { return pc(v)->getBoxComponent(b)->isVisible(); };
    struct {
        const char *name;
        long locked, presentation;
        // The first state comes back as the last row, to show that boxes hidden by a lock or a
        // presentation return.
        bool plain, hidden, shown, tools;
    } rows[] = {
        {"unlocked", 0, 0, true, true, true, true},
        {"locked", 1, 0, true, false, true, true},
        {"presentation", 0, 1, false, false, true, false},
        {"unlocked again", 0, 0, true, true, true, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        patcherview_set_locked(&v->ob, static_cast<char>(r.locked));
        patcherview_set_presentation(&v->ob, static_cast<char>(r.presentation));
        // Selects both boxes in every state, and the update that follows settles what stays
        // selected: none when locked, and in a presentation just the box that is part of it.
        select(v, {plain, shown});
        pc(v)->updateVisibilityOfContent(false, false);
        EXPECT_EQ(visible(plain), r.plain);
        EXPECT_EQ(visible(hidden), r.hidden);
        EXPECT_EQ(visible(shown), r.shown);
        EXPECT_EQ(pc(v)->getPatchingToolsLayer()->isVisible(), r.tools);
        if (r.locked) {
            EXPECT_TRUE(pc(v)->getSelectedBoxObjects().empty());
        } else if (r.presentation) {
            EXPECT_EQ(pc(v)->getSelectedBoxObjects(), std::vector<t_object *>{shown});
        }
    }
    // Presentation places a box at its presentation rectangle, with the frame's margin of 7 around it.
    patcherview_set_presentation(&v->ob, 1);
    // Growing by 7 on each side turns 5 5 30 30 into -2 -2 44 44.
    EXPECT_EQ(pc(v)->getBoxComponent(shown)->getBounds(), juce::Rectangle<int>(5, 5, 30, 30).expanded(7));
}

TEST_F(patcher_component_test, auto_lock_leaves_out_boxes_that_ignore_clicks)
{
    t_object *taking = rect_box(10, 10, 20, 20);
    t_object *ignoring = rect_box(40, 10, 20, 20, "@ignoreclick 1");
    t_patcherview *v = view(false);
    // Before the setting is switched on the answer is no, even for a box that takes clicks.
    EXPECT_FALSE(pc(v)->getAutoLockUnselected(taking));
    v->autolockunselected = 1;
    // With the setting on, no box at all counts as yes; only a box that ignores clicks is left
    // out.
    EXPECT_TRUE(pc(v)->getAutoLockUnselected(nullptr));
    EXPECT_TRUE(pc(v)->getAutoLockUnselected(taking));
    EXPECT_FALSE(pc(v)->getAutoLockUnselected(ignoring));
}

// The pictures: the two states' backgrounds, test boxes at three zooms and
// a presentation.
TEST_F(patcher_component_test, pictures_of_the_states_and_zooms)
{
    const auto golden = zov_test::source_folder("tests/ui/patcherview/golden");
    // Takes the component's whole area as seen through the viewport, not just the content inside
    // it.
    auto snapshot = [](t_patcherview *v) {
        PatcherComponent *c = pc(v);
        return c->createComponentSnapshot(c->getLocalBounds(), false);
    };
    {
        t_patcherview *v = view(true, 120, 80);
        zov_test::expect_matches_golden(snapshot(v), golden, "empty_locked");
        object_free(v);
        t_patcherview *u = view(false, 120, 80);
        u->patchingmargin = 0;
        // Needed because the view was already laid out with its margin when it was sized, and
        // writing the field does not lay it out again.
        pc(u)->doUpdateBounds(true, false);
        zov_test::expect_matches_golden(snapshot(u), golden, "empty_unlocked");
        object_free(u);
    }
    rect_box(10, 10, 60, 40);
    rect_box(100, 50, 80, 30);
    rect_box(30, 70, 20, 20, "@presentation 1 @presentation_rect 120 10 40 40");
    for (double zoom : {0.5, 1.0, 2.0}) {
        t_patcherview *v = view(true, 200, 120);
        pc(v)->ZoomTo(zoom, {0, 0});
        // Puts the content's corner at the top left after each zoom, so that the pictures differ
        // by scale and not by scroll position.
        pc(v)->scrollViewportTo({0, 0}, false);
        // The zoom becomes a whole percentage in the picture's name, 0.5 giving rects_zoom_50.
        zov_test::expect_matches_golden(snapshot(v), golden, "rects_zoom_" + std::to_string(juce::roundToInt(zoom * 100)));
        object_free(v);
    }
    t_patcherview *p = view(true, 200, 120);
    // Of the three boxes only the last is in the presentation, so it should appear alone, at 120
    // 10 40 40 and not at its patching place.
    patcherview_set_presentation(&p->ob, 1);
    zov_test::expect_matches_golden(snapshot(p), golden, "rects_presentation");
}

}
