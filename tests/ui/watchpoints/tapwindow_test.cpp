// The Watchpoints window in the editor: two watched cords give two rows;
// messages move their counts, last messages and histories; the row menu
// resets, clears, opens the history as text and removes; the action menu
// changes the watchpoint in one undoable step; new watchpoints add rows;
// closing and reopening keeps the rectangle and the column widths.
#include "ui/watchpoints/tapwindow.h"

#include "app/object/zov_object.h"
#include "app/toolkit/toolkit.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "patcher/cords/jpatchline.h"
#include "support/interface_colours.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/watchpoints/number_pixels.h"
#include "tests/parameters/window/gui/window_test_support.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview.h"
#include "ui/text/jed_window.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jwind.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/wiretap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The result is compared by pointer as well as passed on: editors() tests a window owner's class
// name against sym("jed") with a plain ==.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Row menu items of the number column.
enum { remove_item, show_item, reset_item, history_switch_item = 4, clear_item, open_item };

// Each test starts from three boxes in a column, joined a to b to c, with watchpoint 1 on the
// first cord and watchpoint 2 on the second. The static helpers find the window anew through
// tapwindow on every call, so nothing here holds a pointer that closing or reopening the window
// would leave dangling. Rows are named by watchpoint id, not by position, because positions shift
// when a row goes.
class tapwindow_test : public ::testing::Test {
protected:
    // The classes and the toolkit are set up once, before the first box is made. The order
    // matters: the settings folder and its widths file are in place before the application object
    // and the window classes start.
    static void SetUpTestSuite()
    {
        // The initialiser of a function-local static runs once per process, so a repeated run of
        // the suite does not register the classes again.
        static const bool ready = [] {
            home = new temp_home;
            // Widths a window of an earlier run saved.
            std::filesystem::create_directories(home->settings());
            // Just two columns are in the file, so the first test can tell a width read from it
            // (history 150, value 120) from one that falls back to the table, such as 60 for
            // count.
            std::ofstream(home->settings() + "/tapwindow.zovpref") << "{ \"history\" : 150, \"value\" : 120 }";
            editor_views_init();
            // Text windows show only with the toolkit started, as in the program.
            juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase *>(nullptr); };
            patcherview_initjuce();
            load_shipped_interface_colours();
            jed_initclass();
            // The application object, whose preference the window defines.
            m_obj_init();
            wiretap_initclass();
            // SetUp makes all its boxes of this class, so it has to exist before the first test.
            test_box_class("tapsource", JBOX_DRAWFIRSTIN, 1, 1);
            return true;
        }();
        (void)ready;
    }

    // The toolkit's font caches go with it.
    static void TearDownTestSuite() { patcherview_uninitjuce(); }

    // The ids are given outright, 1 for a to b and 2 for b to c, so that a test can ask for a row
    // by a known number.
    void SetUp() override
    {
        // Tracing has to be on for messages to count; the first test shows that a value sent while
        // it is off moves nothing.
        g_zov_trace.store(1);
        a = box("obj-1", 10);
        b = box("obj-2", 60);
        c = box("obj-3", 110);
        ab = connect(a, b);
        bc = connect(b, c);
        set_info(ab, 1, WIRETAP_WATCH);
        set_info(bc, 2, WIRETAP_WATCH);
    }

    // Runs before the patcher member is destroyed, so the window is gone while the cords and
    // watchpoints its rows show still exist.
    void TearDown() override
    {
        // A failed assertion inside the helper returns from the helper alone; the editors are
        // still freed and tracing is still turned off.
        close_window();
        // The loop runs over a copy of the list, so freeing an editor cannot upset the walk
        // through the open windows.
        for (t_object *j : editors())
            object_free(j);
        // The flag is global, so left on it would carry over into whatever runs next in this
        // process.
        g_zov_trace.store(0);
    }

    // The boxes share x, width and height and differ in y alone. std::to_string writes a double
    // with six decimals, so y 60 gives "10 60.000000 50 20".
    t_jbox *box(const char *id, double y)
    {
        const std::string rect = "10 " + std::to_string(y) + " 50 20";
        return p.make("tapsource", box_dictionary({{"patching_rect", rect}, {"id", id}}));
    }

    // Joins the first outlet of one box to the first inlet of the other; the four atoms are
    // source, outlet index, destination, inlet index. The new cord is then read from the head of
    // the patcher's list, so the caller must take the result before it makes another cord.
    t_jpatchline *connect(t_jbox *from, t_jbox *to)
    {
        t_atom av[4];
        atom_setobj(av, from);
        atom_setlong(av + 1, 0);
        atom_setobj(av + 2, to);
        atom_setlong(av + 3, 0);
        t_atom rv;
        object_method_typed(p.patcher(), sym("connect"), 4, av, &rv);
        return jpatchline_cast(static_cast<t_object *>(linklist_getindex(p.record()->p_lines, 0)));
    }

    // Sets the watchpoint through the cord's attribute, as an id followed by its flags. An id of 0
    // asks for a number to be assigned: with 1 and 2 in use, the first test passes 0 and finds its
    // row under 3.
    static void set_info(t_jpatchline *l, t_atom_long id, t_atom_long flags)
    {
        t_atom av[2];
        atom_setlong(av, id);
        atom_setlong(av + 1, flags);
        object_attr_setvalueof(l, sym("wiretap_info"), 2, av);
    }

    // Reads back the pair that set_info writes; a cord whose watchpoint was removed gives {0, 0}.
    // The getter allocates the atoms, so they are copied into the vector and freed here.
    static std::vector<t_atom_long> info(t_jpatchline *l)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(l, sym("wiretap_info"), &ac, &av);
        std::vector<t_atom_long> out;
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getlong(av + i));
        sysmem_freeptr(av);
        return out;
    }

    // Sending through this outlet puts the message on the cord itself, where the watchpoint sits:
    // out_of(a) feeds watchpoint 1 and out_of(b) feeds watchpoint 2.
    static void *out_of(t_jbox *from) { return outlet_nth(jbox_get_object(&from->b_ob), 0); }

    // The window may come up after the call returns, so the helper waits until there is a view, a
    // native window and that window is showing. A failed assertion ends just this helper, not the
    // test that called it.
    void open_window()
    {
        // The function that opens the window is published as a pointer on a symbol, so it is
        // fetched and cast back to its real signature before the call.
        auto show = reinterpret_cast<method>(sym("tapcontroller_show")->s_thing);
        ASSERT_NE(show, nullptr);
        fn_cast<void (*)()>(show)();
        ASSERT_TRUE(wait_for_windows([&] { return view() && window() && window()->isShowing(); }));
    }

    // As the window's close button does.
    void close_window()
    {
        // With no window open this does nothing, so TearDown may call it after a test that has
        // already closed its own. Otherwise it waits for the patcher pointer to clear, since a
        // window opened before that could still be the old one.
        if (ZovTopLevelWindow *w = window()) {
            w->closeButtonPressed();
            ASSERT_TRUE(wait_for_windows([] { return tapwindow::window_patcher() == nullptr; }));
        }
    }

    static t_object *view()
    {
        t_object *patcher = tapwindow::window_patcher();
        return patcher ? jpatcher_get_firstview(patcher) : nullptr;
    }

    // Null at any stage, be it no patcher, no view or a view not yet in a window, gives null,
    // which lets open_window poll this while the window is being built.
    static ZovTopLevelWindow *window()
    {
        auto *v = reinterpret_cast<t_patcherview *>(view());
        return v && v->holder ? reinterpret_cast<t_jwind *>(v->holder)->component : nullptr;
    }

    // Null while no window is open.
    static t_jdataview *grid()
    {
        t_object *viewer = tapwindow::window_viewer();
        return viewer ? reinterpret_cast<t_tapviewer *>(viewer)->dv : nullptr;
    }

    // Minus one means there is no window, which a test can tell from 0, an open window with an
    // empty table.
    static long rows() { return grid() ? jdataview_getnumrows(grid()) : -1; }

    // The row of the watchpoint with the id, or null.
    static t_rowref row_of(t_atom_long id)
    {
        for (long i = 0; i < rows(); ++i) {
            // The index is a position on display within the first section, not a watchpoint id.
            t_rowref rr = jdataview_id2row(grid(), jdataview_getnthsection(grid(), 0), i);
            // The row reference is the t_tapdisplay itself, so the cast leads straight to the
            // watchpoint and its id.
            if (rr && static_cast<t_tapdisplay *>(rr)->tap->w_id == id)
                return rr;
        }
        return nullptr;
    }

    // Asks the viewer for the text it gives the table to draw. The buffer starts empty, so a
    // column that writes nothing reads as "".
    static std::string cell(const char *column, t_atom_long id)
    {
        char text[512] = "";
        // The size travels as a pointer-wide value, because the arguments of object_method are
        // passed that way.
        object_method(tapwindow::window_viewer(), sym("getcelltext"), sym(column), row_of(id), text,
                      reinterpret_cast<void *>(static_cast<long>(sizeof text)));
        return text;
    }

    // The two vectors run in parallel: enabled[i] belongs to items[i].
    struct menu {
        std::vector<std::string> items;
        std::vector<int> enabled;
    };
    // The count goes in as the room in the array, 16, and comes back as the number of items filled
    // in.
    static menu cell_menu(const char *column, t_atom_long id)
    {
        t_atom items[16];
        long n = 16, current = 0;
        char *enabled = nullptr;
        object_method(tapwindow::window_viewer(), sym("getcellmenu"), sym(column), row_of(id), &n, items, &enabled,
                      &current);
        menu m;
        for (long i = 0; i < n; ++i) {
            m.items.push_back(atom_getsym(items + i)->s_name);
            // A viewer that hands back no array of enabled marks has every item enabled.
            m.enabled.push_back(enabled ? enabled[i] : 1);
        }
        sysmem_freeptr(enabled);
        return m;
    }

    // Does what picking an item from a cell's menu does: the setter gets the row and the item's
    // index, counted from 0 with separators included. For "action_setvalue" the index runs through
    // none, watch, break, break/watch and print.
    static void choose(const char *setter, t_atom_long id, long item)
    {
        t_atom a;
        atom_setlong(&a, item);
        object_method(tapwindow::window_viewer(), sym(setter), sym(""), row_of(id), 1L, &a);
    }

    // Gives the index of the item the action cell shows, 0 for "none" up to 4 for "print", or -1
    // if the viewer does not return exactly one value.
    static long action_shown(t_atom_long id)
    {
        t_atom v;
        long n = 1;
        object_method(tapwindow::window_viewer(), sym("getcellvalue"), sym("action"), row_of(id), &n, &v);
        return n == 1 ? static_cast<long>(atom_getlong(&v)) : -1;
    }

    // Finds the text windows by the class of each window's owner. It returns the owners, which are
    // what TearDown frees and what answers "gettext".
    static std::vector<t_object *> editors()
    {
        std::vector<t_object *> out;
        for (t_jwind *w = jwind_gettopwindow(); w; w = jwind_getnext(w))
            if (t_object *owner = jwind_getowner(w); owner && object_classname(owner) == sym("jed"))
                out.push_back(owner);
        return out;
    }

    static inline temp_home *home = nullptr;
    // Built anew for every test and destroyed after TearDown.
    patcher_fixture p;
    t_jbox *a = nullptr, *b = nullptr, *c = nullptr;
    t_jpatchline *ab = nullptr, *bc = nullptr;
};

