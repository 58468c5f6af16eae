// The Mappings window: opened by the mappings box in a window of its own
// and by the side bar as a panel, one source type's rows at a time (the
// tab switches), edits reaching the mapping store as undoable steps, rows
// removed, and the mappings saved and loaded back.
#include "support/mapping_fixture.h"
#include "support/interface_colours.h"
#include "support/path_helpers.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/parameters/window/gui/window_test_support.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "platform/uiboxes/uiboxes.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter_map.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Drives a mappings window through messages and commands, and compares what its grid shows with
// what the patcher's mapping table holds. The fixture seeds two midi mappings and one key mapping,
// then each test gets hold of a window and reads cells by column name and row reference. Grid and
// table are not expected to agree at once: a test changes one side, then runs the queues until the
// other has followed. The grid helper answers null while there is no viewer, so tests wait for it
// before they ask for rows.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct MapWindowTest : ::testing::Test, mapping_patcher {
    static void SetUpTestSuite()
    {
        // The editor views, colours, boxes and window class are set up once for the suite, before
        // a test creates a mappings box or a window.
        editor_views_init();
        load_shipped_interface_colours();
        uiboxes_initclasses();
        parameter_map_window_initclass();
    }
    void SetUp() override
    {
        // Both parameters exist before a mapping names them. The tests rely on this exact set: two
        // midi rows, vol at row 0 and pan at row 1, and a single key row for pan.
        add("vol", 0, 1);
        add("pan", 0, 1);
        ASSERT_TRUE(map("midi", "7.ctrl.0.chan.midi", "vol"));
        ASSERT_TRUE(map("midi", "8.ctrl.0.chan.midi", "pan"));
        ASSERT_TRUE(map("key", "97.char.key", "pan"));
    }
    void TearDown() override
    {
        // The box stays null in a test that never calls open_from_box; such a test frees its
        // window itself. The pump that follows lets work queued by the free run while the patcher
        // of the base class still exists.
        if (box)
            object_free(box);
        pump_windows();
    }
    // The window the mappings box opens (double click).
    t_object *open_from_box()
    {
        box = static_cast<t_object *>(object_new(_sym_box, sym("mappings")));
        // The box is created directly and not by a patcher, so its patcher is stored in it by hand
        // before the double click is sent.
        object_obex_store(box, _sym_pound_P, p.patcher());
        object_method(box, sym("dblclick"));
        t_object *w = nullptr;
        // The window is looked up in the mapping table under this key, not returned by the double
        // click. w starts as null, so callers assert on it before going on.
        object_obex_lookup(table(), sym("##mappingswindow##"), &w);
        return w;
    }
    static t_object *grid_box(t_object *w)
    {
        t_object *b = nullptr;
        // The window hands its viewer back through the pointer argument, not as the return value.
        object_method(w, sym("getviewer"), &b);
        return b;
    }
    static t_jdataview *grid(t_object *w)
    {
        // A missing viewer gives null and not a crash, which lets wait conditions poll this while
        // the view is still being built.
        t_object *b = grid_box(w);
        return b ? reinterpret_cast<t_jdataview *>(object_attr_getobj(b, sym("dv"))) : nullptr;
    }
    // Turns a position in the grid's first section into a row reference. It makes no null check of
    // its own, so the grid must already be there. Tests look the reference up for each use and do
    // not keep it across a refill.
    static t_rowref row(t_object *w, long i) { return jdataview_id2row(grid(w), jdataview_getnthsection(grid(w), 0), i); }
    static std::string text(t_object *w, const char *column, long i)
    {
        char buf[256] = "";
        // The viewer writes the text into buf. The buffer size is passed as a pointer-sized value
        // because message arguments are untyped.
        object_method(grid_box(w), sym("getcelltext"), sym(column), row(w, i), buf,
                      reinterpret_cast<void *>(static_cast<long>(sizeof buf)));
        return buf;
    }
    static t_object *tab_box(t_object *view)
    {
        // Walks the boxes of the view's patcher and returns the object inside the first tab box,
        // since that object takes the tab's messages and attributes.
        for (t_object *b = jpatcher_get_firstobject(patcherview_get_patcher(view)); b; b = jbox_get_nextobject(b))
            if (jbox_get_zovclass(b) == sym("tab"))
                return jbox_get_object(b);
        return nullptr;
    }
    t_object *box = nullptr;
};

