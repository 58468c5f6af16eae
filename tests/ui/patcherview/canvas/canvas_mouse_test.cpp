// The canvas under the pointer: the rubber band (boxes, cords with option,
// shift toggling), clicks that deselect, the window-size outline, hand and
// automatic scrolling, zoom steps and pinches, and the double click that
// opens a new object box. Gestures enter through the window's peer.
#include "tests/ui/patcherview/shown_view_support.h"

#include "core/object/interfaces/zov_core_init.h"
#include "patcher/record/jpatcher_views.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/component/patcher_content_component.h"
#include "ui/text/textfield_component.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;
using mods = juce::ModifierKeys;

t_symbol *S(const char *s)
{
    return gensym(s);
}

double s_now = 0;
double fake_clock()
{
    return s_now;
}

class canvas_mouse_test : public zov_test::shown_view_test {
protected:
    static void SetUpTestSuite()
    {
        shown_view_test::SetUpTestSuite();
        jnewobj_initclass();
    }
    void SetUp() override
    {
        shown_view_test::SetUp();
        mods::currentModifiers = {};
        s_now = 100000;
        PatcherComponent::canvasClock = fake_clock;
    }
    void mouse(float x, float y, bool down, mods m = {}, int ms = 500) { shown_view_test::mouse(x, y, down, m, ms); }
    // Press at `from`, drag in steps to `to` and, unless kept, release there.
    void drag(juce::Point<float> from, juce::Point<float> to, mods m = {}, bool release = true)
    {
        mouse(from.x, from.y, false, m);
        mouse(from.x, from.y, true, m);
        for (int step = 1; step <= 4; ++step)
            mouse(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4, true, m, 20);
        if (release)
            mouse(to.x, to.y, false, m, 20);
    }
    std::vector<t_object *> selected_boxes() const { return pc(v)->getSelectedBoxObjects(); }
    std::vector<t_object *> selected_cords() const { return pc(v)->getSelectedCordObjects(); }
    static std::vector<double> numbers(t_object *o, const char *attr) { return zov_test::attr_numbers(o, attr); }
};

// Boxes touching the band are selected, whichever way it is drawn; a band one
// pixel wide still touches; the box's margin does not count.
TEST_F(canvas_mouse_test, the_band_selects_the_boxes_it_touches_in_any_direction)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "120 20 40 20");
    t_object *far = box("vdt_box", "20 140 40 20");
    const std::vector<t_object *> ab{a, b}, just_a{a}, none{};
    struct {
        const char *what;
        juce::Point<float> from, to;
        const std::vector<t_object *> &chosen;
    } cases[] = {
        {"down right", {10, 10}, {130, 30}, ab},
        {"up left", {130, 55}, {10, 10}, ab},
        {"up right", {10, 55}, {130, 10}, ab},
        {"one pixel wide", {59, 5}, {59, 25}, just_a},
        {"inside the margin only", {62, 5}, {62, 60}, none},
        {"between the boxes", {70, 5}, {110, 60}, none},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        show();
        drag(c.from, c.to);
        EXPECT_EQ(selected_boxes().size(), c.chosen.size()) << c.what;
        for (t_object *o : c.chosen)
            EXPECT_TRUE(pc(v)->getBoxComponent(o)->isSelected()) << c.what;
        EXPECT_FALSE(pc(v)->getBoxComponent(far)->isSelected()) << c.what;
        EXPECT_FALSE(pc(v)->isRubberBandActive()) << c.what;
    }
}

// With shift the band flips what it touches against the selection it began
// with; the rest of that selection stays. A plain band replaces it.
TEST_F(canvas_mouse_test, shift_flips_the_touched_boxes_against_the_selection_at_the_start)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "120 20 40 20");
    t_object *c = box("vdt_box", "20 140 40 20");
    for (bool shift : {true, false}) {
        TearDown();
        SetUp();
        show();
        select_boxes(v, {a, c});
        drag({10, 10}, {130, 30}, shift ? mods(mods::shiftModifier) : mods());
        const std::vector<t_object *> expected = shift ? std::vector<t_object *>{b, c} : std::vector<t_object *>{a, b};
        EXPECT_EQ(selected_boxes().size(), 2u) << shift;
        for (t_object *o : expected)
            EXPECT_TRUE(pc(v)->getBoxComponent(o)->isSelected()) << shift;
    }
}

