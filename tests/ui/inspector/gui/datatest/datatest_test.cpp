// The "jdatatest" and "fcb" boxes as grid clients: what each answers the
// grid for a cell, and how their messages change the grid, headless.
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "ui/inspector/gui/datatest/datatest.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/kernel.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jdataview.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Boxes are made from dictionaries in a patcher, and their grids are then questioned through the
// data-view calls, without a window. The small fixture helpers turn each answer into a string or
// colour that tables of cases can compare. A row reference is just the row number, counted from 1,
// stored in a pointer, whereas the messages to "fcb" count rows and columns from 0. The
// "jdatatest" cell states are shared between boxes, so the fixture resets them before each test.
t_rowref row(long r)
{
    return reinterpret_cast<t_rowref>(static_cast<t_atom_long>(r));
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

class datatest_boxes : public ::testing::Test {
protected:
    // The classes must be registered before make() can create a box of them, so the reset of the
    // shared state comes last.
    void SetUp() override
    {
        kernel_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        jdataview_initclass();
        jdatatest_initclass();
        zov_datatest::jdatatest_reset();
    }

    // The dictionary is only a recipe for the new box and is freed here; the box belongs to the
    // fixture's patcher.
    t_object *make(const char *cls)
    {
        t_dictionary *d = box_dictionary({{"zovclass", cls}, {"patching_rect", "10 10 200 120"}});
        t_object *box = newobject_fromdictionary(patcher.patcher(), d);
        object_free(d);
        return box;
    }

    static t_jdataview *grid(t_object *box) { return zov_datatest::datatest_grid(box); }

    static std::string text(t_object *box, const char *col, long r)
    {
        // The starting text would show up in a comparison if the grid left the buffer alone, so an
        // expected "" means that an empty string was really written.
        char buf[64] = "untouched";
        jdataview_getcelltext(grid(box), sym(col), row(r), buf, sizeof buf);
        return buf;
    }

    // The value atoms as text: "" for none.
    static std::string value(t_object *box, const char *col, long r)
    {
        t_atom av[4];
        // The count goes in as the capacity of the array and comes back as the number of atoms
        // filled in; zero atoms give an empty string.
        long ac = 4;
        jdataview_getcellvalue(grid(box), sym(col), row(r), &ac, av);
        std::string out;
        for (long i = 0; i < ac; ++i)
            out += (i ? " " : "") + std::to_string(atom_getlong(av + i));
        return out;
    }

    static t_jrgba colour(t_object *box, const char *col, long r, long odd)
    {
        // No expected colour has a component of -1, so a colour that the box does not fill in
        // fails the comparison.
        t_jrgba c{-1, -1, -1, -1};
        jdataview_getcellcolor(grid(box), sym(col), row(r), odd, &c);
        return c;
    }

    static void expect_colour(const t_jrgba &c, double r, double g, double b, const std::string &what)
    {
        EXPECT_NEAR(c.red, r, 1e-9) << what;
        EXPECT_NEAR(c.green, g, 1e-9) << what;
        EXPECT_NEAR(c.blue, b, 1e-9) << what;
        EXPECT_EQ(c.alpha, 1.0) << what;
    }

    // Typed sending passes the arguments as atoms, so a box sees their number and types and can
    // refuse the wrong ones.
    static void send(t_object *box, const char *msg, std::vector<t_atom> args)
    {
        object_method_typed(box, sym(msg), static_cast<long>(args.size()), args.data(), nullptr);
    }

    patcher_fixture patcher;
};

TEST_F(datatest_boxes, jdatatest_texts_read_rows_outside_one_to_four_as_zero)
{
    t_object *box = make("jdatatest");
    ASSERT_NE(grid(box), nullptr);
    // Most texts join a column number and the row, so row 5 of "one" reads "1--0" once it is taken
    // as zero. Column "two" doubles the row instead: row 3 gives 6, and row 9 gives 0.
    const struct {
        const char *col;
        long row;
        const char *text;
    } cases[] = {
        {"one", 1, "1--1"},  {"three", 4, "3--4"}, {"four", 2, "0--2"}, {"five", 3, "0--3"},
        {"one", 5, "1--0"},  {"three", 52, "3--0"}, {"two", 3, "6"},    {"two", 9, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(box, c.col, c.row), c.text) << c.col << " " << c.row;
}

TEST_F(datatest_boxes, jdatatest_values_checks_and_row_values)
{
    t_object *box = make("jdatatest");
    // Column "two" gives 7 * 2 = 14 here, though its text would be "0". The check states end at
    // row 51, so row 52 has no value, and column "five" has values in rows 1 and 3 but not in 2
    // and 4.
    const struct {
        const char *col;
        long row;
        const char *value;
    } cases[] = {
        {"two", 7, "14"},  // not clamped as the texts are
        {"four", 1, "1"}, {"four", 2, "0"}, {"four", 3, "1"}, {"four", 4, "0"},
        {"four", 5, "0"},  {"four", 6, "1"}, {"four", 51, "1"}, {"four", 52, ""},
        {"five", 1, "1"},  {"five", 3, "0"}, {"five", 2, ""},   {"five", 4, ""},
        {"one", 1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(value(box, c.col, c.row), c.value) << c.col << " " << c.row;
}

TEST_F(datatest_boxes, jdatatest_stores_check_and_editor_values_shared_by_every_box)
{
    t_object *box = make("jdatatest");
    t_object *other = make("jdatatest");
    console_capture console;
    // 0x101 is 257, whose low byte is 1, so the cell counts as checked.
    t_atom v = L(0x101); // the low byte is the state
    jdataview_setcellvalue(grid(box), sym("four"), row(2), 1, &v);
    v = L(1);
    jdataview_setcellvalue(grid(box), sym("four"), row(52), 1, &v); // past the states: ignored
    v = L(7);
    jdataview_setcellvalue(grid(box), sym("five"), row(1), 1, &v);
    v = L(9);
    jdataview_setcellvalue(grid(box), sym("five"), row(3), 1, &v);
    jdataview_setcellvalue(grid(box), sym("five"), row(10), 1, &v);
    // The values were written through one box and are read through the other, which shows that the
    // state is not kept per box.
    EXPECT_EQ(value(other, "four", 2), "1");
    EXPECT_EQ(value(other, "five", 1), "7");
    EXPECT_EQ(value(other, "five", 3), "9");
    // The whole console is compared, so the two writes to column "four" must post nothing. The row
    // in the last message is in hexadecimal: row 10 appears as "a".
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{"row one value5", "row three value5", "some other value row a"}));
}

TEST_F(datatest_boxes, jdatatest_editors_and_editability_by_row)
{
    t_object *box = make("jdatatest");
    for (long r = 0; r <= 5; ++r) {
        long options = -1;
        t_symbol *label = nullptr;
        const long kind = jdataview_getcellcomponent(grid(box), sym("five"), row(r), &options, &label);
        // In column "five" the component kind is the row number itself for rows 1 to 4, and 0 on
        // either side of them.
        EXPECT_EQ(kind, r >= 1 && r <= 4 ? r : 0) << r;
    }
    // The caller may pass null for the options and the label when it wants only the kind.
    EXPECT_EQ(jdataview_getcellcomponent(grid(box), sym("four"), row(1), nullptr, nullptr),
              JCOLUMN_COMPONENT_CHECKBOX);
    // Asking about row 2 changes the next answer, which alternates between 1 and 0. The calls for
    // row 1 in between stay at 1 and do not disturb that alternation.
    std::vector<long> row2, row1;
    for (int i = 0; i < 4; ++i) {
        row2.push_back(jdataview_getcelleditable(grid(box), sym("one"), row(2)));
        row1.push_back(jdataview_getcelleditable(grid(box), sym("one"), row(1)));
    }
    EXPECT_EQ(row2, (std::vector<long>{1, 0, 1, 0}));
    EXPECT_EQ(row1, (std::vector<long>{1, 1, 1, 1}));
}

TEST_F(datatest_boxes, jdatatest_colours_by_column_darker_on_alternate_rows)
{
    t_object *box = make("jdatatest");
    // An alternate row has its colour multiplied by 0.9: column "two" goes from 215 to 193.5, from
    // 232 to 208.8 and from 137 to 123.3. The row is 1 in every case, so the darkening must come
    // from the odd argument.
    const struct {
        const char *col;
        long odd;
        double r, g, b; // out of 255
    } cases[] = {
        {"one", 0, 198, 198, 198},     {"two", 0, 215, 232, 137},     {"three", 0, 185, 206, 226},
        {"five", 0, 239, 211, 225},    {"two", 1, 193.5, 208.8, 123.3}, {"four", 1, 215.1, 189.9, 202.5},
    };
    for (const auto &c : cases)
        expect_colour(colour(box, c.col, 1, c.odd), c.r / 255, c.g / 255, c.b / 255,
                      std::string(c.col) + (c.odd ? " odd" : ""));
}

TEST_F(datatest_boxes, jdatatest_row_comparison_follows_the_sort_direction)
{
    t_object *box = make("jdatatest");
    using compare = long (*)(t_rowref, t_rowref);
    // The comparison function gets two rows and no object, so the sort record has to reach it
    // beforehand through "sortdata".
    auto sort3 = fn_cast<compare>(object_method_direct_getmethod(box, sym("sort3")));
    method sortdata = object_method_direct_getmethod(box, sym("sortdata"));
    ASSERT_TRUE(sort3 && sortdata);
    // The record must outlive the comparisons, since the box keeps its address: changing the
    // direction below takes effect without sending "sortdata" again.
    t_jdv_sortrecord record{nullptr, 1, box, grid(box)};
    object_method(box, sym("sortdata"), sym("three"), &record);
    // The result is a yes or no on whether the first row goes first, not a negative, zero or
    // positive order.
    EXPECT_EQ(sort3(row(1), row(2)), 1);
    EXPECT_EQ(sort3(row(2), row(1)), 0);
    record.direction = 0;
    EXPECT_EQ(sort3(row(1), row(2)), 0);
    EXPECT_EQ(sort3(row(2), row(1)), 1);
}

TEST_F(datatest_boxes, jdatatest_grid_shape_and_column_messages)
{
    t_object *box = make("jdatatest");
    t_jdataview *dv = grid(box);
    EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 40);
    EXPECT_EQ(jdataview_getoverridefocus(dv), 1);
    std::vector<std::string> sections;
    for (long i = 0; i < jdataview_numsections(dv); ++i) {
        t_jsection *section = jdataview_getnthsection(dv, i);
        // Sections without rows are left out of the list, so only the two populated ones are
        // compared.
        if (jdataview_section_getnumrows(dv, section))
            sections.push_back(std::string(jdataview_section_getname(dv, section)->s_name) + " " +
                               std::to_string(jdataview_section_getnumrows(dv, section)));
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"section one 2", "section two 2"}));
    EXPECT_STREQ(jcolumn_getlabel(jdataview_getnamedcolumn(dv, sym("four")))->s_name, "checked?");

    object_method(box, sym("addrow"));
    object_method(box, sym("addrow"));
    // The two sections start with 2 + 2 rows, and the two added rows make 6, with the references 5
    // and 6.
    EXPECT_EQ(jdataview_getnumrows(dv), 6);
    EXPECT_EQ(jdataview_row2id(dv, row(5), nullptr) >= 0, true);
    EXPECT_EQ(jdataview_row2id(dv, row(6), nullptr) >= 0, true);

    // Without arguments the new column is named after its position, the sixth, and gets default
    // widths.
    send(box, "addcolumn", {});
    t_jcolumn *made = jdataview_getnamedcolumn(dv, sym("col 6"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(jcolumn_getlabel(made)->s_name, "col 6");
    EXPECT_EQ(jcolumn_getwidth(made), 100);
    EXPECT_EQ(jcolumn_getminwidth(made), 50);
    EXPECT_EQ(jcolumn_getmaxwidth(made), 200);
    // The arguments are name, label, width, minimum, maximum and the column to insert before;
    // going before "one" gives index 0.
    send(box, "addcolumn", {S("six"), S("Six"), L(120), L(60), L(300), S("one")});
    t_jcolumn *six = jdataview_getnamedcolumn(dv, sym("six"));
    ASSERT_NE(six, nullptr);
    EXPECT_STREQ(jcolumn_getlabel(six)->s_name, "Six");
    EXPECT_EQ(jcolumn_getwidth(six), 120);
    EXPECT_EQ(jdataview_colname2index(dv, sym("six")), 0);

    // The argument does not matter to the result: the label of column "three" becomes a fixed
    // text.
    send(box, "colname", {S("x")});
    EXPECT_STREQ(jcolumn_getlabel(jdataview_getnamedcolumn(dv, sym("three")))->s_name, "oof!");
    send(box, "setcolumnwidth", {S("two"), L(77)});
    send(box, "setcolumnwidth", {S("nosuch"), L(77)});
    EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(dv, sym("two"))), 77);
    send(box, "setcolumnsortable", {S("three"), L(1)});
    EXPECT_EQ(jcolumn_getsortable(jdataview_getnamedcolumn(dv, sym("three"))), 1);
    send(box, "deletecolumn", {S("two")});
    send(box, "deletecolumn", {S("nosuch")});
    EXPECT_EQ(jdataview_getnamedcolumn(dv, sym("two")), nullptr);
    // Five columns at the start, two added and one deleted leave 6; the unknown name removed
    // nothing.
    EXPECT_EQ(jdataview_getnumcolumns(dv), 6);
}

