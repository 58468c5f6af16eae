// The results list: prefixed requests made once, rows painted from what the
// controller answers, clicks, the preview circle, drags and type-to-select.
#include "browsers/window/results.h"
#include "browsers/window/results_component.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/viewcommands/view_commands.h"

#include "app/ui/theme_colour.h"
#include "support/interface_colours.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace patcherview_detail;
using namespace zov_browsers;

namespace {

// A controller without a database: rows by name, every request recorded.
struct test_controller {
    // First member, so the struct and its ob have the same address, as the casts and the s_thing
    // binding require.
    t_object ob;
};

std::vector<std::string> s_rows;
std::vector<long> s_submenus;   // rows that have subcategories
std::vector<long> s_draggable;  // rows that give a drag object
bool s_canpreview = false;
// Holds the actions and drag requests only. Count, height, text, colours, submenu count and
// preview ability are answered without a record, because painting may ask for them at any time and
// would spoil the exact comparisons in the tests.
std::vector<std::string> s_calls;
t_rect s_popuprect{};

void record(const std::string &call)
{
    s_calls.push_back(call);
}

void ctl_count(test_controller *, long *n)
{
    *n = static_cast<long>(s_rows.size());
}
// The pixel tests build on this height: row r covers y from 22r to 22r + 21, so row 1 starts at
// 22.
void ctl_rowheight(test_controller *, long *h)
{
    *h = 22;
}
// The text points into s_rows and mustfree is 0, so the caller must not free it, and it lasts
// until s_rows changes. A row out of range reads as empty text.
void ctl_getitem(test_controller *, long row, long, char **text, char **, char **, char *mustfree)
{
    *text = row >= 0 && row < static_cast<long>(s_rows.size()) ? s_rows[static_cast<size_t>(row)].data()
                                                                 : const_cast<char *>("");
    *mustfree = 0;
}
// Even rows are green and odd rows blue. The selection colour is opaque red for a selected row and
// fully transparent otherwise. Pure colours let the tests compare pixels exactly.
void ctl_colors(test_controller *, long row, long selected, t_jrgba *bg, t_jrgba *sel, t_jrgba *text)
{
    *bg = row % 2 ? t_jrgba{0, 0, 1, 1} : t_jrgba{0, 1, 0, 1};
    *sel = selected ? t_jrgba{1, 0, 0, 1} : t_jrgba{0, 0, 0, 0};
    *text = {1, 1, 1, 1};
}
void ctl_submenucount(test_controller *, long row, long *n)
{
    *n = std::find(s_submenus.begin(), s_submenus.end(), row) != s_submenus.end() ? 3 : 0;
}
void ctl_submenupopup(test_controller *, long row, t_rect *r)
{
    // Copied by value, so the test can examine the rectangle after the call has returned.
    s_popuprect = *r;
    record("itemsubmenupopup " + std::to_string(row));
}
void ctl_selected(test_controller *, long row)
{
    record("itemselected " + std::to_string(row));
}
void ctl_dblclick(test_controller *, long row)
{
    record("itemdblclick " + std::to_string(row));
}
// The request is recorded even when the row gives nothing, so a test can tell a row that was asked
// and declined from one that was never asked.
void ctl_getdrag(test_controller *x, long row, t_object **out)
{
    record("getdrag " + std::to_string(row));
    *out = std::find(s_draggable.begin(), s_draggable.end(), row) != s_draggable.end() ? &x->ob : nullptr;
}
void ctl_canpreview(test_controller *, t_object *, char *on)
{
    *on = s_canpreview ? 1 : 0;
}
void ctl_previewstate(test_controller *, t_object *, long row, long on)
{
    record("setpreviewstate " + std::to_string(row) + " " + std::to_string(on));
}

t_class *s_ctl_class = nullptr;

// Registers each function under prefix, underscore and name, the form results_selector builds:
// "results" and "count" give "results_count". The prefix must match that of the box, or its
// requests find no method. Recorded calls leave the prefix out.
void register_controller(const char *prefix)
{
    t_class *c = class_new("results_test_controller", nullptr, nullptr, sizeof(test_controller), nullptr, 0);
    const struct {
        const char *name;
        method fn;
    } methods[] = {{"count", fn_cast<method>(ctl_count)},
                   {"getrowheight", fn_cast<method>(ctl_rowheight)},
                   {"getitem", fn_cast<method>(ctl_getitem)},
                   {"itemcolors", fn_cast<method>(ctl_colors)},
                   {"itemsubmenucount", fn_cast<method>(ctl_submenucount)},
                   {"itemsubmenupopup", fn_cast<method>(ctl_submenupopup)},
                   {"itemselected", fn_cast<method>(ctl_selected)},
                   {"itemdblclick", fn_cast<method>(ctl_dblclick)},
                   {"getdrag", fn_cast<method>(ctl_getdrag)},
                   {"canpreview", fn_cast<method>(ctl_canpreview)},
                   {"setpreviewstate", fn_cast<method>(ctl_previewstate)}};
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // class_addmethod to read the name.
    for (const auto &m : methods)
        class_addmethod(c, m.fn, (std::string(prefix) + "_" + m.name).c_str(), ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_ctl_class = c;
}

// Builds an unmoved press in the local coordinates of c. Passing 2 for clicks makes it a double
// click without a first click before it.
juce::MouseEvent mouse_at(juce::Component *c, int x, int y, int clicks = 1,
                          juce::ModifierKeys mods = juce::ModifierKeys())
{
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::Point<float> p(static_cast<float>(x), static_cast<float>(y));
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0, 0, 0, 0, 0, c, c, now, p,
                            now, clicks, false);
}

// The classes are registered once for the suite, while the controller, patcher, box and view are
// new for each test. SetUp also resets the shared answers, since a test may leave submenus, drag
// rows or previews switched on.
class results_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        zov_test::load_shipped_interface_colours();
        jdrag_initclass();
        results_initclass();
        register_controller("results");
    }
    void SetUp() override
    {
        s_rows = {"apple", "banana", "cherry", "abacus"};
        s_submenus.clear();
        s_draggable.clear();
        s_canpreview = false;
        s_calls.clear();
        controller = static_cast<test_controller *>(object_alloc(s_ctl_class));
        gensym("__results_test__")->s_thing = &controller->ob;
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        // No prefix is given, so the box uses its default, which has to agree with the "results"
        // passed to register_controller.
        box = newobject_sprintf(patcher, "@zovclass results @controllername __results_test__ @fontsize 11");
        ASSERT_NE(box, nullptr);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        v->patchercomponent->setBounds(0, 0, 300, 200);
        x = reinterpret_cast<t_results *>(box);
        ASSERT_NE(x->component, nullptr);
        // A height of 110 is five rows of 22, so all four rows are on screen without scrolling and
        // have components that row() can find.
        x->component->setBounds(0, 0, 200, 110);
        // Several tests compare s_calls without clearing it first, so this refresh has to leave it
        // empty.
        object_method(box, gensym("refresh"));
    }
    // The view is freed before the patcher it shows, and the controller after the box that sends
    // to it. The name is unbound in between, so it never points at freed memory.
    void TearDown() override
    {
        object_free(v);
        object_free(patcher);
        gensym("__results_test__")->s_thing = nullptr;
        object_free(controller);
    }

    // Gives null when the row has no component, for instance when it is out of view or the list
    // has not been updated. The tests call updateContent before relying on it.
    ResultsRowComponent *row(int r)
    {
        return dynamic_cast<ResultsRowComponent *>(x->component->listbox.getComponentForRowNumber(r));
    }
    // Painted at scale 1, so a pixel position in the image equals a position in the component.
    juce::Image snapshot()
    {
        return x->component->createComponentSnapshot(x->component->getLocalBounds(), true, 1.0f);
    }

    test_controller *controller = nullptr;
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    view *v = nullptr;
    t_results *x = nullptr;
};

