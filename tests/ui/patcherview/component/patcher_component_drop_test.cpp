// The patcher component as drop target: snapping of drop points to boxes
// (with guides) and to the grid, the modifier keys' effect on snapping,
// drops reaching the patcher in canvas units, and the tooltips of locked
// views. The patcher class gets a test receiver's drag methods. Views are
// the editor's (flags 0x20), so they may be unlocked.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/dragdrop/jdrag_record.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/message_loop_wait.h"
#include "support/search_path.h"
#include "zov/jbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Shared by the two handlers below and the tests. SetUp empties it, and a test that makes a second
// drop empties it again, so that its wait cannot end on the first drop's entry.
strings s_log;

// Returning 1 takes the drag. The action is added to the drag here, while the patcher is being
// asked, and not at the drop.
long patcher_acceptsdrag(t_object *, t_object *drag, void *)
{
    s_log.push_back("acceptsdrag");
    jdrag_add(drag, nullptr, S("testaction"), "x", nullptr);
    return 1;
}

// The coordinates arrive as integers, so the log holds whole canvas units: a drop at 10.5, 15.5 is
// written as "dragdrop 10 15".
void patcher_dragdrop(t_object *, t_object *, void *, void *, t_atom_long x, t_atom_long y)
{
    s_log.push_back("dragdrop " + std::to_string(x) + " " + std::to_string(y));
}

// Each test gets its own patcher, opens views on it with view(), and turns canvas points into
// mouse points with at(). Tests of a drop then read s_log to see what reached the patcher.
class patcher_component_drop_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        // getenv returns null when the variable is unset, and the path is then taken from the
        // current directory.
        const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
        zov_test::search_path_set({std::string(bin ? bin : ".") + "/tests/fixtures/externals"});
    }
    void SetUp() override
    {
        s_log.clear();
        // The toolkit keeps the modifiers in one static for the whole process, so keys set by an
        // earlier test would still count as held here.
        juce::ModifierKeys::currentModifiers = {};
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        set_floats(patcher, "editing_bgcolor", {0.95, 0.95, 1, 1});
        set_floats(patcher, "locked_bgcolor", {0.85, 0.85, 0.85, 1});
        // The patchers of these tests take every drag.
        static const bool added = [this] {
            // Methods belong to the class and not to the object, so adding them once, through the
            // first patcher made, serves the patchers of later tests as well.
            t_class *c = object_class(patcher);
            // The cast hides the handler's signature from the compiler. If the parameters of
            // either handler change, nothing here reports a mismatch with the way it is called.
            class_addmethod(c, fn_cast<method>(patcher_acceptsdrag), "acceptsdrag", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(patcher_dragdrop), "dragdrop", ATOM_PRIVATE, 0);
            return true;
        }();
        (void)added;
    }
    void TearDown() override
    {
        // SetUp covers just the tests of this fixture; clearing here as well keeps a held key from
        // reaching tests of other fixtures in the same process.
        juce::ModifierKeys::currentModifiers = {};
        object_free(patcher);
        jdrag_new();
    }
    static void set_floats(t_object *o, const char *attr, std::vector<double> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_attr_setvalueof(o, S(attr), static_cast<long>(av.size()), av.data());
    }
    // The box is made from text, and "more" is pasted on after the rectangle as further
    // attributes, such as "@hint front". A value with a space needs its own quotes inside that
    // text.
    t_object *rect_box(double x, double y, double w, double h, const std::string &more = "")
    {
        return newobject_sprintf(patcher, "@zovclass zovtestrect @patching_rect %g %g %g %g %s", x, y, w, h,
                                 more.c_str());
    }
    t_patcherview *view(bool locked, int width = 200, int height = 150)
    {
        // The lock is set on the patcher before the view exists, so the view is created on a
        // patcher already in that state.
        object_attr_setlong(patcher, _sym_locked, locked ? 1 : 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        auto *v = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        v->patchercomponent->setBounds(0, 0, width, height);
        return v;
    }
    static PatcherComponent *pc(t_patcherview *v) { return v->patchercomponent; }
    // The component point of a canvas point.
    static juce::Point<int> at(t_patcherview *v, double cx, double cy)
    {
        // Two conversions are needed: canvas to content component, then content to the patcher
        // component, which takes in scrolling. The result is rounded to a whole pixel, as mouse
        // positions are.
        const juce::Point<double> c = pc(v)->canvasToContent({cx, cy});
        return pc(v)->getLocalPoint(pc(v)->getContentComponent(), c.toFloat()).roundToInt();
    }
    static juce::Point<double> canvas(t_patcherview *v, juce::Point<int> p)
    {
        // The inverse of at(). The point is already local to the patcher component, so that
        // component is also passed as the one the point is relative to.
        return pc(v)->componentPositionToCanvas(pc(v), p.toFloat());
    }
    // An internal drag of one item of the role.
    juce::DragAndDropTarget::SourceDetails details(const char *role, juce::Point<int> p)
    {
        // The description string carries what is dragged, and no source component is given. Any
        // role other than "color" makes a url drag.
        if (std::string(role) == "color")
            return {juce::String(jdrag_color_tostring(S(""), 0, S(""), 0, 1, 0, 0, 1)), nullptr, p};
        return {juce::String(jdrag_url_tostring("https://example.org/")), nullptr, p};
    }
    // The order is grid, then objects: (v, 0, 1) snaps to boxes and not to the grid. The flags are
    // set on the view, not on the patcher.
    static void set_view_flags(t_patcherview *v, long gridsnap, long objects)
    {
        object_attr_setlong(&v->ob, S("gridsnap"), gridsnap);
        object_attr_setlong(&v->ob, S("snaptoobjects"), objects);
    }

    t_object *patcher = nullptr;
};

