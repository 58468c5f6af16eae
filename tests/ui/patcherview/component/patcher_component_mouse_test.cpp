// Who gets a click on a box: the object (locked views, command-clicks,
// auto-locked boxes, objects that ask for it) or the editor (selection).
// Events enter through the window's peer; the editor's flags (0x20) let
// views be unlocked.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/patcher_boxes.h"
#include "ui/newobj/jmessage.h"
#include "ui/newobj/jnewobj.h"
#include "app/object/zov_sched_settings.h"
#include "support/message_loop_wait.h"
#include "support/patcher_fixture.h"
#include "support/ui_box.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Shared by the box handlers and the key delegate, which have no other way to report to a test.
// SetUp empties it, and a test that loops over cases gets it emptied by its own SetUp call.
strings s_heard;

// The t_jbox has to stay the first member, because the object system uses a pointer to this struct
// as a pointer to the object itself.
struct mouse_box {
    t_jbox box;
    long wants; // answers "wantsunlockedinteraction" with this
};

// A box without a varname is reported as "?", so an event on an unexpected box still shows in the
// list.
std::string name_of(mouse_box *x)
{
    return jbox_get_varname(&x->box.b_ob) ? jbox_get_varname(&x->box.b_ob)->s_name : "?";
}

// "mousedown a 10 5 17": the message, the box, the point in the box, the modifiers.
template <const char *Name>
long box_mouse(mouse_box *x, t_object *, t_pt pt, long modifiers)
{
    // Rounding to whole numbers lets tests compare exact strings: a press at (20, 15) on a box at
    // (10, 10) is heard as "10 5".
    s_heard.push_back(std::string(Name) + " " + name_of(x) + " " + std::to_string(std::lround(pt.x)) + " " +
                      std::to_string(std::lround(pt.y)) + " " + std::to_string(modifiers));
    return 0;
}
// A template argument can't be a string literal, so the names are arrays at namespace scope. The
// same array registers the method and labels its line, which keeps the two from drifting apart.
constexpr char k_down[] = "mousedown", k_drag[] = "mousedrag", k_up[] = "mouseup", k_delta[] = "mousedragdelta";

// The answer comes from the box's own field, so one class serves both boxes that ask for clicks
// and boxes that leave them to the editor.
long box_wants(mouse_box *x, t_object *, t_pt, long)
{
    return x->wants;
}

void *box_new(t_symbol *s, long argc, t_atom *argv)
{
    return zov_test::ui_box_new<mouse_box>(s, argc, argv);
}

void box_free(mouse_box *x)
{
    jbox_free(&x->box);
}

void box_class()
{
    t_class *c =
        zov_test::ui_box_class("pmtest_box", sizeof(mouse_box), fn_cast<method>(box_new), fn_cast<method>(box_free));
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(box_mouse<k_down>), k_down, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouse<k_drag>), k_drag, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouse<k_up>), k_up, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouse<k_delta>), k_delta, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_wants), "wantsunlockedinteraction", ATOM_PRIVATE, 0);
    // Ties the attribute to the field's offset, so that setting "wants" on a box changes what
    // box_wants answers.
    class_addattr(c, attr_offset_new("wants", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(mouse_box, wants))));
    class_register(_sym_box, c);
    // A box that grows in both directions.
    t_class *g = class_new("pmtest_growbox", fn_cast<method>(box_new), fn_cast<method>(box_free), sizeof(mouse_box),
                           nullptr, ATOM_VARARGS, 0);
    // This class gets no mouse methods, so its boxes add nothing to s_heard. It shares the struct,
    // constructor and destructor of the first class and serves the sizing test.
    jbox_initclass(g, JBOX_GROWBOTH);
    class_register(_sym_box, g);
}