// Walks one window through its whole life, so the steps depend on each other: counts, histories
// and undo names further down include what earlier steps sent.
TEST_F(tapwindow_test, rows_follow_their_watchpoints_and_the_row_menu_acts_on_them)
{
    open_window();
    EXPECT_EQ(window()->getName(), "Watchpoints");
    ASSERT_EQ(rows(), 2);
    // In id order.
    for (long i = 0; i < 2; ++i)
        EXPECT_EQ(tapwindow::tap_of(jdataview_id2row(grid(), jdataview_getnthsection(grid(), 0), i))->w_id, i + 1);

    // The columns and their labels, as the table gives them.
    const struct {
        // Value and history carry the widths from the settings file written in SetUpTestSuite; the
        // other five are the table's own.
        const char *name, *label;
        long width;
    } columns[] = {{"number", "", 22},          {"action", "Action", 50}, {"classname", "Sender", 75},
                   {"patchername", "Patcher", 75}, {"value", "Value", 120},  {"count", "Count", 60},
                   {"history", "History", 150}};
    for (const auto &col : columns) {
        t_jcolumn *jc = jdataview_getnamedcolumn(grid(), sym(col.name));
        ASSERT_NE(jc, nullptr) << col.name;
        EXPECT_STREQ(jcolumn_getlabel(jc)->s_name, col.label);
        // The saved widths of the file, the table's elsewhere.
        EXPECT_EQ(jcolumn_getwidth(jc), col.width) << col.name;
    }

    // Two messages cross the first cord, the bang and then "set 1 2", so its count is 2 and its
    // value the whole second message. The second cord carries just the 7 and counts 1: box b
    // passes on nothing that reaches it from a.
    outlet_bang(out_of(a));
    t_atom two[2];
    atom_setlong(two, 1);
    atom_setlong(two + 1, 2);
    outlet_anything(out_of(a), sym("set"), 2, two);
    outlet_int(out_of(b), 7);
    EXPECT_EQ(cell("count", 1), "2");
    EXPECT_EQ(cell("value", 1), "set 1 2");
    EXPECT_EQ(cell("classname", 1), "tapsource");
    // A patcher named after its rows were made shows its name.
    jpatcher_set_title(p.patcher(), sym("watched"));
    EXPECT_EQ(cell("patchername", 1), "watched");
    // The atoms before the newest, newest first: bang set 1 2 leaves "1 set bang".
    EXPECT_EQ(cell("history", 1), "1 set bang");
    EXPECT_EQ(cell("count", 2), "1");
    EXPECT_EQ(cell("value", 2), "7");

    // Tracing off: nothing moves.
    g_zov_trace.store(0);
    outlet_int(out_of(b), 8);
    EXPECT_EQ(cell("count", 2), "1");
    g_zov_trace.store(1);

    const menu m = cell_menu("number", 1);
    // The separator takes index 3, which is why the item numbers at the top of the file jump from
    // 2 to 4.
    EXPECT_EQ(m.items, (std::vector<std::string>{"Remove Watchpoint", "Show in Patcher", "Reset Count", "-",
                                                 "Disable History", "Clear History", "Open History in Text Window"}));
    EXPECT_EQ(m.enabled, (std::vector<int>{1, 1, 1, 0, 1, 1, 1}));

    // This resets the count alone; the history stays, and the next step opens it.
    choose("number_setvalue", 1, reset_item);
    EXPECT_EQ(cell("count", 1), "0");

    // The history in a text window, then cleared: nothing left to open or clear.
    choose("number_setvalue", 1, open_item);
    std::vector<t_object *> opened;
    ASSERT_TRUE(wait_for_windows([&] { return (opened = editors()).size() == 1; }));
    EXPECT_STREQ(object_attr_getsym(opened[0], sym("title"))->s_name, "Wiretap History (tapsource)");
    char *text = nullptr;
    object_method(opened[0], sym("gettext"), &text);
    ASSERT_NE(text, nullptr);
    // The window reads oldest first and includes the newest message, unlike the history cell,
    // which runs backwards and leaves the newest out.
    EXPECT_STREQ(text, "bang set 1 2");
    // The editor hands over a copy of its text, which the caller frees.
    sysmem_freeptr(text);
    juce::Component *shown = nullptr;
    // The editor object can exist before its window is on screen, so the picture waits for a
    // showing desktop component with that title.
    ASSERT_TRUE(wait_for_windows([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (juce::Component *w = juce::Desktop::getInstance().getComponent(i);
                w->getName() == "Wiretap History (tapsource)" && w->isShowing())
                shown = w;
        return shown != nullptr;
    }));
    write_png(shown->createComponentSnapshot(shown->getLocalBounds(), true, 1.0f),
              golden_output_folder() / "tapwindow_history.png");
    choose("number_setvalue", 1, clear_item);
    EXPECT_EQ(cell("history", 1), "");
    // Clearing leaves the history switched on: item 4 stays enabled, while clear and open, items 5
    // and 6, have nothing left to act on.
    EXPECT_EQ(cell_menu("number", 1).enabled, (std::vector<int>{1, 1, 1, 0, 1, 0, 0}));
    choose("number_setvalue", 1, open_item);
    // Gives a second text window the chance to appear, so that the count of 1, the one opened
    // before, means something.
    pump_windows();
    EXPECT_EQ(editors().size(), 1u);

    // With the history off, messages still count but leave no history.
    choose("number_setvalue", 2, history_switch_item);
    EXPECT_EQ(cell_menu("number", 2).items[4], "Enable History");
    outlet_int(out_of(b), 9);
    outlet_int(out_of(b), 10);
    // The 7, the 9 and the 10 make three; the 8 was sent while tracing was off and never counted.
    EXPECT_EQ(cell("count", 2), "3");
    // With the history on, the atoms before the newest would read "9 7".
    EXPECT_EQ(cell("history", 2), "");

    // Removal waits for the display queue, as one undoable step.
    choose("number_setvalue", 2, remove_item);
    EXPECT_EQ(rows(), 2);
    // The row is still there until this queue runs, so the new row count can be checked only
    // afterwards.
    pump_low_priority_queue();
    EXPECT_EQ(rows(), 1);
    // A cord without a watchpoint reads as id 0 with no flags.
    EXPECT_EQ(info(bc), (std::vector<t_atom_long>{0, 0}));
    t_object *controller = jpatcher_get_controller(p.patcher());
    ASSERT_NE(controller, nullptr);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Remove Watchpoint");
    // Undone, the watchpoint comes back under its id with a row of its own.
    jpatchercontroller_undo(controller);
    EXPECT_EQ(info(bc), (std::vector<t_atom_long>{2, WIRETAP_WATCH}));
    EXPECT_EQ(rows(), 2);
    EXPECT_NE(row_of(2), nullptr);

    // A new watchpoint adds its row.
    t_jpatchline *ca = connect(c, a);
    // Id 0 leaves the number to the program, which gives 3 while 1 and 2 are taken.
    set_info(ca, 0, WIRETAP_PRINT | WIRETAP_WATCH);
    EXPECT_EQ(rows(), 3);
    EXPECT_NE(row_of(3), nullptr);

    // Showing the watchpoint has to open a view of its patcher, which may arrive later than the
    // call.
    choose("number_setvalue", 1, show_item);
    EXPECT_TRUE(wait_for_windows([&] { return jpatcher_get_firstview(p.patcher()) != nullptr; }));
}

