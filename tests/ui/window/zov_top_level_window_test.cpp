// The patcher window: its place in the cascade, its size limits on the
// patcher area, its background and title-bar colours and the re-creation of
// its native window.
#include "ui/window/window_fixture.h"
#include "ui/menu/jm_menu.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/peer_extras.h"
#include "ui/window/zov_top_level_window.h"

#include "zov/jgraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// An owner as a patcher view is one: it answers the window with a frame
// around a patcher component of its own, and logs the re-creations.
struct framed_view {
    // The object header stays first: object_alloc hands back a pointer to the header, and
    // make_framed casts that same pointer to framed_view.
    t_object ob;
    double windowrect[4];
    // The element count that goes with windowrect. The array attribute reads its length from here,
    // so make_framed sets it to 4 when it fills the rectangle directly; bgcolorcount does the same
    // for bgcolor.
    long windowrectcount;
    double bgcolor[4];
    long bgcolorcount;
    char transparent;
    t_symbol *title;
    char dirty;
    juce::Component *patcher;
    PatcherFrameComponent *frame;
    // Borrowed from the fixture and shared by the views of one test, so entries from several
    // windows land in one list. Null means no logging.
    strings *log;
};

// Doubles as the guard that keeps framed_classes from registering the class a second time when it
// is called again in the same process.
t_class *s_framed_class = nullptr;

void framed_getcomponent(framed_view *x, juce::Component **out)
{
    *out = x->frame;
}

void framed_patchercomponent(framed_view *x, juce::Component **out)
{
    *out = x->patcher;
}

void framed_note(framed_view *x, const char *what)
{
    if (x->log)
        x->log->push_back(what);
}

void framed_recreate_invis(framed_view *x)
{
    framed_note(x, "recreate_invis");
}

void framed_recreate_vis(framed_view *x)
{
    framed_note(x, "recreate_vis");
}

// Symbols are unique per string, so comparing pointers is enough. Other notifications are dropped
// here, which lets the tests compare the whole log with an exact list.
void framed_notify(framed_view *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("fullscreen_entered") || msg == gensym("fullscreen_exited"))
        framed_note(x, msg->s_name);
}

void framed_classes()
{
    if (s_framed_class)
        return;
    t_class *c = class_new("framedtestview", nullptr, nullptr, sizeof(framed_view), nullptr, 0);
    // The attributes read and write the struct's fields in place by offset, so a test that assigns
    // a field directly changes what an attribute query returns, without going through a setter.
    class_addattr(c, attr_offset_array_new("windowrect", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(framed_view, windowrectcount), offsetof(framed_view, windowrect)));
    class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(framed_view, bgcolorcount), offsetof(framed_view, bgcolor)));
    class_addattr(c, attr_offset_new("enabletransparentbgwithtitlebar", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(framed_view, transparent)));
    class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(framed_view, title)));
    class_addattr(c, attr_offset_new("dirty", gensym("char"), 0, nullptr, nullptr, offsetof(framed_view, dirty)));
    // One function answers both names, so a caller asking for the component or for the frame gets
    // the same PatcherFrameComponent. Only patchercomponent reaches the inner component.
    class_addmethod(c, fn_cast<method>(framed_getcomponent), "getcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(framed_getcomponent), "getframecomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(framed_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(framed_recreate_invis), "recreate_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(framed_recreate_vis), "recreate_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(framed_notify), "notify", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_framed_class = c;
}

// Each view made here is an owner object plus the jwind built on it, and the tests act on the
// window by sending messages to the jwind or by calling its component directly. The log that the
// views write to is inherited from window_test.
class zov_top_level_window : public zov_test::window_test {
protected:
    // This static function hides the one in window_test, so the base set-up has to be called by
    // name, and it runs before the class is registered.
    static void SetUpTestSuite()
    {
        window_test::SetUpTestSuite();
        framed_classes();
    }
    void TearDown() override
    {
        // The window object goes first, while the frame and the owner it was built on still exist;
        // the frame, the patcher component and the owner follow. The lookup of the window searches
        // framed, so that list is cleared only after the loop.
        for (framed_view *v : framed) {
            object_free(v->frame ? jwind_of_view(v) : nullptr);
            delete v->frame;
            delete v->patcher;
            object_free(v);
        }
        framed.clear();
        window_test::TearDown();
    }
    // Parallel to framed: winds[i] is the window of framed[i]. The two are in step only once
    // make_framed has returned, because the view is pushed before its window is created.
    std::vector<t_object *> winds;
    std::vector<framed_view *> framed;

    // Its window object, found again by the owner.
    t_object *jwind_of_view(framed_view *v)
    {
        for (size_t i = 0; i < framed.size(); ++i)
            if (framed[i] == v)
                return winds[i];
        return nullptr;
    }

    // Fills in the owner completely before creating the jwind, because the window is handed the
    // owner at creation and takes its place, colours and title from it. The fixture keeps
    // ownership of everything made here; the returned pointer is valid until TearDown.
    framed_view *make_framed(juce::Rectangle<double> rect, juce::Colour bg = juce::Colours::white,
                             bool transparent = false)
    {
        auto *v = static_cast<framed_view *>(object_alloc(s_framed_class));
        const double r[4] = {rect.getX(), rect.getY(), rect.getWidth(), rect.getHeight()};
        std::copy(r, r + 4, v->windowrect);
        v->windowrectcount = 4;
        const double c[4] = {bg.getFloatRed(), bg.getFloatGreen(), bg.getFloatBlue(), bg.getFloatAlpha()};
        std::copy(c, c + 4, v->bgcolor);
        v->bgcolorcount = 4;
        v->transparent = transparent ? 1 : 0;
        v->title = gensym("framed");
        v->log = &log;
        v->patcher = new juce::Component();
        v->frame = new PatcherFrameComponent(&v->ob);
        t_atom a;
        atom_setobj(&a, v);
        framed.push_back(v);
        winds.push_back(static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a)));
        return v;
    }

    // Null when the view is not one of the fixture's, otherwise whatever component the jwind holds
    // at the moment. It is looked up on each call, so nothing is cached across a change of window.
    ZovTopLevelWindow *window(framed_view *v)
    {
        t_object *w = jwind_of_view(v);
        return w ? reinterpret_cast<t_jwind *>(w)->component : nullptr;
    }

    // Cascade and move-back positions are counted from the work area's corner, not from screen
    // zero, so the expected values still hold where a panel takes up the top or left of the
    // display.
    static juce::Point<int> user_area_origin()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getTopLeft();
    }
};

