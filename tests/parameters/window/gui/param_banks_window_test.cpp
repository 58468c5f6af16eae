// The Parameter Banks window: opened by the hub's "showbankswindow" over
// the hub's banks, a bank added, renamed and given a slot in its row and
// removed, each reaching the banks model; the slot headers follow the tab;
// the window's rectangle and tab are kept for the next window of the run.
#include "parameters/window/gui/param_banks_window.h"

#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/interface_colours.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/wait_until.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/parameters/window/gui/window_test_support.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/param_banks.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Each test gets a new patcher and hub, and the accessors look the window up through the hub on
// every call, so they follow a window that is closed and opened again. A pointer taken from them
// does not, and must be fetched anew after close(). The rectangle and tab remembered by the window
// code outlive the fixture.
class param_banks_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        editor_views_init();
        load_shipped_interface_colours();
        // The tab box's class, as the start-up registers it.
        uiboxes_initclasses();
        param_banks_window_initclass();
        param_test_box_init();
    }
    void SetUp() override
    {
        // Three owner boxes, each with one named parameter; "cutoff" is the one later placed in a
        // bank slot.
        for (const char *n : {"gain", "cutoff", "resonance"})
            object_attr_setsym(param_record(param_owner(p.patcher())), sym("parameter_longname"), sym(n));
        hub = reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(p.patcher(), 1));
        ASSERT_NE(hub, nullptr);
    }
    // Closes a window that a test left open, also after a failed assertion. This runs while the
    // patcher and hub still exist, since members are destroyed only afterwards.
    void TearDown() override
    {
        if (window())
            close();
    }
    t_object *window() const { return hub->banks_window; }
    t_object *grid_box() const
    {
        // The message returns the box through this pointer, which stays null if nothing is
        // written; grid() checks for that.
        t_object *box = nullptr;
        object_method(window(), sym("getviewer"), &box);
        return box;
    }
    t_jdataview *grid() const
    {
        return grid_box() ? reinterpret_cast<t_jdataview *>(object_attr_getobj(grid_box(), sym("dv"))) : nullptr;
    }
    t_object *view() const { return static_cast<t_object *>(object_method(window(), sym("getpatcherview"))); }
    // Waits until the window, its view and its grid are all there, because the tests use them at
    // once. A failed assertion here returns from open() only, not from the test that called it.
    void open()
    {
        object_method(&hub->ob, sym("showbankswindow"));
        ASSERT_TRUE(wait_for_windows([&] { return window() && view() && grid(); }));
    }
    // Freeing the window's patcher is what closes the window; pumping then lets the closing
    // finish, after which window() is null.
    void close()
    {
        t_object *patcher = patcherview_get_patcher(view());
        object_free(patcher);
        pump_windows();
    }
    long banks() const { return param_banks_getbankcount(&hub->ob); }
    std::string text(const char *column, long row) const
    {
        // Turns a row number into a row reference of the grid's first section. The text is the one
        // the grid box shows, not the model's value, so tests can check that an edit came back to
        // the display.
        t_rowref rr = jdataview_id2row(grid(), jdataview_getnthsection(grid(), 0), row);
        char buf[256] = "";
        object_method(grid_box(), sym("getcelltext"), sym(column), rr, buf,
                      reinterpret_cast<void *>(static_cast<long>(sizeof buf)));
        return buf;
    }
    // The window's tab box.
    t_object *tab_box() const
    {
        // Walks the boxes of the window's own patcher, not the hub's, and returns the object of
        // the first one whose class is "tab", or null if there is none.
        for (t_object *b = jpatcher_get_firstobject(patcherview_get_patcher(view())); b; b = jbox_get_nextobject(b))
            if (jbox_get_zovclass(b) == sym("tab"))
                return jbox_get_object(b);
        return nullptr;
    }
    t_rowref row(long i) const { return jdataview_id2row(grid(), jdataview_getnthsection(grid(), 0), i); }

    // A host taking button slots, freed after the patcher (and its hub).
    struct host_holder {
        param_host host{};
        bool made = false;
        ~host_holder()
        {
            // Tests that never make a host leave the flag false, so there is nothing to free.
            if (made)
                param_host_free(host);
        }
    } host;
    // Must stay below host: members are destroyed in reverse order, so the patcher and its hub go
    // while the host is still alive.
    patcher_fixture p;
    t_param_hub *hub = nullptr;
};