// After each choice three things have to agree: the attribute on the cord, the flags of the live
// watchpoint and the item the cell shows.
TEST_F(tapwindow_test, the_action_menu_changes_the_flags_in_one_undoable_step)
{
    open_window();
    t_object *controller = jpatcher_get_controller(p.patcher());
    ASSERT_NE(controller, nullptr);
    // Item and flags are the same number except for "print", item 4, which gives flags 5. The
    // watchpoint starts at 1, and no entry repeats the one before it, so every choice is a real
    // change with a step of its own. The list ends on "watch" right after "print", which is what
    // the undo below relies on.
    const struct {
        long item;
        t_atom_long flags;
    } actions[] = {{0, 0}, {2, 2}, {3, 3}, {4, 5}, {1, 1}};
    for (const auto &act : actions) {
        choose("action_setvalue", 1, act.item);
        EXPECT_EQ(info(ab), (std::vector<t_atom_long>{1, act.flags})) << act.item;
        EXPECT_EQ(wiretap_get_flags(static_cast<t_tapdisplay *>(row_of(1))->tap), act.flags);
        EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Modify Watchpoint");
        EXPECT_EQ(action_shown(1), act.item);
    }
    EXPECT_EQ(cell_menu("action", 1).items,
              (std::vector<std::string>{"none", "watch", "break", "break/watch", "print"}));
    // The same action again makes no step: one undo goes back to "print".
    choose("action_setvalue", 1, 1);
    // The last real change was from print to watch, so undoing it gives flags 5 and item 4. Had
    // the repeated choice made a step, this undo would still leave the flags at 1.
    jpatchercontroller_undo(controller);
    EXPECT_EQ(info(ab), (std::vector<t_atom_long>{1, 5}));
    EXPECT_EQ(action_shown(1), 4);
}