// Drives a real view through its window. A test makes boxes, calls show, sends input with mouse,
// click, press or type, and then reads s_heard, the selection or the boxes' rectangles. The input
// helpers need show to have run, since they go through the view's peer. Tests with a table of
// cases call TearDown and SetUp themselves to give each case a new patcher and view.
class patcher_component_mouse_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        jnewobj_initclass();
        jmessage_initclass();
        box_class();
    }
    void SetUp() override
    {
        s_heard.clear();
        // JUCE keeps the held keys in a static, so a modifier left by one test would reach the
        // next.
        juce::ModifierKeys::currentModifiers = {};
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (view) {
            // The order matters: the window goes first, then the view, then the patcher it shows.
            // Both pointers are cleared because tests call this in the middle of their loops and
            // the framework calls it again at the end.
            view->patchercomponent->removeFromDesktop();
            object_free(view);
            view = nullptr;
        }
        if (patcher)
            object_free(patcher);
        patcher = nullptr;
    }
    // The rectangle is given as "x y width height". The name becomes the varname, by which s_heard
    // and selected() refer to the box.
    t_object *box(const char *name, const char *rect, long wants = 0, const char *cls = "pmtest_box")
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        t_dictionary *d = zov_test::box_dictionary(
            {{"patching_rect", rect}, {"varname", name}, {"wants", std::to_string(wants)}});
        atom_setobj(av + 1, d);
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, S(cls), 2, av));
        // The dictionary only carries the arguments into the constructor; it stays the caller's
        // and is freed here.
        object_free(d);
        object_attr_setlong(b, S("wants"), wants);
        if (std::string(cls) == "pmtest_growbox")
            object_attr_setlong(b, S("growboth"), 1);
        return b;
    }
    // A shown view of 200 by 120 at (40, 40) of the screen.
    PatcherComponent *show(bool locked)
    {
        // Set before the view is made, so the view starts out locked or unlocked.
        object_attr_setlong(patcher, _sym_locked, locked ? 1 : 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        PatcherComponent *c = view->patchercomponent;
        patcherview_set_visible(&view->ob, 1);
        c->setBounds(40, 40, 200, 120);
        // Being on the desktop is what gives the component a peer, and the input helpers send
        // their events to it. Without window decoration, points given to the peer are points of
        // the view.
        c->addToDesktop(0);
        return c;
    }
    // The pointer at (x, y) of the view, the button down or not, with the keys held.
    void mouse(int x, int y, bool down, juce::ModifierKeys mods = {})
    {
        // The held keys go into the static state as well as into the event, so code that reads
        // either sees the same. The button is added only to the event's flags.
        juce::ModifierKeys::currentModifiers = mods;
        if (down)
            mods = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        // Each event is 500 ms after the last, so two calls of click press 1500 ms apart and don't
        // count as a double click.
        view->patchercomponent->getPeer()->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, juce::Point<float>(float(x), float(y)), mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 500);
    }
    void click(int x, int y, juce::ModifierKeys mods = {})
    {
        // The pointer first arrives with the button up, so the press begins on the box under it
        // and is not a drag from the last position.
        mouse(x, y, false, mods);
        mouse(x, y, true, mods);
        mouse(x, y, false, mods);
    }
    // Two clicks within the double-click time.
    void double_click(int x, int y)
    {
        click(x, y);
        // The second press follows the first release by 50 ms, which puts it 550 ms after the
        // first press instead of 1500. It needs no move before it, as the pointer is already
        // there.
        for (bool down : {true, false}) {
            juce::ModifierKeys mods = down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                           : juce::ModifierKeys();
            view->patchercomponent->getPeer()->handleMouseEvent(
                juce::MouseInputSource::InputSourceType::mouse, juce::Point<float>(float(x), float(y)), mods,
                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 50);
        }
    }
    // Keys to whatever has the focus, as the platform reports them.
    void type(const std::string &text)
    {
        // Unlike press, this doesn't take the keyboard focus first, so the letters reach the text
        // editor that a test has just opened.
        for (char ch : text)
            view->patchercomponent->getPeer()->handleKeyPress(juce::KeyPress(ch, {}, juce::juce_wchar(ch)));
    }
    void type_return()
    {
        view->patchercomponent->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    }
    // A box of a class the user types into, made as the patcher makes it.
    t_object *typed_box(const char *cls, const char *rect, const char *text)
    {
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", cls}, {"patching_rect", rect}, {"text", text}});
        // Goes through the patcher's own way of making objects, not the class constructor that box
        // uses. These boxes get no varname, so tests compare their pointers and don't call
        // selected().
        t_object *b = newobject_fromdictionary(patcher, d);
        object_free(d);
        return b;
    }
    // A press through the window, as the platform reports it.
    void press(int code, juce::ModifierKeys mods = {}, juce::juce_wchar ch = 0, bool repeat = false)
    {
        juce::ModifierKeys::currentModifiers = mods;
        // Moves the focus to the content component, so the view gets the key whatever had the
        // focus before. In the middle of typing it would take the focus from the editor; type and
        // type_return are for that.
        view->patchercomponent->getContentComponent()->grabKeyboardFocus();
        view->patchercomponent->getPeer()->handleKeyPress(juce::KeyPress(code, mods, ch).withNativeDetails(repeat, 0));
    }
    void release_keys()
    {
        juce::ModifierKeys::currentModifiers = {};
        // Only says that a key has changed and none is down; which key was released is left for
        // the view to work out.
        view->patchercomponent->getPeer()->handleKeyUpOrDown(false);
    }
    std::vector<double> rect_of(t_object *b) const { return zov_test::attr_numbers(b, "patching_rect"); }
    static std::string field_text(t_object *b)
    {
        char *text = nullptr;
        long size = 0;
        if (t_object *tf = jbox_get_textfield(b))
            object_method(tf, gensym("gettextptr"), &text, &size);
        return text ? text : "";
    }
    long unlocked_interaction() const { return object_attr_getlong(&view->ob, S("unlockedinteraction")); }
    // Names come in the order the view lists its selection, and the tests compare that order.
    // Every selected box must have a varname, because the name is read without a check.
    strings selected() const
    {
        strings out;
        for (t_object *b : view->patchercomponent->getSelectedBoxObjects())
            out.push_back(jbox_get_varname(b)->s_name);
        return out;
    }

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
    // Starts at the real clock and only moves forward. SetUp leaves it alone, so the cases of a
    // loop never send an event older than the one before.
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F(patcher_component_mouse_test, a_locked_click_goes_to_the_object_and_marks_the_gesture_as_its_own)
{
    box("a", "10 10 40 20");
    show(true);
    mouse(20, 15, false);
    mouse(20, 15, true, juce::ModifierKeys::shiftModifier);
    // The move before the press isn't heard, only the press: (20, 15) less the box's corner (10,
    // 10) gives 10 5. With the button down, the modifiers read 16 plain, 17 with command and 18
    // with shift.
    EXPECT_EQ(s_heard, (strings{"mousedown a 10 5 18"}));
    EXPECT_EQ(unlocked_interaction(), 1);
    mouse(24, 17, true, juce::ModifierKeys::shiftModifier);
    mouse(24, 17, false);
    // Shift is no longer held at the release, so "mouseup" reports 16 where the drag still had 18.
    EXPECT_EQ(s_heard, (strings{"mousedown a 10 5 18", "mousedrag a 14 7 18", "mouseup a 14 7 16"}));
    // The mark lasts from the press to the release, so it is read once in between and once after.
    EXPECT_EQ(unlocked_interaction(), 0);
    EXPECT_TRUE(selected().empty());
}