// A band released with command frames the boxes it selected for scaling;
// the next press on the canvas changes the selection and the frame goes.
TEST_F(canvas_mouse_test, a_command_band_frames_the_boxes_it_selected)
{
    box("vdt_box", "20 20 40 20");
    box("vdt_box", "120 20 40 20");
    PatcherComponent *c = show();
    const mods command = mods::commandModifier;
    drag({10, 10}, {170, 50}, command);
    ASSERT_TRUE(c->isScaleActive());
    EXPECT_EQ(c->getBoxScaling()->getSpan().width, 140);
    drag({10, 60}, {70, 5}, command);
    ASSERT_TRUE(c->isScaleActive());
    EXPECT_EQ(c->getBoxScaling()->getSpan().width, 40);
    drag({10, 10}, {170, 50});
    EXPECT_FALSE(c->isScaleActive()) << "without command";
}

// Cords join the band with option, never in presentation; background boxes
// only while the patcher leaves its background unlocked.
TEST_F(canvas_mouse_test, option_adds_cords_and_a_locked_background_keeps_its_boxes)
{
    struct {
        const char *what;
        mods m;
        bool presentation, bglocked;
        size_t boxes, cords;
    } cases[] = {
        {"plain", {}, false, false, 3, 0},
        {"option", mods::altModifier, false, false, 3, 1},
        {"option in presentation", mods::altModifier, true, false, 3, 0},
        {"locked background", {}, false, true, 2, 0},
    };
    t_object *a = box("vdt_box", "20 20 40 20", {{"presentation", "1"}});
    t_object *b = box("vdt_box", "60 80 40 20", {{"presentation", "1"}});
    box("vdt_box", "120 20 40 20", {{"background", "1"}, {"presentation", "1"}});
    connect(a, 0, b, 0);
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        object_attr_setlong(patcher.patcher(), S("bglocked"), c.bglocked);
        show();
        if (c.presentation)
            object_attr_setlong(v, S("presentation"), 1);
        drag({5, 5}, {200, 150}, c.m);
        EXPECT_EQ(selected_boxes().size(), c.boxes) << c.what;
        EXPECT_EQ(selected_cords().size(), c.cords) << c.what;
    }
}

// A click on the empty canvas deselects boxes and cords; shift keeps both.
TEST_F(canvas_mouse_test, a_click_on_the_canvas_deselects_unless_shift_is_held)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "60 100 40 20");
    t_object *cord = connect(a, 0, b, 0);
    for (bool shift : {false, true}) {
        TearDown();
        SetUp();
        show();
        select_boxes(v, {a});
        select_cords(v, {cord});
        const mods m = shift ? mods(mods::shiftModifier) : mods();
        mouse(200, 150, false, m);
        mouse(200, 150, true, m);
        mouse(200, 150, false, m);
        EXPECT_EQ(selected_boxes().size(), shift ? 1u : 0u) << shift;
        EXPECT_EQ(selected_cords().size(), shift ? 1u : 0u) << shift;
    }
}