TEST(results_selectors, are_the_prefix_and_the_name_made_once_and_cut_at_their_buffer)
{
    // This test stands outside the fixture and sets up the classes itself. Both setups can run in
    // one process, so these initialisers must tolerate a second call.
    zov_test::editor_views_init();
    results_initclass();
    t_object *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    auto *b = reinterpret_cast<t_results *>(newobject_sprintf(p, "@zovclass results @prefix filtertab"));
    ASSERT_NE(b, nullptr);
    t_symbol *first = results_selector(b, "count");
    EXPECT_EQ(first, gensym("filtertab_count"));
    // Read once: a later prefix does not change a name already made.
    b->prefix = gensym("other");
    EXPECT_EQ(results_selector(b, "count"), first);
    // "getitem" was not asked for before the prefix changed, so it takes the new prefix, while
    // "count" keeps the name it already had.
    EXPECT_EQ(results_selector(b, "getitem"), gensym("other_getitem"));
    b->prefix = gensym(std::string(400, 'p').c_str());
    // The full name would be 400 + 1 + 10 = 411 characters; it is cut to 255. "itemcolors" is used
    // because this box has not made that selector yet.
    EXPECT_EQ(std::strlen(results_selector(b, "itemcolors")->s_name), 255u);
    // Nothing bound: every request takes its preset.
    EXPECT_EQ(results_asklong(b, "count", 0), 0);
    EXPECT_EQ(results_asklong(b, "getrowheight", 22), 22);
    object_free(p);
}

