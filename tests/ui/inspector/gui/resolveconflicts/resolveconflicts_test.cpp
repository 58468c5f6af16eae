// The resolve-conflicts window over a patcher's collective: which entries
// are rows, what their cells say, how choices are stored, and the window's
// one instance per patcher.
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "ui/inspector/gui/resolveconflicts/resolveconflicts.h"

#include "core/object/messages/dispatch.h"
#include "core/path/collectives/xpcoll.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The fixture builds a collective of five entries, some differing from their disk copies, and
// attaches it to a patcher. show opens the window and keeps its grid in dv, which the other
// helpers need, so it comes first in each test that reads cells. Rows are positions counted from 1
// among the conflicts, so they shift when an entry stops being one. Changes to entries reach the
// grid after a recount and "refreshconflicts".
t_symbol *sym(const char *s)
{
    return gensym(s);
}

constexpr uint32_t text_type = 0x54455854;     // 'TEXT'
constexpr uint32_t external_type = 0x694c6158; // 'iLaX'

// moddate and size describe the device copy, diskdate and disksize the one on disk. Zeros in the
// last two stand for a missing disk copy.
struct entry_spec {
    const char *name;
    uint32_t type;
    uint32_t moddate, size, diskdate, disksize;
};

// The length is compared first, because the unsigned subtraction would wrap round if the tail were
// longer than the string.
bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class resolveconflicts_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        jdataview_initclass();
        resolveconflicts_initclass();
        collective = xpcoll_new(sym("device"), 0, nullptr, false);
        owner = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher"), 0, nullptr));
        object_attr_setobj(owner, sym("collective"), &collective->c_ob);
        object_attr_setsym(owner, sym("name"), sym("song"));
        add({"a.txt", text_type, 100, 10, 200, 10});        // newer on disk
        add({"b.txt", text_type, 100, 10, 0, 0});           // no disk copy
        add({"c.txt", text_type, 100, 10, 100, 11});        // same time, other size
        add({"d.ext", external_type, 100, 10, 100, 11});    // an external: times only
        add({"e.ext", external_type, 300, 10, 100, 10});    // an older disk copy
    }
    void TearDown() override
    {
        // The patcher lets its collective go, then frees its window.
        object_attr_setobj(owner, sym("collective"), nullptr);
        object_free(owner);
    }

    // Appends an undecided entry. Its fields are written directly, so c_recount is set to have the
    // conflicts counted again; entries added while the window is open also need
    // "refreshconflicts".
    t_xpcentry *add(const entry_spec &s)
    {
        t_xpcentry *e = xpcoll_newentry(collective);
        e->e_name = sym(s.name);
        e->e_type = s.type;
        e->e_moddate = s.moddate;
        e->e_size = s.size;
        e->e_diskdate = s.diskdate;
        e->e_disksize = s.disksize;
        e->e_mergeaction = 0;
        collective->c_recount = 1;
        return e;
    }

    // Gives the window already open for the patcher or a new one, and fetches the grid each time,
    // since closing the window frees the old one.
    t_resolveconflicts *show()
    {
        auto *x = reinterpret_cast<t_resolveconflicts *>(resolveconflicts_show(owner));
        dv = x && x->viewer ? reinterpret_cast<t_rcviewer *>(x->viewer)->dv : nullptr;
        return x;
    }

    std::string text(const char *col, long row)
    {
        char buf[512] = "";
        // The row reference is the row number itself cast to a pointer; it must never be read
        // through.
        jdataview_getcelltext(dv, sym(col), reinterpret_cast<t_rowref>(static_cast<t_atom_long>(row)), buf,
                              sizeof buf);
        return buf;
    }

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        // Counts from 1 up to and including the number of rows.
        for (long r = 1; r <= jdataview_getnumrows(dv); ++r)
            out.push_back(text("name", r));
        return out;
    }

    static t_rowref row(long r) { return reinterpret_cast<t_rowref>(static_cast<t_atom_long>(r)); }

    std::vector<std::string> menu(long r)
    {
        t_atom items[4];
        long count = 4;
        char *enabled = nullptr;
        long current = -1;
        jdataview_getcellmenu(dv, sym("action"), row(r), &count, items, &enabled, &current);
        std::vector<std::string> out;
        // An item without an enabled flag is marked "(off)", and so is every item when no array
        // comes back. The expected menus have no such mark, so the array has to be there with all
        // flags set.
        for (long i = 0; i < count; ++i)
            out.push_back(atom_getsym(items + i)->s_name + std::string(enabled && enabled[i] ? "" : " (off)"));
        sysmem_freeptr(enabled);
        return out;
    }

    t_xpcoll *collective = nullptr;
    t_object *owner = nullptr;
    t_jdataview *dv = nullptr;
};

TEST_F(resolveconflicts_window, rows_are_the_conflicts_in_entry_order)
{
    ASSERT_NE(show(), nullptr);
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "c.txt", "e.ext"}));
    EXPECT_EQ(text("name", 4), ""); // past the conflicts
}