TEST_F(patcher_component_drop_test, a_drop_near_a_left_edge_snaps_to_it_with_a_guide)
{
    rect_box(50, 20, 40, 20);
    t_patcherview *v = view(false);
    set_view_flags(v, 0, 1);
    auto d = details("url", at(v, 52, 90));
    // The snapped point comes back through p; d keeps the place where the mouse was.
    juce::Point<int> p = d.localPosition;
    pc(v)->itemSnapDragPosition(d, p);
    // x moves 2 units, from 52 to the box's left edge at 50. y stays at 90, far from the box,
    // which spans 20 to 40.
    EXPECT_EQ(canvas(v, p), (juce::Point<double>(50, 90)));
    ASSERT_NE(pc(v)->getVerticalGuide(), nullptr);
    EXPECT_EQ(pc(v)->getHorizontalGuide(), nullptr);
    // The guide is 1 wide and runs from the top of the box at 20 down to the drop at 90, hence the
    // height of 70.
    EXPECT_EQ(pc(v)->getVerticalGuide()->getTargetBoundsCanvasRelative(),
              (juce::Rectangle<double>(50, 20, 1, 70)));
    EXPECT_EQ(pc(v)->getVerticalGuide()->getParentComponent(), pc(v)->getToolsLayer());
    pc(v)->itemDragExit(d);
    EXPECT_EQ(pc(v)->getVerticalGuide(), nullptr);

    // Too far: no snap, and nothing for the grid with grid snapping off.
    d = details("url", at(v, 56, 90));
    // p still holds the snapped point of the first drag, so it has to be loaded again. At 56 the
    // drop is 6 units from the edge, against 2 before.
    p = d.localPosition;
    pc(v)->itemSnapDragPosition(d, p);
    EXPECT_EQ(canvas(v, p), (juce::Point<double>(56, 90)));
    EXPECT_EQ(pc(v)->getVerticalGuide(), nullptr);
}

TEST_F(patcher_component_drop_test, colours_and_locked_views_never_snap)
{
    rect_box(50, 20, 40, 20);
    for (bool locked : {false, true}) {
        t_patcherview *v = view(locked);
        set_view_flags(v, 1, 1);
        for (const char *role : {"color", "url"}) {
            // A url over an unlocked view is the one combination that may snap: 52 is as near the
            // edge at 50 as in the test above. The other three must leave the point alone.
            if (!locked && std::string(role) == "url")
                continue;
            auto d = details(role, at(v, 52, 91));
            juce::Point<int> p = d.localPosition;
            pc(v)->itemSnapDragPosition(d, p);
            EXPECT_EQ(p, d.localPosition) << role << locked;
            EXPECT_EQ(pc(v)->getVerticalGuide(), nullptr);
        }
        object_free(v);
    }
}