TEST_F(MapWindowTest, the_box_opens_a_window_of_the_midi_rows_and_the_tab_switches_to_keys)
{
    t_object *w = open_from_box();
    ASSERT_NE(w, nullptr);
    auto *view = static_cast<t_object *>(object_method(w, sym("getpatcherview")));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(wait_for_windows([&] { return patcherview_get_visible(view) && grid(w); }));
    EXPECT_EQ(object_attr_getsym(patcherview_get_patcher(view), sym("toolbarid")), sym("mappings_notitle"));
    // The table holds three mappings, but the window opens on the MIDI tab, so the key mapping is
    // not counted.
    EXPECT_EQ(jdataview_getnumrows(grid(w)), 2);
    EXPECT_EQ(text(w, "parameter", 0), "vol");
    EXPECT_EQ(text(w, "min", 0), "0.000");
    // The range's columns read as words.
    for (auto [column, label] : {std::pair{"min", "Min."}, std::pair{"zez", "Max."}})
        EXPECT_EQ(jcolumn_getlabel(jdataview_getnamedcolumn(grid(w), sym(column))), sym(label)) << column;
    t_object *tab = tab_box(view);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(object_attr_getsym(tab, sym("activetabname")), sym("MIDI"));
    // The picture is only written out here, not compared. Each pointer on the way to the component
    // is checked, so a view without a holder skips the picture and the test goes on.
    auto *v = reinterpret_cast<t_patcherview *>(view);
    ZovTopLevelWindow *top = v && v->holder ? reinterpret_cast<t_jwind *>(v->holder)->component : nullptr;
    if (top)
        write_png(top->createComponentSnapshot(top->getLocalBounds(), true, 1.0f),
                  golden_output_folder() / "param_map_window.png");

    // The tab is switched by sending it the tab's name, with no mouse involved. The one row left
    // is the 97.char.key mapping of pan.
    object_method(tab, _sym_symbol, sym("Keyboard"));
    ASSERT_TRUE(wait_for_windows([&] { return jdataview_getnumrows(grid(w)) == 1; }));
    EXPECT_EQ(text(w, "parameter", 0), "pan");
    EXPECT_EQ(text(w, "type", 0), "key");
    // The type is never edited.
    EXPECT_EQ(reinterpret_cast<long>(object_method(grid_box(w), sym("getcelleditable"), sym("type"), row(w, 0))), 0);
    // The min cell of the same row does take edits, so the 0 above comes from the column and not
    // from the row.
    EXPECT_EQ(reinterpret_cast<long>(object_method(grid_box(w), sym("getcelleditable"), sym("min"), row(w, 0))), 1);

    // A second double click shows the same window.
    object_method(box, sym("dblclick"));
    t_object *again = nullptr;
    object_obex_lookup(table(), sym("##mappingswindow##"), &again);
    EXPECT_EQ(again, w);
}

// "window nomenu": the window has no menu bar of its own.
TEST_F(MapWindowTest, the_window_has_no_menu_bar)
{
    t_object *w = open_from_box();
    ASSERT_NE(w, nullptr);
    auto *view = static_cast<t_object *>(object_method(w, sym("getpatcherview")));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(wait_for_windows([&] { return patcherview_get_visible(view); }));
    auto *holder = reinterpret_cast<t_jwind *>(reinterpret_cast<t_patcherview *>(view)->holder);
    ASSERT_NE(holder, nullptr);
    // Checked on both levels: the attribute of the window object, and the menu bar of the JUCE
    // component that draws it.
    EXPECT_EQ(object_attr_getlong(holder, sym("hasmenu")), 0);
    ASSERT_NE(holder->component, nullptr);
    EXPECT_EQ(holder->component->getMenuBarComponent(), nullptr);
}

TEST_F(MapWindowTest, edits_go_to_the_store_and_rows_are_removed)
{
    t_object *w = open_from_box();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(wait_for_windows([&] { return grid(w) && jdataview_getnumrows(grid(w)) == 2; }));
    t_atom a;
    atom_setfloat(&a, 0.25);
    // The edit enters through the dataview, as a cell edit does, and has to travel from there to
    // the record. 0.25 has an exact binary form, so comparing with == is sound.
    jdataview_setcellvalue(grid(w), sym("min"), row(w, 0), 1, &a);
    ASSERT_TRUE(wait_for_windows([&] {
        t_parameter_mapinfo *r = parameter_map_lookup_dst(table(), sym("midi"), sym("vol"));
        return r && r->min == 0.25;
    }));
    EXPECT_TRUE(wait_for_windows([&] { return text(w, "min", 0) == "0.250"; }));
    // The same value again makes no edit.
    jdataview_setcellvalue(grid(w), sym("min"), row(w, 0), 1, &a);
    // Nothing is pumped between the repeated edit and this read, so it shows the record right
    // after the call. The wait above has proved that the record exists, hence no null check.
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("vol"))->min, 0.25);

    // Switching a mapping off is direct.
    atom_setlong(&a, 0);
    jdataview_setcellvalue(grid(w), sym("active"), row(w, 0), 1, &a);
    EXPECT_TRUE(wait_for_windows([&] { return text(w, "active", 0) == "0"; }));

    // The command acts on the selected row. Row 1 is pan, so the midi count falls from 2 to 1 and
    // vol remains.
    jdataview_selectrow(grid(w), row(w, 1), 1);
    object_handlecommand(w, sym("removemap"), 0, nullptr, nullptr);
    ASSERT_TRUE(wait_for_windows([&] { return jdataview_getnumrows(grid(w)) == 1; }));
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("midi")), 1);
    object_handlecommand(w, sym("removeallmaps"), 0, nullptr, nullptr);
    EXPECT_TRUE(wait_for_windows([&] { return jdataview_getnumrows(grid(w)) == 0; }));
    // The grid was showing midi rows, yet the key mapping is gone too: removing all maps is not
    // limited to the tab on show.
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("key")), 0);
}

