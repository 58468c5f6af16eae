// The MIDI setup window headless: its grid's rows, cell answers and edits
// over the manager's port records, and the window's one instance.
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/zovloopmidi.h"
#include "ui/inspector/gui/midisetup/midisetup.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The fixture gives the port manager a known set of ports, and open shows the window and keeps its
// viewer and grid. The helpers then question the grid as its drawing code would, by column name
// and row reference, and edits go in through set. A test must call open before using them, because
// viewer and dv are null until then. Results are checked both in the cells and in the port records
// behind them.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

class midisetup_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        jdataview_initclass();
        zovloopmidi_ensure();
        sysmidi_ui_initclass();
        // Ports left by an earlier test would add rows and take letters, so both directions are
        // emptied before the known ones are made.
        zovloopmidi_removeall(1);
        zovloopmidi_removeall(0);
        in_a = zovloopmidi_port("in A", 1);
        in_b = zovloopmidi_port("in B", 1);
        in_b->abbrev = 2;
        in_b->usercreated = 1;
        out_x = zovloopmidi_port("out X", 0);
        out_x->abbrev = 3;
        out_x->offset = 32;
        // The record stays with the manager and is only marked, so the window has to leave it out
        // by itself.
        t_midiportinfo *gone = zovloopmidi_port("gone", 0);
        gone->deleted = 1;
    }
    void TearDown() override
    {
        // The window is closed through its patcher, and before the ports go, so that no grid is
        // left showing removed records.
        if (t_object *w = midisetup_gui::window())
            object_free(midisetup_gui::window_patcher(w));
        zovloopmidi_removeall(1);
        zovloopmidi_removeall(0);
        sysmidi_deletemarked(0);
    }

    // Also serves when the window is already open. The viewer and grid are fetched each time
    // because a reopened window has new ones; both become null when there is no window.
    t_object *open()
    {
        midisetup_show();
        t_object *w = midisetup_gui::window();
        viewer = w ? midisetup_gui::window_viewer(w) : nullptr;
        dv = viewer ? reinterpret_cast<t_deviceviewer *>(viewer)->dv : nullptr;
        return w;
    }

    // The names of the rows of a section, in order.
    std::vector<std::string> rows(long section)
    {
        std::vector<std::string> out;
        // A pointer to member picks the list: section 0 is the inputs, any other value the
        // outputs.
        t_jsection *s = reinterpret_cast<t_deviceviewer *>(viewer)->*(section ? &t_deviceviewer::outputs
                                                                               : &t_deviceviewer::inputs);
        for (long i = 0; i < jdataview_section_getnumrows(dv, s); ++i)
            out.push_back(text("name", jdataview_id2row(dv, s, i)));
        return out;
    }

    // A row reference is the t_devdisplay itself, found by comparing port pointers in both lists.
    // Either list may be null, and a port without a row gives null. The tests look the row up anew
    // for each call and keep no reference across a change.
    t_rowref row_of(t_midiportinfo *port)
    {
        auto *v = reinterpret_cast<t_deviceviewer *>(viewer);
        for (linklist *l : {v->inrows, v->outrows})
            for (t_atom_long i = 0; l && i < linklist_getsize(l); ++i) {
                auto *r = static_cast<t_devdisplay *>(linklist_getindex(l, i));
                if (r->port == port)
                    return r;
            }
        return nullptr;
    }

    // The buffer starts as an empty string, so a column that writes no text, such as a checkbox,
    // reads as "".
    std::string text(const char *col, t_rowref rr)
    {
        char buf[128] = "";
        jdataview_getcelltext(dv, sym(col), rr, buf, sizeof buf);
        return buf;
    }

    std::string value(const char *col, t_rowref rr)
    {
        t_atom av[2];
        // Goes in as the room in av and comes back as the number of atoms written. Anything but
        // one atom, as for the name column, reads as "none".
        long ac = 2;
        jdataview_getcellvalue(dv, sym(col), rr, &ac, av);
        return ac == 1 ? std::to_string(atom_getlong(av)) : "none";
    }

    // The menu's items and which are enabled ("+" or "-" before each).
    std::string menu(const char *col, t_rowref rr)
    {
        // Forty slots hold either menu: 27 items for letters (none, then a to z) and 20 for
        // offsets. The loop also stops at 40 in case the count comes back larger.
        t_atom items[40];
        long count = 40;
        char *enabled = nullptr;
        long current = -1;
        jdataview_getcellmenu(dv, sym(col), rr, &count, items, &enabled, &current);
        std::string out;
        for (long i = 0; i < count && i < 40; ++i) {
            // Without an enabled array each item counts as enabled. The array is handed to the
            // caller, who frees it below.
            out += enabled && !enabled[i] ? "-" : "+";
            if (atom_gettype(items + i) == ATOM_SYMBOL)
                out += atom_getsym(items + i)->s_name;
            else
                out += std::to_string(atom_getlong(items + i));
            out += " ";
        }
        sysmem_freeptr(enabled);
        return out;
    }

    void set(const char *col, t_rowref rr, t_atom_long v)
    {
        t_atom a = L(v);
        jdataview_setcellvalue(dv, sym(col), rr, 1, &a);
    }

    t_midiportinfo *in_a = nullptr, *in_b = nullptr, *out_x = nullptr;
    t_object *viewer = nullptr;
    t_jdataview *dv = nullptr;
};

