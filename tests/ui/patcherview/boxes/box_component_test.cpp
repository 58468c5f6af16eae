// Box components in a patcher view: their place and image buffering, their
// layers, what their frames draw in locked and unlocked views, the box
// notifications, and the selection of boxes and cords with its notices and
// sizing handles. The views are the editor's (flags 0x20).
#include "tests/ui/patcherview/shown_view_support.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/message_loop_wait.h"
#include "ui/newobj/jmessage.h"
#include "ui/text/textfield_component.h"
#include "ui/patcherview/boxes/box_layer.h"
#include "zov/jcolor.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/jtextfield_api.h"
#include "zov/sysmem.h"
#include "zov/usergesture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using zov_test::view_drawing_test;

// gensym gives one symbol for one spelling, so a layer name or attribute name built twice in these
// tests is the same key.
t_symbol *S(const char *s)
{
    return gensym(s);
}

class box_component_test : public view_drawing_test {};

// Does nothing with the press. The gesture the test sees open is therefore opened by the view's
// own handling of the mouse and not by this method.
long pressed_mousedown(t_object *, t_object *, t_pt, long)
{
    return 0;
}

// Kept at file scope because the subscriber is a plain function registered with null data. The
// test sets it back to 0 at the start of each row.
int s_gesture_ends = 0;

void count_gesture_end(void *)
{
    ++s_gesture_ends;
}

class box_component_gesture_test : public zov_test::shown_view_test {};

// A box whose view goes while the mouse holds it closes the gesture and
// tells its subscribers; one not pressed leaves another's gesture open.
TEST_F(box_component_gesture_test, a_box_view_freed_inside_its_gesture_closes_it)
{
    if (t_class *c = zov_test::test_box_class("vdt_pressed", 0, 1, 1))
        class_addmethod(c, fn_cast<method>(pressed_mousedown), "mousedown", ATOM_PRIVATE, 0);
    // In the first row the box holds the mouse, so freeing it must leave 0 gestures open and call
    // the subscriber once. In the second the test itself opens a key gesture, which has nothing to
    // do with the box, so it stays open and the count stays 0.
    const struct {
        bool press;
        long open_after;
        int ends;
    } cases[] = {
        {true, 0, 1},
        {false, 1, 0},
    };
    for (const auto &c : cases) {
        // The test framework prepares the fixture once for a whole test, but each row frees its
        // box and needs an unused patcher and view. The pair is therefore run by hand between
        // rows.
        TearDown();
        SetUp();
        s_gesture_ends = 0;
        t_object *b = box("vdt_pressed", "20 20 40 20");
        show(true);
        // The point 30, 30 lies within the box, which spans 20 to 60 across and 20 to 40 down.
        if (c.press)
            mouse(30, 30, true);
        else
            usergesture_begin(USERGESTURE_KEY);
        // Both rows must start from exactly one open gesture. Otherwise the counts after the free
        // would not show what the free itself did.
        ASSERT_EQ(usergesture_isopen(USERGESTURE_ALL), 1) << c.press;
        // Subscribed after the gesture has opened and just before the box goes, so the count
        // covers only what happens from the free on.
        ASSERT_EQ(usergesture_add_dova_undo_subscriber(count_gesture_end, nullptr), 1);
        object_free(b);
        EXPECT_EQ(usergesture_isopen(USERGESTURE_ALL), c.open_after) << c.press;
        EXPECT_EQ(s_gesture_ends, c.ends) << c.press;
        // Only a pressed row has a button to let go. The release comes after the box is gone, so
        // the view has to take a mouse-up whose box no longer exists, and the next row starts with
        // the button up.
        if (c.press)
            mouse(30, 30, false);
        // The gesture state is asked for without naming a view, so it can outlast this row's view.
        // Closing everything keeps the key gesture of the second row from being found open by a
        // later test.
        usergesture_end(USERGESTURE_ALL);
    }
}

// Never set back to 0; the test compares it with a value read just before the step it watches.
int s_screen_rect_heard = 0;

void heard_screen_rect(t_object *, t_object *)
{
    ++s_screen_rect_heard;
}

// A box that follows its place on the screen hears of it again when its
// object hands it a component to show, so that the component can be placed.
TEST_F(box_component_gesture_test, a_contained_component_tells_a_watching_box_its_screen_place)
{
    if (t_class *c = zov_test::test_box_class("vdt_watching", 0, 1, 1))
        class_addmethod(c, fn_cast<method>(heard_screen_rect), "boxscreenrectchanged", ATOM_PRIVATE, 0);
    t_object *b = box("vdt_watching", "20 20 60 40");
    PatcherComponent *c = show(false);
    BoxComponent *bc = c->getBoxComponent(b);
    ASSERT_NE(bc, nullptr);
    // Showing the view may leave notices waiting in the message queue. They have to be delivered
    // before the count is read, or they could be mistaken for the one caused by the contained
    // component.
    ASSERT_TRUE(zov_test::pump_posted());
    const int before = s_screen_rect_heard;
    // No pump follows, so the box must be told within this call and not by a message posted for
    // later.
    bc->setContainedComponent(new juce::Component, true);
    EXPECT_GT(s_screen_rect_heard, before);
}

TEST_F(box_component_test, a_box_component_covers_the_box_and_a_margin_of_seven_at_every_zoom)
{
    t_object *b = box("vdt_box", "20 30 40 20");
    t_object *v = view(false, 400, 300);
    for (double zoom : {1.0, 2.0}) {
        pc(v)->ZoomTo(zoom, {0, 0});
        pc(v)->scrollViewportTo({0, 0}, false);
        // Canvas units do not change with the zoom, so one set of numbers serves both passes: the
        // corner is 20 - 7 = 13 and 30 - 7 = 23, and the size is 40 + 14 = 54 by 20 + 14 = 34.
        const juce::Rectangle<double> r = bc(v, b)->getBoundsCanvasRelative();
        EXPECT_NEAR(r.getX(), 13, 1e-6) << zoom;
        EXPECT_NEAR(r.getY(), 23, 1e-6) << zoom;
        EXPECT_NEAR(r.getWidth(), 54, 1e-6) << zoom;
        EXPECT_NEAR(r.getHeight(), 34, 1e-6) << zoom;
    }
    EXPECT_EQ(BoxComponent::getMargin(), 7.0);
    EXPECT_TRUE(static_cast<bool>(bc(v, b)->getProperties()[BoxComponent::PROP_BOXCOMPONENT]));
}