// A mismatch of one letter costs 1 in the first place, 1/100 in the second and 1/10000 in the
// third, so "ABC" against "ABD" gives 0.0001. The sign is ignored: A against B and B against A
// both cost 1. Comparison stops at the end of the shorter text, so "AB" against "A" scores 0.
TEST(results_typing, scores_each_character_a_hundred_times_less_than_the_one_before)
{
    const struct {
        const char *typed, *name;
        double score;
    } cases[] = {{"AB", "AB", 0},        {"AB", "ABACUS", 0},   {"AB", "AC", 0.01}, {"AB", "BB", 1},
                 {"AB", "A", 0},         {"ABC", "ABD", 0.0001}, {"A", "", 0},      {"B", "A", 1}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(results_typescore(c.typed, c.name), c.score) << c.typed << " " << c.name;
}

TEST_F(results_test, typing_selects_the_closest_row_and_a_pause_starts_anew)
{
    NavigableListBox &list = x->component->listbox;
    EXPECT_TRUE(list.keyPressed(juce::KeyPress('a', {}, 'a')));
    EXPECT_TRUE(list.keyPressed(juce::KeyPress('b', {}, 'b')));
    EXPECT_EQ(list.typed, "ab");
    // After "ab", "abacus" matches in full and scores 0, while "apple" still differs at the second
    // letter. The lowest score wins.
    EXPECT_EQ(x->component->selectedRows(), std::vector<long>{3}); // "abacus"
    // A blank is not typed.
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(' ', {}, ' ')));
    // Moves the last key back by just over a second, which stands for a pause without making the
    // test wait. Without the reset, the next key would make "abc", and "cherry" would not be
    // chosen.
    list.lastkeytime -= 1001;
    EXPECT_TRUE(list.keyPressed(juce::KeyPress('c', {}, 'c')));
    EXPECT_EQ(list.typed, "c");
    EXPECT_EQ(x->component->selectedRows(), std::vector<long>{2});
    // A key of the list box itself clears what was typed.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_TRUE(list.typed.empty());
    // Searches instead of comparing the whole list, because the other keys pressed here report
    // selections too.
    EXPECT_NE(std::find(s_calls.begin(), s_calls.end(), "itemselected 3"), s_calls.end());
}

TEST_F(results_test, int_selects_one_row_and_minus_one_clears_and_refresh_tells_the_clients)
{
    // Arguments of object_method travel as pointers, so the row number is cast to one; the same
    // holds for -1 below.
    object_method(box, gensym("int"), reinterpret_cast<void *>(1L));
    EXPECT_EQ(x->component->selectedRows(), std::vector<long>{1});
    EXPECT_EQ(s_calls, std::vector<std::string>{"itemselected 1"});
    object_method(box, gensym("int"), reinterpret_cast<void *>(-1L));
    EXPECT_TRUE(x->component->selectedRows().empty());
    // "selected" reads and sets the rows; "refresh" deselects without a report.
    t_atom av[1];
    atom_setlong(av, 2);
    object_attr_setvalueof(box, gensym("selected"), 1, av);
    EXPECT_EQ(zov_test::attr_numbers(box, "selected"), std::vector<double>{2});
    // Setting the attribute may have reported a selection. Clearing here makes the empty check
    // below speak for the refresh alone.
    s_calls.clear();
    object_method(box, gensym("refresh"));
    EXPECT_TRUE(x->component->selectedRows().empty());
    EXPECT_TRUE(s_calls.empty());
    s_rows.clear();
    object_method(box, gensym("refresh"));
    EXPECT_EQ(x->component->listbox.getModel()->getNumRows(), 0);
    // Clearing a selection must also work when the list has no rows.
    object_method(box, gensym("int"), reinterpret_cast<void *>(-1L));
    EXPECT_TRUE(x->component->selectedRows().empty());
}

