// The box menus on screen: the circle menu opened at the box's left edge
// tells the view which enumerated item is under the pointer and when it
// leaves; a popup click on an inlet opens the inlet menu when the patcher
// wants quick reference; the round button that the pointer brings up over
// a box's left edge opens the circle menu and goes. The menus are answered
// by keys.
#include "tests/ui/menu/menu_typing.h"
#include "tests/ui/patcherview/view_drawing_support.h"
#include "ui/patcherview/boxmenus/post_circular_menu.h"

#include "app/interface/jmenu_records.h"
#include "ui/editing/hittest.h"
#include "zov/dictionary_text.h"
#include "zov/jmenu.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;
// Both chosen and track append here, one line a call, and SetUp empties it. Tests compare the
// whole vector, so the order and number of calls matter as well as the text.
strings s_heard;

// The separator takes index 1 like any entry, so "two" is reported as 2 although it is the second
// item that can be chosen. The image and shortcut outputs are left as the caller set them.
void enum_items(t_object *, t_symbol *, t_object *, long *count, t_symbol ***items, void **, void **, void **data,
                long *keep)
{
    const std::vector<const char *> names = {"one", "-", "two"};
    *count = static_cast<long>(names.size());
    *items = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_symbol *) * names.size())));
    for (size_t i = 0; i < names.size(); ++i)
        (*items)[i] = gensym(names[i]);
    *data = nullptr;
    *keep = 0;
}

// Receives both bmc_pick and bmc_inlet, so the line begins with the message name. The first atom
// is the item's index; the second, its text, is read only when it was sent. Choosing "two" gives
// "bmc_pick 2 two".
void chosen(t_object *, t_symbol *s, long ac, t_atom *av)
{
    s_heard.push_back(std::string(s->s_name) + " " + std::to_string(atom_getlong(av)) + " " +
                      (ac > 1 ? atom_getsym(av + 1)->s_name : ""));
}

// (message, box) when the pointer leaves the tracked item, with the item's
// text and index while it is over one.
void track(t_object *, t_symbol *message, t_object *box, const char *text, void *index)
{
    std::string line = std::string("track ") + message->s_name + (box ? " box" : " null");
    // The index comes packed in the pointer argument and is turned back into a number. Over the
    // first item the line is "track bmc_pick box one 0"; when the pointer leaves there is no text
    // and it stops at "box".
    if (text)
        line += std::string(" ") + text + " " + std::to_string(reinterpret_cast<long>(index));
    s_heard.push_back(line);
}

class box_menu_callers_test : public zov_test::view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        // The base goes first, since the lookup below needs the view class to be there. The
        // methods are added to that shared class and not to one view, so they outlast each test.
        view_drawing_test::SetUpTestSuite();
        t_class *c = class_findbyname(_sym_nobox, gensym("patcherview"));
        class_addmethod(c, fn_cast<method>(enum_items), "bmc_enum", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(chosen), "bmc_pick", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(track), "enumitemtrack", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(chosen), "bmc_inlet", ATOM_VARARGS, 0);
        // Both menus fill from bmc_enum but send different messages, so the name in s_heard shows
        // which menu was opened: bmc_pick for the circle menu, bmc_inlet for the inlet menu.
        t_dictionary *d = dictionary_fromjson(
            "{ \"commands\" : [ { \"message\" : \"bmc_pick\", \"label\" : \"Pick\", \"target\" : \"owner\", \"enummsg\" : \"bmc_enum\" },"
            " { \"message\" : \"bmc_inlet\", \"label\" : \"Inlet\", \"target\" : \"owner\", \"enummsg\" : \"bmc_enum\" } ],"
            " \"menus\" : [ { \"id\" : \"modifymenu\", \"label\" : \"M\", \"commands\" : [ \"bmc_pick\" ] },"
            " { \"id\" : \"boxinletmenu\", \"label\" : \"I\", \"commands\" : [ \"bmc_inlet\" ] } ] }");
        ASSERT_NE(d, nullptr);
        jmenu_interface_fromdictionary(d);
        object_free(d);
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        s_heard.clear();
        s_holder.hold();
    }

    // The shower has to open the menu; the keys then answer it. Down steps to the next item that
    // can be chosen and return picks it, so one down and a return choose "one".
    static void typing(std::vector<int> keys, const std::function<void()> &shower)
    {
        zov_test::type_into_menu(std::move(keys), shower);
    }
    static void TearDownTestSuite() { s_holder.release(); }
    static inline zov_test::menu_focus_holder s_holder;
    // p is in c's coordinates and serves as both the current and the mouse-down position. The
    // event counts as one click without a drag, and is used for plain moves too.
    static juce::MouseEvent click(juce::Component *c, juce::Point<float> p, juce::ModifierKeys mods)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0, 0, 0, 0, 0, c, c,
                                juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
    }
    // A pointer move over the box at a canvas point dx right of its left
    // edge, level with its middle; the patcher component's answer.
    static bool move(t_object *v, BoxComponent *b, double dx, juce::ModifierKeys mods = {})
    {
        // The offset is measured on the canvas, then goes through the content component's
        // coordinates to the box's own, because the event must carry a position local to its
        // component.
        const juce::Rectangle<double> t = b->getTargetBoundsCanvasRelative();
        const juce::Point<double> at = pc(v)->canvasToContent({t.getX() + dx, t.getCentreY()});
        const juce::Point<float> local = b->getLocalPoint(pc(v)->getContentComponent(), at.toFloat());
        return pc(v)->mouseMove(click(b, local, mods), b);
    }
    static t_object *button_box(t_object *v)
    {
        // Null covers a missing button and a button without a box, so one comparison tells both
        // that a button is there and whose it is.
        InspectorButtonComponent *button = pc(v)->getInspectorButton();
        return button && button->getBox() ? button->getBox()->box : nullptr;
    }
};