TEST_F(box_component_test, image_buffering_stops_above_zoom_four_and_at_the_size_limit)
{
    // The component is W + 14 wide: 4095 and 4096 pixels at zoom 4 for these widths.
    struct {
        const char *rect;
        double zoom;
        bool buffered;
    } cases[] = {
        {"0 0 40 20", 1, true},
        {"0 0 40 20", 4, true},
        {"0 0 40 20", 5, false},
        {"0 0 1009.75 20", 4, true},
        {"0 0 1010 20", 4, false},
    };
    // The first three rows are far below the size limit (54 x 5 = 270 pixels wide), so the zoom
    // alone decides. The last two share zoom 4 and differ in width: 1023.75 x 4 = 4095 is still
    // buffered, while 1024 x 4 = 4096 is already too large.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rect) + " at " + std::to_string(c.zoom));
        t_object *b = box("vdt_box", c.rect);
        t_object *v = view(false, 100, 100);
        pc(v)->ZoomTo(c.zoom, {0, 0});
        BoxComponent *k = bc(v, b);
        EXPECT_EQ(k->getCachedComponentImage() != nullptr, c.buffered) << k->getWidth() << " pixels";
        // Off and on again follows the same rule; the same value changes nothing.
        k->setBufferedToImage(false);
        // Turning buffering off drops the image at once in every row, so the check after turning
        // it on again cannot pass on an image left from before.
        EXPECT_EQ(k->getCachedComponentImage(), nullptr);
        k->setBufferedToImage(true);
        EXPECT_EQ(k->getCachedComponentImage() != nullptr, c.buffered);
        // The box goes before the next row adds its own, so a later view holds just the box under
        // test.
        object_free(b);
    }
}

TEST_F(box_component_test, a_layer_is_drawn_again_only_after_an_invalidation_or_a_new_size)
{
    t_object *b = box("vdt_box", "10 10 40 20");
    t_object *v = view(false);
    t_object *other = view(false);
    t_symbol *name = S("testlayer");
    // With false the lookup does not create the layer: it answers null for a name that has not
    // been drawn yet.
    EXPECT_EQ(bc(v, b)->getLayer(name, false), nullptr);

    // The start call answers a context only when the layer has to be drawn. A null answer means
    // the cached bitmap still holds, so a caller draws and calls the end function only after a
    // non-null one.
    ASSERT_NE(jbox_start_layer(b, v, name, 40, 20), nullptr);
    EXPECT_EQ(jbox_end_layer(b, v, name), ERR_NONE);
    EXPECT_EQ(jbox_start_layer(b, v, name, 40, 20), nullptr); // cached as it is
    EXPECT_EQ(jbox_end_layer(b, v, name), ERR_FAILED);        // nothing being drawn
    // Painting outside a paint has no context to draw into.
    EXPECT_EQ(jbox_paint_layer(b, v, name, 0, 0), ERR_FAILED);

    // Invalidating marks the layer as out of date; the next start call then hands out a context
    // although name, view and size are unchanged.
    jbox_invalidate_layer(b, v, name);
    EXPECT_NE(jbox_start_layer(b, v, name, 40, 20), nullptr);
    jbox_end_layer(b, v, name);

    // Another zoom needs another bitmap; the other view keeps its own.
    ASSERT_NE(jbox_start_layer(b, other, name, 40, 20), nullptr);
    jbox_end_layer(b, other, name);
    pc(v)->ZoomTo(2.0, {0, 0});
    EXPECT_NE(jbox_start_layer(b, v, name, 40, 20), nullptr);
    jbox_end_layer(b, v, name);
    // The other view stayed at zoom 1, so neither the new zoom of the first view nor the redraw
    // there has touched its cached layer.
    EXPECT_EQ(jbox_start_layer(b, other, name, 40, 20), nullptr);

    // Above zoom 4 the bitmap is made at 4; a size of 0 is the box's.
    pc(v)->ZoomTo(6.0, {0, 0});
    ASSERT_NE(jbox_start_layer(b, v, name, 0, 0), nullptr);
    jbox_end_layer(b, v, name);
    // getLayer hands the layer back under another type, so the cast is needed to read its surface
    // and its invalid flag.
    auto *layer = reinterpret_cast<t_boxlayer *>(bc(v, b)->getLayer(name, false));
    ASSERT_NE(layer, nullptr);
    // The size of 0 by 0 was taken as the box's 40 by 20, and the scale stopped at 4: 40 x 4 = 160
    // and 20 x 4 = 80. At the view's real zoom of 6 it would have been 240 by 120.
    EXPECT_EQ(jgraphics_image_surface_get_width(layer->surface), 160);
    EXPECT_EQ(jgraphics_image_surface_get_height(layer->surface), 80);

    // Without a view every view's layer is invalid; without a name every layer.
    jbox_invalidate_layer(b, nullptr, name);
    // The pointer fetched earlier is still good here, because invalidating sets a flag and keeps
    // the layer in place. Once the layer is removed below, the pointer is not used again.
    EXPECT_EQ(layer->invalid, 1);
    EXPECT_EQ(reinterpret_cast<t_boxlayer *>(bc(other, b)->getLayer(name, false))->invalid, 1);

    // The two calls report by number: -1 when the view has no layer of that name, 0 when the layer
    // was found and removed.
    EXPECT_EQ(bc(v, b)->invalidateLayer(S("nosuchlayer")), -1);
    EXPECT_EQ(bc(v, b)->removeLayer(name), 0);
    EXPECT_EQ(bc(v, b)->getLayer(name, false), nullptr);
    EXPECT_EQ(jbox_start_layer(nullptr, v, name, 10, 10), nullptr);
}