TEST_F(results_test, rows_paint_the_controllers_colours_triangles_and_text_at_the_indent)
{
    s_submenus = {1};
    object_method(box, gensym("refresh"));
    // The selection comes after the refresh, because a refresh deselects and the red outline would
    // be gone.
    object_method(box, gensym("int"), reinterpret_cast<void *>(0L));
    x->component->listbox.updateContent();
    const juce::Image image = snapshot();
    // Row 0: green, outlined red (selected); row 1: blue with the two triangles.
    EXPECT_EQ(image.getPixelAt(100, 11), juce::Colour(0, 255, 0));
    EXPECT_EQ(image.getPixelAt(100, 0), juce::Colour(255, 0, 0));
    EXPECT_EQ(image.getPixelAt(1, 11), juce::Colour(255, 0, 0));
    EXPECT_EQ(image.getPixelAt(150, 33), juce::Colour(0, 0, 255));
    // Row 1 starts at y = 22, so the offsets 6, 15 and 11 are heights within that row.
    EXPECT_EQ(image.getPixelAt(10, 22 + 6), juce::Colour(255, 255, 255)); // upper triangle
    EXPECT_EQ(image.getPixelAt(10, 22 + 15), juce::Colour(255, 255, 255)); // lower triangle
    EXPECT_EQ(image.getPixelAt(10, 22 + 11), juce::Colour(0, 0, 255));     // between them
    // Text is white somewhere right of the indent, never left of it on row 0.
    bool text = false;
    // Row 0 has no triangles and its outline is red, so pure white in this area can come only from
    // the text. The scan also fails if no pixel is white, so missing text is noticed.
    for (int px = 0; px < 60; ++px)
        for (int py = 4; py < 18; ++py)
            if (image.getPixelAt(px, py) == juce::Colour(255, 255, 255)) {
                EXPECT_GE(px, 5);
                text = true;
            }
    EXPECT_TRUE(text);
    // Leaves the picture in the temporary folder for viewing; no check depends on it, and a stream
    // that fails to open is passed over.
    juce::PNGImageFormat png;
    juce::File out = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("results_rows.png");
    out.deleteFile();
    if (auto stream = out.createOutputStream())
        png.writeImageToStream(image, *stream);
}

TEST_F(results_test, the_preview_circle_shows_progress_on_the_active_row_only)
{
    // Set before the refresh, so the rows are built with previews available. The first snapshot
    // then shows that this alone draws no circle.
    s_canpreview = true;
    object_method(box, gensym("refresh"));
    x->component->listbox.updateContent();
    ASSERT_NE(row(0), nullptr);
    // Without hover, activity or selection no circle: the row's own green.
    EXPECT_EQ(snapshot().getPixelAt(10, 1), juce::Colour(0, 255, 0));
    object_method(box, gensym("setactivepreviewrow"), reinterpret_cast<void *>(0L), reinterpret_cast<void *>(1L));
    EXPECT_EQ(s_calls, std::vector<std::string>{"setpreviewstate 0 1"});
    EXPECT_TRUE(x->component->playing);
    // S = 19: the ring's top at (10.5, 1.5); a quarter arc covers the right, not the left.
    object_method_double(box, gensym("setactivepreviewprogress"), 0.25, nullptr);
    const juce::Colour arc = theme_colour("toolbar_enabled_off");
    // The comparisons below force both colours opaque, which would hide a fully transparent arc;
    // this check rules that out first.
    ASSERT_GT(arc.getAlpha(), 0);
    const juce::Image quarter = snapshot();
    EXPECT_EQ(quarter.getPixelAt(17, 4).withAlpha(1.0f), arc.withAlpha(1.0f)); // half past the top
    // The same left-hand pixel is read at both stages: grey while a quarter is done, then the
    // arc's colour once progress reaches 1.0.
    EXPECT_EQ(quarter.getPixelAt(1, 11), juce::Colour(160, 160, 160));
    // Done or not started: the full circle in the arc's colour.
    object_method_double(box, gensym("setactivepreviewprogress"), 1.0, nullptr);
    EXPECT_EQ(snapshot().getPixelAt(1, 11).withAlpha(1.0f), arc.withAlpha(1.0f));
    // The same state again reports nothing.
    s_calls.clear();
    object_method(box, gensym("setactivepreviewrow"), reinterpret_cast<void *>(0L), reinterpret_cast<void *>(1L));
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(results_test, clicks_left_of_the_row_height_toggle_the_preview_only_when_the_controller_previews)
{
    x->component->listbox.updateContent();
    ASSERT_NE(row(1), nullptr);
    // No previews: a click at the left edge selects the row.
    row(1)->mouseDown(mouse_at(row(1), 5, 5));
    EXPECT_EQ(s_calls, std::vector<std::string>{"itemselected 1"});
    s_calls.clear();
    // No refresh follows, so the changed answer has to take effect on the next click.
    s_canpreview = true;
    row(2)->mouseDown(mouse_at(row(2), 5, 5));
    // A second click on the same circle turns the preview off again, giving "2 1" and then "2 0".
    // Neither click selects, so row 1 stays selected below.
    row(2)->mouseDown(mouse_at(row(2), 5, 5));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"setpreviewstate 2 1", "setpreviewstate 2 0"}));
    EXPECT_EQ(x->component->selectedRows(), std::vector<long>{1});
    // Past the circle, a double click goes to the controller.
    s_calls.clear();
    // At x = 60 the press lies past the row height of 22 and so outside the circle. The double
    // click reports itself alone, with no selection message beside it.
    row(2)->mouseDown(mouse_at(row(2), 60, 5, 2));
    EXPECT_EQ(s_calls, std::vector<std::string>{"itemdblclick 2"});
}

