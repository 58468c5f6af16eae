/*
 * Drives a grid through its C functions and checks what it tells its views and its client.
 * Attached views record notifications in notes, their payloads in notedata and direct calls in
 * calls, while the client keeps a text log, so tests compare exact lists in which order and count
 * matter. Attaching views and changing rows already notify, so tests often clear the records once
 * the setup is done. Redraws and cell edits are deferred: those tests declare a sched_driver first
 * and advance it before they look at the result. Rows are known to the grid by address, so a
 * test's row data has to stay where it is while in use.
 */
#include "tests/ui/dataview/grid_fixture.h"

#include "support/console_capture.h"
#include "support/sched_driver.h"

using zov_test::grid_row;
using zov_test::grid_test;
using zov_test::recording_grid_view;

namespace {

using strings = std::vector<std::string>;

TEST_F(grid_test, new_grid_has_the_defaults_and_one_open_default_section)
{
    EXPECT_EQ(jdataview_getheight(grid), 18);
    EXPECT_EQ(jdataview_getfontsize(grid), 14);
    EXPECT_EQ(jdataview_getcolumnheaderheight(grid), 22);
    EXPECT_EQ(jdataview_getdrawgrid(grid), 1);
    EXPECT_EQ(jdataview_getkeyfocusable(grid), 1);
    EXPECT_EQ(jdataview_getcanselectmultiple(grid), 0);
    EXPECT_EQ(jdataview_getdrawheadertopline(grid), 1);
    EXPECT_EQ(jdataview_getusesystemfont(grid), 1);
    ASSERT_EQ(jdataview_numsections(grid), 1);
    t_jsection *s = jdataview_getnthsection(grid, 0);
    EXPECT_STREQ(jdataview_section_getname(grid, s)->s_name, "default");
    EXPECT_EQ(jdataview_section_isopen(grid, s), 1);
    EXPECT_EQ(jdataview_section_headervisible(grid, s), 0);
    EXPECT_EQ(jdataview_getnthsection(grid, 1), nullptr);
    EXPECT_EQ(jdataview_getnumrows(grid), 0);
    // The fill value 9 differs from every colour component set below, so a getter that wrote to
    // its output while no colour is set would be noticed.
    t_jrgba c{9, 9, 9, 9};
    EXPECT_EQ(jdataview_getbordercolor(grid, &c), 0);
    EXPECT_EQ(c.red, 9); // untouched until set
    t_jrgba red{1, 0, 0, 1};
    jdataview_setbordercolor(grid, &red);
    EXPECT_EQ(jdataview_getbordercolor(grid, &c), 1);
    EXPECT_EQ(c.red, 1);
    // The message form returns the number itself in the pointer-sized result, so 18 is compared as
    // a pointer value and is not an address.
    EXPECT_EQ(object_method(grid, gensym("getheight")), reinterpret_cast<void *>(18));
}

TEST_F(grid_test, a_new_view_alone_is_told_the_settings_in_order)
{
    recording_grid_view &first = add_view();
    // Attaching the first view has filled its own notes. Emptied here, they must stay empty, which
    // shows that attaching another view broadcasts nothing.
    first.notes.clear();
    recording_grid_view &second = add_view();
    // The second view's notes are not cleared, so the list is everything it heard since it was
    // attached. A setting added to the greeting, or moved within it, has to be changed here too.
    EXPECT_EQ(second.notes, (strings{"rowheightchanged", "fontnamechanged", "fontsizechanged", "canselectchanged",
                                     "update", "keyfocuschanged", "borderchanged"}));
    // Scroll bar visibility is absent because this test never set it; the grid passes it on only
    // after a call to jdataview_setscrollvisible, as the next test shows.
    EXPECT_EQ(second.calls, (strings{"patchervis"}));
    EXPECT_TRUE(first.notes.empty());
}

TEST_F(grid_test, a_view_made_later_gets_the_scroll_bars_and_the_pending_sort)
{
    jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    jdataview_setscrollvisible(grid, 0, 1);
    // No view exists at this point, so the grid has to remember the sort until one is attached.
    jdataview_sortcolumn(grid, gensym("text"), 0);
    recording_grid_view &view = add_view();
    EXPECT_EQ(view.notes.back(), "sortcolumn");
    // For sortcolumn the payload is the column itself, not a cell descriptor. descriptor_view
    // further down depends on that difference.
    EXPECT_EQ(view.notedata.back(), jdataview_getnamedcolumn(grid, gensym("text")));
    EXPECT_EQ(view.calls.back(), "scrollvisible 0 1");
    // The direction is the last argument of jdataview_sortcolumn, kept on the column although no
    // view was there to sort.
    EXPECT_EQ(jcolumn_getsortdirection(jdataview_getnamedcolumn(grid, gensym("text"))), 0);
    // The pending sort goes to the first view only.
    recording_grid_view &next = add_view();
    // Counted instead of compared with a whole list, because the new view also receives the usual
    // settings.
    EXPECT_EQ(std::count(next.notes.begin(), next.notes.end(), "sortcolumn"), 0);
}

TEST_F(grid_test, suspended_notifications_end_with_one_init)
{
    recording_grid_view &view = add_view();
    view.notes.clear();
    // Between begin and end the grid stays silent. The height and the row would otherwise send
    // rowheightchanged and numrowschanged; a view that gets init has to read everything afresh.
    jdataview_init_nonotify_begin(grid);
    jdataview_setheight(grid, 20);
    jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    grid_row r{"a", 1};
    jdataview_addrow(grid, &r);
    EXPECT_TRUE(view.notes.empty());
    jdataview_init_nonotify_end(grid);
    EXPECT_EQ(view.notes, (strings{"init"}));
}

TEST_F(grid_test, settings_notify_their_names)
{
    recording_grid_view &view = add_view();
    t_jrgba c{0.5, 0.5, 0.5, 1};
    // Each entry pairs one change with the single note it must cause. Several changes share a
    // note: both row colours send rowcolorchanged, and the showhidden message acts like its
    // function.
    struct {
        std::function<void()> change;
        const char *note;
    } cases[] = {
        {[&] { jdataview_setheight(grid, 24); }, "rowheightchanged"},
        {[&] { jdataview_setcolumnheaderheight(grid, 30); }, "columnheaderheightchanged"},
        {[&] { jdataview_setrowcolor1(grid, &c); }, "rowcolorchanged"},
        {[&] { jdataview_setselectcolor(grid, &c); }, "rowcolorchanged"},
        {[&] { jdataview_setborderthickness(grid, 2); }, "borderchanged"},
        {[&] { jdataview_setcanselectmultiple(grid, 1); }, "canselectchanged"},
        {[&] { jdataview_setcancopy(grid, 1); }, "cancopychanged"},
        {[&] { jdataview_setcanpaste(grid, 1); }, "canpastechanged"},
        {[&] { jdataview_setkeyfocusable(grid, 0); }, "keyfocuschanged"},
        {[&] { jdataview_setfontname(grid, gensym("Lato")); }, "fontnamechanged"},
        {[&] { jdataview_setfontsize(grid, 11); }, "fontsizechanged"},
        {[&] { jdataview_show_hidden_columns(grid); }, "showallcolumns"},
        {[&] { object_method(grid, gensym("showhidden")); }, "showallcolumns"},
        {[&] { jdataview_resort(grid); }, "resort"},
    };
    // The loop variable hides the colour of the same name, but the lambdas captured that colour by
    // reference when the table was built and still use it.
    for (const auto &c : cases) {
        view.notes.clear();
        c.change();
        // Comparing the whole list also catches a setting that notifies twice or sends a second
        // note along with its own.
        EXPECT_EQ(view.notes, strings{c.note});
    }
    // Painting flags notify nothing.
    view.notes.clear();
    jdataview_setdrawgrid(grid, 0);
    jdataview_setusegradient(grid, 1);
    jdataview_setrowinset(grid, 1, 2);
    EXPECT_TRUE(view.notes.empty());
    // The changes pile up on one grid, so the height is still the 24 of the first case after the
    // painting flags were set.
    EXPECT_EQ(jdataview_getheight(grid), 24);
}

TEST_F(grid_test, rows_go_to_the_first_section_and_insert_clamps)
{
    recording_grid_view &view = add_view();
    // Filled once and never grown: a reallocation would move the rows, and the grid would no
    // longer find them by address.
    std::vector<grid_row> data{{"a"}, {"b"}, {"c"}, {"d"}};
    view.notes.clear();
    jdataview_addrow(grid, &data[0]);
    jdataview_addrow(grid, &data[1]);
    // Index 99 lies past the end of a, b, so c is appended. The insertion at 0 then puts d in
    // front, which gives d, a, b, c.
    jdataview_insertrow(grid, 99, &data[2]);
    jdataview_insertrow(grid, 0, &data[3]);
    EXPECT_EQ(first_section_texts(), (strings{"d", "a", "b", "c"}));
    // One note for each added or inserted row, four in all; nothing is merged here, unlike the
    // deferred redraws.
    EXPECT_EQ(view.notes, strings(4, "numrowschanged"));
    jdataview_deleterow(grid, &data[0]);
    EXPECT_EQ(first_section_texts(), (strings{"d", "b", "c"}));
}

TEST_F(grid_test, row_ids_search_the_sections_in_order)
{
    std::vector<grid_row> data{{"a"}, {"b"}, {"c"}};
    t_jsection *first = jdataview_getnthsection(grid, 0);
    t_jsection *second = jdataview_newsection(grid, "more", nullptr, nullptr, 1, 1);
    jdataview_addrow(grid, &data[0]);
    jdataview_addrowtosection(grid, second, &data[1]);
    jdataview_addrowtosection(grid, second, &data[2]);
    t_jsection *found = nullptr;
    // Ids count from 0 within a section, not over the whole grid: c is the third row added but has
    // id 1 in the second section.
    EXPECT_EQ(jdataview_row2id(grid, &data[2], &found), 1);
    EXPECT_EQ(found, second);
    grid_row stranger{"x"};
    // A row the grid doesn't hold gives id 0 and the first section, not an error value, so the
    // result alone doesn't prove that a row is present.
    EXPECT_EQ(jdataview_row2id(grid, &stranger, &found), 0);
    EXPECT_EQ(found, first);
    EXPECT_EQ(jdataview_id2row(grid, second, 0), &data[1]);
    EXPECT_EQ(jdataview_getnumrows(grid), 3);
    // Clearing removes the rows of both sections and takes the section count from 2 back to 1.
    jdataview_clear(grid);
    EXPECT_EQ(jdataview_numsections(grid), 1);
    EXPECT_EQ(jdataview_getnumrows(grid), 0);
}

TEST_F(grid_test, without_sections_the_first_section_operations_do_nothing)
{
    recording_grid_view &view = add_view();
    std::vector<grid_row> data{{"a"}, {"b"}};
    jdataview_newsection(grid, "second", nullptr, nullptr, 1, 0);
    // The last argument decides about the remaining section: with 0 one section is left, with 1
    // none.
    jdataview_deletesections(grid, 0);
    EXPECT_EQ(jdataview_numsections(grid), 1);
    jdataview_deletesections(grid, 1);
    EXPECT_EQ(jdataview_numsections(grid), 0);
    // With no section left there is nowhere to put a row. These calls must return quietly, and the
    // row count of 0 below shows that nothing was stored.
    jdataview_addrow(grid, &data[0]);
    jdataview_insertrow(grid, 0, &data[0]);
    jdataview_deleterow(grid, &data[0]);
    jdataview_clear(grid);
    // A non-null start value, so that the null expected below proves the function wrote its
    // output. Without sections there is no first section to report.
    t_jsection *found = reinterpret_cast<t_jsection *>(1);
    EXPECT_EQ(jdataview_row2id(grid, &data[0], &found), 0);
    EXPECT_EQ(found, nullptr);
    view.calls.clear();
    jdataview_selectrow(grid, &data[0], 1);
    // The row has no line, so the view is asked for line -1, the same call that a null row
    // produces.
    EXPECT_EQ(view.calls, strings{"select -1 only"});
    EXPECT_EQ(jdataview_getnumrows(grid), 0);
    // A new section starts the list again.
    t_jsection *s = jdataview_newsection(grid, "again", nullptr, nullptr, 1, 0);
    jdataview_addrow(grid, &data[1]);
    EXPECT_EQ(jdataview_getnthsection(grid, 0), s);
    EXPECT_EQ(jdataview_section_getnumrows(grid, s), 1);
}

TEST_F(grid_test, selection_queries_without_a_view)
{
    // These answers come from a view, so without one they are null or 0. Callers have to accept a
    // null list as well as an empty one.
    EXPECT_EQ(jdataview_getselectedrows(grid), nullptr);
    EXPECT_EQ(jdataview_selectedrowcount(grid), 0);
    EXPECT_EQ(jdataview_has_selection(grid), 0);
    EXPECT_EQ(jdataview_getallrows(grid), nullptr);
    double a = 7, b = 7, c = 7, d = 7;
    // Failure is -1 and leaves the outputs as they were; the scroll test below gets 0 once a view
    // is attached.
    EXPECT_EQ(jdataview_getvertscrollvalues(grid, &a, &b, &c, &d), -1);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(jdataview_getsortcolumn(grid), nullptr);
    jdataview_deleteselectedrows(grid); // nothing to do
}

TEST_F(grid_test, selecting_rows_maps_them_to_view_lines)
{
    recording_grid_view &view = add_view();
    std::vector<grid_row> data{{"a"}, {"b"}, {"c"}};
    add_rows(data);
    view.calls.clear();
    jdataview_selectrow(grid, &data[2], 1);
    jdataview_selectrow(grid, &data[1], 0);
    jdataview_selectrow(grid, nullptr, 1);
    EXPECT_EQ(view.calls, (strings{"select 2 only", "select 1", "select -1 only"}));
}

TEST_F(grid_test, reopening_a_section_keeps_the_selection)
{
    recording_grid_view &view = add_view();
    std::vector<grid_row> data{{"a"}, {"b"}, {"c"}};
    add_rows(data);
    // The selection is kept by the view, so the test sets it there and the grid has to ask for it.
    view.selection = {&data[0], &data[2]};
    t_jsection *s = jdataview_getnthsection(grid, 0);
    view.calls.clear();
    view.notes.clear();
    jdataview_section_setopen(grid, s, 1); // no change
    EXPECT_TRUE(view.notes.empty());
    jdataview_section_setopen(grid, s, 0);
    EXPECT_EQ(view.notes, strings{"numrowschanged"});
    EXPECT_EQ(view.calls, (strings{"select -1 only", "select 0", "select 2"}));
}

TEST_F(grid_test, section_openness_bytes_apply_one_per_section)
{
    // The fifth argument is the starting open state: b starts closed and c open, so the three
    // sections read 1, 0, 1.
    t_jsection *b = jdataview_newsection(grid, "b", nullptr, nullptr, 0, 1);
    t_jsection *c = jdataview_newsection(grid, "c", nullptr, nullptr, 1, 1);
    char *state = nullptr;
    jdataview_getsectionopenness(grid, &state);
    ASSERT_NE(state, nullptr);
    // The length is given explicitly because closed sections are zero bytes. A comparison as C
    // strings would stop at b and never look at c.
    EXPECT_EQ(std::string(state, 4), std::string("\1\0\1\0", 4));
    // One byte for each section in order, with a zero after them. The zeros among the first three
    // mean closed and don't end the list.
    char wanted[] = {0, 1, 0, 0};
    jdataview_setsectionopenness(grid, wanted);
    EXPECT_EQ(jdataview_section_isopen(grid, jdataview_getnthsection(grid, 0)), 0);
    EXPECT_EQ(jdataview_section_isopen(grid, b), 1);
    EXPECT_EQ(jdataview_section_isopen(grid, c), 0);
    // The getter allocates the buffer and the caller owns it, so it has to be released with
    // sysmem_freeptr.
    sysmem_freeptr(state);
}

TEST_F(grid_test, deleting_the_selection_clears_every_view)
{
    recording_grid_view &one = add_view();
    recording_grid_view &two = add_view();
    std::vector<grid_row> data{{"a"}, {"b"}, {"c"}};
    add_rows(data);
    // No view has a selection yet, so the call must leave all three rows in place.
    jdataview_deleteselectedrows(grid); // empty selection: nothing changes
    EXPECT_EQ(jdataview_getnumrows(grid), 3);
    one.selection = {&data[0], &data[2]};
    one.notes.clear();
    jdataview_deleteselectedrows(grid);
    EXPECT_EQ(first_section_texts(), strings{"b"});
    // Two rows go but only one note arrives, so the views reload once.
    EXPECT_EQ(one.notes, strings{"numrowschanged"});
    EXPECT_TRUE(one.selection.empty());
    // The second view had nothing selected and is still told to deselect, as its selection could
    // otherwise refer to rows that are gone.
    EXPECT_EQ(two.calls.back(), "deselect");
}

TEST_F(grid_test, user_selection_tells_the_client_once_and_syncs_the_views)
{
    recording_grid_view &one = add_view();
    grid_row r{"a"};
    jdataview_addrow(grid, &r);
    jdataview_selected(grid, gensym("text"), &r);
    EXPECT_EQ(client_log(client), strings{"selected text a"});
    // With a single view there is no other one to bring into line, so no syncselected is sent.
    EXPECT_EQ(std::count(one.notes.begin(), one.notes.end(), "syncselected"), 0);
    recording_grid_view &two = add_view();
    // The active component marks the view that the selection comes from.
    jdataview_setactivecomponent(grid, &two);
    client_log(client).clear();
    jdataview_selected(grid, gensym("text"), &r);
    jdataview_unselected(grid);
    jdataview_selectedrow(grid, &r);
    // One client entry for each call although two views are attached: the client is told by the
    // grid, not once per view.
    EXPECT_EQ(client_log(client), (strings{"selected text a", "unselected", "selectedrow a"}));
    EXPECT_EQ(one.notes.back(), "syncselected");
    // The payload is the active view, so the receiver knows whose selection to match.
    EXPECT_EQ(one.notedata.back(), &two);
}

TEST_F(grid_test, selecting_cells_notifies_descriptors)
{
    recording_grid_view &view = add_view();
    t_jcolumn *col = jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    std::vector<grid_row> data{{"a"}, {"b"}, {"c"}};
    add_rows(data);
    view.notes.clear();
    t_rowref rows[] = {&data[1], &data[2]};
    jdataview_selectmulti(grid, gensym("text"), 2, rows);
    // The first cell replaces the selection and the following ones extend it; selectcell sent
    // twice would leave only the last row selected. The client hears about each cell separately.
    EXPECT_EQ(view.notes, (strings{"selectcell", "appendselectcell"}));
    EXPECT_EQ(client_log(client), (strings{"selected text b", "selected text c"}));
    // A count of 0 must not touch the row list or send anything, so the two notes from before are
    // still the only ones.
    jdataview_selectmulti(grid, gensym("text"), 0, rows);
    EXPECT_EQ(view.notes.size(), 2u);
    EXPECT_EQ(jcolumn_getid(col), jdataview_colname2id(grid, gensym("text")));
}

TEST_F(grid_test, redraw_requests_coalesce_into_one_cellschanged)
{
    // Set up before anything is deferred, so that the test decides when the pending work runs.
    zov_test::sched_driver driver;
    recording_grid_view &view = add_view();
    jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    grid_row r{"a"};
    jdataview_addrow(grid, &r);
    view.notes.clear();
    // Five cell requests, then one for a row and one for a column: seven requests that must end as
    // a single note.
    for (int i = 0; i < 5; ++i)
        jdataview_redrawcell(grid, gensym("text"), &r);
    jdataview_redrawrow(grid, nullptr);
    jdataview_redrawcolumn(grid, gensym(""));
    // Asserted, because the comparison after it means nothing if the deferred work had no chance
    // to run.
    ASSERT_TRUE(driver.advance(1));
    EXPECT_EQ(view.notes, strings{"cellschanged"});
}

TEST_F(grid_test, deferred_row_and_column_changes_are_widened_when_unaddressed)
{
    zov_test::sched_driver driver;
    recording_grid_view &view = add_view();
    t_jcolumn *col = jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    std::vector<grid_row> data{{"a"}, {"b"}};
    add_rows(data);
    // A known row or column gets its own narrower note. The column nosuch can't be addressed, so
    // the whole grid is redrawn with cellschanged.
    struct {
        std::function<void()> request;
        std::string note;
    } cases[] = {
        {[&] { jdataview_redrawrow(grid, &data[1]); }, "rowchanged"},
        {[&] { jdataview_redrawcolumn(grid, gensym("text")); }, "columnchanged"},
        {[&] { jdataview_redrawcolumn(grid, gensym("nosuch")); }, "cellschanged"},
    };
    (void)col;
    for (const auto &c : cases) {
        view.notes.clear();
        view.notedata.clear();
        c.request();
        // Checked before time moves on, since the same note sent at once would satisfy the last
        // check as well.
        EXPECT_TRUE(view.notes.empty()); // deferred
        ASSERT_TRUE(driver.advance(1));
        ASSERT_EQ(view.notes, strings{c.note});
    }
}

TEST_F(grid_test, redrawing_a_cell_of_a_closed_section_does_nothing)
{
    zov_test::sched_driver driver;
    recording_grid_view &view = add_view();
    jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    grid_row r{"a"};
    jdataview_addrow(grid, &r);
    jdataview_section_setopen(grid, jdataview_getnthsection(grid, 0), 0);
    // Closing the section has notified by itself; clearing here leaves only what the redraw
    // request causes.
    view.notes.clear();
    jdataview_redrawcell(grid, gensym("text"), &r);
    ASSERT_TRUE(driver.advance(1));
    EXPECT_TRUE(view.notes.empty());
}

// Keeps each cell descriptor of the notifications it hears.
class descriptor_view : public recording_grid_view {
public:
    // Copies, not pointers, so a descriptor can still be read after the notification has returned.
    std::vector<t_jdv_notifyparams> cells;
    // The base class records first, so notes and cells describe the same events. A sortcolumn
    // payload is a column and is left out; any other payload is taken to be a descriptor, so don't
    // use this view where syncselected arrives with a view.
    void handleNotification(t_jdataview *grid, t_symbol *s, void *data) override
    {
        recording_grid_view::handleNotification(grid, s, data);
        if (data && s != gensym("sortcolumn"))
            cells.push_back(*static_cast<t_jdv_notifyparams *>(data));
    }
};

TEST_F(grid_test, editing_a_cell_starts_300_ms_later)
{
    zov_test::sched_driver driver;
    // Lives on the stack and is attached by hand, so the test has to detach it before it goes out
    // of scope.
    descriptor_view view;
    jdataview_attachview(grid, &view, nullptr, nullptr);
    t_jcolumn *col = jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    std::vector<grid_row> data{{"a"}, {"b"}};
    add_rows(data);
    view.notes.clear();
    view.cells.clear();
    jdataview_editcell(grid, gensym("text"), &data[1]);
    // 250 is short of the 300 ms delay, so an edit that starts at once or too early shows up here.
    ASSERT_TRUE(driver.advance(250));
    EXPECT_TRUE(view.notes.empty());
    ASSERT_TRUE(driver.advance(320));
    ASSERT_EQ(view.notes, strings{"editcell"});
    EXPECT_EQ(view.cells.back().row, 1);
    EXPECT_EQ(view.cells.back().column, jcolumn_getid(col));
    EXPECT_EQ(view.cells.back().section, jdataview_getnthsection(grid, 0));
    // The null matches the null patcher view given on attaching. It makes the grid let go of the
    // view before the view is destroyed.
    jdataview_patcherinvis(grid, nullptr);
}

TEST_F(grid_test, enabling_rows_and_cells)
{
    descriptor_view view;
    jdataview_attachview(grid, &view, nullptr, nullptr);
    jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    grid_row r{"a"};
    jdataview_addrow(grid, &r);
    view.notes.clear();
    view.cells.clear();
    jdataview_enablerow(grid, &r, 0);
    jdataview_enablecell(grid, gensym("text"), &r, 1);
    jdataview_enablecell(grid, gensym("nosuch"), &r, 1);
    // Each change sends two notes, the new state and then a redraw. The unknown column sends
    // neither, which is why the list ends after four.
    EXPECT_EQ(view.notes, (strings{"rowenabled", "rowchanged", "cellenabled", "cellschanged"}));
    // Four notes but three descriptors: one of the notes carries no payload. Column -1 stands for
    // the whole row, and data holds the flag passed in, 0 for the row and 1 for the cell.
    ASSERT_EQ(view.cells.size(), 3u);
    EXPECT_EQ(view.cells[0].column, -1);
    EXPECT_EQ(view.cells[0].data, 0);
    EXPECT_EQ(view.cells[2].data, 1);
    jdataview_patcherinvis(grid, nullptr);
}

TEST_F(grid_test, views_leave_by_patcher_view)
{
    // Made-up addresses that serve only as keys for finding a view. Nothing may dereference them.
    t_object *pv1 = reinterpret_cast<t_object *>(0x10);
    t_object *pv2 = reinterpret_cast<t_object *>(0x20);
    recording_grid_view &one = add_view(pv1);
    recording_grid_view &two = add_view(pv2);
    jdataview_repaintforview(grid, pv2);
    EXPECT_EQ(two.calls.back(), "repaint");
    jdataview_patcherinvis(grid, pv2);
    EXPECT_EQ(two.calls.back(), "patcherinvis");
    one.notes.clear();
    two.notes.clear();
    jdataview_setheight(grid, 30);
    // The remaining view still hears changes while the one that left hears nothing, so only the
    // matching view was detached.
    EXPECT_EQ(one.notes, strings{"rowheightchanged"});
    EXPECT_TRUE(two.notes.empty());
}

TEST_F(grid_test, applying_a_message_to_rows_and_cells)
{
    jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
    jdataview_addcolumn(grid, gensym("number"), nullptr, 0);
    std::vector<grid_row> data{{"a"}, {"b"}};
    // The list has no count and ends at the null entry. Its rows were never added to the grid, so
    // the call works from this list alone.
    t_rowref rows[] = {&data[0], &data[1], nullptr};
    jdataview_applytorows(grid, gensym("rowmessage"), 0, rows);
    // With 1 the message goes to each cell instead of each row: row by row, and within a row in
    // column order, so 2 rows and 2 columns give four entries.
    jdataview_applytorows(grid, gensym("cellmessage"), 1, rows);
    EXPECT_EQ(client_log(client), (strings{"apply a", "apply b", "applycell text a", "applycell number a",
                                           "applycell text b", "applycell number b"}));
    t_rowref none[] = {nullptr};
    client_log(client).clear();
    jdataview_applytorows(grid, gensym("rowmessage"), 0, none);
    EXPECT_TRUE(client_log(client).empty());
}

TEST_F(grid_test, scroll_values_come_from_the_first_view_and_go_to_all)
{
    recording_grid_view &one = add_view();
    recording_grid_view &two = add_view();
    double v[4] = {};
    EXPECT_EQ(jdataview_gethorizscrollvalues(grid, v, v + 1, v + 2, v + 3), 0);
    EXPECT_EQ(v[1], 100);
    EXPECT_EQ(v[3], 20);
    // Reading takes one view's answer, but setting has to reach both so that they stay at the same
    // position.
    jdataview_setvertscrollvalues(grid, 5, 10);
    EXPECT_EQ(one.calls.back(), "vscroll 5 10");
    EXPECT_EQ(two.calls.back(), "vscroll 5 10");
}

TEST_F(grid_test, section_scroll_position)
{
    struct {
        long lines, onscreen, line;
        double expected;
    } cases[] = {{10, 10, 5, 0}, {10, 20, 5, 0}, {30, 10, 5, 0.25}, {30, 10, 0, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(jdataview_sectionscrollproportion(c.lines, c.onscreen, c.line), c.expected);
}

TEST_F(grid_test, container_size_follows_only_with_a_sizing_flag)
{
    double w = 1, h = 2;
    EXPECT_EQ(jdataview_containersize(grid, nullptr, &w, &h, 300, 400), 0);
    EXPECT_EQ(w, 1);
    // Only the bottom edge follows its container, so the height becomes 400 and the width keeps
    // its old value of 1.
    jdataview_setautosizebottom(grid, 1);
    EXPECT_EQ(jdataview_containersize(grid, nullptr, &w, &h, 300, 400), 1);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 400);
}

TEST_F(grid_test, double_click_is_a_direct_call_with_doubles)
{
    grid_row r{"a"};
    t_rect cell{0, 0, 10, 10};
    jdataview_doubleclick(grid, gensym("text"), &r, 3, 4, &cell);
    // No row means no cell to report: two calls leave one entry in the client's log.
    jdataview_doubleclick(grid, gensym("text"), nullptr, 3, 4, &cell);
    EXPECT_EQ(client_log(client), strings{"doubleclick text a 3 4"});
}

}
