// The Parameters window as a user reaches it: a patcher with three parameter
// boxes, the window opened by a "param_tester" box's double click, one row
// per parameter with the window's columns, a long name edited in its cell,
// rows filtered by name, values reset and snapshotted and restored, and the
// window's rectangle and columns kept in "parameter_window.json".
#include "parameters/window/gui/param_hub_window.h"

#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "parameters/record/param_object.h"
#include "support/console_capture.h"
#include "support/interface_colours.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/parameters/window/gui/window_test_support.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/obex.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/jpatchercontroller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The home folder lasts for the whole suite, while the patcher, its three parameters and the
// tester box are made afresh for each test. Window state that closing writes to the settings
// therefore carries over to later tests in the same run. The helpers reach everything from the
// patcher: its hub, the hub's window, the window's grid.
class param_hub_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new temp_home;
        editor_views_init();
        load_shipped_interface_colours();
        param_hub_window_initclass();
        param_test_box_init();
        // The class the window is reached from: its registration hook gives
        // it the double click.
        t_class *c = test_box_class("param_tester", 0);
        run_class_registration(c);
    }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }
    void SetUp() override
    {
        // Deliberately out of alphabetical order: owners and records are indexed as created (0
        // gain, 1 cutoff, 2 resonance), while the grid lists cutoff, gain, resonance.
        const char *names[] = {"gain", "cutoff", "resonance"};
        for (const char *n : names) {
            param_test_box *o = param_owner(p.patcher());
            object_attr_setsym(param_record(o), sym("parameter_longname"), sym(n));
            object_attr_setsym(param_record(o), sym("parameter_shortname"), sym(n));
            owners.push_back(o);
        }
        tester = p.make_at("param_tester", 300, 10);
    }
    void TearDown() override
    {
        // An open window is closed here, while the patcher it belongs to still exists; the member
        // `p` is destroyed only after TearDown returns. Without a hub or a window there is nothing
        // to free.
        if (t_param_hub_window *w = window())
            if (w->patcher)
                object_free(w->patcher);
        pump_windows();
    }
    t_param_hub *hub() const
    {
        // The 0 asks for an existing hub without making one, so looking never changes the state
        // under test; a patcher without parameters gives null.
        return reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(p.patcher(), 0));
    }
    t_param_hub_window *window() const
    {
        // Null both when the patcher has no hub and when its hub has no window, as after close().
        // It is looked up on each call, so no stale pointer is kept across a close and reopen.
        return hub() ? reinterpret_cast<t_param_hub_window *>(hub()->window) : nullptr;
    }
    t_jdataview *grid() const
    {
        t_param_hub_window *w = window();
        // Null until the window has its grid box, which lets open() poll it while the window is
        // being built.
        return w && w->gridbox ? reinterpret_cast<t_param_hub_windata *>(w->gridbox)->dv : nullptr;
    }
    // Returns the long names in the order the grid shows them, as cell text and not from the
    // records, so sorting and filtering are covered. No grid or no rows gives an empty list.
    std::vector<std::string> row_names() const
    {
        std::vector<std::string> out;
        t_jdataview *dv = grid();
        const long n = dv ? jdataview_getnumrows(dv) : 0;
        t_rowref *rows = n ? jdataview_getallrows(dv) : nullptr;
        for (long i = 0; i < n; ++i) {
            // Cleared for each row, so a call that writes nothing yields an empty name instead of
            // the previous row's.
            char text[256] = "";
            // The buffer size is widened to long and passed as a pointer, because the message's
            // arguments travel as pointer-sized values.
            object_method(window()->gridbox, sym("getcelltext"), sym("parameter_longname"), rows[i], text,
                          reinterpret_cast<void *>(static_cast<long>(sizeof text)));
            out.push_back(text);
        }
        // The row array belongs to the caller. With no rows the pointer is null and the loop above
        // has not run.
        sysmem_freeptr(rows);
        return out;
    }
    // Names of the shown columns in the grid's own order, so comparing two lists checks order as
    // well as visibility. It needs an open window, since grid() is used unchecked.
    std::vector<std::string> visible_columns() const
    {
        std::vector<std::string> out;
        const long n = jdataview_getnumcolumns(grid());
        for (long i = 0; i < n; ++i)
            if (t_jcolumn *c = jdataview_getnthcolumn(grid(), i); c && jcolumn_getvisible(c))
                out.push_back(jcolumn_getname(c)->s_name);
        return out;
    }
    void open()
    {
        object_method(tester_object(), sym("dblclick"));
        // The window, its view and its grid need not all be there when the double click returns,
        // so windows are pumped until the three exist; the other helpers rely on that.
        ASSERT_TRUE(wait_for_windows([&] { return window() && window()->view && grid(); }));
    }
    t_object *tester_object() const { return &tester->b_ob; }
    // Follows the view to its holder and on to the top-level component, and draws that whole
    // component at scale 1. A missing link gives an invalid image, which the caller checks; the
    // window itself must exist.
    juce::Image picture() const
    {
        auto *view = reinterpret_cast<t_patcherview *>(window()->view);
        ZovTopLevelWindow *w = view && view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
        return w ? w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f) : juce::Image();
    }
    void close()
    {
        // Freeing the window's patcher closes the window: afterwards window() is null, though the
        // hub and its parameters remain.
        object_free(window()->patcher);
        pump_windows();
    }
    // The index is the order of creation, not the grid's row: value(0) belongs to gain, which is
    // the second row.
    double value(int i) const { return owners[static_cast<size_t>(i)]->value; }
    t_param_object *record(int i) const { return param_record(owners[static_cast<size_t>(i)]); }

    static temp_home *home;
    patcher_fixture p;
    std::vector<param_test_box *> owners;
    t_jbox *tester = nullptr;
};