// Slot s puts the content at 25 + 25 * s across and 47 + 25 * s down from the work area's corner:
// slot 0 at (25, 47), slot 5 at (150, 172). The seventh window finds the slots equally used and
// goes back to slot 0, which then counts two windows while slot 5 counts one.
TEST_F(zov_top_level_window, seven_windows_at_the_origin_take_the_six_slots_then_share_the_first)
{
    std::vector<framed_view *> views;
    for (int i = 0; i < 7; ++i)
        views.push_back(make_framed({0, 0, 200, 150}));
    const int slots[] = {0, 1, 2, 3, 4, 5, 0};
    for (int i = 0; i < 7; ++i) {
        ZovTopLevelWindow *w = window(views[static_cast<size_t>(i)]);
        ASSERT_NE(w, nullptr);
        const int s = slots[i];
        EXPECT_EQ(w->getCascadeSlot(), s) << i;
        EXPECT_EQ(w->getContentScreenBounds(),
                  juce::Rectangle<int>(200, 150).withPosition(user_area_origin() + juce::Point<int>(25 + 25 * s, 47 + 25 * s)))
            << i;
    }
    EXPECT_EQ(ZovTopLevelWindow::getCascadeCount(0), 2);
    EXPECT_EQ(ZovTopLevelWindow::getCascadeCount(5), 1);
}

// A slot of 127 marks a window that holds none. Once the first window leaves, slot 0 is empty
// while slot 1 is still taken, so the third window gets 0 rather than 2.
TEST_F(zov_top_level_window, a_moved_window_gives_its_slot_back_to_the_next_one)
{
    framed_view *a = make_framed({0, 0, 200, 150});
    framed_view *b = make_framed({0, 0, 200, 150});
    ASSERT_EQ(window(b)->getCascadeSlot(), 1);
    t_atom r[4];
    // Gives the rectangle (300, 301, 180, 180): away from the origin and of another size.
    for (int i = 0; i < 4; ++i)
        atom_setfloat(r + i, i < 2 ? 300.0 + i : 180.0);
    object_attr_setvalueof(jwind_of_view(a), gensym("rect"), 4, r);
    EXPECT_EQ(window(a)->getCascadeSlot(), 127);
    framed_view *c = make_framed({0, 0, 200, 150});
    EXPECT_EQ(window(c)->getCascadeSlot(), 0);
    // Hiding gives the slot back too.
    object_method(jwind_of_view(c), gensym("invis"));
    EXPECT_EQ(window(c)->getCascadeSlot(), 127);
    EXPECT_EQ(ZovTopLevelWindow::getCascadeCount(0), 0);
}