// Unlocked, a plain click selects; command operates the object unless it
// ignores clicks; an object that asks for clicks gets them and the selection
// goes.
TEST_F(patcher_component_mouse_test, unlocked_clicks_select_unless_command_or_the_object_asks)
{
    const juce::ModifierKeys command = juce::ModifierKeys::commandModifier;
    struct {
        const char *what;
        long ignoreclick, wants;
        juce::ModifierKeys mods;
        // "heard" is what box a receives and "selected" is what remains selected afterwards,
        // starting from "other".
        strings heard, selected;
    } cases[] = {
        {"plain", 0, 0, {}, {}, {"a"}},
        {"command", 0, 0, command, {"mousedown a 10 5 17", "mouseup a 10 5 17"}, {"other"}},
        {"command, ignoring clicks", 1, 0, command, {}, {"a"}},
        {"wants clicks", 0, 1, {}, {"mousedown a 10 5 16", "mouseup a 10 5 16"}, {}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        t_object *a = box("a", "10 10 40 20", c.wants);
        object_attr_setlong(a, S("ignoreclick"), c.ignoreclick);
        t_object *other = box("other", "100 10 40 20");
        PatcherComponent *pc = show(false);
        // With "other" selected beforehand the outcomes differ: command leaves it selected, a
        // plain click puts "a" in its place, and an object that wants the click empties the
        // selection.
        pc->getBoxSelection().selectOnly(pc->getBoxComponent(other));
        // Drops whatever was heard while the view was set up, so only the click counts.
        s_heard.clear();
        click(20, 15, c.mods);
        EXPECT_EQ(s_heard, c.heard) << c.what;
        EXPECT_EQ(selected(), c.selected) << c.what;
        EXPECT_EQ(unlocked_interaction(), 0) << c.what;
        // A box that took the click by asking for it is also the view's current use box
        // afterwards.
        if (c.wants) {
            EXPECT_EQ(pc->getCurrentUseBox(), pc->getBoxComponent(a)) << c.what;
        }
    }
}

TEST_F(patcher_component_mouse_test, shift_adds_at_the_press_and_removes_at_the_release)
{
    box("a", "10 10 40 20");
    box("b", "100 10 40 20");
    show(false);
    click(20, 15);
    EXPECT_EQ(selected(), (strings{"a"}));
    const juce::ModifierKeys shift = juce::ModifierKeys::shiftModifier;
    mouse(110, 15, false, shift);
    mouse(110, 15, true, shift);
    // "b" was not selected, so the press itself adds it. For "a", selected already, the press
    // changes nothing and the release takes it out.
    EXPECT_EQ(selected(), (strings{"a", "b"}));
    mouse(110, 15, false, shift); // added by this press: kept
    EXPECT_EQ(selected(), (strings{"a", "b"}));
    mouse(20, 15, false, shift);
    mouse(20, 15, true, shift);
    EXPECT_EQ(selected(), (strings{"a", "b"})); // removed only at the release
    mouse(20, 15, false, shift);
    EXPECT_EQ(selected(), (strings{"b"}));
    EXPECT_TRUE(s_heard.empty());
}

TEST_F(patcher_component_mouse_test, auto_locked_boxes_take_plain_clicks_on_their_body_while_unselected)
{
    box("a", "10 10 40 20");
    show(false);
    object_attr_setlong(&view->ob, S("autolockunselected"), 1);
    // Shift makes it an editing click: the box is selected and hears nothing, although it is
    // unselected and so auto-locked.
    click(20, 15, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(s_heard.empty());
    EXPECT_EQ(selected(), (strings{"a"}));
    // Selected, the box is edited again unless the view operates selected boxes.
    object_attr_setlong(&view->ob, S("operateselected"), 0);
    click(20, 15);
    EXPECT_TRUE(s_heard.empty());
    // Emptying the selection locks the box again, so the same click as before now reaches the
    // object and selects nothing.
    view->patchercomponent->deselectAll(PatcherComponent::selectionBoxes);
    click(20, 15);
    EXPECT_EQ(s_heard, (strings{"mousedown a 10 5 16", "mouseup a 10 5 16"}));
    EXPECT_TRUE(selected().empty());
}

// Arrows step by the grid size when "gridsnap" differs from shift, else by 1.
TEST_F(patcher_component_mouse_test, arrows_move_the_selected_boxes_by_the_grid_or_by_one)
{
    const juce::ModifierKeys shift = juce::ModifierKeys::shiftModifier;
    // The grid is 15. Without "gridsnap", a plain right arrow goes from 50 to 51 and a shifted
    // left arrow from 50 to 35. With it the roles swap: a plain down arrow goes from 40 to 55 and
    // a shifted up arrow from 40 to 39.
    struct {
        long gridsnap;
        int key;
        juce::ModifierKeys mods;
        std::vector<double> rect;
    } cases[] = {
        {0, juce::KeyPress::rightKey, {}, {51, 40, 40, 20}},
        {0, juce::KeyPress::leftKey, shift, {35, 40, 40, 20}},
        {1, juce::KeyPress::downKey, {}, {50, 55, 40, 20}},
        {1, juce::KeyPress::upKey, shift, {50, 39, 40, 20}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        t_object *a = box("a", "50 40 40 20");
        t_object *b = box("b", "100 80 40 20");
        const double grid[] = {15, 15};
        t_atom av[2];
        atom_setfloat(av, grid[0]);
        atom_setfloat(av + 1, grid[1]);
        // The grid size belongs to the patcher, while "gridsnap" below is set on the view.
        object_attr_setvalueof(patcher, S("gridsize"), 2, av);
        PatcherComponent *pc = show(false);
        object_attr_setlong(&view->ob, S("gridsnap"), c.gridsnap);
        pc->getBoxSelection().selectOnly(pc->getBoxComponent(a));
        press(c.key, c.mods);
        release_keys();
        EXPECT_EQ(rect_of(a), c.rect) << c.gridsnap << " " << c.key;
        EXPECT_EQ(rect_of(b), (std::vector<double>{100, 80, 40, 20})); // not selected: stays
    }
}

// Records what the view's key delegate hears.
struct key_delegate {
    // Has no state of its own; what it hears goes into s_heard.
    t_object ob;
};

long delegate_key(key_delegate *, t_object *, long code, long modifiers, long character)
{
    s_heard.push_back("key " + std::to_string(code) + " " + std::to_string(modifiers) + " " +
                      std::to_string(character));
    return 1;
}

// Records the key code alone, so the test doesn't depend on the modifiers or character passed with
// a release.
long delegate_keyup(key_delegate *, t_object *, long code, long, long)
{
    s_heard.push_back("keyup " + std::to_string(code));
    return 1;
}

TEST_F(patcher_component_mouse_test, a_locked_view_hands_keys_to_its_delegate_and_a_release_once)
{
    // Made once and kept for the whole process. The class isn't registered under a name, so the
    // object comes from object_alloc and not from a lookup by name.
    static t_class *c = [] {
        t_class *k = class_new("pmtest_delegate", nullptr, nullptr, sizeof(key_delegate), nullptr, 0);
        class_addmethod(k, fn_cast<method>(delegate_key), "key", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(delegate_keyup), "keyup", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *delegate = static_cast<t_object *>(object_alloc(c));
    show(true);
    object_attr_setobj(&view->ob, S("keydelegate"), delegate);
    press('a', {}, 'a');
    press('a', {}, 'a', true);
    release_keys();
    // The first release reports key 97; the second finds no key held and must add nothing.
    release_keys();
    // A repeated press differs from the first only by 512 in the modifiers.
    EXPECT_EQ(s_heard, (strings{"key 97 0 97", "key 97 512 97", "keyup 97"}));
    // TearDown frees the view after this test, so the delegate is detached first and the view
    // isn't left pointing at a freed object.
    object_attr_setobj(&view->ob, S("keydelegate"), nullptr);
    object_free(delegate);
}

// A drag moves the clicked box (and the selection) from where it began;
// shift keeps it on one axis while the other stays under 10.
TEST_F(patcher_component_mouse_test, a_drag_moves_the_selected_boxes_and_shift_holds_one_axis)
{
    const juce::ModifierKeys shift = juce::ModifierKeys::shiftModifier;
    struct {
        // The box starts at (10, 10). A drag by (30, 12) ends at (40, 22). With shift, (30, 8)
        // keeps y at 10 because 8 is under 10, and (4, 20) keeps x at 10 in the same way.
        int dx, dy;
        juce::ModifierKeys mods;
        std::vector<double> a, b;
    } cases[] = {
        {30, 12, {}, {40, 22, 40, 20}, {100, 80, 40, 20}},     // b not selected
        {30, 8, shift, {40, 10, 40, 20}, {100, 80, 40, 20}},   // the small y stays 0
        {4, 20, shift, {10, 30, 40, 20}, {100, 80, 40, 20}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        t_object *a = box("a", "10 10 40 20");
        t_object *b = box("b", "100 80 40 20");
        show(false);
        mouse(20, 15, false, c.mods);
        mouse(20, 15, true, c.mods);
        // The division drops fractions on the way, so 4 becomes 1, 2, 4, but the last step is
        // exact. The box is placed from where the drag began, so the uneven steps don't add up to
        // an error.
        for (int step = 1; step <= 3; ++step)
            mouse(20 + c.dx * step / 3, 15 + c.dy * step / 3, true, c.mods);
        mouse(20 + c.dx, 15 + c.dy, false, c.mods);
        EXPECT_EQ(rect_of(a), c.a) << c.dx << " " << c.dy;
        EXPECT_EQ(rect_of(b), c.b) << c.dx << " " << c.dy;
        EXPECT_EQ(selected(), (strings{"a"})) << "a move keeps the selection";
        EXPECT_TRUE(s_heard.empty());
    }
}

TEST_F(patcher_component_mouse_test, backspace_and_delete_remove_the_selected_boxes)
{
    for (int code : {juce::KeyPress::backspaceKey, juce::KeyPress::deleteKey}) {
        TearDown();
        SetUp();
        t_object *a = box("a", "10 10 40 20");
        t_object *b = box("b", "100 10 40 20");
        PatcherComponent *pc = show(false);
        // Made after the view is shown and never selected, so it must have a component in the view
        // and outlive the key press.
        t_object *kept = box("kept", "10 60 40 20");
        pc->getBoxSelection().selectOnly(pc->getBoxComponent(b));
        // Two boxes are selected, against the order they were made in; one key press has to remove
        // both and leave a count of 1.
        pc->getBoxSelection().addToSelection(pc->getBoxComponent(a));
        press(code);
        release_keys();
        EXPECT_EQ(jpatcher_get_count(patcher), 1) << code;
        EXPECT_NE(pc->getBoxComponent(kept), nullptr) << code;
        EXPECT_TRUE(selected().empty());
    }
}

// Object and message boxes are typed into in an unlocked view, begun by a
// double click, by a letter on the selected box (when typing edits it) or
// by Return; Return ends the typing, selects the box alone, and the
// patcher's controller takes the text as one undoable step.
TEST_F(patcher_component_mouse_test, object_and_message_boxes_are_typed_into_when_unlocked)
{
    enum way { double_click_on_it, letter, return_key };
    struct row {
        const char *cls;
        way begin;
    };
    const row rows[] = {{"newobj", double_click_on_it}, {"newobj", letter},        {"newobj", return_key},
                        {"message", double_click_on_it}, {"message", letter}, {"message", return_key}};
    // An application-wide setting, so its value is saved here and put back after each use.
    const bool typingEdits = zov_autoboxedit_get();
    for (const row &r : rows) {
        const std::string what = std::string(r.cls) + " " + std::to_string(r.begin);
        TearDown();
        SetUp();
        t_object *b = typed_box(r.cls, "10 10 80 20", "old");
        ASSERT_NE(b, nullptr) << what;
        PatcherComponent *pc = show(false);
        if (r.begin == double_click_on_it) {
            double_click(30, 20);
        } else {
            pc->getBoxSelection().selectOnly(pc->getBoxComponent(b));
            // On only for the letter case. Return is tried with the setting off, which shows that
            // it opens the editor without it.
            zov_autoboxedit_set(r.begin == letter);
            if (r.begin == letter)
                press('n', {}, 'n');
            else
                press(juce::KeyPress::returnKey);
            // Put back before the checks, so a failed one can't leave the setting changed for
            // other tests.
            zov_autoboxedit_set(typingEdits);
        }
        EXPECT_EQ(pc->getEditBox(), b) << what;
        // The letter that opens the editor is also its first character, so "n" is already there
        // and "ew" completes it. In each case the typed text replaces "old" and isn't added to it.
        type(r.begin == letter ? "ew" : "new");
        type_return();
        EXPECT_EQ(pc->getEditBox(), nullptr) << what;
        // The retyped box is the one selected.
        EXPECT_EQ(pc->getSelectedBoxObjects(), std::vector<t_object *>{b}) << what;
        EXPECT_EQ(field_text(b), "new") << what;
        t_object *controller = jpatcher_get_controller(patcher);
        // Stops the test here if there is no step to undo. The single undo below must then bring
        // back all of "old", however many keys were typed.
        ASSERT_EQ(jpatchercontroller_canundo(controller), 1) << what;
        jpatchercontroller_undo(controller);
        EXPECT_EQ(field_text(b), "old") << what;
    }
}

// A handle sizes its box from where the drag began; shift keeps the
// aspect, and a box without width stays finite.
TEST_F(patcher_component_mouse_test, a_sizing_handle_sizes_the_box_by_its_drag)
{
    const juce::ModifierKeys shift = juce::ModifierKeys::shiftModifier;
    struct {
        const char *cls, *rect;
        int position; // of the handle: 0 top-left, clockwise
        int dx, dy;
        juce::ModifierKeys mods;
        // Growing both ways, handle 4 dragged by (20, 10) makes 40 by 20 into 60 by 30. Handle 0
        // dragged by (4, 6) moves the corner to (14, 16) and leaves 36 by 14, with the far corner
        // still at (50, 30). An empty list means that only finite numbers are asked for.
        std::vector<double> sized;
    } cases[] = {
        // Growing in width only: the corners size the right or the left edge.
        {"pmtest_box", "10 10 40 20", 4, 20, 10, {}, {10, 10, 60, 20}},
        {"pmtest_box", "10 10 40 20", 0, 4, 6, {}, {14, 10, 36, 20}},
        {"pmtest_growbox", "10 10 40 20", 4, 20, 10, {}, {10, 10, 60, 30}},
        {"pmtest_growbox", "10 10 40 20", 0, 4, 6, {}, {14, 16, 36, 14}},
        // Shift keeps the aspect: the corner follows the diagonal.
        {"pmtest_growbox", "10 10 40 20", 4, 20, 0, shift, {10, 10, 60, 30}},
        // Nothing to keep the aspect of (the handles lie on each other):
        // whichever is taken, the rectangle stays finite.
        {"pmtest_growbox", "10 10 0 20", 4, 20, 6, shift, {}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        t_object *a = box("a", c.rect, 0, c.cls);
        PatcherComponent *pc = show(false);
        pc->getBoxSelection().selectOnly(pc->getBoxComponent(a));
        // The handle's centre is found in canvas coordinates, then taken through the content
        // component into the view's own, which is what mouse expects.
        const t_rect h = BoxSizingComponent::getBoundsCanvasRelativeForBox(pc->getBoxComponent(a), c.position);
        const juce::Point<double> content = pc->canvasToContent({h.x + h.width / 2, h.y + h.height / 2});
        const juce::Point<int> at = pc->getLocalPoint(pc->getContentComponent(), content.toFloat()).roundToInt();
        mouse(at.x, at.y, false, c.mods);
        mouse(at.x, at.y, true, c.mods);
        // A stop halfway: since the size is worked out from the start of the drag, this step must
        // not add to the final one.
        mouse(at.x + c.dx / 2, at.y + c.dy / 2, true, c.mods);
        mouse(at.x + c.dx, at.y + c.dy, true, c.mods);
        mouse(at.x + c.dx, at.y + c.dy, false, c.mods);
        if (c.sized.empty()) {
            for (double v : rect_of(a))
                EXPECT_TRUE(std::isfinite(v)) << c.rect;
        } else {
            EXPECT_EQ(rect_of(a), c.sized) << c.cls << " " << c.rect << " at " << c.position;
        }
        // Pressing a handle is neither a click on the box nor on the empty canvas, so the
        // selection stays and the object hears nothing.
        EXPECT_EQ(selected(), (strings{"a"}));
        EXPECT_TRUE(s_heard.empty());
    }
}

// Shift while sizing a one-line box scales its font with the height; let go
// of shift and the font is back at its start size.
TEST_F(patcher_component_mouse_test, shift_sizing_a_text_box_scales_its_font_and_releasing_shift_restores_it)
{
    t_object *m = typed_box("message", "10 10 60 22", "hi");
    ASSERT_NE(m, nullptr);
    PatcherComponent *pc = show(false);
    pc->getBoxSelection().selectOnly(pc->getBoxComponent(m));
    // Font and height are read from the finished box, not assumed, because the last checks want
    // exactly these values back.
    const double font = jbox_get_fontsize(m);
    const double height = rect_of(m)[3];
    const t_rect h = BoxSizingComponent::getBoundsCanvasRelativeForBox(pc->getBoxComponent(m), 4);
    const juce::Point<double> content = pc->canvasToContent({h.x + h.width / 2, h.y + h.height / 2});
    const juce::Point<int> at = pc->getLocalPoint(pc->getContentComponent(), content.toFloat()).roundToInt();
    const juce::ModifierKeys shift = juce::ModifierKeys::shiftModifier;
    mouse(at.x, at.y, false);
    mouse(at.x, at.y, true, shift);
    mouse(at.x + 10, at.y, true, shift);
    mouse(at.x + 30, at.y, true, shift);
    // 30 more on a width of 60 is a factor of 1.5; asking for 1.3 leaves room for rounding of the
    // font size.
    EXPECT_GT(jbox_get_fontsize(m), font * 1.3);
    EXPECT_GT(rect_of(m)[3], height * 1.3);
    // The same drag goes on without shift, so the font and height must return in the middle of the
    // gesture, before the button is up.
    mouse(at.x + 31, at.y, true);
    EXPECT_EQ(jbox_get_fontsize(m), font);
    EXPECT_EQ(rect_of(m)[3], height);
    mouse(at.x + 31, at.y, false);
    // The width still follows the pointer: 60 plus the 31 dragged.
    EXPECT_EQ(rect_of(m)[2], 91);
}

// A box that takes drags as deltas gets the whole movement of the real
// pointer, in component pixels, while the pointer itself stays where the
// press began (the X pointer moves here, not the window's peer).
TEST_F(patcher_component_mouse_test, drag_deltas_add_up_to_the_real_pointer_movement)
{
    t_object *a = box("a", "10 10 40 20");
    // Asks for "mousedragdelta" messages; the view is locked so that the press goes to the object.
    object_attr_setchar(a, S("mousedragdelta"), 1);
    PatcherComponent *pc = show(true);
    // The events come from the X server and not from a direct call, so the message loop has to run
    // for a while after each command.
    auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(60); };
    auto xdotool = [&](const std::string &args) {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
        pump();
    };
    const juce::Point<int> start = pc->localPointToGlobal(juce::Point<int>(20, 15));
    xdotool("mousemove " + std::to_string(start.x) + " " + std::to_string(start.y));
    xdotool("mousedown 1");
    // Four moves of (3, 10) make (12, 40). The sum is checked and not the single messages, so it
    // doesn't matter how the movement is divided among them.
    for (int i = 0; i < 4; ++i)
        xdotool("mousemove_relative -- 3 10");
    xdotool("mouseup 1");
    double dx = 0, dy = 0;
    // Keeps only the lines that begin with the delta message for "a"; the press and release are in
    // the same list.
    for (const std::string &line : s_heard)
        if (line.rfind("mousedragdelta a ", 0) == 0) {
            int x = 0, y = 0;
            std::sscanf(line.c_str(), "mousedragdelta a %d %d", &x, &y);
            dx += x;
            dy += y;
        }
    EXPECT_EQ(dx, 12);
    EXPECT_EQ(dy, 40);
    const juce::Point<float> now = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    EXPECT_LT(now.getDistanceFrom(start.toFloat()), 2.0f) << "the pointer stays at the press";
}

// A drag that moves a box is one undo step that puts it back; a move
// cancelled midway puts it back at once and leaves no step.
TEST_F(patcher_component_mouse_test, a_move_is_undone_as_one_step_and_a_cancelled_one_leaves_none)
{
    t_object *a = box("a", "10 10 40 20");
    PatcherComponent *pc = show(false);
    t_object *controller = jpatcher_get_controller(patcher);
    mouse(20, 15, false);
    mouse(20, 15, true);
    mouse(30, 20, true);
    mouse(50, 35, true);
    mouse(50, 35, false);
    // From (20, 15) to (50, 35) is a move by (30, 20), which takes the box from (10, 10) to (40,
    // 30). Two drag events led there, yet one undo must take it all back.
    EXPECT_EQ(rect_of(a), (std::vector<double>{40, 30, 40, 20}));
    ASSERT_EQ(jpatchercontroller_canundo(controller), 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Move box");
    jpatchercontroller_undo(controller);
    EXPECT_EQ(rect_of(a), (std::vector<double>{10, 10, 40, 20}));

    // Redone so that the cancelled move below starts with a step already on the undo list, which
    // it must not change.
    jpatchercontroller_redo(controller);
    EXPECT_EQ(rect_of(a), (std::vector<double>{40, 30, 40, 20}));
    pc->getBoxSelection().selectOnly(pc->getBoxComponent(a));
    // Taken just before the move, to be compared once it is cancelled.
    const long steps = jpatchercontroller_canundo(controller);
    pc->beginMoveSelectedBoxes(true);
    pc->moveBoxes(25, 5);
    EXPECT_EQ(rect_of(a), (std::vector<double>{65, 35, 40, 20}));
    // Passing true cancels: the box returns from (65, 35) to (40, 30). The scrolling test passes
    // false and keeps the move.
    pc->endMoveBoxes(true);
    EXPECT_EQ(rect_of(a), (std::vector<double>{40, 30, 40, 20}));
    EXPECT_EQ(jpatchercontroller_canundo(controller), steps);
    // Cancelling must also close the transaction the move opened, not just put the boxes back.
    EXPECT_EQ(jpatchercontroller_insidetransaction(controller), 0);
}

// Boxes moved out of sight are scrolled into it when the move ends; a move
// that stays in sight leaves the view where it is.
TEST_F(patcher_component_mouse_test, a_move_that_ends_out_of_sight_scrolls_the_boxes_into_view)
{
    struct {
        double dx, dy;
        bool scrolls;
    } cases[] = {{40, 30, false}, {600, 400, true}};
    // The view is 200 by 120. A move by (40, 30) leaves the box within it at (50, 40), while (600,
    // 400) puts it at (610, 410), far outside.
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        t_object *a = box("a", "10 10 40 20");
        PatcherComponent *pc = show(false);
        pc->getBoxSelection().selectOnly(pc->getBoxComponent(a));
        const juce::Rectangle<double> before = pc->getVisibleCanvasRect();
        pc->beginMoveSelectedBoxes(true);
        pc->moveBoxes(c.dx, c.dy);
        pc->endMoveBoxes(false);
        const juce::Rectangle<double> moved(10 + c.dx, 10 + c.dy, 40, 20);
        // Waits for the scroll, which need not be finished when endMoveBoxes returns, and wants
        // the whole box in sight, not just a part.
        if (c.scrolls)
            EXPECT_TRUE(zov_test::pump_until([&] { return pc->getVisibleCanvasRect().contains(moved); }))
                << pc->getVisibleCanvasRect().toString();
        else {
            // Runs what has been posted first, so a scroll that was wrongly asked for would have
            // happened before the positions are compared.
            ASSERT_TRUE(zov_test::pump_posted());
            EXPECT_EQ(pc->getVisibleCanvasRect().getPosition(), before.getPosition());
        }
    }
}

}