TEST_F(tapwindow_test, the_number_cells_take_the_colour_of_their_action)
{
    // Watchpoint 2 becomes a printing one before the window opens, so the two rows show two
    // different actions from their first drawing.
    set_info(bc, 2, WIRETAP_WATCH | WIRETAP_PRINT);
    open_window();
    juce::Image shot;
    ASSERT_TRUE(wait_for_windows([&] {
        shot = window()->createComponentSnapshot(window()->getLocalBounds(), true, 1.0f);
        // Orange is a watching number, blue a printing one. Both are awaited, since a picture
        // taken too early may lack one row.
        return number_pixels(shot, 235, 161, 88) > 50 && number_pixels(shot, 95, 173, 210) > 50;
    }));
    write_png(shot, golden_output_folder() / "tapwindow_two_rows.png");
    // Red belongs to breaking watchpoints, and neither of these breaks.
    EXPECT_EQ(number_pixels(shot, 221, 70, 82), 0);
}

// A watchpoint that breaks and watches shows its inner dot solid only while
// tracing: switching tracing redraws the window through wiretap_redraw.
TEST_F(tapwindow_test, wiretap_redraw_repaints_the_rows_when_tracing_changes)
{
    set_info(ab, 1, WIRETAP_WATCH | WIRETAP_BREAK);
    // Tracing goes off before the window opens, so the first drawing already shows the faint dot.
    g_zov_trace.store(0);
    open_window();
    juce::Image shot;
    ASSERT_TRUE(wait_for_windows([&] {
        shot = window()->createComponentSnapshot(window()->getLocalBounds(), true, 1.0f);
        // The orange shows that the row has been drawn; without this wait, finding no red could
        // just mean an empty picture.
        return number_pixels(shot, 235, 161, 88) > 50;
    }));
    EXPECT_EQ(number_pixels(shot, 221, 70, 82), 0) << "the dot is faint while tracing is off";
    g_zov_trace.store(1);
    wiretap_redraw();
    EXPECT_TRUE(wait_for_windows([&] {
        shot = window()->createComponentSnapshot(window()->getLocalBounds(), true, 1.0f);
        // Nothing but the trace flag changed since the earlier picture, so the red that appears is
        // the dot turning solid.
        return number_pixels(shot, 221, 70, 82) > 20;
    }));
}