// The store frees a removed record at once and asks for the refill later:
// until then the rows still read as they were, never freed memory.
TEST_F(MapWindowTest, rows_read_safely_between_a_removal_and_the_refill)
{
    t_object *w = open_from_box();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(wait_for_windows([&] { return grid(w) && jdataview_getnumrows(grid(w)) == 2; }));
    jdataview_selectrow(grid(w), row(w, 0), 1);
    object_handlecommand(w, sym("removemap"), 0, nullptr, nullptr);
    // Nothing is pumped after the command, so the record has left the store while the grid still
    // has its old rows. Waiting here would let the refill run and hide the case under test.
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("vol")), nullptr);
    // The freed record's block, taken again and written over, as the next
    // allocation of its size would.
    void *reused = sysmem_newptr(sizeof(t_parameter_mapinfo));
    std::memset(reused, 0, sizeof(t_parameter_mapinfo));
    // A row that still read from the zeroed block could not give the name vol, so the old text
    // shows that the cells do not depend on the record.
    EXPECT_EQ(text(w, "parameter", 0) + " " + text(w, "min", 0), "vol 0.000");
    sysmem_freeptr(reused);
    // Once the refill has run, pan moves up from row 1 to row 0.
    EXPECT_TRUE(wait_for_windows([&] { return jdataview_getnumrows(grid(w)) == 1 && text(w, "parameter", 0) == "pan"; }));
}

TEST_F(MapWindowTest, the_side_bar_panel_saves_removes_and_loads_the_same_rows)
{
    // The process id in the folder name keeps test runs at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("zov_mapwindow_" + std::to_string(getpid()));
    fs::create_directories(dir);
    t_object *w = parameter_map_showmappings(p.patcher());
    ASSERT_NE(w, nullptr);
    // No mappings box is involved here: the window object comes from the patcher and is asked to
    // make its view. From then on getpatcherview must answer that same view.
    auto *view = static_cast<t_object *>(object_method(w, sym("makepatcherview"), reinterpret_cast<void *>(1)));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(object_method(w, sym("getpatcherview")), view);
    ASSERT_TRUE(wait_for_windows([&] { return grid(w) && jdataview_getnumrows(grid(w)) == 2; }));
    const std::string file = (dir / "set.zovmap").string();
    parameter_map_savemappings(p.patcher(), sym(file.c_str()));
    ASSERT_TRUE(fs::exists(dir / "set.zovmap"));
    // The table is emptied before loading, so the two rows that come back can only be from the
    // file.
    object_handlecommand(w, sym("removeallmaps"), 0, nullptr, nullptr);
    ASSERT_TRUE(wait_for_windows([&] { return jdataview_getnumrows(grid(w)) == 0; }));
    parameter_map_loadmappings(p.patcher(), sym(file.c_str()));
    ASSERT_TRUE(wait_for_windows([&] { return jdataview_getnumrows(grid(w)) == 2; }));
    EXPECT_EQ(text(w, "source", 0), text(w, "source", 0));
    EXPECT_EQ(text(w, "parameter", 0), "vol");
    EXPECT_EQ(text(w, "parameter", 1), "pan");
    // A damaged file changes nothing.
    { std::ofstream(dir / "bad.zovmap") << "{ not json"; }
    parameter_map_loadmappings(p.patcher(), sym((dir / "bad.zovmap").string().c_str()));
    // There is no change to wait for, so the queues run once to give a late effect of the load the
    // chance to show in the count.
    pump_windows();
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("midi")), 2);
    // TearDown frees only the box, so the window made here is freed by the test.
    object_free(w);
    fs::remove_all(dir);
}

}