TEST_F(box_component_test, a_layer_paints_whole_or_in_part_and_goes_from_one_view_or_all)
{
    t_object *b = box("vdt_box", "10 10 40 20");
    t_object *v = view(false);
    t_object *other = view(false);
    t_symbol *name = S("partlayer");
    pc(v)->ZoomTo(2.0, {0, 0});
    // Left half red, right half blue, in canvas units.
    t_jgraphics *l = jbox_start_layer(b, v, name, 40, 20);
    // The layer is drawn at zoom 2, so its bitmap is 80 by 40 pixels, yet the fills below go on
    // using the box's 40 by 20 units.
    ASSERT_NE(l, nullptr);
    jgraphics_set_source_rgba(l, 1, 0, 0, 1);
    jgraphics_rectangle_fill_fast(l, 0, 0, 20, 20);
    jgraphics_set_source_rgba(l, 0, 0, 1, 1);
    jgraphics_rectangle_fill_fast(l, 20, 0, 20, 20);
    jbox_end_layer(b, v, name);

    struct row {
        const char *name;
        bool part;
        t_rect source;
        juce::Colour left, right;
    };
    for (const row &r : {row{"the whole layer", false, {}, juce::Colours::red, juce::Colours::blue},
                         row{"its right half", true, {20, 0, 20, 20}, juce::Colours::blue, juce::Colours::blue}}) {
        SCOPED_TRACE(r.name);
        // The target is 40 by 20 pixels, half the bitmap's size in each direction. The colours
        // land where they are looked for only if painting brings the layer back to canvas units.
        t_jsurface *target = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 40, 20);
        t_jgraphics *g = jgraphics_create(target);
        // Stands in for a paint in progress. Painting a layer draws into the context the view
        // holds at that moment and fails when it holds none, as the test before this one shows.
        patcherview_set_jgraphics(v, g);
        // The call takes a pointer it could write through and the row is const, so it gets a copy.
        // A null pointer asks for the whole layer.
        t_rect source = r.source;
        EXPECT_EQ(jbox_paint_layer_rect(b, v, name, r.part ? &source : nullptr, 0, 0), ERR_NONE);
        // The view must let go of the context before it is destroyed, or it would keep a pointer
        // to a dead one.
        patcherview_set_jgraphics(v, nullptr);
        jgraphics_destroy(g);
        t_jrgba at_left{}, at_right{};
        // For the whole layer, x = 5 falls in the red half and x = 35 in the blue one. For the
        // part, source columns 20 to 40 are painted at 0 to 20, so 5 and 15 are both blue.
        jgraphics_image_surface_get_pixel(target, 5, 10, &at_left);
        jgraphics_image_surface_get_pixel(target, r.part ? 15 : 35, 10, &at_right);
        EXPECT_EQ(juce_color_from_jrgba(&at_left), r.left);
        EXPECT_EQ(juce_color_from_jrgba(&at_right), r.right);
        // A part paints only its own size.
        if (r.part) {
            t_jrgba beyond{};
            // The part is 20 wide, so x = 30 lies past its end, and the new surface must still be
            // fully transparent there.
            jgraphics_image_surface_get_pixel(target, 30, 10, &beyond);
            EXPECT_EQ(beyond.alpha, 0);
        }
        jgraphics_surface_destroy(target);
    }
    EXPECT_EQ(jbox_paint_layer_rect(b, v, S("nosuchlayer"), nullptr, 0, 0), ERR_FAILED);

    // The second view gets a layer of the same name, so that removing one view's layer can be told
    // apart from removing it everywhere.
    ASSERT_NE(jbox_start_layer(b, other, name, 40, 20), nullptr);
    jbox_end_layer(b, other, name);
    jbox_remove_layer(b, v, name);
    EXPECT_EQ(bc(v, b)->getLayer(name, false), nullptr);
    EXPECT_NE(bc(other, b)->getLayer(name, false), nullptr) << "only the view named";
    jbox_start_layer(b, v, name, 40, 20);
    // The first view's layer has been started again but not ended, so this also covers removing a
    // layer while it is still being drawn. A null view takes the name out of both views.
    jbox_remove_layer(b, nullptr, name);
    EXPECT_EQ(bc(v, b)->getLayer(name, false), nullptr);
    EXPECT_EQ(bc(other, b)->getLayer(name, false), nullptr);
}

// The colour at a canvas point of a view at zoom 1 without scrolling.
juce::Colour at(const juce::Image &image, int x, int y)
{
    return image.getPixelAt(x, y);
}