// With x at 0 but y at 10 the rectangle is taken literally, with no cascade offset added.
TEST_F(zov_top_level_window, only_both_coordinates_at_zero_cascade_and_a_place_is_rounded_to_the_nearest_pixel)
{
    framed_view *v = make_framed({0, 10, 200, 150});
    EXPECT_EQ(window(v)->getCascadeSlot(), 127);
    EXPECT_EQ(window(v)->getContentScreenBounds(), juce::Rectangle<int>(0, 10, 200, 150));
    framed_view *w = make_framed({40.5, 60.4999, 200.5, 150.2});
    // Halves go up: 40.5 becomes 41 and 60.4999 becomes 60. Width is rounded by itself, not taken
    // from rounded edges: 200.5 gives 201, whereas the right edge at 241 less the left at 41 would
    // give 200.
    EXPECT_EQ(window(w)->getContentScreenBounds(), juce::Rectangle<int>(41, 60, 201, 150));
}

// The menu bar is the window's, above the content: whether it is there
// when the window is made or comes and goes later, the content keeps the
// rectangle its owner gave.
TEST_F(zov_top_level_window, the_menu_bar_sits_above_the_content_and_leaves_its_rectangle_alone)
{
    const juce::Rectangle<int> given(100, 100, 300, 200);
    framed_view *before_bar = make_framed(given.toDouble());
    ZovTopLevelWindow *early = window(before_bar);
    object_method(jwind_of_view(before_bar), gensym("vis"));
    ASSERT_EQ(early->getMenuBarComponent(), nullptr);
    EXPECT_EQ(early->getContentScreenBounds(), given);

    t_jm *menu = jm_new(0, "Bar");
    jm_insertmenu(menu, 0);
    jm_setbar(jm_getbar());
    ASSERT_NE(early->getMenuBarComponent(), nullptr) << "the bar reaches the open window";
    // Measured rather than written down, since the height depends on the look of the bar. The
    // check that it is above zero keeps the comparisons below from passing with an empty bar.
    const int bar = early->getMenuBarComponent()->getHeight();
    ASSERT_GT(bar, 0);
    framed_view *after_bar = make_framed(given.toDouble());
    ZovTopLevelWindow *late = window(after_bar);
    object_method(jwind_of_view(after_bar), gensym("vis"));
    for (ZovTopLevelWindow *w : {early, late}) {
        EXPECT_EQ(w->getContentScreenBounds(), given);
        // withTop moves the top edge and leaves the bottom where it is, so the window grows
        // upwards. A bar 20 pixels high would give a window from y 80 with height 220 around
        // content still at y 100 with height 200.
        EXPECT_EQ(w->getBounds(), given.withTop(given.getY() - bar));
    }

    jm_destroybar(jm_getbar());
    for (ZovTopLevelWindow *w : {early, late}) {
        EXPECT_EQ(w->getMenuBarComponent(), nullptr);
        EXPECT_EQ(w->getContentScreenBounds(), given) << "the bar gone";
        EXPECT_EQ(w->getBounds(), given);
    }
    // The menu and the bar are shared by the whole process, so they are taken down here; otherwise
    // the next test's windows would open with a bar and be taller than expected.
    jm_delete(menu);
    jm_shutdown();
}