TEST_F(resolveconflicts_window, info_texts_end_in_the_size_but_for_externals)
{
    // Sizes are cut down and not rounded: 1048575 bytes is just short of 1024 KB and reads 1023
    // KB, and one byte more makes 1 MB.
    const struct {
        uint32_t type, size;
        const char *suffix;
    } cases[] = {
        {text_type, 1023, " - 1023 bytes"}, {text_type, 1024, " - 1 KB"},   {text_type, 1048575, " - 1023 KB"},
        {text_type, 1048576, " - 1 MB"},    {text_type, 0, " - 0 bytes"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(ends_with(rc_gui::infostr(c.type, 100, c.size), c.suffix)) << c.size;
    const std::string external = rc_gui::infostr(external_type, 100, 2048);
    EXPECT_EQ(external.find(" - "), std::string::npos);
    EXPECT_FALSE(external.empty());
    // For an external the text is the date alone, so it serves as the start of the other text and
    // the test need not know how dates are written.
    EXPECT_EQ(rc_gui::infostr(text_type, 100, 5), external + " - 5 bytes");
}

TEST_F(resolveconflicts_window, choices_are_stored_as_merge_actions)
{
    show();
    t_xpcentry *a = rc_gui::conflict_at(collective, 1);
    // The menu value is not the stored action: 1 stores 2, 2 stores 3, and 0 stores 0. The cases
    // run in order on one row, so 3 and -1, which are refused, leave the 3 stored before them. The
    // last case must be 0, because the colour and style checks below need an undecided row.
    const struct {
        long value;
        long action;
        const char *text;
    } cases[] = {
        {1, 2, "\xe2\x86\x90 Use Device Version"}, {2, 3, "Use Disk Version \xe2\x86\x92"},
        {3, 3, "Use Disk Version \xe2\x86\x92"}, // not a menu item: unchanged
        {-1, 3, "Use Disk Version \xe2\x86\x92"}, {0, 0, "Choose..."},
    };
    for (const auto &c : cases) {
        t_atom v = L(c.value);
        jdataview_setcellvalue(dv, sym("action"), row(1), 1, &v);
        EXPECT_EQ(a->e_mergeaction, c.action) << c.value;
        EXPECT_EQ(text("action", 1), c.text) << c.value;
    }
    // Starts as black, so the red found below must come from the grid.
    t_jrgba colour{0, 0, 0, 1};
    long style = 0, align = 0;
    jdataview_getcelltextcolor(dv, sym("action"), row(1), &colour);
    jdataview_getcelltextstyle(dv, sym("action"), row(1), &style, &align);
    EXPECT_EQ((std::vector<double>{colour.red, colour.green, colour.blue}), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(style, 1);
    t_atom v = L(1);
    jdataview_setcellvalue(dv, sym("action"), row(1), 1, &v);
    // Cleared because the call before left 1 in it.
    style = 0;
    jdataview_getcelltextstyle(dv, sym("action"), row(1), &style, &align);
    EXPECT_EQ(style, 0);
}

TEST_F(resolveconflicts_window, menus_name_the_newer_copy)
{
    show();
    EXPECT_EQ(menu(1), (std::vector<std::string>{"No Action", "\xe2\x86\x90 Use (Older) Device Version",
                                                 "Use (Newer) Disk Version \xe2\x86\x92"}));
    // c.txt has the same date on both sides, and a copy is called newer only when its date is
    // later, so both read as older.
    EXPECT_EQ(menu(2), (std::vector<std::string>{"No Action", "\xe2\x86\x90 Use (Older) Device Version",
                                                 "Use (Older) Disk Version \xe2\x86\x92"}));
    EXPECT_EQ(menu(3), (std::vector<std::string>{"No Action", "\xe2\x86\x90 Use (Newer) Device Version",
                                                 "Use (Older) Disk Version \xe2\x86\x92"}));
}

TEST_F(resolveconflicts_window, rows_are_positions_recomputed_on_refresh)
{
    t_resolveconflicts *x = show();
    add({"f.txt", text_type, 1, 1, 2, 1});
    object_method(x, sym("refreshconflicts"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "c.txt", "e.ext", "f.txt"}));
    // The second conflict is c.txt. Its dates already agree, so making the sizes equal ends the
    // conflict, and e.ext moves up from row 3 to row 2.
    t_xpcentry *c = rc_gui::conflict_at(collective, 2);
    c->e_disksize = c->e_size; // resolved on disk
    collective->c_recount = 1;
    object_method(x, sym("refreshconflicts"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "e.ext", "f.txt"}));

    // Made after the refresh, so the three lines counted come from "listconflicts" alone.
    console_capture console;
    object_method(x, sym("listconflicts"));
    const std::vector<std::string> lines = console.texts();
    ASSERT_EQ(lines.size(), 3u);
    // rfind with position 0 looks only at the start of the line, so a result of 0 means the line
    // begins with this text. The date that follows is left unchecked.
    EXPECT_EQ(lines[0].rfind("conflict 1: a.txt: device (", 0), 0u);
    EXPECT_NE(lines[0].find(" bytes), disk ("), std::string::npos);
    EXPECT_EQ(lines[2].rfind("conflict 3: f.txt: ", 0), 0u);
}

TEST_F(resolveconflicts_window, one_window_per_patcher_keeping_its_rectangle)
{
    t_resolveconflicts *x = show();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(show(), x);
    t_object *found = nullptr;
    // The patcher holds its window under this name, which is how a second show finds the first
    // one.
    EXPECT_EQ(object_obex_lookup(owner, sym("resolveconflicts_editor"), &found), 0);
    EXPECT_EQ(found, &x->ob);
    // Each close keeps a new rectangle; the one before is freed.
    object_free(x->patcher);
    EXPECT_NE(object_obex_lookup(owner, sym("resolveconflicts_editor_prefs"), &found), -1);
    t_resolveconflicts *again = show();
    ASSERT_NE(again, nullptr);
    object_free(again->patcher);
    // After a close the name may be gone or may hold null; either counts as no window.
    EXPECT_EQ(object_obex_lookup(owner, sym("resolveconflicts_editor"), &found) == 0 && found, false);
    // This window is left open, so the teardown also covers freeing a patcher whose window is
    // still showing.
    EXPECT_NE(show(), nullptr);
}

}