TEST_F(midisetup_window, rows_leave_out_deleted_ports)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(rows(0), (std::vector<std::string>{"in A", "in B"}));
    EXPECT_EQ(rows(1), (std::vector<std::string>{"out X"}));
}

TEST_F(midisetup_window, cell_texts_values_and_styles)
{
    open();
    // Menu columns answer with an item's position and not with the stored number: offset 32 is
    // item 32 / 16 = 2. For letters the two agree, 2 being b, and 0 shows as "-". Mapping starts
    // on for an input and off for an output.
    const struct {
        const char *col;
        t_midiportinfo *port;
        const char *text;
        const char *value;
    } cases[] = {
        {"name", in_a, "in A", "none"}, {"abbrev", in_a, "-", "0"},   {"abbrev", in_b, "b", "2"},
        {"offset", out_x, "32", "2"},    {"enable", in_a, "", "1"},    {"mappingenable", in_a, "", "1"},
        {"mappingenable", out_x, "", "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text(c.col, row_of(c.port)), c.text) << c.col << " " << c.port->name->s_name;
        EXPECT_EQ(value(c.col, row_of(c.port)), c.value) << c.col << " " << c.port->name->s_name;
    }
    long style = 0, align = 0;
    jdataview_getcelltextstyle(dv, sym("name"), row_of(in_b), &style, &align);
    EXPECT_EQ(style, 2); // made by "createinport"
    jdataview_getcelltextstyle(dv, sym("name"), row_of(in_a), &style, &align);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(jdataview_getcellcomponent(dv, sym("enable"), row_of(in_a), nullptr, nullptr), JCOLUMN_COMPONENT_CHECKBOX);
    long options = 0;
    EXPECT_EQ(jdataview_getcellcomponent(dv, sym("offset"), row_of(in_a), &options, nullptr), JCOLUMN_COMPONENT_MENU);
    EXPECT_EQ(options, 9);
}

TEST_F(midisetup_window, letter_menus_grey_letters_taken_in_the_same_direction)
{
    open();
    const std::string in_menu = menu("abbrev", row_of(in_a));
    // The first item, "_", stands for no letter and stays enabled.
    EXPECT_EQ(in_menu.substr(0, 9), "+_ +a -b "); // in B has b
    EXPECT_NE(in_menu.find("+c "), std::string::npos); // out X's c is another direction's
    const std::string out_menu = menu("abbrev", row_of(out_x));
    EXPECT_NE(out_menu.find("-c "), std::string::npos); // its own letter counts
    EXPECT_NE(out_menu.find("+b "), std::string::npos);
    // Offsets rise by 16, and the last is 19 * 16 = 304; 320 would be a twenty-first item.
    const std::string offsets = menu("offset", row_of(out_x));
    EXPECT_EQ(offsets.substr(0, 12), "+0 +16 +32 +");
    EXPECT_NE(offsets.find("+304 "), std::string::npos);
    EXPECT_EQ(offsets.find("320"), std::string::npos);
}

TEST_F(midisetup_window, edits_write_the_port_records)
{
    open();
    set("offset", row_of(in_a), 3);
    // Item 3 is stored as 3 * 16 = 48.
    EXPECT_EQ(in_a->offset, 48);
    EXPECT_EQ(text("offset", row_of(in_a)), "48");
    set("offset", row_of(in_a), 20); // past the menu
    set("abbrev", row_of(in_a), 27);
    set("abbrev", row_of(in_a), -1);
    // The offset menu ends at item 19, so 20 is refused and 48 stays. Letters run from 0 to 26, so
    // 27 and -1 leave 0.
    EXPECT_EQ(in_a->offset, 48);
    EXPECT_EQ(in_a->abbrev, 0);
    set("abbrev", row_of(in_a), 26);
    EXPECT_EQ(text("abbrev", row_of(in_a)), "z");
    // Letters are looked up within a direction: 26 finds the input when asked for inputs (1) and
    // nothing among the outputs (0).
    EXPECT_EQ(sysmidi_abbrevtoport(26, 1), in_a);
    EXPECT_EQ(sysmidi_abbrevtoport(26, 0), nullptr);

    set("enable", row_of(in_a), 0);
    EXPECT_EQ(in_a->enabled, 0);
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 0);
    set("mappingenable", row_of(out_x), 5);
    // Any value but zero is stored as 1.
    EXPECT_EQ(out_x->mapping, 1);
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 1);
    set("mappingenable", row_of(out_x), 1); // already on: counted once
    set("mappingenable", row_of(in_b), 0);
    EXPECT_EQ(in_b->mapping, 0);
    // Input mappings are not part of this answer, so switching one off leaves it at 1.
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 1);
    set("mappingenable", row_of(out_x), 0);
    // One switch off is enough after two switches on, which shows that the repeated one was not
    // counted.
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 0);
}