// Dragging the outline's right edge or bottom sizes the patcher's "openrect"
// in one undo step, never below 5.
TEST_F(canvas_mouse_test, the_window_size_outline_follows_the_drag_down_to_five)
{
    struct {
        juce::Point<float> from, to;
        std::vector<double> rect;
    } cases[] = {
        {{150, 50}, {180, 70}, {0, 0, 180, 100}},
        {{100, 101}, {130, 121}, {0, 0, 150, 120}},
        {{150, 50}, {-20, 50}, {0, 0, 5, 100}},
        {{151, 99}, {161, 89}, {0, 0, 160, 90}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        object_attr_setparse(patcher.patcher(), S("openrect"), "0 0 150 100");
        show(false, 400, 300);
        drag(c.from, c.to);
        EXPECT_EQ(numbers(patcher.patcher(), "openrect"), c.rect) << c.from.x << " " << c.from.y;
        t_object *controller = jpatcher_get_controller(patcher.patcher());
        EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Change Initial Window Position");
    }
}

// An owner that keeps the height: the outline is the device width by
// height, and its right edge sizes "devicewidth" alone.
struct height_keeper {
    t_object ob;
};

void keep_height(height_keeper *, long *, long *height)
{
    *height = 0;
}

TEST_F(canvas_mouse_test, an_owner_keeping_the_height_makes_the_outline_size_the_device_width)
{
    static t_class *c = [] {
        t_class *k = class_new("cmtest_heightkeeper", nullptr, nullptr, sizeof(height_keeper), nullptr, 0);
        class_addmethod(k, fn_cast<method>(keep_height), "cansizeopenrect", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *owner = static_cast<t_object *>(object_alloc(c));
    object_attr_setparse(patcher.patcher(), S("openrect"), "0 0 150 100");
    object_attr_setfloat(patcher.patcher(), S("devicewidth"), 200);
    object_attr_setfloat(patcher.patcher(), S("deviceheight"), 120);
    show(false, 400, 300);
    object_attr_setobj(v, S("owner"), owner);
    drag({200, 60}, {240, 90});
    EXPECT_EQ(object_attr_getfloat(patcher.patcher(), S("devicewidth")), 240);
    EXPECT_EQ(numbers(patcher.patcher(), "openrect"), (std::vector<double>{0, 0, 150, 100}));
    t_object *controller = jpatcher_get_controller(patcher.patcher());
    EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Change Device Width");
    object_attr_setobj(v, S("owner"), nullptr);
    object_free(owner);
}

// Shift and command scroll the view with the drag, locked or not, and
// select nothing.
TEST_F(canvas_mouse_test, shift_command_drags_scroll_the_view_by_hand)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    box("vdt_box", "700 500 40 20");
    for (bool locked : {false, true}) {
        TearDown();
        SetUp();
        PatcherComponent *c = show(locked);
        c->getViewport()->setViewPosition(100, 80);
        select_boxes(v, {a});
        drag({150, 100}, {120, 90}, mods(mods::shiftModifier | mods::commandModifier));
        EXPECT_EQ(c->getViewport()->getViewPosition(), juce::Point<int>(130, 90)) << locked;
        if (!locked) {
            EXPECT_EQ(selected_boxes().size(), 1u) << "kept";
        }
    }
}

// Outside the visible area less a pixel a drag steps the view towards the
// pointer, at most once every 15 ms, by 6 to 15 pixels.
TEST_F(canvas_mouse_test, a_drag_outside_the_visible_area_scrolls_towards_it)
{
    box("vdt_box", "1000 800 40 20");
    struct {
        const char *what;
        float x, y; // from the viewport's middle
        juce::Point<int> step;
    } cases[] = {
        {"well inside", 0, 0, {0, 0}},
        {"a pixel inside the left", -1, 0, {-6, 0}},
        {"two hundred out to the right", 1, 0, {15, 0}},
        {"far above", 0, -1, {0, -15}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        PatcherComponent *pc = show();
        PatcherViewport *vp = pc->getViewport();
        vp->setViewPosition(300, 300);
        const float w = float(vp->getViewWidth()), h = float(vp->getViewHeight());
        const float x = c.x < 0 ? 1 : c.x > 0 ? w + 200 : w / 2;
        const float y = c.y < 0 ? -300 : h / 2;
        mouse(w / 2, h / 2, false);
        mouse(w / 2, h / 2, true);
        mouse(x, y, true, {}, 20);
        EXPECT_EQ(vp->getViewPosition(), juce::Point<int>(300, 300) + c.step) << c.what;
        s_now += 10; // too soon: no step
        mouse(x + 1, y, true, {}, 10);
        EXPECT_EQ(vp->getViewPosition(), juce::Point<int>(300, 300) + c.step) << c.what;
        s_now += 10;
        mouse(x, y, true, {}, 10);
        EXPECT_EQ(vp->getViewPosition(), juce::Point<int>(300, 300) + c.step * 2) << c.what;
        mouse(x, y, false, {}, 10);
    }
}

// Steps through the table of zooms, from inside and outside it.
TEST_F(canvas_mouse_test, zoom_steps_go_through_the_table)
{
    struct {
        double from;
        long in;
        double to;
    } cases[] = {
        {1.0, 1, 1.25}, {1.24, 1, 1.25}, {1.25, 1, 1.5}, {1.0, 0, 0.75}, {0.75, 0, 0.5},  {0.3, 0, 0.25},
        {0.25, 0, 0.25}, {3.0, 1, 4.0},  {3.5, 1, 4.0},  {3.5, 0, 3.0},  {4.0, 1, 4.0},   {0.2, 1, 0.25},
        {0.2, 0, 0.2},  {4.5, 0, 4.0},  {4.5, 1, 4.5},
    };
    show();
    for (const auto &c : cases) {
        patcherview_set_zoomfactor(v, c.from);
        patcherview_zoom_aroundpoint(v, c.in, nullptr, 0);
        EXPECT_NEAR(patcherview_get_zoomfactor(v), c.to, 1e-9) << c.from << (c.in ? " in" : " out");
    }
    // Outside the editors (the player's flags) neither steps nor factors apply.
    const unsigned int flags = s_zov_target_flags.load();
    s_zov_target_flags = 6;
    patcherview_set_zoomfactor(v, 1.0);
    patcherview_zoom_aroundpoint(v, 1, nullptr, 0);
    patcherview_zoom_aroundpoint(v, 0, nullptr, 2.0);
    s_zov_target_flags = flags;
    EXPECT_NEAR(patcherview_get_zoomfactor(v), 1.0, 1e-9);
}

juce::MouseEvent magnify_event(juce::Component *on, juce::Point<float> at)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            on, on, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 0, false);
}

// A pinch scales the zoom, snapped near halves, keeping the point under the
// pointer; a pinch within a second goes on from the last unsnapped zoom.
TEST_F(canvas_mouse_test, a_pinch_zooms_about_the_pointer_and_snaps_near_halves)
{
    struct {
        float scale;
        double wait, zoom;
    } steps[] = {
        {1.49f, 5000, 1.49}, // not near a half
        {1.02f, 500, 1.5},   // 1.5198 snaps
        {1.0f, 1500, 1.5},   // a new pinch starts from the view's zoom
        {0.5f, 1500, 0.75},
    };
    box("vdt_box", "1200 900 40 20"); // room to scroll at every zoom
    PatcherComponent *c = show();
    c->getViewport()->setViewPosition(200, 200);
    juce::Component *content = c->getContentComponent();
    for (const auto &s : steps) {
        s_now += s.wait;
        // The pointer at (120, 60) of the view.
        const juce::Point<float> pointer(120, 60);
        const juce::Point<float> at = content->getLocalPoint(c, pointer);
        const juce::Point<double> before = c->contentToCanvas(at.toDouble());
        content->mouseMagnify(magnify_event(content, at), s.scale);
        EXPECT_NEAR(patcherview_get_zoomfactor(v), s.zoom, 1e-9) << s.scale;
        const juce::Point<double> after = c->contentToCanvas(content->getLocalPoint(c, pointer).toDouble());
        EXPECT_NEAR(after.x, before.x, 1.0) << s.scale;
        EXPECT_NEAR(after.y, before.y, 1.0) << s.scale;
    }
    // Locked: nothing.
    patcherview_set_locked(v, 1);
    s_now += 2000;
    content->mouseMagnify(magnify_event(content, {120, 60}), 2.0f);
    EXPECT_NEAR(patcherview_get_zoomfactor(v), 0.75, 1e-9);
}

// A double click on the empty canvas opens an empty object box at the
// point, selected and being edited; not in a locked view, not with a key held.
TEST_F(canvas_mouse_test, a_double_click_on_the_canvas_opens_a_new_object_box_there)
{
    struct {
        bool locked;
        mods m;
        long made;
    } cases[] = {{true, {}, 0}, {false, mods::shiftModifier, 0}, {false, {}, 1}};
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        show(c.locked);
        const long before = jpatcher_get_count(patcher.patcher());
        mouse(70, 50, false, c.m);
        mouse(70, 50, true, c.m, 10);
        mouse(70, 50, false, c.m, 10);
        mouse(70, 50, true, c.m, 10);
        mouse(70, 50, false, c.m, 10);
        ASSERT_EQ(jpatcher_get_count(patcher.patcher()), before + c.made) << c.locked;
        if (!c.made)
            continue;
        t_object *made = jpatcher_get_lastobject(patcher.patcher());
        EXPECT_EQ(object_classname(jbox_get_object(made)), S("newobj"));
        const std::vector<double> r = numbers(made, "patching_rect");
        ASSERT_GE(r.size(), 2u);
        EXPECT_EQ(std::vector<double>(r.begin(), r.begin() + 2), (std::vector<double>{70, 50}));
        // Opened for typing: its editor runs, and editing leaves nothing selected.
        EXPECT_EQ(pc(v)->getEditBox(), made);
        BoxComponent *b = pc(v)->getBoxComponent(made);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->getTextField(), nullptr);
        EXPECT_NE(b->getTextField()->getEditor(), nullptr);
        EXPECT_TRUE(selected_boxes().empty());
    }
}