// dx 9 lies over the inlet-menu button, 30 in the box's body.
TEST_F(box_menu_callers_test, the_pointer_over_a_box_left_edge_brings_the_inspector_button_in_an_unlocked_view)
{
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    const auto alt = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    const auto command = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    struct row {
        const char *name;
        double dx;
        juce::ModifierKeys mods;
        int selected; // boxes selected before the move
        bool shown;
    };
    // The button needs the pointer near the edge, none of shift, option or command, and at most
    // one selected box.
    for (const row &r : {row{"over the button", 9, {}, 0, true}, row{"one selected", 9, {}, 1, true},
                         row{"in the body", 30, {}, 0, false}, row{"shift", 9, shift, 0, false},
                         row{"option", 9, alt, 0, false}, row{"command", 9, command, 0, false},
                         row{"two selected", 9, {}, 2, false}}) {
        t_object *a = box("vdt_box", "40 40 60 20");
        t_object *b = box("vdt_box", "40 100 60 20");
        t_object *v = view(false);
        std::vector<t_object *> selected = {a, b};
        // Cuts the list to its first entries: 0 leaves none, 1 leaves the box under the pointer, 2
        // keeps both.
        selected.resize(static_cast<size_t>(r.selected));
        select_boxes(v, selected);
        move(v, bc(v, a), r.dx, r.mods);
        EXPECT_EQ(button_box(v), r.shown ? a : nullptr) << r.name;
        if (r.shown) {
            // The button sits on the tools layer and not inside the box, so the box carries a
            // property as the mark that it has one.
            EXPECT_TRUE(bc(v, a)->getProperties().contains(InspectorButtonComponent::PROP_INSPECTORBUTTON)) << r.name;
            EXPECT_EQ(pc(v)->getInspectorButton()->getParentComponent(), pc(v)->getToolsLayer()) << r.name;
        }
        object_free(a);
        object_free(b);
    }
}

TEST_F(box_menu_callers_test, the_inspector_button_follows_the_pointer_and_goes_with_its_box)
{
    t_object *a = box("vdt_box", "40 40 60 20");
    t_object *b = box("vdt_box", "40 100 60 20");
    t_object *v = view(false);
    move(v, bc(v, a), 9);
    InspectorButtonComponent *first = pc(v)->getInspectorButton();
    move(v, bc(v, a), 10);
    EXPECT_EQ(pc(v)->getInspectorButton(), first); // kept while over the same box
    move(v, bc(v, b), 9);
    EXPECT_EQ(button_box(v), b);
    EXPECT_FALSE(bc(v, a)->getProperties().contains(InspectorButtonComponent::PROP_INSPECTORBUTTON));
    move(v, bc(v, b), 30);
    EXPECT_EQ(pc(v)->getInspectorButton(), nullptr);
    move(v, bc(v, b), 9);
    // Freed while its button is up: the button refers to the box, so it must not outlive it.
    object_free(b);
    EXPECT_EQ(pc(v)->getInspectorButton(), nullptr);
}

// Leaving the box for the empty canvas takes the button away; in a locked
// view too, where the popup modifier brought it.
TEST_F(box_menu_callers_test, the_pointer_on_the_empty_canvas_takes_the_inspector_button_away)
{
    for (bool locked : {false, true}) {
        t_object *a = box("vdt_box", "40 40 60 20");
        t_object *v = view(locked);
        move(v, bc(v, a), 9, locked ? juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier) : juce::ModifierKeys());
        ASSERT_EQ(button_box(v), a) << locked;
        juce::Component *content = pc(v)->getContentComponent();
        // The box ends at 100 across and 60 down, so this canvas point is over no box, and the
        // move is sent without one.
        const juce::Point<float> empty = pc(v)->canvasToContent({200, 200}).toFloat();
        pc(v)->mouseMove(click(content, empty, {}));
        EXPECT_EQ(pc(v)->getInspectorButton(), nullptr) << locked;
        object_free(a);
    }
}