TEST_F(midisetup_window, port_changes_reach_the_rows)
{
    open();
    // A new record alone gets no row; the list follows once the change is announced. The removals
    // further down reach the rows without such a call.
    t_midiportinfo *late = zovloopmidi_port("in C", 1);
    EXPECT_EQ(rows(0), (std::vector<std::string>{"in A", "in B"}));
    zovloopmidi_changed();
    EXPECT_EQ(rows(0), (std::vector<std::string>{"in A", "in B", "in C"}));
    EXPECT_EQ(rows(1), (std::vector<std::string>{"out X"}));
    zovloopmidi_remove(in_b);
    zovloopmidi_remove(out_x);
    EXPECT_EQ(rows(0), (std::vector<std::string>{"in A", "in C"}));
    EXPECT_EQ(rows(1), std::vector<std::string>{});
    EXPECT_EQ(row_of(late) != nullptr, true);
    // A port without a row changes nothing.
    t_midiportinfo stray{};
    stray.name = sym("stray");
    // The record lives on the stack and was never given to the manager, so the handler must look
    // for its row and cope with finding none.
    object_method(viewer, sym("inportdeleted"), &stray);
    EXPECT_EQ(rows(0).size(), 2u);
}

TEST_F(midisetup_window, one_window_reopened_at_its_last_rectangle)
{
    // Read before a window has been opened, so this is the rectangle the first one will get.
    const t_rect first = midisetup_gui::saved_rect();
    EXPECT_EQ((std::vector<double>{first.x, first.y, first.width, first.height}),
              (std::vector<double>{300, 100, 386, 400}));
    t_object *w = open();
    ASSERT_NE(w, nullptr);
    t_object *patcher = midisetup_gui::window_patcher(w);
    EXPECT_EQ(object_attr_getlong(patcher, sym("locked")), 1);
    open();
    EXPECT_EQ(midisetup_gui::window(), w);
    // Closing by way of the patcher must also clear the window that is remembered; otherwise the
    // next open would bring forward a freed one.
    object_free(patcher);
    EXPECT_EQ(midisetup_gui::window(), nullptr);
    ASSERT_NE(open(), nullptr);
    EXPECT_NE(dv, nullptr);
}

}