TEST_F(patcher_component_drop_test, modifier_keys_change_the_snapping)
{
    t_patcherview *v = view(false);
    using M = juce::ModifierKeys;
    // g and o are the view's grid and object flags, mods the key held, grid and objects the
    // expected outcome. In the option rows grid comes out flipped and objects takes the old grid
    // flag: 1, 0 becomes off, on. Command flips objects, and with both flags on it turns the grid
    // off too.
    const struct {
        long g, o;
        int mods;
        bool grid, objects;
    } cases[] = {
        {0, 0, 0, false, false},
        {0, 0, M::altModifier, true, false},
        {0, 0, M::commandModifier, false, true},
        {1, 0, 0, true, false},
        {1, 1, M::commandModifier, false, false},
        {1, 0, M::altModifier, false, true},
        {0, 1, M::altModifier, true, false},
    };
    for (const auto &c : cases) {
        set_view_flags(v, c.g, c.o);
        // Writing the static stands in for holding the key; getEffectiveSnapSettings is then
        // called with no key event.
        M::currentModifiers = M(c.mods);
        bool grid = false, objects = false;
        pc(v)->getEffectiveSnapSettings(grid, objects);
        EXPECT_EQ(grid, c.grid) << c.g << c.o << c.mods;
        EXPECT_EQ(objects, c.objects) << c.g << c.o << c.mods;
    }
}

TEST_F(patcher_component_drop_test, the_option_latch_holds_until_option_is_released)
{
    t_patcherview *v = view(false);
    set_view_flags(v, 1, 0);
    using M = juce::ModifierKeys;
    bool grid = false, objects = false;
    // The latch is set by hand. While it is on, a held option key does not invert the settings, so
    // grid stays on as the view's flag says.
    pc(v)->snapOptionLatch = true;
    M::currentModifiers = M(M::altModifier);
    pc(v)->getEffectiveSnapSettings(grid, objects);
    EXPECT_TRUE(grid); // not inverted
    EXPECT_TRUE(pc(v)->snapOptionLatch);
    M::currentModifiers = M();
    // The latch is cleared inside this call, when it finds option up. Without a call between
    // release and the next press, the latch would still be on and the last check would see no
    // inversion.
    pc(v)->getEffectiveSnapSettings(grid, objects);
    EXPECT_FALSE(pc(v)->snapOptionLatch);
    M::currentModifiers = M(M::altModifier);
    pc(v)->getEffectiveSnapSettings(grid, objects);
    EXPECT_FALSE(grid); // inverted again

    // Moving one selected box with shift held never snaps.
    t_object *b = rect_box(10, 10, 20, 20);
    {
        t_atom selected;
        atom_setobj(&selected, b);
        pc(v)->setSelectedBoxes(1, &selected);
    }
    // Set by hand in place of a real move. The view's grid flag is still 1, so the false grid
    // below comes from the move with shift held and not from the flags.
    pc(v)->movingBoxes = true;
    M::currentModifiers = M(M::shiftModifier);
    pc(v)->getEffectiveSnapSettings(grid, objects);
    EXPECT_FALSE(grid);
    EXPECT_FALSE(objects);
    pc(v)->movingBoxes = false;
}

TEST_F(patcher_component_drop_test, drops_reach_the_patcher_in_canvas_units)
{
    t_patcherview *v = view(false, 200, 150);
    set_view_flags(v, 0, 0);
    ASSERT_TRUE(pc(v)->ZoomTo(2.0, {0, 0}));
    // Zooming may scroll the view, so the position is set back and the bounds updated before at()
    // is used to find the canvas origin in pixels.
    pc(v)->getViewport()->setViewPosition(0, 0);
    pc(v)->doUpdateBounds(true, true);
    const juce::StringArray files{"/tmp/zov-none.txt"};
    ASSERT_TRUE(pc(v)->isInterestedInFileDrag(files));
    // At zoom 2, 10 pixels from the canvas origin are 5 canvas units, which gives "dragdrop 5 5".
    const juce::Point<int> ten = at(v, 0, 0) + juce::Point<int>(10, 10);
    pc(v)->filesDropped(files, ten.x, ten.y);
    ASSERT_FALSE(s_log.empty());
    EXPECT_EQ(s_log.back(), "dragdrop 5 5");

    s_log.clear();
    // 21 and 31 pixels are 10.5 and 15.5 units at zoom 2, odd on purpose so that truncating and
    // rounding give different results.
    const auto d = details("url", at(v, 0, 0) + juce::Point<int>(21, 31));
    ASSERT_TRUE(pc(v)->isInterestedInDragSource(d));
    pc(v)->itemDropped(d);
    EXPECT_EQ(s_log.back(), "dragdrop 10 15"); // truncated toward zero
    // The menu opens at the screen point of the drop.
    int sx = 0, sy = 0;
    // The expected point is that of the truncated 10, 15. At zoom 2 this lies 20, 30 pixels from
    // the origin, one pixel short of the mouse in each direction.
    pc(v)->canvasToScreen(10, 15, sx, sy);
    EXPECT_EQ(zov_dragdrop::drag_existing()->globalPoint[0], sx);
    EXPECT_EQ(zov_dragdrop::drag_existing()->globalPoint[1], sy);
}