TEST_F(box_menu_callers_test, escape_takes_the_inspector_button_away_first)
{
    t_object *b = box("vdt_box", "40 40 60 20");
    t_object *v = view(false);
    move(v, bc(v, b), 9);
    ASSERT_NE(pc(v)->getInspectorButton(), nullptr);
    EXPECT_TRUE(pc(v)->keyPressedFromContentComponent(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(pc(v)->getInspectorButton(), nullptr);
    EXPECT_FALSE(bc(v, b)->getProperties().contains(InspectorButtonComponent::PROP_INSPECTORBUTTON));
}

TEST_F(box_menu_callers_test, locking_or_presenting_the_view_takes_the_inspector_button_away)
{
    struct row {
        const char *name;
        t_zov_err (*set)(t_object *, char);
    } rows[] = {{"locked", patcherview_set_locked}, {"presentation", patcherview_set_presentation}};
    for (const row &r : rows) {
        t_object *b = box("vdt_box", "40 40 60 20");
        t_object *v = view(false);
        move(v, bc(v, b), 9);
        ASSERT_NE(pc(v)->getInspectorButton(), nullptr) << r.name;
        r.set(v, 1);
        EXPECT_EQ(pc(v)->getInspectorButton(), nullptr) << r.name;
        EXPECT_FALSE(bc(v, b)->getProperties().contains(InspectorButtonComponent::PROP_INSPECTORBUTTON)) << r.name;
        r.set(v, 0);
        object_free(b);
    }
}

TEST_F(box_menu_callers_test, a_locked_view_shows_the_inspector_button_only_with_the_popup_modifier)
{
    t_object *a = box("vdt_box", "40 40 60 20");
    t_object *v = view(true);
    const auto popup = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    // Of these four moves only the one that makes the button answers false. A move without the
    // modifier, a repeat over the button and a move into the body answer true, and the last takes
    // the button away.
    EXPECT_TRUE(move(v, bc(v, a), 9));
    EXPECT_EQ(pc(v)->getInspectorButton(), nullptr);
    EXPECT_FALSE(move(v, bc(v, a), 9, popup)); // made now
    EXPECT_EQ(button_box(v), a);
    EXPECT_TRUE(move(v, bc(v, a), 9, popup)); // already there
    EXPECT_TRUE(move(v, bc(v, a), 30, popup));
    EXPECT_EQ(pc(v)->getInspectorButton(), nullptr);
}

TEST_F(box_menu_callers_test, pressing_the_inspector_button_opens_the_circle_menu_and_the_button_goes)
{
    t_object *b = box("vdt_box", "40 40 60 20");
    t_object *v = view(false);
    move(v, bc(v, b), 9);
    InspectorButtonComponent *button = pc(v)->getInspectorButton();
    ASSERT_NE(button, nullptr);
    const juce::MouseEvent e = click(button, {9, 9}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    // The press opens the menu and takes the button away, so the pointer is not used again and the
    // checks below ask the view afresh.
    typing({juce::KeyPress::downKey, juce::KeyPress::returnKey}, [&] { button->mouseDown(e); });
    // The leave line comes before the choice, so tracking has ended by the time the message is
    // sent.
    EXPECT_EQ(s_heard, (strings{"track bmc_pick box one 0", "track bmc_pick box", "bmc_pick 0 one"}));
    EXPECT_EQ(pc(v)->getInspectorButton(), nullptr);
    EXPECT_FALSE(bc(v, b)->getProperties().contains(InspectorButtonComponent::PROP_INSPECTORBUTTON));
}

TEST_F(box_menu_callers_test, the_circle_menu_tracks_enumerated_items_and_sends_the_chosen_one)
{
    t_object *b = box("vdt_box", "40 40 60 20");
    t_object *v = view(false);
    typing({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey},
           [&] { pc(v)->showCircleMenuFor(bc(v, b)); });
    // The second down passes over the separator, from index 0 to 2. No leave line comes between
    // the two items, just one at the end before the message.
    EXPECT_EQ(s_heard, (strings{"track bmc_pick box one 0", "track bmc_pick box two 2", "track bmc_pick box",
                                "bmc_pick 2 two"}));
}

// (A patcher of boxes always wants quick reference.)
TEST_F(box_menu_callers_test, a_popup_click_on_an_inlet_opens_the_inlet_menu)
{
    t_object *b = box("vdt_box", "40 40 60 20");
    t_object *v = view(false);
    BoxComponent *component = bc(v, b);
    const juce::MouseEvent e = click(component, {9, 8}, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    typing({juce::KeyPress::downKey, juce::KeyPress::returnKey}, [&] {
        // The hit is handed in as inlet 0 instead of being found from the position. The release
        // belongs to the same shower, so the whole click is made.
        pc(v)->mouseDown(e, component, HITTEST_INLET, 0, false, false);
        pc(v)->mouseUp(e, component);
    });
    // The tracking method is on the view here too, yet the inlet menu sends just the choice.
    EXPECT_EQ(s_heard, strings{"bmc_inlet 0 one"});
    // The press was on an inlet, yet it must leave no patch line pending.
    EXPECT_FALSE(pc(v)->hasPendingLines());
}

}