temp_home *param_hub_window_test::home = nullptr;

TEST_F(param_hub_window_test, opens_one_row_per_parameter_with_the_columns)
{
    open();
    EXPECT_EQ(row_names(), (std::vector<std::string>{"cutoff", "gain", "resonance"}));
    EXPECT_EQ(visible_columns(),
              (std::vector<std::string>{"tool", "parameter_order", "parameter_longname", "parameter_shortname",
                                        "parameter_type", "parameter_range", "parameter_invisible",
                                        "parameter_unitstyle", "parameter_initial_enable", "parameter_initial",
                                        "parameter_zovval"}));
    // All columns exist in the grid even when hidden: 11 of the 23 are shown at first.
    EXPECT_EQ(jdataview_getnumcolumns(grid()), 23);
    t_symbol *title = object_attr_getsym(window()->patcher, sym("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_NE(std::string(title->s_name).find("Parameter Objects in"), std::string::npos);
    // A second show brings the same window forward.
    t_param_hub_window *first = window();
    // Sent straight to the hub, without the tester box. An unchanged pointer shows that the open
    // window was reused and not rebuilt.
    object_method(&hub()->ob, sym("show_window"));
    pump_windows();
    EXPECT_EQ(window(), first);
    const juce::Image shot = picture();
    ASSERT_TRUE(shot.isValid());
    write_png(shot, golden_output_folder() / "param_hub_window_three_rows.png");
}

// "window nomenu": the window has no menu bar of its own.
TEST_F(param_hub_window_test, the_window_has_no_menu_bar)
{
    open();
    auto *view = reinterpret_cast<t_patcherview *>(window()->view);
    auto *holder = view ? reinterpret_cast<t_jwind *>(view->holder) : nullptr;
    ASSERT_NE(holder, nullptr);
    // Checked at both levels: the attribute on the window object, and the component that would
    // actually carry the bar.
    EXPECT_EQ(object_attr_getlong(holder, sym("hasmenu")), 0);
    ASSERT_NE(holder->component, nullptr);
    EXPECT_EQ(holder->component->getMenuBarComponent(), nullptr);
}

TEST_F(param_hub_window_test, a_long_name_edited_in_its_cell_renames_the_parameter_undoably)
{
    open();
    t_atom name;
    atom_setsym(&name, sym("volume"));
    // The parameter's record serves as the row reference, so the edit hits gain whatever the sort
    // order is.
    jdataview_setcellvalue(grid(), sym("parameter_longname"), record(0), 1, &name);
    EXPECT_EQ(record(0)->parameter_longname, sym("volume"));
    // Through the controller: undo gives the old name back.
    jpatchercontroller_undo(jpatcher_get_controller(p.patcher()));
    EXPECT_EQ(record(0)->parameter_longname, sym("gain"));
    // A menu cell takes its label; an unknown one the table's fallback.
    t_atom style;
    atom_setsym(&style, sym("Loudness (dB)"));
    jdataview_setcellvalue(grid(), sym("parameter_unitstyle"), record(1), 1, &style);
    // The cell takes the label's text but the record keeps a number: "Loudness (dB)" is stored as
    // 4, an unknown label as 10.
    EXPECT_EQ(record(1)->parameter_unitstyle, 4);
    atom_setsym(&style, sym("no such style"));
    jdataview_setcellvalue(grid(), sym("parameter_unitstyle"), record(1), 1, &style);
    EXPECT_EQ(record(1)->parameter_unitstyle, 10);
    jdataview_setcellvalue(grid(), sym("parameter_unitstyle"), record(1), 0, nullptr);
    EXPECT_EQ(record(1)->parameter_unitstyle, 10);
}

TEST_F(param_hub_window_test, the_tool_menu_sets_and_updates_initial_values)
{
    open();
    t_atom item, v;
    atom_setfloat(&v, 12);
    object_attr_setvalueof(owners[0], sym("valueof"), 1, &v);
    // Initial values off: "Update Initial Value" only switches them on.
    ASSERT_EQ(record(0)->parameter_initial_enable, 0);
    // The tool cell takes the number of the chosen menu item: 3 is "Update Initial Value", 2 is
    // "Set to Initial Value".
    atom_setlong(&item, 3);
    jdataview_setcellvalue(grid(), sym("tool"), record(0), 1, &item);
    EXPECT_EQ(record(0)->parameter_initial_enable, 1);
    EXPECT_EQ(record(0)->initial_value, nullptr);
    // Again: the current value becomes the initial value.
    jdataview_setcellvalue(grid(), sym("tool"), record(0), 1, &item);
    ASSERT_NE(record(0)->initial_value, nullptr);
    // "Set to Initial Value" brings it back after a change.
    atom_setfloat(&v, 30);
    object_attr_setvalueof(owners[0], sym("valueof"), 1, &v);
    atom_setlong(&item, 2);
    jdataview_setcellvalue(grid(), sym("tool"), record(0), 1, &item);
    // The second update stored 12 as the initial value; the current value then went to 30, and
    // item 2 returned it to 12.
    EXPECT_EQ(value(0), 12);
    // An item that is no choice, or none, does nothing.
    atom_setlong(&item, 7);
    jdataview_setcellvalue(grid(), sym("tool"), record(0), 1, &item);
    jdataview_setcellvalue(grid(), sym("tool"), record(0), 0, nullptr);
    EXPECT_EQ(value(0), 12);
}

TEST_F(param_hub_window_test, the_search_field_filters_the_rows_by_name)
{
    open();
    // The match may lie anywhere in the name: "o" keeps cutoff and resonance, neither of which
    // begins with it, and drops gain.
    object_method(&window()->ob, sym("performsearch"), "o");
    EXPECT_EQ(row_names(), (std::vector<std::string>{"cutoff", "resonance"}));
    object_method(&window()->ob, sym("performsearch"), "zz");
    EXPECT_TRUE(row_names().empty());
    // An empty search lifts the filter, and the rows dropped by "zz" return.
    object_method(&window()->ob, sym("performsearch"), "");
    EXPECT_EQ(row_names().size(), 3u);
}

TEST_F(param_hub_window_test, reset_snapshot_and_restore_change_and_bring_back_the_values)
{
    open();
    t_object *w = &window()->ob;
    // Every parameter gets initial values switched on and an initial value of 5, which is what the
    // reset has to bring back.
    for (int i = 0; i < 3; ++i)
        object_attr_setlong(record(i), sym("parameter_initial_enable"), 1);
    t_atom v;
    atom_setfloat(&v, 5);
    for (int i = 0; i < 3; ++i)
        object_attr_setvalueof(record(i), sym("parameter_initial"), 1, &v);
    EXPECT_EQ(object_commandenabled(w, sym("backtodefault")), 1);
    EXPECT_EQ(object_commandenabled(w, sym("snapshotpatcher")), 1);
    // The current values become 40, 41 and 42: all unlike the initial 5, so a reset shows, and
    // unlike each other, so a restore that mixed up parameters would show too.
    for (int i = 0; i < 3; ++i) {
        atom_setfloat(&v, 40 + i);
        object_attr_setvalueof(owners[static_cast<size_t>(i)], sym("valueof"), 1, &v);
    }
    object_handlecommand(w, sym("snapshotpatcher"), 0, nullptr, nullptr);
    // The snapshot may finish after the command returns. Resetting before the patcher reports that
    // it can restore could lose the 40, 41 and 42. The method's returned pointer is used here as a
    // yes or no.
    ASSERT_TRUE(wait_for_windows([&] { return object_method(p.patcher(), sym("restoreenabled")) != nullptr; }));
    EXPECT_EQ(object_commandenabled(w, sym("restorepatchersnapshot")), 1);
    object_handlecommand(w, sym("backtodefault"), 0, nullptr, nullptr);
    // The reset must be seen to arrive before restoring; otherwise the old values could still be
    // in place and the last check would pass without a restore.
    ASSERT_TRUE(wait_for_windows([&] { return value(0) == 5 && value(1) == 5 && value(2) == 5; }));
    object_handlecommand(w, sym("restorepatchersnapshot"), 0, nullptr, nullptr);
    EXPECT_TRUE(wait_for_windows([&] { return value(0) == 40 && value(1) == 41 && value(2) == 42; }));
}

TEST_F(param_hub_window_test, closing_keeps_the_rectangle_and_columns_for_the_next_window)
{
    open();
    // Show a hidden column, hide a shown one and widen the name.
    jcolumn_setvisible(jdataview_getnamedcolumn(grid(), sym("parameter_exponent")), 1);
    jcolumn_setvisible(jdataview_getnamedcolumn(grid(), sym("parameter_range")), 0);
    jcolumn_setwidth(jdataview_getnamedcolumn(grid(), sym("parameter_longname")), 180);
    // In the order left, top, width, height, so the 900 by 260 checked below is the size part.
    const t_rect moved{120, 140, 900, 260};
    patcherview_set_rect(window()->view, &moved);
    pump_windows();
    const std::vector<std::string> columns = visible_columns();
    // The width is read back from the column, and the reopened window is compared with that value
    // and not with the requested 180.
    const long width = jcolumn_getwidth(jdataview_getnamedcolumn(grid(), sym("parameter_longname")));
    EXPECT_GT(width, 150);
    close();
    ASSERT_EQ(window(), nullptr);
    short path = 0;
    ASSERT_EQ(preferences_path(nullptr, 0, &path), 0);
    t_dictionary *d = nullptr;
    // Reading the file back as a dictionary shows that closing wrote it complete and parseable.
    // The dictionary read belongs to the test, which frees it.
    ASSERT_EQ(dictionary_read("parameter_window.json", path, &d), ERR_NONE);
    object_free(d);
    const t_rect kept = param_hub_gui::saved_rect();
    EXPECT_EQ(kept.width, 900);
    EXPECT_EQ(kept.height, 260);
    // The same patcher gets a new window here, so matching columns, width and size can only come
    // from the kept state.
    open();
    EXPECT_EQ(visible_columns(), columns);
    EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(grid(), sym("parameter_longname"))), width);
    t_rect r{};
    patcherview_get_rect(window()->view, &r);
    EXPECT_EQ(r.width, 900);
    EXPECT_EQ(r.height, 260);
}