TEST_F(patcher_component_drop_test, files_and_text_from_other_programs_reach_the_patcher)
{
    rect_box(100, 100, 30, 30); // a box elsewhere takes no part
    t_patcherview *v = view(false, 200, 150);
    set_view_flags(v, 0, 0);
    pc(v)->setTopLeftPosition(40, 40);
    // A component has a peer once it is on the desktop, and the drags below are handed to that
    // peer as the system would do it.
    pc(v)->addToDesktop(0);
    pc(v)->setVisible(true);
    juce::ComponentPeer *peer = pc(v)->getPeer();
    ASSERT_NE(peer, nullptr);
    juce::ComponentPeer::DragInfo files;
    files.files = {"/tmp/zov-none-c.txt"};
    // Drag positions are relative to the window, so the window's place at 40, 40 does not enter
    // into it.
    files.position = at(v, 30, 40);
    EXPECT_TRUE(peer->handleDragMove(files));
    EXPECT_TRUE(peer->handleDragDrop(files));
    // The toolkit delivers the drop from the message loop.
    zov_test::pump_until([] { return !s_log.empty() && s_log.back().rfind("dragdrop", 0) == 0; }, 3000);
    ASSERT_FALSE(s_log.empty());
    EXPECT_EQ(s_log.back(), "dragdrop 30 40");

    // Without this the second wait would end at once on the "dragdrop 30 40" entry.
    s_log.clear();
    juce::ComponentPeer::DragInfo text;
    text.text = "object:metro";
    text.position = at(v, 50, 60);
    EXPECT_TRUE(peer->handleDragMove(text));
    EXPECT_TRUE(peer->handleDragDrop(text));
    zov_test::pump_until([] { return !s_log.empty() && s_log.back().rfind("dragdrop", 0) == 0; }, 3000);
    ASSERT_FALSE(s_log.empty());
    EXPECT_EQ(s_log.back(), "dragdrop 50 60");
    // The plain text "object:metro" has become a drag with the role "object".
    EXPECT_EQ(jdrag_matchdragrole(&zov_dragdrop::drag_existing()->ob, S("object"), 0), 1);
    pc(v)->removeFromDesktop();
}

TEST_F(patcher_component_drop_test, a_drag_inside_the_program_is_dropped_on_the_patcher)
{
    t_patcherview *v = view(false, 200, 150);
    set_view_flags(v, 0, 0);
    pc(v)->setTopLeftPosition(40, 40);
    pc(v)->addToDesktop(0);
    pc(v)->setVisible(true);
    juce::ComponentPeer *peer = pc(v)->getPeer();
    ASSERT_NE(peer, nullptr);
    juce::int64 time = juce::Time::currentTimeMillis();
    // Feeds the window one mouse event. Each gets a later time than the one before, and a held
    // button is expressed through the modifiers.
    auto mouse = [&](int x, int y, bool down) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, juce::Point<float>(float(x), float(y)),
                               down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               ++time);
    };
    mouse(20, 20, false);
    mouse(20, 20, true);
    // The pointer is placed, pressed and then moved. startDragging needs a mouse source with its
    // button down, so it has to come after these events and before the release.
    mouse(26, 26, true);
    juce::Component *source = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    ASSERT_NE(source, nullptr);
    const juce::String description(jdrag_url_tostring("https://example.org/inside"));
    // The empty image lets the toolkit make a picture of the source itself, and false keeps the
    // drag within the program's own windows.
    pc(v)->startDragging(description, source, juce::ScaledImage(), false);
    ASSERT_TRUE(pc(v)->isDragAndDropActive());
    mouse(60, 70, true);
    mouse(62, 72, true);
    zov_test::pump_for(50);
    mouse(62, 72, false);
    zov_test::pump_until([] { return !s_log.empty() && s_log.back().rfind("dragdrop", 0) == 0; }, 3000);
    ASSERT_FALSE(s_log.empty());
    // The patcher was asked before anything was dropped on it.
    EXPECT_EQ(s_log.front(), "acceptsdrag");
    // The expected text is worked out from the release point, with int() cutting off fractions as
    // the drop does.
    const juce::Point<double> q = canvas(v, {62, 72});
    EXPECT_EQ(s_log.back(), "dragdrop " + std::to_string(int(q.x)) + " " + std::to_string(int(q.y)));
    // The drag can outlast the drop for a moment, so its end is awaited before the window goes
    // away.
    zov_test::pump_until([&] { return !pc(v)->isDragAndDropActive(); }, 3000);
    pc(v)->removeFromDesktop();
}