// The band over two boxes and a cord, option held: boxes and cord selected.
TEST_F(canvas_mouse_test, picture_of_a_rubber_band_over_boxes_and_a_cord)
{
    t_object *a = box("vdt_box", "30 20 40 20");
    t_object *b = box("vdt_box", "100 90 40 20");
    box("vdt_box", "200 30 40 20");
    connect(a, 0, b, 0);
    PatcherComponent *c = show(false, 300, 160);
    drag({20, 10}, {160, 130}, mods::altModifier, false);
    ASSERT_TRUE(c->isRubberBandActive());
    zov_test::expect_matches_golden(c->createComponentSnapshot(c->getLocalBounds(), false), goldens(),
                                    "canvas_rubber_band");
    mouse(160, 130, false, mods::altModifier, 20);
}


strings s_hover;

struct hover_listener {
    t_object ob;
};

template <const char *Name>
void hover_heard(hover_listener *, t_object *object, t_object *view)
{
    s_hover.push_back(std::string(Name) + (object ? " object" : " null") + (view ? " view" : " null"));
}
constexpr char k_enter[] = "boxmouseenter", k_leave[] = "boxmouseleave";

// A patcher shown inside a box: the pointer entering and leaving it tells
// the box listeners of the patcher around, with the box's object and that view.
TEST_F(canvas_mouse_test, the_pointer_over_an_embedded_view_tells_the_box_listeners_around)
{
    static t_class *c = [] {
        t_class *k = class_new("cmtest_hover", nullptr, nullptr, sizeof(hover_listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(hover_heard<k_enter>), k_enter, ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(hover_heard<k_leave>), k_leave, ATOM_PRIVATE, 0);
        return k;
    }();
    s_hover.clear();
    auto *listener = static_cast<t_object *>(object_alloc(c));
    t_object *holder = box("vdt_box", "40 40 120 80");
    jpatcher_addboxlistener(patcher.patcher(), listener);
    PatcherComponent *outer = show(true);
    auto *inner_patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    t_atom av[2];
    atom_setobj(av, inner_patcher);
    atom_setsym(av + 1, S(""));
    auto *inner = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
    BoxComponent *bc = outer->getBoxComponent(holder);
    inner->patchercomponent->setBounds(10, 10, 100, 60);
    bc->setContainedComponent(inner->patchercomponent, false);
    mouse(10, 10, false);
    mouse(90, 80, false);
    mouse(250, 180, false);
    // The holder's own mouse listener hears the pointer in its child too.
    EXPECT_EQ(s_hover, (strings{"boxmouseenter object view", "boxmouseenter object view", "boxmouseleave object view",
                                "boxmouseleave object view"}));
    bc->releaseContainedComponent();
    object_free(&inner->ob);
    object_free(inner_patcher);
    jpatcher_removeboxlistener(patcher.patcher(), listener);
    object_free(listener);
}

}