TEST_F(tapwindow_test, closing_and_reopening_keeps_the_rectangle_and_the_column_widths)
{
    open_window();
    // The order is x, y, width, height.
    const t_rect moved{420, 160, 500, 300};
    patcherview_set_rect(view(), &moved);
    // The native window follows the view's rectangle with a delay; closing before it has taken the
    // new size could keep the old one.
    ASSERT_TRUE(wait_for_windows([&] { return window()->getContentScreenBounds().getWidth() == 500; }));
    // 140 is neither the table's 75 nor a width from the settings file, so finding it again means
    // that it was kept.
    jcolumn_setwidth(jdataview_getnamedcolumn(grid(), sym("classname")), 140);
    pump_windows();
    close_window();
    EXPECT_EQ(tapwindow::window_patcher(), nullptr);

    // The preference reads the rectangle the next window opens at.
    t_object *app = zov_instance();
    ASSERT_NE(app, nullptr);
    // No window is open here, so the numbers come from what closing stored.
    EXPECT_EQ(attr_numbers(app, "tapwindow_rect"), (std::vector<double>{420, 160, 500, 300}));
    EXPECT_EQ(tapwindow::default_rect().x, 420);
    EXPECT_EQ(tapwindow::default_rect().y, 160);
    EXPECT_EQ(tapwindow::default_rect().width, 500);

    open_window();
    EXPECT_EQ(window()->getContentScreenBounds(), juce::Rectangle<int>(420, 160, 500, 300));
    EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(grid(), sym("classname"))), 140);
    // While it shows, the preference reads the window; set, it places the next one.
    EXPECT_EQ(attr_numbers(app, "tapwindow_rect"), (std::vector<double>{420, 160, 500, 300}));
    close_window();
    t_atom r[4];
    const double next[] = {200, 120, 360, 280};
    for (int i = 0; i < 4; ++i)
        atom_setfloat(r + i, next[i]);
    // Set while the window is closed, the rectangle has to win over the one the last closing
    // stored.
    object_attr_setvalueof(app, sym("tapwindow_rect"), 4, r);
    open_window();
    EXPECT_EQ(window()->getContentScreenBounds(), juce::Rectangle<int>(200, 120, 360, 280));
}

// Here the window goes because its patcher is freed directly, without the close button, and the
// rectangle must still be kept.
TEST_F(tapwindow_test, a_window_whose_patcher_is_freed_while_shown_opens_again_where_it_was)
{
    open_window();
    const t_rect moved{360, 140, 420, 320};
    patcherview_set_rect(view(), &moved);
    ASSERT_TRUE(wait_for_windows([&] { return window()->getContentScreenBounds().getWidth() == 420; }));
    // Frees the window's own patcher, not the watched one: the cords and their watchpoints live
    // on.
    object_free(tapwindow::window_patcher());
    pump_windows();
    EXPECT_EQ(tapwindow::window_patcher(), nullptr);
    open_window();
    EXPECT_EQ(window()->getContentScreenBounds(), juce::Rectangle<int>(360, 140, 420, 320));
    // The rows are made again from the watchpoints, so a new window shows both.
    EXPECT_EQ(rows(), 2);
}

}