TEST_F(patcher_component_drop_test, the_guides_of_a_snapped_drop)
{
    rect_box(20, 20, 40, 20);
    rect_box(110, 60, 40, 20);
    t_patcherview *v = view(false, 180, 120);
    set_view_flags(v, 0, 1);
    // 22 is near the left edge of the first box at 20, and 62 near the top of the second at 60, so
    // each direction gets its guide from a different box.
    auto d = details("url", at(v, 22, 62));
    pc(v)->itemDragMove(d);
    ASSERT_NE(pc(v)->getVerticalGuide(), nullptr);
    ASSERT_NE(pc(v)->getHorizontalGuide(), nullptr);
    // The picture has to be taken before the drop, which removes both guides.
    const juce::Image picture = pc(v)->createComponentSnapshot(pc(v)->getLocalBounds(), false);
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/patcherview/golden"), "drop_guides");
    pc(v)->itemDropped(d);
    EXPECT_EQ(pc(v)->getVerticalGuide(), nullptr);
    EXPECT_EQ(pc(v)->getHorizontalGuide(), nullptr);
}

TEST_F(patcher_component_drop_test, locked_views_show_the_hint_of_the_box_under_the_mouse)
{
    rect_box(20, 20, 80, 60, "@background 1 @hint \"the back\"");
    rect_box(40, 30, 30, 30); // in front, without a hint
    rect_box(120, 20, 30, 30, "@hint front");
    t_patcherview *v = view(true);
    pc(v)->setTopLeftPosition(60, 60);
    pc(v)->addToDesktop(0);
    pc(v)->setVisible(true);
    // Moves the toolkit's main mouse to a canvas point and waits, for up to two seconds, until
    // that position is reported back, since getTooltip is given no point of its own.
    auto mouse = [&](double cx, double cy) {
        const juce::Point<int> s = pc(v)->localPointToGlobal(at(v, cx, cy));
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(s.toFloat());
        zov_test::pump_until([&] {
            return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == s;
        }, 2000);
    };
    // This point lies in both overlapping boxes. The front one has no hint, so the hint of the box
    // behind it shows.
    mouse(50, 40);
    EXPECT_EQ(pc(v)->getTooltip(), "the back");
    mouse(130, 30);
    EXPECT_EQ(pc(v)->getTooltip(), "front");
    EXPECT_EQ(pc(v)->getDelayBeforeTipAppears(), 0);
    // Outside the three boxes there is no hint to show.
    mouse(170, 120);
    EXPECT_EQ(pc(v)->getTooltip(), "");

    // The tip as the tooltip window draws it.
    mouse(130, 30);
    const juce::String tip = pc(v)->getTooltip();
    ASSERT_EQ(tip, "front");
    juce::LookAndFeel &look = juce::LookAndFeel::getDefaultLookAndFeel();
    const juce::Rectangle<int> bounds = look.getTooltipBounds(tip, {0, 0}, {0, 0, 400, 300});
    juce::Image picture(juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        // The inner block ends the drawing context before the picture is compared, so that pending
        // drawing is finished.
        juce::Graphics g(picture);
        look.drawTooltip(g, tip, bounds.getWidth(), bounds.getHeight());
    }
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/patcherview/golden"),
                                    "box_hint_tooltip");

    // Unlocked, boxes give their own tooltips.
    object_attr_setlong(&v->ob, _sym_locked, 0);
    // The same point gave "front" while the view was locked.
    mouse(130, 30);
    EXPECT_EQ(pc(v)->getTooltip(), "");
    pc(v)->removeFromDesktop();
}

}