TEST_F(datatest_boxes, jdatatest_posts)
{
    t_object *box = make("jdatatest");
    console_capture console;
    object_method(box, sym("bang"));
    object_method(box, sym("key"));
    object_method(box, sym("boxmouseenter"), box);
    char expected[64];
    // The message contains the address of the box in hexadecimal, so the expected text has to be
    // built at run time.
    std::snprintf(expected, sizeof expected, "boxmouseenter %lx", reinterpret_cast<unsigned long>(box));
    object_method(box, sym("scrollstuff"));
    const std::vector<std::string> texts = console.texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "test");
    EXPECT_EQ(texts[1], "key!");
    EXPECT_EQ(texts[2], expected);
    // Only the start of the two scroll lines is compared, as the rest is not fixed by this test.
    EXPECT_EQ(texts[3].rfind("horiz ", 0), 0u);
    EXPECT_EQ(texts[4].rfind("vert ", 0), 0u);
}

TEST_F(datatest_boxes, boxes_need_a_box_dictionary)
{
    // With no atoms there is no dictionary to build the box from, and creation must answer null.
    for (const char *cls : {"fcb", "jdatatest"})
        EXPECT_EQ(object_new_typed(sym("box"), sym(cls), 0, nullptr), nullptr) << cls;
}

TEST_F(datatest_boxes, fcb_new_grid_holds_twenty_plus_row_times_column)
{
    t_object *box = make("fcb");
    ASSERT_NE(grid(box), nullptr);
    EXPECT_EQ(jdataview_getnumrows(grid(box)), 10);
    EXPECT_EQ(jdataview_getnumcolumns(grid(box)), 10);
    // Row and column count from 0 in the formula, so row reference 4 in "c 7" is 20 + 3 * 7 = 41.
    // Row 11, column "c 10" and an unknown column name lie outside the grid and give an empty
    // text.
    const struct {
        long row;
        const char *col;
        const char *text;
    } cases[] = {
        {1, "c 0", "20.00"}, {10, "c 9", "101.00"}, {3, "c 2", "24.00"}, {4, "c 7", "41.00"},
        {11, "c 0", ""}, {1, "c 10", ""}, {1, "x", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(box, c.col, c.row), c.text) << c.row << " " << c.col;
    // The value query answers one atom that reads as 0, although this cell's number is 20 + 1 * 3
    // = 23; the number is shown through the text.
    EXPECT_EQ(value(box, "c 3", 2), "0");
    EXPECT_EQ(jcolumn_getsortable(jdataview_getnamedcolumn(grid(box), sym("c 4"))), 0);
}

TEST_F(datatest_boxes, fcb_setcell_and_three_atom_lists_store_values)
{
    t_object *box = make("fcb");
    // Messages count from 0, so row 0 and column 0 are row reference 1 in "c 0". Here a long is
    // accepted as the value and stored as 5.00.
    send(box, "setcell", {L(0), L(0), L(5)});
    send(box, "list", {L(9), L(9), F(1.25)});
    send(box, "setcell", {L(10), L(0), L(3)}); // past the grid
    send(box, "setcell", {L(1), L(-1), L(3)});
    send(box, "setcell", {F(1), L(1), L(3)}); // the row must be a long
    send(box, "setcell", {L(1), L(1), S("x")});
    send(box, "setcell", {L(2), L(2)});
    EXPECT_EQ(text(box, "c 0", 1), "5.00");
    EXPECT_EQ(text(box, "c 9", 10), "1.25");
    // The refused messages aimed at row 1, column 1 and the one at row 2, column 2 must leave the
    // initial 20 + 1 * 1 and 20 + 2 * 2 in place.
    EXPECT_EQ(text(box, "c 1", 2), "21.00");
    EXPECT_EQ(text(box, "c 2", 3), "24.00");

    t_atom v = F(2.5);
    jdataview_setcellvalue(grid(box), sym("c 3"), row(4), 1, &v);
    // An edit through the grid is stricter than "setcell", which takes longs: this one is dropped
    // and the cell keeps 20 + 3 * 4 = 32.
    v = L(8); // only a float is taken
    jdataview_setcellvalue(grid(box), sym("c 4"), row(4), 1, &v);
    EXPECT_EQ(text(box, "c 3", 4), "2.50");
    EXPECT_EQ(text(box, "c 4", 4), "32.00");
}

TEST_F(datatest_boxes, fcb_selection_is_one_cell_shown_in_grey)
{
    t_object *box = make("fcb");
    // Unselected: 1.0 on odd row numbers, 0.8 on even, red 0.1 lower in odd columns.
    expect_colour(colour(box, "c 0", 1, 0), 1.0, 1.0, 1.0, "row 1 c 0");
    expect_colour(colour(box, "c 1", 1, 0), 0.9, 1.0, 1.0, "row 1 c 1");
    expect_colour(colour(box, "c 0", 2, 1), 0.8, 0.8, 0.8, "row 2 c 0");
    expect_colour(colour(box, "c 3", 2, 1), 0.7, 0.8, 0.8, "row 2 c 3");

    // A list of two atoms selects instead of storing. Counted from 0, row 2 and column 3 are row
    // reference 3 in "c 3".
    send(box, "list", {L(2), L(3)});
    expect_colour(colour(box, "c 3", 3, 0), 0.67, 0.67, 0.67, "chosen");
    expect_colour(colour(box, "c 4", 3, 0), 1.0, 1.0, 1.0, "beside it");

    // The grid's own selection message carries a column name and a row reference counted from 1,
    // unlike the list above, and it replaces the earlier selection.
    object_method(box, sym("selected"), sym("c 0"), row(1));
    expect_colour(colour(box, "c 0", 1, 0), 0.67, 0.67, 0.67, "newly selected");
    expect_colour(colour(box, "c 3", 3, 0), 0.9, 1.0, 1.0, "no longer selected");
    send(box, "list", {L(10), L(0)}); // past the grid: nothing changes
    expect_colour(colour(box, "c 0", 1, 0), 0.67, 0.67, 0.67, "still selected");
}

TEST_F(datatest_boxes, fcb_grows_keeping_cells_in_place)
{
    t_object *box = make("fcb");
    // Row 4 and column 3 are row reference 5 in "c 3", one changed cell to follow through the
    // growth beside the untouched ones.
    send(box, "setcell", {L(4), L(3), F(-1)});
    send(box, "list", {L(9), L(9)});
    object_method(box, sym("addcolumn"));
    object_method(box, sym("addrow"));
    EXPECT_EQ(jdataview_getnumrows(grid(box)), 11);
    ASSERT_NE(jdataview_getnamedcolumn(grid(box), sym("c 10")), nullptr);
    // Old cells must keep their row and column when the grid becomes 11 by 11: row 3 in "c 8"
    // still reads 20 + 2 * 8 = 36. New cells start at 0 and do not follow the starting formula.
    const struct {
        long row;
        const char *col;
        const char *text;
    } cases[] = {
        {5, "c 3", "-1.00"}, {10, "c 9", "101.00"}, {3, "c 8", "36.00"},
        {1, "c 10", "0.00"}, {11, "c 0", "0.00"},   {11, "c 10", "0.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(box, c.col, c.row), c.text) << c.row << " " << c.col;
    expect_colour(colour(box, "c 9", 10, 0), 0.67, 0.67, 0.67, "selection kept");
    expect_colour(colour(box, "c 10", 11, 0), 1.0, 1.0, 1.0, "new cell");
    expect_colour(colour(box, "c 9", 11, 0), 0.9, 1.0, 1.0, "new row");
}

TEST_F(datatest_boxes, fcb_scroll_bars_and_ignored_messages)
{
    t_object *box = make("fcb");
    console_capture console;
    send(box, "setscroll", {L(0), L(1)});
    send(box, "deleterow", {L(1)});
    send(box, "deletecolumn", {L(1)});
    object_method(box, sym("bang"));
    // The exact comparison also shows that the two delete messages and the bang post nothing.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"scroller call succeeded"});
    EXPECT_EQ(jdataview_getnumrows(grid(box)), 10);
    EXPECT_EQ(jdataview_getnumcolumns(grid(box)), 10);
}

}