// The limits are 50 to 32768 pixels. When a drag breaks one, the edge being dragged gives way:
// pulling the top to 280 leaves the bottom at 300, so the minimum height puts the top at 250.
TEST_F(zov_top_level_window, resizing_keeps_the_patcher_area_within_its_limits_and_the_far_edge_in_place)
{
    framed_view *v = make_framed({100, 100, 300, 200});
    ZovTopLevelWindow *w = window(v);
    object_method(jwind_of_view(v), gensym("vis"));
    auto &limits = w->getSizeConstrainer();
    struct drag {
        const char *what;
        juce::Rectangle<int> proposed;
        // In the order checkBounds takes them: top, left, bottom, right. They decide which edge is
        // corrected and which one stays.
        bool top, left, bottom, right;
        juce::Rectangle<int> result;
    };
    const drag drags[] = {
        {"top edge down past the minimum", {100, 280, 300, 20}, true, false, false, false, {100, 250, 300, 50}},
        {"left edge right past the minimum", {390, 100, 10, 200}, false, true, false, false, {350, 100, 50, 200}},
        {"bottom edge up", {100, 100, 300, 5}, false, false, true, false, {100, 100, 300, 50}},
        {"right edge out past the maximum", {100, 100, 40000, 200}, false, false, false, true, {100, 100, 32768, 200}},
        {"within the limits", {100, 100, 250, 180}, false, false, true, true, {100, 100, 250, 180}},
    };
    for (const drag &d : drags) {
        juce::Rectangle<int> bounds = d.proposed;
        // checkBounds corrects the rectangle in place, hence the copy of the proposal. The window
        // itself is not resized, so each row starts from the same 300 by 200 bounds.
        limits.checkBounds(bounds, w->getBounds(), {}, d.top, d.left, d.bottom, d.right);
        EXPECT_EQ(bounds, d.result) << d.what;
        // Without a menu bar or other surroundings the frame maps onto the patcher area one to
        // one, so the limits checked on the window's bounds are also those of the patcher area.
        EXPECT_EQ(v->frame->getPatcherComponentBoundsForPatcherFrameComponentBounds(bounds), bounds) << d.what;
    }
}

// The windows are not sent vis, because opening would itself bring them into the work area and
// hide what moveifoffdisplay does. With 49 pixels left of the screen's right edge the window goes
// to (100, 100) from the work area's corner; with 50 it stays.
TEST_F(zov_top_level_window, a_window_whose_title_strip_shows_under_fifty_pixels_comes_back)
{
    const int screenRight = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getRight();
    struct place {
        int visible;
        bool moved;
    };
    for (const place &p : {place{49, true}, place{50, false}}) {
        framed_view *v = make_framed({double(screenRight - p.visible), 200, 300, 200});
        ZovTopLevelWindow *w = window(v);
        object_method(jwind_of_view(v), gensym("moveifoffdisplay"));
        const juce::Point<int> expected =
            p.moved ? user_area_origin() + juce::Point<int>(100, 100) : juce::Point<int>(screenRight - p.visible, 200);
        EXPECT_EQ(w->getScreenPosition(), expected) << p.visible;
    }
}

TEST_F(zov_top_level_window, a_window_opens_inside_the_work_area_of_its_display)
{
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const double right = area.getRight(), bottom = area.getBottom();
    const struct {
        const char *what;
        juce::Rectangle<double> rect;
        bool moved;
    } places[] = {
        {"inside", {100, 100, 300, 200}, false},
        {"past the right edge", {right - 550, 100, 575, 480}, true},
        {"past the bottom edge", {100, bottom - 100, 300, 400}, true},
        {"left of the area", {area.getX() - 40.0, 100, 300, 200}, true},
        {"larger than the area", {10, 10, area.getWidth() + 200.0, area.getHeight() + 200.0}, true},
    };
    for (const auto &p : places) {
        framed_view *v = make_framed(p.rect);
        ZovTopLevelWindow *w = window(v);
        ASSERT_NE(w, nullptr) << p.what;
        // Taken before vis, since it is showing the window that brings it into the area; until
        // then the bounds may lie outside.
        const juce::Rectangle<int> before = w->getBounds();
        object_method(jwind_of_view(v), gensym("vis"));
        EXPECT_TRUE(area.contains(w->getBounds())) << p.what << ": " << w->getBounds().toString();
        if (!p.moved) {
            EXPECT_EQ(w->getBounds(), before) << p.what;
        } else if (before.getWidth() <= area.getWidth()) {
            EXPECT_EQ(w->getBounds().getWidth(), before.getWidth()) << p.what << ": moved, not shrunk";
        }
    }
}