// Compares red, green and blue one by one and leaves alpha out. The tolerance is inclusive: with
// 8, a channel of 247 still counts as near 255 and 246 does not.
bool near(juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// A named colour comes as a pair, filled by one call; second picks the other one of the pair.
juce::Colour theme(const char *name, bool second = false)
{
    t_jrgba on{}, off{};
    jcolor_getcolor(S(name), &on, &off);
    return juce_color_from_jrgba(second ? &off : &on);
}

TEST_F(box_component_test, ports_show_unlocked_and_locked_only_when_the_box_asks)
{
    const juce::Colour locked_bg = juce::Colour::fromFloatRGBA(0.85f, 0.85f, 0.85f, 1);
    struct {
        const char *cls;
        bool locked;
        bool ports;
    } cases[] = {
        {"vdt_box", false, true},
        {"vdt_box", true, false},
        {"vdt_ports_locked", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + (c.locked ? " locked" : " unlocked"));
        t_object *b = box(c.cls, "20 20 60 30");
        t_object *v = view(c.locked);
        const juce::Image img = snapshot(v);
        // The first inlet's half disc hangs into the box below its top edge.
        t_rect port{};
        // Asks for the place of port 0. The answer is relative to the box, which is why the box's
        // own corner, 20 and 20, is added to the sample point below.
        jbox_ioplacement(reinterpret_cast<t_jbox *>(b), nullptr, 0, &port, nullptr, 0);
        const int px = 20 + juce::roundToInt(port.x + 3.5), py = 20 + juce::roundToInt(port.y + 4 + 2);
        const juce::Colour seen = at(img, px, py);
        // The box is white where no port is drawn, so a pixel more than 8 away from white in some
        // channel counts as a port being there.
        EXPECT_EQ(!near(seen, juce::Colours::white), c.ports) << seen.toString().toStdString();
        (void)locked_bg;
        object_free(b);
        object_free(v);
        // The view just made is the last one in the fixture's list. Taking it out keeps a freed
        // view from staying there.
        views.pop_back();
    }
}

TEST_F(box_component_test, the_selection_outline_lies_wholly_outside_the_box)
{
    t_object *b = box("vdt_box", "40 30 60 30");
    t_object *v = view(false);
    // Taken before anything is selected, as the reference for the pixels that the selection must
    // leave alone.
    const juce::Image plain = snapshot(v);
    select_boxes(v, {b});
    const juce::Image selected = snapshot(v);
    const juce::Colour outline = theme("patcher_box_selection");
    // A two-pixel outline from -2 to 0 left of the box; the box's own pixels unchanged.
    EXPECT_TRUE(near(at(selected, 39, 45), outline, 60)) << at(selected, 39, 45).toString().toStdString();
    // The box spans 40 to 100, so columns 38 and 39 carry the outline, while 36 lies beyond it and
    // 50 is inside the box. The wide tolerance of 60 leaves room for blending with the background.
    EXPECT_TRUE(near(at(selected, 38, 45), outline, 60));
    EXPECT_EQ(at(selected, 36, 45), at(plain, 36, 45));
    EXPECT_EQ(at(selected, 50, 45), at(plain, 50, 45));
    // On the right the box ends at 100, so column 101 lies in the outline there and must have the
    // same colour as the left side.
    EXPECT_EQ(at(selected, 101, 45), at(selected, 39, 45));
}

TEST_F(box_component_test, the_annotation_marker_shows_in_unlocked_views_only)
{
    t_object *b = box("vdt_box", "20 20 60 30");
    object_attr_setsym(b, S("annotation"), S("a note"));
    // Laid over white at 0.7 this comes to about 243, 239, 196. Its blue is some 59 below white,
    // far more than the tolerance of 8, so a box without the marker cannot pass for one with it.
    const juce::Colour gold = juce::Colour(0xffeee8aa).withAlpha(0.7f);
    for (bool locked : {false, true}) {
        t_object *v = view(locked);
        const juce::Colour seen = at(snapshot(v), 20 + 60 - 6, 20 + 6);
        EXPECT_EQ(near(seen, juce::Colours::white.overlaidWith(gold)), !locked) << seen.toString().toStdString();
    }
}

TEST_F(box_component_test, ignoreclick_changes_clicks_only_in_a_locked_view)
{
    t_object *b = box("vdt_box", "20 20 60 30");
    t_object *unlocked = view(false);
    t_object *locked = view(true);
    patcherview_set_locked(unlocked, 0);
    // Set once on the box, which both views show. Each view's component then weighs it against its
    // own lock, so one box takes clicks in one view and refuses them in the other.
    object_attr_setlong(b, S("ignoreclick"), 1);
    bool self = false, children = false;
    bc(unlocked, b)->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
    bc(locked, b)->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    // Locking the other view applies it there too.
    patcherview_set_locked(unlocked, 1);
    bc(unlocked, b)->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
}

TEST_F(box_component_test, a_box_never_painted_goes_at_once_and_a_painted_one_fades)
{
    t_object *shown = box("vdt_box", "20 20 60 30");
    t_object *unseen = box("vdt_box", "100 20 60 30");
    t_object *v = view(false);
    // On the desktop, so that a fade has something to show.
    juce::Component window;
    window.setBounds(100, 100, 200, 120);
    window.addAndMakeVisible(pc(v));
    window.addToDesktop(0);
    window.setVisible(true);
    juce::Component *layer = pc(v)->getBoxLayer();
    // Paint the one component alone.
    bc(v, shown)->createComponentSnapshot(bc(v, shown)->getLocalBounds(), false);
    // Whether a component has been painted decides how it goes, so both states are made sure of
    // before either box is freed.
    ASSERT_TRUE(bc(v, shown)->hasBeenPainted());
    ASSERT_FALSE(bc(v, unseen)->hasBeenPainted());
    // Counted while both boxes are there. Freeing the unseen one gives before - 1. Freeing the
    // painted one removes its component but adds the fading picture, so the number holds until the
    // fade ends and then drops to before - 2.
    const int before = layer->getNumChildComponents();
    object_free(unseen);
    EXPECT_EQ(layer->getNumChildComponents(), before - 1); // hidden at once, nothing left behind
    object_free(shown);
    // The fading picture of it stays until its 200 ms are over.
    EXPECT_EQ(layer->getNumChildComponents(), before - 1);
    // Waits by pumping messages and stops as soon as the picture is gone. The limit of 100 rounds
    // turns a picture that never leaves into a failure of the next check instead of a hang.
    for (int i = 0; i < 100 && layer->getNumChildComponents() != before - 2; ++i)
        pump();
    EXPECT_EQ(layer->getNumChildComponents(), before - 2);
    // The patcher component belongs to the view and the window is local to this test, so the
    // component is taken out before the window is destroyed.
    window.removeChildComponent(pc(v));
    window.removeFromDesktop();
}

// Counts the change messages of a selection set.
struct change_counter : juce::ChangeListener {
    int changes = 0;
    void changeListenerCallback(juce::ChangeBroadcaster *) override { ++changes; }
};

TEST_F(box_component_test, setting_the_selection_changes_only_the_difference_each_change_heard_once)
{
    t_object *a = box("vdt_box", "10 10 20 20");
    t_object *b = box("vdt_box", "40 10 20 20");
    t_object *c = box("vdt_box", "70 10 20 20");
    t_object *v = view(false);
    zov_test::attr_listener *listener = zov_test::attr_listener_new(v);
    change_counter counter;
    pc(v)->getBoxSelection().addChangeListener(&counter);
    // The steps build on each other: each starts from the selection the one before left, so their
    // order matters. Going from a, b to a, c takes b out and puts c in, which makes 2 notices,
    // while a stays selected and is not announced.
    struct {
        std::vector<t_object *> set;
        std::vector<t_object *> expected;
        size_t notices;
    } steps[] = {
        {{a, b}, {a, b}, 2},
        {{a, b}, {a, b}, 0},       // the same: nothing
        {{a, c}, {a, c}, 2},       // one out, one in
        {{c, a}, {a, c}, 0},       // the same set: its order stays
        {{}, {}, 2},
    };
    for (const auto &s : steps) {
        listener->changed->clear();
        counter.changes = 0;
        select_boxes(v, s.set);
        // The set's change message travels through the message queue. Without the pump the counter
        // would still be 0 in the steps that expect 1.
        pump();
        EXPECT_EQ(pc(v)->getSelectedBoxObjects(), s.expected);
        EXPECT_EQ(listener->changed->size(), s.notices);
        // The set's change message is sent later, once for the lot.
        EXPECT_EQ(counter.changes, s.notices ? 1 : 0);
        // The components keep their own selected state, so it is checked box by box against the
        // set, including the boxes that should not be selected.
        for (t_object *o : {a, b, c})
            EXPECT_EQ(bc(v, o)->isSelected(),
                      std::find(s.expected.begin(), s.expected.end(), o) != s.expected.end());
    }
    // The counter lives on the stack, so it has to be unhooked before it goes out of scope.
    pc(v)->getBoxSelection().removeChangeListener(&counter);
    zov_test::attr_listener_free(listener);
}

TEST_F(box_component_test, the_selection_comes_as_atoms_with_room_before_and_after)
{
    t_object *a = box("vdt_box", "10 10 20 20");
    t_object *b = box("vdt_box", "40 10 20 20");
    t_object *c = box("vdt_box", "70 10 20 20");
    t_object *v = view(false);
    select_boxes(v, {c, a, b});
    long count = 0;
    t_atom *atoms = nullptr;
    // Asks for 2 free atoms in front and 1 behind, which gives 2 + 3 + 1 = 6. The boxes come in
    // the order they were selected, c, a, b, and not in the order they were made.
    ASSERT_EQ(pc(v)->getSelectedBoxes(count, atoms, 2, 1), 0);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(atom_gettype(atoms), ATOM_NONE);
    EXPECT_EQ(atom_gettype(atoms + 1), ATOM_NONE);
    EXPECT_EQ(atom_getobj(atoms + 2), c);
    EXPECT_EQ(atom_getobj(atoms + 3), a);
    EXPECT_EQ(atom_getobj(atoms + 4), b);
    EXPECT_EQ(atom_gettype(atoms + 5), ATOM_NONE);
    // The call allocated the array because it was handed a null pointer, and the caller has to
    // free it.
    sysmem_freeptr(atoms);

    t_atom small[3];
    // A caller may bring its own array. One free atom in front and three boxes need 4 places and
    // there are 3, so the call fails and leaves the size as it was.
    t_atom *mine = small;
    long size = 3;
    EXPECT_EQ(pc(v)->getBoxSelection().getSelectedObjects(size, mine, 1, 0), -1); // too small: untouched
    EXPECT_EQ(size, 3);
    EXPECT_EQ(pc(v)->getBoxSelection().getSelectedObjects(nullptr, nullptr, 0, 0), -1);

    // In mapping mode there is no selection to give.
    reinterpret_cast<t_patcherview *>(v)->mappingstate = 1;
    count = 0;
    atoms = nullptr;
    EXPECT_EQ(pc(v)->getSelectedBoxes(count, atoms, 0, 0), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(atoms, nullptr);
    reinterpret_cast<t_patcherview *>(v)->mappingstate = 0;
}

TEST_F(box_component_test, a_selected_box_gets_its_handles_by_the_view_and_its_sizing_flags)
{
    // The handles are compared as a list, so the order in which they are made counts too. In the
    // plain patching row, mode and position differ: positions 0 and 6 carry mode 7, and 2 and 4
    // carry mode 3. In the other rows the two numbers are the same.
    struct {
        const char *name;
        bool presentation;
        const char *flags;
        std::vector<std::pair<int, int>> handles; // mode at position
    } cases[] = {
        {"patching", false, "", {{7, 0}, {3, 2}, {3, 4}, {7, 6}}},
        {"patching growy", false, "@growy 1", {{0, 0}, {2, 2}, {4, 4}, {6, 6}}},
        {"presentation", true, "", {{3, 3}, {7, 7}}},
        {"presentation growboth", true, "@growboth 1", {{3, 3}, {7, 7}, {1, 1}, {5, 5}, {0, 0}, {2, 2}, {4, 4}, {6, 6}}},
        {"presentation growy", true, "@growy 1", {{0, 0}, {2, 2}, {4, 4}, {6, 6}}},
        {"presentation both", true, "@growy 1 @growboth 1", {{1, 1}, {5, 5}, {0, 0}, {2, 2}, {4, 4}, {6, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The box has the same rectangle for presentation, since a view in presentation selects
        // only boxes that take part in it.
        t_object *b = box("vdt_box", "20 20 40 20", {{"presentation", "1"}, {"presentation_rect", "20 20 40 20"}});
        // Neither flag's name contains the other, so the two searches do not disturb each other,
        // and the last row sets both.
        if (std::strstr(c.flags, "growy"))
            object_attr_setlong(b, S("growy"), 1);
        if (std::strstr(c.flags, "growboth"))
            object_attr_setlong(b, S("growboth"), 1);
        t_object *v = view(false);
        // The mode is set before the box is selected, so the handles are made for the mode the row
        // names.
        patcherview_set_presentation(v, c.presentation ? 1 : 0);
        select_boxes(v, {b});
        std::vector<std::pair<int, int>> made;
        for (const auto &h : pc(v)->getSizingComponents())
            made.emplace_back(h->getMode(), h->getPosition());
        EXPECT_EQ(made, c.handles);
        select_boxes(v, {});
        // The handles belong to the selection: once it is empty, none may be left for the next row
        // to find.
        EXPECT_TRUE(pc(v)->getSizingComponents().empty());
        object_free(b);
    }
}

TEST_F(box_component_test, a_sizing_handle_sits_on_the_edge_inside_the_border)
{
    t_object *b = box("vdt_box", "20 20 40 20");
    t_object *v = view(false);
    // Border 1: f = 0.5; side 8.
    const struct {
        int position;
        double x, y;
    } cases[] = {{0, 20.5 - 4, 20.5 - 4}, {1, 40 - 4, 20.5 - 4}, {4, 59.5 - 4, 39.5 - 4}, {7, 20.5 - 4, 30 - 4}};
    // The box spans 20 to 60 and 20 to 40. Half the border moves the edges inward to 20.5, 59.5
    // and 39.5, and half the handle's side is then taken off to centre it. Position 4, the lower
    // right corner, therefore starts at 59.5 - 4 = 55.5 and 39.5 - 4 = 35.5.
    for (const auto &c : cases) {
        const t_rect r = BoxSizingComponent::getBoundsCanvasRelativeForBox(bc(v, b), c.position);
        EXPECT_NEAR(r.x, c.x, 1e-6) << c.position;
        EXPECT_NEAR(r.y, c.y, 1e-6) << c.position;
        EXPECT_EQ(r.width, 8);
    }
}

TEST_F(box_component_test, locking_empties_both_selections_and_each_component_is_heard)
{
    t_object *a = box("vdt_box", "10 10 20 20");
    t_object *b = box("vdt_box", "10 60 20 20");
    t_object *cord = connect(a, 0, b, 0);
    ASSERT_NE(cord, nullptr);
    t_object *v = view(false);
    select_boxes(v, {a, b});
    select_cords(v, {cord});
    // Attached after the selections are made, so the notices for selecting are not counted and
    // only those caused by locking remain.
    zov_test::attr_listener *listener = zov_test::attr_listener_new(v);
    patcherview_set_locked(v, 1);
    EXPECT_TRUE(pc(v)->getSelectedBoxObjects().empty());
    EXPECT_TRUE(pc(v)->getSelectedCordObjects().empty());
    // One notice comes for each component that loses its selection and not one for each list: two
    // boxes give two, one cord gives one.
    EXPECT_EQ(std::count(listener->changed->begin(), listener->changed->end(), "selectedboxes"), 2);
    EXPECT_EQ(std::count(listener->changed->begin(), listener->changed->end(), "selectedlines"), 1);
    EXPECT_FALSE(bc(v, a)->isSelected());
    EXPECT_FALSE(pc(v)->getPatchlineComponent(cord)->isSelected());
    zov_test::attr_listener_free(listener);
}

TEST_F(box_component_test, presentation_selects_no_cords_and_only_boxes_it_shows)
{
    t_object *a = box("vdt_box", "10 10 20 20", {{"presentation", "1"}, {"presentation_rect", "10 10 20 20"}});
    t_object *b = box("vdt_box", "10 60 20 20");
    t_object *cord = connect(a, 0, b, 0);
    t_object *v = view(false);
    // Box b has no presentation flag. It and the cord can be selected now, while the view is
    // patching, and both must drop out when the mode changes.
    select_boxes(v, {a, b});
    select_cords(v, {cord});
    patcherview_set_presentation(v, 1);
    EXPECT_EQ(pc(v)->getSelectedBoxObjects(), std::vector<t_object *>{a});
    EXPECT_TRUE(pc(v)->getSelectedCordObjects().empty());
    // Asking again while in presentation must be ignored as well. This tests the selecting itself,
    // where the lines above tested the change of mode.
    select_cords(v, {cord});
    EXPECT_TRUE(pc(v)->getSelectedCordObjects().empty());
    select_boxes(v, {b, a});
    EXPECT_EQ(pc(v)->getSelectedBoxObjects(), std::vector<t_object *>{a});
}

TEST_F(box_component_test, a_cord_comes_to_the_front_when_selected_and_when_deselected)
{
    t_object *a = box("vdt_box", "10 10 20 20");
    t_object *b = box("vdt_box", "10 60 20 20");
    t_object *first = connect(a, 0, b, 0);
    t_object *second = connect(a, 1, b, 1);
    t_object *v = view(false);
    juce::Component *layer = pc(v)->getCordLayer();
    // JUCE draws children in list order, so the last child is the one in front.
    auto front = [&] { return layer->getChildComponent(layer->getNumChildComponents() - 1); };
    // The one behind comes forward when selected, and again when deselected.
    t_object *behind = front() == pc(v)->getPatchlineComponent(first) ? second : first;
    select_cords(v, {behind});
    EXPECT_EQ(front(), pc(v)->getPatchlineComponent(behind));
    EXPECT_EQ(pc(v)->getPatchlineComponent(behind)->getHandles().size(), 2u);
    // Undoes the effect of the selection above. Without it the cord would already be in front, and
    // the check after deselecting would pass even if nothing moved.
    layer->getChildComponent(0)->toFront(false); // the other in front again
    select_cords(v, {});
    EXPECT_EQ(front(), pc(v)->getPatchlineComponent(behind));
    EXPECT_TRUE(pc(v)->getPatchlineComponent(behind)->getHandles().empty());
}

TEST_F(box_component_test, a_box_is_selected_in_a_view_only_while_unlocked)
{
    t_object *a = box("vdt_box", "10 10 20 20");
    t_object *v = view(false);
    EXPECT_FALSE(jbox_is_selected_in_view(a, v));
    select_boxes(v, {a});
    EXPECT_TRUE(jbox_is_selected_in_view(a, v));
    // Writes the field directly instead of calling patcherview_set_locked, which would empty the
    // selection. The box is still in the set, so the answer can turn false only because the
    // function looks at the lock itself.
    reinterpret_cast<t_patcherview *>(v)->locked = 1;
    EXPECT_FALSE(jbox_is_selected_in_view(a, v));
}

TEST_F(box_component_test, every_colour_the_frames_draw_with_is_one_the_interface_sets)
{
    t_object *a = box("vdt_box", "20 20 60 30");
    // The presentation flag and the cord are there for the drawing: together with the selection
    // they make the frames ask for the colours of presentation, connected and unconnected ports.
    t_object *b = box("vdt_box", "110 20 60 30", {{"presentation", "1"}, {"presentation_rect", "110 20 60 30"}});
    connect(a, 0, b, 1);
    t_object *v = view(false);
    // Created before the selection and the snapshot, so that it sees the colours asked for while
    // they are drawn.
    zov_test::asked_colours asked;
    select_boxes(v, {a});
    bc(v, a)->setHilitedInletOutlet(1, true);
    snapshot(v);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(asked.unset().empty()) << asked.unset().front();
    // An empty record would satisfy the check above, so the colours that this scene must use are
    // looked for by name as well.
    const std::vector<std::string> read = asked.asked();
    for (const char *id : {"patcher_box_selection", "patcher_io_unconnected", "patcher_io_connected_inside",
                           "patcher_hot_inlet", "patcher_cool_inlet", "patcher_outlet", "presentation_frame"})
        EXPECT_NE(std::find(read.begin(), read.end(), id), read.end()) << id;
}

// The pictures: boxes locked and unlocked, a selected box with its handles,
// a presentation frame, highlighted ports at two zooms.
// The editor's selection stands out from the text: the theme's colour for
// dark text, another for light text.
TEST_F(box_component_test, the_editor_selects_in_the_theme_colour_for_light_or_dark_text)
{
    jmessage_initclass();
    t_dictionary *d =
        zov_test::box_dictionary({{"zovclass", "message"}, {"patching_rect", "20 20 100 20"}, {"text", "a b"}});
    t_object *m = newobject_fromdictionary(patcher.patcher(), d);
    // The dictionary stays the caller's after the box has been built from it, and is freed before
    // the result is checked so that a failure does not leak it.
    object_free(d);
    ASSERT_NE(m, nullptr);
    t_object *v = view(false);
    BoxComponent *b = pc(v)->getBoxComponent(m);
    // The text editor is fetched only after editing has begun; the null test in front keeps a
    // missing component from being dereferenced.
    ASSERT_TRUE(b && b->beginEdit());
    TextfieldTextEditor *editor = b->getTextField()->getEditor();
    ASSERT_NE(editor, nullptr);
    struct row {
        t_jrgba text;
        const char *selection;
    };
    for (const row &r : {row{{0, 0, 0, 1}, "text_editingcolor"}, row{{1, 1, 1, 1}, "patcher_box_selection"}}) {
        // Changing the colour on the text field is followed by an explicit somethingChanged, which
        // lets the open editor pick its highlight anew without leaving the edit.
        textfield_set_textcolor(jbox_get_textfield(m), &r.text);
        b->getTextField()->somethingChanged();
        EXPECT_EQ(editor->findColour(juce::TextEditor::highlightColourId), theme_colour(r.selection)) << r.selection;
        // If the name had no colour, the check above could pass with an empty colour on both
        // sides.
        EXPECT_NE(theme_colour(r.selection), juce::Colour()) << r.selection;
    }
    b->endEdit();
}

// Turning "editonclick" over in a locked view changes at once whether the
// box's text takes clicks.
TEST_F(box_component_test, editonclick_changes_whether_the_text_takes_clicks_in_a_locked_view)
{
    jmessage_initclass();
    t_dictionary *d = zov_test::box_dictionary({{"zovclass", "message"}, {"patching_rect", "20 20 100 20"}});
    t_object *m = newobject_fromdictionary(patcher.patcher(), d);
    object_free(d);
    ASSERT_NE(m, nullptr);
    t_object *v = view(true);
    BoxComponent *b = pc(v)->getBoxComponent(m);
    ASSERT_TRUE(b && b->getTextField());
    // On, off and on again covers a change in both directions. Nothing is pumped or rebuilt
    // between the setting and the check, so the component must follow at once.
    for (char on : {1, 0, 1}) {
        textfield_set_editonclick(jbox_get_textfield(m), on);
        bool self = false, children = false;
        b->getTextField()->getInterceptsMouseClicks(self, children);
        // Printed as a number because a char of 0 or 1 would come out as an unreadable character.
        EXPECT_EQ(self, on != 0) << int(on);
    }
}

TEST_F(box_component_test, pictures_of_boxes)
{
    t_object *a = box("vdt_box", "20 20 60 30");
    t_object *b = box("vdt_box", "110 20 60 30", {{"presentation", "1"}, {"presentation_rect", "110 20 60 30"}});
    t_object *cord = connect(a, 0, b, 1);
    ASSERT_NE(cord, nullptr);
    {
        t_object *v = view(true);
        zov_test::expect_matches_golden(snapshot(v), goldens(), "boxes_locked");
    }
    {
        t_object *v = view(false);
        zov_test::expect_matches_golden(snapshot(v), goldens(), "boxes_unlocked");
        // Uses the same view as the picture before, so the two pictures differ only by the
        // selection and its handles.
        select_boxes(v, {a});
        zov_test::expect_matches_golden(snapshot(v), goldens(), "box_selected");
    }
    for (double zoom : {1.5, 2.0}) {
        t_object *v = view(false, 300, 150);
        pc(v)->ZoomTo(zoom, {0, 0});
        pc(v)->scrollViewportTo({0, 0}, false);
        bc(v, a)->setHilitedInletOutlet(0, true);
        bc(v, b)->setHilitedInletOutlet(0, false);
        // The zoom goes into the picture's name as a percentage: 1.5 gives ports_highlighted_150
        // and 2.0 gives ports_highlighted_200.
        zov_test::expect_matches_golden(snapshot(v), goldens(),
                                        "ports_highlighted_" + std::to_string(juce::roundToInt(zoom * 100)));
    }
}

}

// The tooltip over a box: its hint where the view lets the object speak and
// the box shows it, a hinted box under the mouse for a box without one.
TEST_F(box_component_test, the_tooltip_is_the_hint_of_the_box_under_the_mouse)
{
    // The hinted box spans 20 to 60 and 30 to 50, so 30, 40 is on its body. At 16, 40 the mouse is
    // left of the body but still within the component, whose margin of 7 begins at 13, and there
    // an auto-locked box must stay silent. The plain box has no hint and answers with the one
    // under the mouse.
    struct {
        bool locked;
        long autolock;
        const char *attr; // set to 1 on the hinted box
        int mx, my;       // the mouse, in canvas points
        const char *hinted, *plain;
    } cases[] = {
        {true, 0, nullptr, 30, 40, "hello", "hello"},
        {true, 0, "hidden", 30, 40, "", ""},
        {true, 0, "valuepopup", 30, 40, "", ""},
        {false, 0, nullptr, 30, 40, "", ""},
        // Auto-locked boxes speak over their body only.
        {false, 1, nullptr, 30, 40, "hello", ""},
        {false, 1, nullptr, 16, 40, "", ""},
    };
    // Boxes that take clicks, as auto-locking asks.
    static t_class *clickable = [] {
        // Held by a static variable, so the class is set up once, the first time the test runs.
        t_class *c = zov_test::test_box_class("bct_clickable", JBOX_CLASSBIT16);
        // The plus sign turns the lambda into an ordinary function pointer, the form the method
        // cast needs.
        auto mousedown = +[](t_object *, t_object *, t_pt, long) {};
        if (c)
            class_addmethod(c, fn_cast<method>(mousedown), "mousedown", ATOM_PRIVATE, 0);
        return c;
    }();
    ASSERT_NE(clickable, nullptr);
    t_object *plain = box("bct_clickable", "100 30 40 20");
    t_object *hinted = box("bct_clickable", "20 30 40 20");
    jbox_set_hintstring(hinted, "hello");
    for (const auto &c : cases) {
        // Both attributes are written in every row, to 1 or 0, so a flag set by one row is cleared
        // for the next.
        for (const char *a : {"hidden", "valuepopup"})
            object_attr_setlong(hinted, S(a), c.attr && !std::strcmp(a, c.attr));
        t_object *v = view(c.locked);
        object_attr_setlong(v, S("autolockunselected"), c.autolock);
        // The component needs a place on the screen before a canvas point can be turned into a
        // screen position for the mouse.
        pc(v)->addToDesktop(0);
        int sx = 0, sy = 0;
        pc(v)->canvasToScreen(c.mx, c.my, sx, sy);
        juce::Desktop::setMousePosition({sx, sy});
        pump();
        const std::string what = std::to_string(c.locked) + " " + std::to_string(c.autolock) + " " +
                                 (c.attr ? c.attr : "") + " at " + std::to_string(c.mx);
        ASSERT_NE(bc(v, hinted), nullptr) << what;
        EXPECT_EQ(bc(v, hinted)->getTooltip(), juce::String(c.hinted)) << what;
        EXPECT_EQ(bc(v, plain)->getTooltip(), juce::String(c.plain)) << what;
        pc(v)->removeFromDesktop();
        // Taken out of the fixture's list before it is freed, so that the list holds no dead view.
        views.erase(std::find(views.begin(), views.end(), v));
        object_free(v);
    }
}

// A hinted box's tip waits for the box's own delay and sits centred below the
// box, kept inside the area it may use; the patcher component answers the
// same for the box under the mouse, and the tooltip window asks them.
TEST_F(box_component_test, a_hinted_box_places_its_tip_below_itself_after_its_own_delay)
{
    static t_class *delayed = [] {
        t_class *c = zov_test::test_box_class("bct_hintdelay", JBOX_CLASSBIT16);
        // The delay is handed back through the pointer and not as a return value.
        auto delay = +[](t_object *, long *ms) { *ms = 700; };
        if (c)
            class_addmethod(c, fn_cast<method>(delay), "gethintdelay", ATOM_PRIVATE, 0);
        return c;
    }();
    ASSERT_NE(delayed, nullptr);
    t_object *b = box("bct_hintdelay", "40 30 60 20");
    jbox_set_hintstring(b, "later");
    t_object *v = view(true);
    pc(v)->setTopLeftPosition(100, 100);
    pc(v)->addToDesktop(0);
    pc(v)->setVisible(true);
    int sx = 0, sy = 0;
    // The middle of the box: 40 + 60 / 2 = 70 and 30 + 20 / 2 = 40.
    pc(v)->canvasToScreen(70, 40, sx, sy);
    juce::Desktop::setMousePosition({sx, sy});
    juce::MouseInputSource mouse = juce::Desktop::getInstance().getMainMouseSource();
    // Moving the pointer takes effect some time later. The patcher component answers for the box
    // under the mouse, so the test waits until JUCE reports the new position.
    ASSERT_TRUE(zov_test::pump_until([&] { return mouse.getScreenPosition().roundToInt() == juce::Point<int>(sx, sy); }));
    BoxComponent *c = bc(v, b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getDelayBeforeTipAppears(), 700);
    EXPECT_EQ(pc(v)->getDelayBeforeTipAppears(), 700);

    // The expected places are built from the component's real screen bounds. The tip of 80 by 20
    // starts 40 left of the centre and 10, half its height, below the bottom; the second area is
    // only 50 wide, so the tip shrinks to that.
    const juce::Rectangle<int> s = c->getScreenBounds();
    const struct {
        juce::Rectangle<int> area, placed;
    } rows[] = {
        {{0, 0, 4000, 4000}, {s.getX() + s.getWidth() / 2 - 40, s.getBottom() + 10, 80, 20}},
        // Narrower than the tip: as wide as the area, at its left.
        {{s.getX(), 0, 50, 4000}, {s.getX(), s.getBottom() + 10, 50, 20}},
    };
    for (const auto &r : rows)
        for (juce::TooltipClientHooks *hooks : {static_cast<juce::TooltipClientHooks *>(c),
                                                static_cast<juce::TooltipClientHooks *>(pc(v))}) {
            // Goes in with the tip's size at the origin and comes back as the placed rectangle, so
            // it is made afresh for each of the two hooks.
            juce::Rectangle<int> bounds(0, 0, 80, 20);
            hooks->updateTooltipBounds("later", {sx, sy}, r.area, bounds);
            EXPECT_EQ(bounds, r.placed) << r.area.toString() << " " << (hooks == c ? "box" : "patcher");
        }

    // On screen, in the active application: the window's own delay would be a minute.
    pc(v)->getPeer()->grabFocus();
    juce::TooltipWindow tip(nullptr, 60000);
    ASSERT_TRUE(zov_test::pump_until([&] { return tip.isVisible(); }));
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getDisplayForPoint({sx, sy})->userArea;
    // Only the width and height are taken from the look and feel; the position is worked out below
    // from the box, by the same rule as in the rows above.
    const juce::Rectangle<int> look = tip.getLookAndFeel().getTooltipBounds("later", {sx, sy}, area);
    const juce::Rectangle<int> expected =
        juce::Rectangle<int>(s.getX() + s.getWidth() / 2 - look.getWidth() / 2, s.getBottom() + look.getHeight() / 2,
                             look.getWidth(), look.getHeight())
            .constrainedWithin(area);
    EXPECT_EQ(tip.getScreenBounds(), expected);
    pc(v)->removeFromDesktop();
}

namespace {

// A drag over a box (its drag handlers set the box's flag) draws the box's
// drag highlight, a wide translucent blue outline just inside its edge.
TEST_F(box_component_test, a_drag_over_the_box_draws_its_highlight)
{
    t_object *b = box("vdt_box", "40 40 60 30");
    t_object *v = view(false);
    const juce::Image plain = snapshot(v);
    // The test sets the flag itself, in place of a real drag. Storing it is all that happens here,
    // so the component still has to be told to repaint.
    ASSERT_EQ(object_obex_storelong(b, gensym("draghilite"), 1), ERR_NONE);
    // As the box's redraw reaches its component.
    bc(v, b)->repaint();
    const juce::Image lit = snapshot(v);
    // Inside the box's left edge, within the highlight's 6 pixels.
    const juce::Colour before = plain.getPixelAt(43, 55), after = lit.getPixelAt(43, 55);
    // The highlight is translucent, so its exact colour depends on what lies below. The check asks
    // only that blue clearly outweighs red; column 43 is 3 pixels inside the edge at 40.
    EXPECT_GT(after.getBlue(), after.getRed() + 20) << after.toString();
    EXPECT_NE(before.getARGB(), after.getARGB());
    object_obex_storelong(b, gensym("draghilite"), 0);
    bc(v, b)->repaint();
    // With the flag back at 0 the pixel must be exactly as before, so nothing of the highlight may
    // remain in a buffered image.
    EXPECT_EQ(snapshot(v).getPixelAt(43, 55).getARGB(), before.getARGB());
}

}