TEST_F(param_banks_window_test, adds_edits_and_removes_banks_through_the_model)
{
    open();
    const long before = banks();
    EXPECT_EQ(jdataview_getnumrows(grid()), before);
    // With no row selected there is nothing to remove, so the command is disabled.
    EXPECT_EQ(object_commandenabled(window(), sym("removebank")), 0);
    object_handlecommand(window(), sym("addbank"), 0, nullptr, nullptr);
    // Waits for the model and the grid together, as the new row is read from the grid right after.
    ASSERT_TRUE(wait_for_windows([&] { return banks() == before + 1 && jdataview_getnumrows(grid()) == before + 1; }));
    // Rows count from 0, so the old count is the new bank's index. With one bank before, the new
    // one has index 1 and is named "Bank 2".
    const long last = before;
    EXPECT_EQ(text("bankname", last), "Bank " + std::to_string(last + 1));

    t_atom a;
    atom_setsym(&a, sym("Filter"));
    // The edit goes in through the grid's cell, then is looked for first in the model and then in
    // the text shown, which covers the whole round trip.
    jdataview_setcellvalue(grid(), sym("bankname"), row(last), 1, &a);
    ASSERT_TRUE(wait_for_windows([&] { return param_banks_getbankname(&hub->ob, last) == sym("Filter"); }));
    EXPECT_TRUE(wait_for_windows([&] { return text("bankname", last) == "Filter"; }));
    atom_setsym(&a, sym("cutoff"));
    jdataview_setcellvalue(grid(), sym("param2"), row(last), 1, &a);
    t_atom names[PARAM_BANK_SLOTS];
    ASSERT_TRUE(wait_for_windows([&] {
        // The atoms are read only once the call has succeeded. Column param2 is the second slot,
        // hence names + 1.
        return param_banks_getbankparamnames(&hub->ob, last, PARAM_BANK_SLOTS, names) == ERR_NONE &&
               atom_getsym(names + 1) == sym("cutoff");
    }));
    EXPECT_TRUE(wait_for_windows([&] { return text("param2", last) == "cutoff"; }));
    auto *v = reinterpret_cast<t_patcherview *>(view());
    // Goes from the view to its window holder and on to the component; a missing view or holder
    // gives null, which the assertion below catches.
    ZovTopLevelWindow *top = v && v->holder ? reinterpret_cast<t_jwind *>(v->holder)->component : nullptr;
    ASSERT_NE(top, nullptr);
    // Writes a picture of the window to the output folder; it is not compared with anything here.
    write_png(top->createComponentSnapshot(top->getLocalBounds(), true, 1.0f),
              golden_output_folder() / "param_banks_window.png");
    // An edit of a slot that is not there changes nothing.
    jdataview_setcellvalue(grid(), sym("param9"), row(last), 1, &a);

    jdataview_selectrow(grid(), row(last), 1);
    EXPECT_EQ(object_commandenabled(window(), sym("removebank")), 1);
    object_handlecommand(window(), sym("removebank"), 0, nullptr, nullptr);
    EXPECT_TRUE(wait_for_windows([&] { return banks() == before && jdataview_getnumrows(grid()) == before; }));
    // The hub's patcher has no view: undo and redo are disabled and do nothing.
    EXPECT_EQ(object_commandenabled(window(), sym("undo")), 0);
    EXPECT_EQ(object_commandenabled(window(), sym("redo")), 0);
    object_handlecommand(window(), sym("undo"), 0, nullptr, nullptr);
    pump_windows();
    EXPECT_EQ(banks(), before);
}

TEST_F(param_banks_window_test, keeps_its_rectangle_and_tab_for_the_run)
{
    open();
    // The tab box above the grid: without the host's button support it
    // offers only the encoders.
    t_object *tab = tab_box();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(object_attr_getsym(tab, sym("activetabname")), sym("Encoders"));
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(tab, sym("tabs"), &ac, &av);
    EXPECT_EQ(ac, 1);
    // The attribute call allocated the atoms for the caller, so they are freed here.
    sysmem_freeptr(av);
    t_jcolumn *slot1 = jdataview_getnamedcolumn(grid(), sym("param1"));
    EXPECT_STREQ(jcolumn_getlabel(slot1)->s_name, "E1");
    const t_rect moved{140, 120, 800, 280};
    patcherview_set_rect(view(), &moved);
    pump_windows();
    t_rect was{};
    // The size to compare with is read back after pumping, so the check rests on what the view
    // reports and not on the rectangle asked for.
    patcherview_get_rect(view(), &was);
    close();
    // Shows that the first window is really gone, so the next open() makes a new one and the size
    // must come from what was kept.
    ASSERT_EQ(window(), nullptr);
    open();
    t_rect now{};
    patcherview_get_rect(view(), &now);
    EXPECT_EQ(now.width, was.width);
    EXPECT_EQ(now.height, was.height);
}

// Last: the host's button support, once asked, holds for the process.
TEST_F(param_banks_window_test, the_buttons_tab_shows_the_button_slots_and_is_kept)
{
    host.host = param_host_new(p.patcher());
    host.made = true;
    (*host.host.device->answers)["dova_requested_api"] = 1;
    // Opened only after the host's answer is in place, so that the tab box offers Buttons next to
    // Encoders.
    open();
    t_object *tab = tab_box();
    ASSERT_NE(tab, nullptr);
    // Tabs count from 0, so 1 selects Buttons. The slot labels change from E to B, and the grid's
    // mode becomes 1 along with the tab.
    object_method(tab, sym("int"), reinterpret_cast<void *>(1));
    pump_windows();
    EXPECT_EQ(object_attr_getsym(tab, sym("activetabname")), sym("Buttons"));
    EXPECT_STREQ(jcolumn_getlabel(jdataview_getnamedcolumn(grid(), sym("param8")))->s_name, "B8");
    EXPECT_EQ(object_attr_getlong(grid_box(), sym("mode")), 1);
    close();
    open();
    // Fetched again because the earlier tab box went away with the closed window.
    tab = tab_box();
    EXPECT_EQ(object_attr_getsym(tab, sym("activetabname")), sym("Buttons"));
    EXPECT_EQ(object_attr_getlong(grid_box(), sym("mode")), 1);
    EXPECT_STREQ(jcolumn_getlabel(jdataview_getnamedcolumn(grid(), sym("param1")))->s_name, "B1");
}

}