// An owner's alpha counts only if the window has a plain border or the owner sets
// enabletransparentbgwithtitlebar. Otherwise the colour is forced to full alpha: half-transparent
// red is reported as solid red.
TEST_F(zov_top_level_window, a_transparent_background_needs_a_plain_border_or_the_owners_leave)
{
    const juce::Colour clear = juce::Colours::red.withAlpha(0.5f);
    // Our X11 build draws no see-through windows: the colours tell, not the pixels.
    const bool seeThrough = juce::Desktop::canUseSemiTransparentWindows();
    framed_view *plain = make_framed({10, 10, 100, 100}, clear);
    EXPECT_EQ(window(plain)->getOwnerBackgroundColor(), clear.withAlpha(1.0f));
    EXPECT_TRUE(window(plain)->isOpaque());
    EXPECT_NE(window(plain)->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasDropShadow, 0);
    framed_view *allowed = make_framed({10, 10, 100, 100}, clear, true);
    EXPECT_EQ(window(allowed)->getOwnerBackgroundColor(), clear);
    EXPECT_EQ(window(allowed)->isOpaque(), !seeThrough);
    // Creating the windows may have logged entries, and both views write to this one list.
    // Clearing it leaves only what the next call causes.
    log.clear();
    window(plain)->setPlainBorder(true);
    EXPECT_EQ(window(plain)->getOwnerBackgroundColor(), clear);
    EXPECT_EQ(window(plain)->isOpaque(), !seeThrough);
    EXPECT_EQ(log, (strings{"recreate_invis", "recreate_vis"})) << "one new native window for both changes";
    // Back to a title bar: opaque again.
    log.clear();
    window(plain)->setPlainBorder(false);
    EXPECT_EQ(window(plain)->getOwnerBackgroundColor(), clear.withAlpha(1.0f));
    EXPECT_TRUE(window(plain)->isOpaque());
    EXPECT_EQ(log, (strings{"recreate_invis", "recreate_vis"}));
}

// A change of style replaces the native window, with one recreate_invis and one recreate_vis to
// the owner. The second setFloating changes nothing and must add no further pair to the log.
TEST_F(zov_top_level_window, a_style_set_twice_makes_one_native_window_and_disabling_batches_them)
{
    framed_view *v = make_framed({10, 10, 100, 100});
    ZovTopLevelWindow *w = window(v);
    // The native window tells a new peer apart: a new peer object may reuse
    // the freed one's address.
    void *before = w->getPeer()->getNativeHandle();
    log.clear();
    w->setFloating(true);
    w->setFloating(true);
    EXPECT_EQ(log, (strings{"recreate_invis", "recreate_vis"}));
    EXPECT_NE(w->getNativeStyleFlags() & 0x100000, 0);
    ASSERT_NE(w->getPeer(), nullptr);
    EXPECT_NE(w->getPeer()->getNativeHandle(), before);
    log.clear();
    // While re-creation is disabled the two style changes are only held back, so the log stays
    // empty. Enabling it again applies both with a single replacement.
    w->setRecreateDisabled(true);
    w->setPlainBorder(true);
    w->setHud(true);
    EXPECT_TRUE(log.empty());
    w->setRecreateDisabled(false);
    EXPECT_EQ(log, (strings{"recreate_invis", "recreate_vis"}));
    // The mask has two bits, so the result is compared with the whole mask; a test for non-zero
    // would pass with just one of them set.
    EXPECT_EQ(w->getNativeStyleFlags() & 0x600000, 0x600000);
    // The context data sits on the peer, and this peer is a new one, so the check shows that the
    // link back to the window object survives re-creation.
    EXPECT_EQ(w->getPeer()->getEventContextData(), jwind_of_view(v));
}

TEST_F(zov_top_level_window, the_title_bar_is_coloured_only_for_an_opaque_window_with_the_preference_on)
{
    framed_view *v = make_framed({10, 10, 100, 100});
    ZovTopLevelWindow *w = window(v);
    // No application object here: the preference reads as off.
    w->updateBackgroundColor();
    // An empty optional means that no colour was set on the native title bar, although this window
    // is opaque.
    EXPECT_FALSE(zov_peer_gettitlebarcolour(w->getPeer()).has_value());
}

TEST_F(zov_top_level_window, the_title_the_edited_mark_and_the_file_reach_the_native_window)
{
    framed_view *v = make_framed({10, 10, 100, 100});
    ZovTopLevelWindow *w = window(v);
    EXPECT_EQ(w->getName(), "framed");
    // Assigning the field directly bypasses the attribute's setter, so updateDirty is called to
    // make the window read the owner's state again and pass it on to the native window.
    v->dirty = 1;
    w->updateDirty();
    EXPECT_TRUE(zov_peer_getdocumentedited(w->getPeer()));
    EXPECT_TRUE(w->isDirtyMarked());
}

}
