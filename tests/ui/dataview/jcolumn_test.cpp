/*
 * Checks a grid's columns through the C calls: defaults, ids, order, deletion, change notes and
 * the questions a grid passes to its client. Two observers show the effects: a recording view
 * collects the notes the grid sends out, and the client keeps a log of the messages it receives.
 * Tests clear these records just before the step they measure, so an exact comparison also proves
 * that nothing extra was sent. Order matters within a test, since later expectations build on the
 * columns and settings left by earlier steps.
 */
#include "tests/ui/dataview/grid_fixture.h"

#include "support/console_capture.h"
#include "support/sched_driver.h"
#include "ui/clue/jclue.h"

using zov_test::grid_row;
using zov_test::grid_test;
using zov_test::recording_grid_view;

namespace {

using strings = std::vector<std::string>;

// Reads the order by index through the grid, so a first view that reports header ids decides the
// result; without such ids it is the grid's own order.
std::vector<std::string> order_of(t_jdataview *grid)
{
    std::vector<std::string> out;
    for (long i = 0; i < jdataview_getnumcolumns(grid); ++i)
        out.emplace_back(jcolumn_getname(jdataview_getnthcolumn(grid, i))->s_name);
    return out;
}

TEST_F(grid_test, new_column_has_the_defaults)
{
    recording_grid_view &view = add_view();
    // Discards whatever attaching the view recorded, so the comparison below covers the new column
    // alone.
    view.notes.clear();
    t_jcolumn *col = jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    EXPECT_EQ(view.notes, strings{"columnadded"});
    EXPECT_EQ(view.notedata.back(), col);
    struct {
        const char *field;
        long value, expected;
    } cases[] = {
        {"width", jcolumn_getwidth(col), 50},
        {"maxwidth", jcolumn_getmaxwidth(col), 100},
        {"minwidth", jcolumn_getminwidth(col), 50},
        {"sortable", jcolumn_getsortable(col), 1},
        {"draggable", jcolumn_getdraggable(col), 1},
        {"sortdirection", jcolumn_getsortdirection(col), 1},
        {"justification", jcolumn_getjustification(col), 1},
        {"hideable", jcolumn_gethideable(col), 0},
        {"visible", jcolumn_getvisible(col), 1},
        {"numeric", jcolumn_getnumeric(col), 0},
        {"component", jcolumn_getcomponent(col), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    EXPECT_STREQ(jcolumn_getlabel(col)->s_name, "");
    // A hidden column sends a different note but still counts: the total below is 2 with one
    // column visible.
    t_jcolumn *hidden = jdataview_addcolumn_hidden(grid, gensym("secret"), nullptr, 0);
    EXPECT_EQ(view.notes.back(), "columnadded_hidden");
    EXPECT_EQ(jcolumn_getvisible(hidden), 0);
    EXPECT_EQ(jdataview_getnumcolumns(grid), 2);
}

// Ids come from one counter shared by the grids, not from a column's place or name. The + 1 checks
// hold as long as no other column is created between the two being compared.
TEST_F(grid_test, column_ids_grow_across_grids_and_are_never_reused)
{
    t_jcolumn *a = jdataview_addcolumn(grid, gensym("a"), nullptr, 0);
    t_jdataview *other = jdataview_new();
    t_jcolumn *b = jdataview_addcolumn(other, gensym("a"), nullptr, 0);
    EXPECT_GE(jcolumn_getid(a), 1);
    EXPECT_EQ(jcolumn_getid(b), jcolumn_getid(a) + 1);
    // The id is saved before the deletion, because the column must not be read afterwards. The new
    // column takes the same name but a fresh id, and the old id then finds nothing.
    const long freed = jcolumn_getid(a);
    jdataview_colname_delete(grid, gensym("a"));
    t_jcolumn *c = jdataview_addcolumn(grid, gensym("a"), nullptr, 0);
    EXPECT_EQ(jcolumn_getid(c), jcolumn_getid(b) + 1);
    EXPECT_EQ(jdataview_id2column(grid, jcolumn_getid(c)), c);
    EXPECT_EQ(jdataview_id2column(grid, freed), nullptr);
    object_free(other);
}

TEST_F(grid_test, insert_before_places_a_column_or_appends)
{
    jdataview_addcolumn(grid, gensym("a"), nullptr, 0);
    jdataview_addcolumn(grid, gensym("c"), nullptr, 0);
    jdataview_addcolumn(grid, gensym("b"), gensym("c"), 0);
    // An unknown name to insert before is no error: the column goes to the end. Indexes count from
    // 0, so c, pushed along by b, ends at 2, while a missing name gives -1 for both index and id.
    jdataview_addcolumn(grid, gensym("d"), gensym("nosuch"), 0);
    EXPECT_EQ(order_of(grid), (strings{"a", "b", "c", "d"}));
    EXPECT_EQ(jdataview_colname2index(grid, gensym("c")), 2);
    EXPECT_EQ(jdataview_colname2index(grid, gensym("x")), -1);
    EXPECT_EQ(jdataview_colname2id(grid, gensym("x")), -1);
}

TEST_F(grid_test, moving_a_column)
{
    recording_grid_view &view = add_view();
    for (const char *n : {"a", "b", "c"})
        jdataview_addcolumn(grid, gensym(n), nullptr, 0);
    t_jcolumn *a = jdataview_getnamedcolumn(grid, gensym("a"));
    // From a, b, c the move to index 2 gives b, c, a: the index is the final place, counted with
    // the moved column taken out.
    jdataview_movecolumn(grid, a, 2);
    EXPECT_EQ(order_of(grid), (strings{"b", "c", "a"}));
    EXPECT_STREQ(jcolumn_getinsertbefore(a)->s_name, "c"); // the column at index 2 before the move
    EXPECT_EQ(view.notes.back(), "columnmoved");
    t_jcolumn *b = jdataview_getnamedcolumn(grid, gensym("b"));
    // An index past the end means last: b, c, a becomes c, a, b. No column is then recorded to
    // insert before, hence the null.
    jdataview_movecolumn(grid, b, 9);
    EXPECT_EQ(order_of(grid), (strings{"c", "a", "b"}));
    EXPECT_EQ(jcolumn_getinsertbefore(b), nullptr);
}

TEST_F(grid_test, the_header_order_of_the_first_view_wins)
{
    recording_grid_view &view = add_view();
    t_jcolumn *a = jdataview_addcolumn(grid, gensym("a"), nullptr, 0);
    t_jcolumn *b = jdataview_addcolumn(grid, gensym("b"), nullptr, 0);
    // The view now reports b before a, the reverse of the order of creation, and the grid's lookup
    // by index follows it.
    view.header_ids = {jcolumn_getid(b), jcolumn_getid(a)};
    EXPECT_EQ(jdataview_getnthcolumn(grid, 0), b);
    // With no ids from the view the grid falls back on its own order. Index 5 is past the two
    // columns and gives null rather than the last one.
    view.header_ids.clear();
    EXPECT_EQ(jdataview_getnthcolumn(grid, 0), a);
    EXPECT_EQ(jdataview_getnthcolumn(grid, 5), nullptr);
}

TEST_F(grid_test, deleting_columns)
{
    zov_test::console_capture console;
    recording_grid_view &view = add_view();
    t_jcolumn *a = jdataview_addcolumn(grid, gensym("a"), nullptr, 0);
    jdataview_addcolumn(grid, gensym("b"), nullptr, 0);
    // Deleting an unknown name posts one console line and leaves both columns in place.
    jdataview_colname_delete(grid, gensym("nosuch"));
    EXPECT_EQ(console.texts(), strings{"jdataview: no column nosuch to delete"});
    view.notes.clear();
    // This takes the column out of the grid without destroying it: it is no longer counted or
    // found by name, but the pointer stays valid until it is freed below.
    jdataview_deletecolumn(grid, a);
    EXPECT_EQ(view.notes, strings{"columndeleted"});
    EXPECT_EQ(jdataview_getnamedcolumn(grid, gensym("a")), nullptr);
    EXPECT_EQ(jdataview_getnumcolumns(grid), 1);
    // The caller frees what it deleted; the grid frees the rest.
    object_free(a);
    // Deleting by name hands back no pointer, so here the caller has nothing to free.
    jdataview_colname_delete(grid, gensym("b"));
    EXPECT_EQ(jdataview_getnumcolumns(grid), 0);
    // A deleted column nobody frees goes with the grid (the leak checker sees it).
    jdataview_deletecolumn(grid, jdataview_addcolumn(grid, gensym("c"), nullptr, 0));
}

TEST_F(grid_test, a_column_shown_or_hidden_by_name)
{
    recording_grid_view &view = add_view();
    jdataview_addcolumn_hidden(grid, gensym("names"), nullptr, 0);
    view.notes.clear();
    // The rows run in order and each starts from the visibility the one before left. Names begins
    // hidden, so the first show sends a note and the repeat sends none; an unknown name reads as 0
    // and stays silent.
    const struct {
        const char *name;
        long way, visible;
        strings notes;
    } cases[] = {
        {"names", 1, 1, {"visibilitychanged"}},
        {"names", 1, 1, {}},
        {"names", 0, 0, {"visibilitychanged"}},
        {"nosuch", 1, 0, {}},
    };
    for (const auto &c : cases) {
        view.notes.clear();
        jdataview_colname_setvisible(grid, gensym(c.name), c.way);
        EXPECT_EQ(jdataview_colname_getvisible(grid, gensym(c.name)), c.visible) << c.name << " " << c.way;
        EXPECT_EQ(view.notes, c.notes) << c.name << " " << c.way;
    }
}

TEST_F(grid_test, column_setters_notify_only_changes)
{
    recording_grid_view &view = add_view();
    t_jcolumn *col = jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    // The setters are stored as functions so that each runs inside the loop, after the notes are
    // cleared, and not while the table is built. Rows depend on the earlier ones: "same label" is
    // a repeat only because the label was set just before. The result is no general sign of
    // change: a new width returns 0 but sends a note, while draggable set to 5 returns 1 and sends
    // none.
    struct {
        const char *what;
        std::function<long()> set;
        long result;
        const char *note; // null: none
    } cases[] = {
        {"same width", [&] { return jcolumn_setwidth(col, 50); }, 0, nullptr},
        {"width", [&] { return jcolumn_setwidth(col, 80); }, 0, "columnwidthchanged"},
        {"max", [&] { return jcolumn_setmaxwidth(col, 200); }, 0, "columnminmaxchanged"},
        {"min", [&] { return jcolumn_setminwidth(col, 20); }, 0, "columnminmaxchanged"},
        {"label", [&] { return jcolumn_setlabel(col, gensym("Text")); }, 0, "columnnamechanged"},
        {"same label", [&] { return jcolumn_setlabel(col, gensym("Text")); }, 0, nullptr},
        {"sortable off", [&] { return jcolumn_setsortable(col, 0); }, 1, "sortablechanged"},
        {"sortable off again", [&] { return jcolumn_setsortable(col, 0); }, 0, nullptr},
        {"draggable same", [&] { return jcolumn_setdraggable(col, 5); }, 1, nullptr},
        {"hideable", [&] { return jcolumn_sethideable(col, 1); }, 0, "hideablechanged"},
        {"hide", [&] { return jcolumn_setvisible(col, 0); }, 1, "visibilitychanged"},
        {"hide again", [&] { return jcolumn_setvisible(col, 0); }, 0, nullptr},
    };
    for (const auto &c : cases) {
        view.notes.clear();
        EXPECT_EQ(c.set(), c.result) << c.what;
        EXPECT_EQ(view.notes, c.note ? strings{c.note} : strings{}) << c.what;
    }
    EXPECT_EQ(jcolumn_getwidth(col), 80);
    // The 5 passed above reads back as 1.
    EXPECT_EQ(jcolumn_getdraggable(col), 1);
}

TEST_F(grid_test, a_check_box_column_is_numeric_and_stores_through_its_message)
{
    zov_test::sched_driver driver;
    t_jcolumn *col = jdataview_addcolumn(grid, gensym("on"), nullptr, 0);
    // One call makes the column numeric, gives it a component and names the message that stores a
    // value. The later setcellvalue reaches the client under that name, with the column and row.
    jcolumn_setcheckbox(col, gensym("setvalue"));
    EXPECT_EQ(jcolumn_getnumeric(col), 1);
    EXPECT_EQ(jcolumn_getcomponent(col), 1);
    EXPECT_EQ(jdataview_getcellcomponent(grid, gensym("on"), nullptr, nullptr, nullptr), JCOLUMN_COMPONENT_CHECKBOX);
    grid_row r{"a"};
    jdataview_addrow(grid, &r);
    t_atom v;
    atom_setlong(&v, 1);
    jdataview_setcellvalue(grid, gensym("on"), &r, 1, &v);
    EXPECT_EQ(client_log(client), strings{"setvalue on a 1 1"});
}

TEST_F(grid_test, cell_questions_without_a_client_or_message)
{
    grid_row r{"a"};
    // The buffer and the length start with junk, so the checks can tell a value that was written
    // from one left untouched.
    char text[16] = "junk";
    long length = 9;
    jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    EXPECT_EQ(jdataview_getcelltext(grid, gensym("text"), &r, text, sizeof text), 0);
    EXPECT_STREQ(text, "a");
    // An unanswered length question returns -1 and still sets the length to 0, so the 9 does not
    // survive.
    EXPECT_EQ(jdataview_getcelltextlength(grid, gensym("text"), &r, &length), -1); // not answered
    EXPECT_EQ(length, 0);
    EXPECT_EQ(jdataview_getcelleditable(grid, gensym("text"), &r), 0);  // the client's answer
    // The number column was never added here, and the answer is still 1; a null column name gives
    // 1 as well.
    EXPECT_EQ(jdataview_getcelleditable(grid, gensym("number"), &r), 1);
    EXPECT_EQ(jdataview_getcelleditable(grid, nullptr, &r), 1);
    t_jrgba c{};
    jdataview_getrowcolor(grid, &r, 1, &c);
    EXPECT_EQ(c.red, 0.25);

    // This client gives no answer of its own about editing or row colours, so the grid's defaults
    // show: the text cell, 0 with the first client, is now editable.
    zov_test::grid_client *bare = zov_test::grid_client_new(false);
    jdataview_setclient(grid, &bare->ob);
    EXPECT_EQ(jdataview_getcelleditable(grid, gensym("text"), &r), 1);
    t_jrgba one{0.1, 0.2, 0.3, 1};
    t_jrgba two{0.4, 0.5, 0.6, 1};
    jdataview_setrowcolor1(grid, &one);
    jdataview_setrowcolor2(grid, &two);
    // Without a colour from the client the grid picks one of its own two: 1 selects the first (red
    // 0.1) and 0 the second (red 0.4).
    jdataview_getrowcolor(grid, &r, 1, &c);
    EXPECT_EQ(c.red, 0.1);
    jdataview_getrowcolor(grid, &r, 0, &c);
    EXPECT_EQ(c.red, 0.4);
    EXPECT_EQ(jdataview_colorbycell(grid), 0);
    // With no client at all the text call returns -1 and empties the buffer, so a caller does not
    // show stale text. Clearing the client also lets go of bare before it is freed below.
    jdataview_setclient(grid, nullptr);
    std::strcpy(text, "junk");
    EXPECT_EQ(jdataview_getcelltext(grid, gensym("text"), &r, text, sizeof text), -1);
    EXPECT_STREQ(text, "");
    object_free(bare);
}

TEST_F(grid_test, indent_asks_the_level_only_with_a_spacing)
{
    t_jcolumn *col = jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    grid_row r{"a"};
    // Without a spacing the indent is 0 whatever the level, so the client is not asked; the empty
    // log proves it.
    EXPECT_EQ(jdataview_getcellindent(grid, gensym("text"), &r), 0);
    EXPECT_TRUE(client_log(client).empty());
    jcolumn_setindentspacing(col, 12);
    // The indent is spacing times level: 12 * 3 = 36, with the 3 coming from the client.
    EXPECT_EQ(jdataview_getcellindent(grid, gensym("text"), &r), 36);
    EXPECT_EQ(client_log(client), strings{"getcellindentlevel"});
}

TEST_F(grid_test, entering_a_cell_writes_its_clue_and_tells_the_client)
{
    t_jcolumn *col = jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    jcolumn_setcellcluemsg(col, gensym("clue"));
    jcolumn_setcellentermsg(col, gensym("enter"));
    // The two rows take different paths: the clue for r arrives as headline and text, the one for
    // m as message class and key.
    grid_row r{"a", 1};
    grid_row m{"b", -1};
    jdataview_cellenter(grid, gensym("text"), &r, 4, 5);
    EXPECT_EQ(zov_clue::last().headline, "clue a");
    EXPECT_EQ(zov_clue::last().text, "about a");
    EXPECT_EQ(client_log(client), strings{"enter text a 4 5"});
    jdataview_cellenter(grid, gensym("text"), &m, 0, 0);
    EXPECT_EQ(zov_clue::last().message_class, "clue b");
    EXPECT_EQ(zov_clue::last().message_key, "about b");
    client_log(client).clear();
    // An unknown column ends the call before the client hears of it, even though the row is valid.
    jdataview_cellenter(grid, gensym("nosuch"), &r, 4, 5);
    EXPECT_TRUE(client_log(client).empty());
}

}