TEST_F(results_test, a_click_at_the_left_edge_of_a_row_with_subcategories_opens_its_menu_unreported)
{
    s_submenus = {2};
    x->component->listbox.updateContent();
    // The menu zone is x below 15, so 14 is the last position inside it. The row does become
    // selected, but the controller hears of the popup alone.
    row(2)->mouseDown(mouse_at(row(2), 14, 5));
    EXPECT_EQ(s_calls, std::vector<std::string>{"itemsubmenupopup 2"});
    EXPECT_EQ(x->component->selectedRows(), std::vector<long>{2});
    // The controller receives screen coordinates, so the row's place within the list box is
    // converted before comparing.
    const juce::Rectangle<int> screen = x->component->listbox.localAreaToGlobal(x->component->listbox.getRowPosition(2, true));
    EXPECT_EQ(s_popuprect.y, screen.getY());
    EXPECT_EQ(s_popuprect.height, 22);
    // At 15 it is a plain click.
    s_calls.clear();
    row(2)->mouseDown(mouse_at(row(2), 15, 5));
    EXPECT_TRUE(s_calls.empty()); // already the selected row
    row(1)->mouseDown(mouse_at(row(1), 15, 5));
    EXPECT_EQ(s_calls, std::vector<std::string>{"itemselected 1"});
}

TEST_F(results_test, the_drag_gathers_the_selected_rows_sources_in_ascending_order)
{
    x->component->listbox.setMultipleSelectionEnabled(true);
    juce::SparseSet<int> rows;
    // The ranges exclude their end: {3, 4} is row 3 and {0, 2} is rows 0 and 1. Adding the higher
    // one first shows that the order of asking does not follow the order of adding.
    rows.addRange({3, 4});
    rows.addRange({0, 2});
    // Row 1 is asked but gives no object, so it leaves no gap: rows 0 and 3 become sources 0 and
    // 1, and index 2 is null.
    s_draggable = {0, 3};
    const juce::var description = x->component->model.getDragSourceDescription(rows);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"getdrag 0", "getdrag 1", "getdrag 3"}));
    ASSERT_FALSE(description.toString().isEmpty());
    t_object *drag = jdrag_fromstring(description.toString().toRawUTF8());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(jdrag_getobject(drag, 0), &controller->ob);
    EXPECT_EQ(jdrag_getobject(drag, 1), &controller->ob);
    EXPECT_EQ(jdrag_getobject(drag, 2), nullptr);
    s_draggable.clear();
    // When no row gives a source the description is void, which tells the JUCE list box not to
    // start a drag.
    EXPECT_TRUE(x->component->model.getDragSourceDescription(rows).isVoid());
}

} // namespace