// A patcher without parameters has no hub: the double click reports it and
// makes none, so no empty window opens.
TEST_F(param_hub_window_test, a_patcher_without_parameters_reports_the_missing_hub)
{
    // A separate patcher is needed, because the one from SetUp already has a hub through its three
    // parameters.
    patcher_fixture empty;
    t_jbox *box = empty.make_at("param_tester", 10, 10);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(parameter_get_hub_for_patcher(empty.patcher(), 0), nullptr);
    // Created before the double click, so that the message is posted while the capture is
    // listening.
    console_capture console;
    object_method(&box->b_ob, sym("dblclick"));
    pump_windows();
    EXPECT_EQ(parameter_get_hub_for_patcher(empty.patcher(), 0), nullptr);
    bool reported = false;
    for (const std::string &t : console.texts())
        reported = reported || t.find("parameter: missing parameter hub.") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(param_hub_window_test, a_box_outside_a_patcher_reports_the_missing_hub)
{
    console_capture console;
    // A bare dictionary stands in for a box: it is a valid object but lies in no patcher, so there
    // is no hub to find from it.
    t_dictionary *loose = dictionary_new();
    param_hub_summon(reinterpret_cast<t_object *>(loose));
    EXPECT_EQ(window(), nullptr);
    bool reported = false;
    for (const std::string &t : console.texts())
        reported = reported || t.find("parameter: missing parameter hub.") != std::string::npos;
    EXPECT_TRUE(reported);
    object_free(loose);
}

}
