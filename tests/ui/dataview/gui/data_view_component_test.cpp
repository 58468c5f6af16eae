// The grid's view in patcher views, off the desktop: columns, rows and
// selection through the grid, the grid's notifications (and what reaches
// the grid's observers), header gestures and sorting.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/dataview/grid_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dataview/gui/cells/data_table_component.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/dataview/jdataview_record.h"

#include "support/console_capture.h"
#include "support/message_loop_wait.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/linklist.h"

namespace {

using strings = std::vector<std::string>;
using zov_test::grid_row;

// A grid with a text and a numeric column and the rows b, c and a, shown in one view. Its columns
// ask for no cell components, so the view draws the cells itself.
class data_view_component_test : public zov_test::grid_test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        grid_test::SetUp();
        jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
        jcolumn_setnumeric(jdataview_addcolumn(grid, gensym("number"), nullptr, 0), 1);
        data = {{"b", 2}, {"c", 1}, {"a", 3}};
        add_rows(data);
        view = std::make_unique<DataViewComponent>(grid);
        // The view is attached under a null patcher view; TearDown passes the same null to detach
        // it.
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setSize(300, 200);
    }
    void TearDown() override
    {
        // The grid lets go of the view before the view is deleted, or it would be left with a
        // pointer to a dead component.
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        grid_test::TearDown();
    }
    // The grid returns an array that ends in a null row and belongs to the caller, who frees it.
    // The array itself may be null, which gives an empty list.
    std::vector<std::string> selected_texts()
    {
        std::vector<std::string> out;
        t_rowref *rows = jdataview_getselectedrows(grid);
        for (long i = 0; rows && rows[i]; ++i)
            out.push_back(zov_test::row_name(rows[i]));
        sysmem_freeptr(rows);
        return out;
    }

    // The grid identifies a row by the address of its element here, so the vector must not grow or
    // move once the rows are added.
    std::vector<grid_row> data;
    std::unique_ptr<DataViewComponent> view;
};

TEST_F(data_view_component_test, shows_the_grid_columns_and_rows)
{
    juce::TableHeaderComponent &header = view->getTable().getHeader();
    ASSERT_EQ(header.getNumColumns(false), 2);
    EXPECT_EQ(header.getColumnName(header.getColumnIdOfIndex(0, false)), "text");
    EXPECT_EQ(view->getTable().getNumRows(), 3);
    EXPECT_EQ(view->getTable().getRowHeight(), 18);
    // The grid reads the header order through the view.
    EXPECT_EQ(jdataview_getnthcolumn(grid, 1), jdataview_getnamedcolumn(grid, gensym("number")));
    juce::Image image(juce::Image::ARGB, 300, 200, true);
    juce::Graphics g(image);
    view->paintEntireComponent(g, false);
    // Painting is what makes the view ask the client for the cells' text; the count shows that it
    // happened.
    EXPECT_GT(client->textasks, 0);
}

TEST_F(data_view_component_test, selections_and_sorts_go_through_the_grid)
{
    jdataview_setcanselectmultiple(grid, 1);
    jdataview_selectrow(grid, &data[2], 1);
    // The 0 adds this row to the selection instead of replacing it, so both rows stay selected.
    jdataview_selectrow(grid, &data[0], 0);
    EXPECT_EQ(selected_texts(), (strings{"b", "a"})); // display order
    EXPECT_EQ(jdataview_selectedrowcount(grid), 2);
    jdataview_sortcolumn(grid, gensym("text"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"a", "b", "c"}));
    EXPECT_EQ(jdataview_getsortcolumn(grid), jdataview_getnamedcolumn(grid, gensym("text")));
    jdataview_selectnone(grid);
    EXPECT_EQ(jdataview_selectedrowcount(grid), 0);
    t_dictionary *d = nullptr;
    // The grid makes the dictionary when it is handed a null pointer, and the caller has to free
    // it.
    jdataview_savecolumnwidths(grid, &d);
    t_atom_long width = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("number"), &width), 0);
    EXPECT_EQ(width, 50);
    object_free(d);
}

// Records the names of the grid's notifications.
struct grid_observer {
    // The object header comes first so that the object system can treat the struct as one of its
    // own.
    t_object ob;
    // Held by pointer because object_alloc runs no constructors; the fixture creates and deletes
    // the vector.
    std::vector<std::string> *heard;
};

void *grid_observer_notify(grid_observer *x, t_symbol *, t_symbol *msg, void *, void *)
{
    x->heard->push_back(msg->s_name);
    return nullptr;
}

// Adds a second view of the same grid and an object that listens to it. One notification goes to
// both views and each passes it on, so the listener's counts show which names are forwarded and by
// how many views.
class data_view_two_views_test : public data_view_component_test {
protected:
    void SetUp() override
    {
        data_view_component_test::SetUp();
        // The class is registered once and shared by every test of this fixture, as a class name
        // is registered for the whole process.
        static t_class *c = [] {
            t_class *k = class_new("dvtest_observer", nullptr, nullptr, sizeof(grid_observer), nullptr, 0, 0);
            class_addmethod(k, fn_cast<method>(grid_observer_notify), "notify", ATOM_PRIVATE, 0);
            return k;
        }();
        observer = static_cast<grid_observer *>(object_alloc(c));
        observer->heard = new std::vector<std::string>;
        object_attach_byptr_register(observer, grid, gensym("nobox"));
        // Any distinct object will do as the second patcher view; what matters is that it differs
        // from the first view's null, so each can be detached alone.
        pv = reinterpret_cast<t_object *>(linklist_new());
        second = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, second.get(), pv, nullptr);
        second->setSize(300, 200);
        // Attaching and sizing may have sent notifications; the tests count from here.
        observer->heard->clear();
    }
    void TearDown() override
    {
        jdataview_patcherinvis(grid, pv);
        second.reset();
        // The observer is detached before its vector is deleted, since a later notification would
        // write into freed memory. The grid itself goes last, in the base fixture.
        object_detach_byptr(observer, grid);
        delete observer->heard;
        object_free(observer);
        object_free(pv);
        data_view_component_test::TearDown();
    }
    // Counts how often one name arrived since the record was last cleared.
    long heard(const std::string &name)
    {
        return std::count(observer->heard->begin(), observer->heard->end(), name);
    }
    void notify(const char *name, void *data = nullptr) { jdataview_notifycomponents(grid, gensym(name), data); }

    grid_observer *observer = nullptr;
    t_object *pv = nullptr;
    std::unique_ptr<DataViewComponent> second;
};

// Each name is sent once and heard twice, once from each view. "wantfree" also marks the view as
// being freed, and names sent after it are still passed on.
TEST_F(data_view_two_views_test, each_view_passes_notifications_on_to_the_observers)
{
    const struct {
        const char *name;
        long times;
    } cases[] = {{"numrowschanged", 2}, {"rowchanged", 2}, {"canselectchanged", 2}, {"wantfree", 2}};
    for (const auto &c : cases) {
        notify(c.name);
        EXPECT_EQ(heard(c.name), c.times) << c.name;
    }
    EXPECT_TRUE(view->isBeingFreed());

    // An unknown name is reported and passed on.
    zov_test::console_capture console;
    notify("nosuchnotice");
    EXPECT_EQ(heard("nosuchnotice"), 2);
    EXPECT_NE(testing::PrintToString(console.texts()).find(
                  "DataViewComponent::handleNotification: unknown notification [nosuchnotice]"),
              std::string::npos);
}

// A view forwards these two names through its cells' components. The columns here have none, so
// the observer hears nothing, unlike the names that are passed on whatever the cells hold.
TEST_F(data_view_two_views_test, cell_changes_without_cell_components_pass_on_nothing)
{
    t_jdv_notifyparams cell{0, 1, jdataview_getnthsection(grid, 0), 0};
    notify("1cellchanged", &cell);
    notify("columnchanged", &cell);
    EXPECT_EQ(heard("1cellchanged"), 0);
    EXPECT_EQ(heard("columnchanged"), 0);
}

// The selection is made in the table, as a user would make it. It travels through the grid to the
// other view, and the client is told as well.
TEST_F(data_view_two_views_test, a_selection_in_one_view_shows_in_the_other)
{
    view->getTable().selectRow(2);
    EXPECT_EQ(second->getTable().getSelectedRow(), 2);
    // Row 2 is "a", the last of b, c, a.
    EXPECT_EQ(client_log(client).back(), "selectedrow a");
    second->getTable().selectRow(0);
    EXPECT_EQ(view->getTable().getSelectedRow(), 0);
}

TEST_F(data_view_two_views_test, a_hidden_column_added_is_passed_on_at_once)
{
    jdataview_addcolumn_hidden(grid, gensym("late"), nullptr, 0);
    EXPECT_EQ(heard("columnadded_hidden"), 2);
    juce::TableHeaderComponent &header = view->getTable().getHeader();
    const int id = static_cast<int>(jcolumn_getid(jdataview_getnamedcolumn(grid, gensym("late"))));
    // The second argument counts hidden columns too: the column has a place in the header although
    // it is not visible.
    EXPECT_GE(header.getIndexOfColumnId(id, false), 0);
    EXPECT_FALSE(header.isColumnVisible(id));

    // Showing every column marks it visible without "visibilitychanged".
    observer->heard->clear();
    notify("showallcolumns");
    EXPECT_TRUE(header.isColumnVisible(id));
    EXPECT_TRUE(jcolumn_getvisible(jdataview_getnamedcolumn(grid, gensym("late"))));
    // The columns change without a notice for each, so an observer that follows visibility has to
    // listen for "showallcolumns" as well.
    EXPECT_EQ(heard("visibilitychanged"), 0);
}

// A change made in the header is written back to the column, but not announced as
// "columnwidthchanged", which would send the views the width they already have.
TEST_F(data_view_two_views_test, header_gestures_write_the_grid_columns_quietly)
{
    juce::TableHeaderComponent &header = view->getTable().getHeader();
    t_jcolumn *text = jdataview_getnamedcolumn(grid, gensym("text"));
    // The upper limit is raised first so that the width of 120 used below lies within it.
    jcolumn_setmaxwidth(text, 300);
    observer->heard->clear();
    header.setColumnWidth(static_cast<int>(jcolumn_getid(text)), 120);
    // The header reports its changes to listeners later, from the message loop, so the column has
    // the new width only after pumping.
    zov_test::pump_for(50);
    EXPECT_EQ(jcolumn_getwidth(text), 120);
    EXPECT_EQ(heard("columnwidthchanged"), 0);
    header.setColumnVisible(static_cast<int>(jcolumn_getid(text)), false);
    zov_test::pump_for(50);
    EXPECT_FALSE(jcolumn_getvisible(text));
}

// The target is read from the column's insertbefore when the notice arrives. An unknown name puts
// the column last; naming "number" puts it back at index 0 of the two.
TEST_F(data_view_two_views_test, a_column_moved_before_an_unknown_column_goes_last)
{
    t_jcolumn *text = jdataview_getnamedcolumn(grid, gensym("text"));
    text->insertbefore = gensym("nosuchcolumn");
    notify("columnmoved", text);
    juce::TableHeaderComponent &header = view->getTable().getHeader();
    EXPECT_EQ(header.getColumnIdOfIndex(header.getNumColumns(false) - 1, false), jcolumn_getid(text));
    text->insertbefore = gensym("number");
    notify("columnmoved", text);
    EXPECT_EQ(header.getColumnIdOfIndex(0, false), jcolumn_getid(text));
}

// A new row goes to the end even in a sorted grid, so "0" stands after "c" until the next sort.
// That sort has the same column and direction as the one before and must still reorder the rows.
TEST_F(data_view_two_views_test, sorting_again_by_the_same_column_sorts_again)
{
    jdataview_sortcolumn(grid, gensym("text"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"a", "b", "c"}));
    grid_row early{"0", 9};
    jdataview_addrow(grid, &early);
    EXPECT_EQ(first_section_texts(), (strings{"a", "b", "c", "0"}));
    jdataview_sortcolumn(grid, gensym("text"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"0", "a", "b", "c"}));
    EXPECT_EQ(view->getTable().getHeader().getSortColumnId(),
              jcolumn_getid(jdataview_getnamedcolumn(grid, gensym("text"))));
}

TEST_F(data_view_two_views_test, heights_are_rounded)
{
    jdataview_setcolumnheaderheight(grid, 22.6);
    // 22.6 becomes 23, the nearest whole pixel, where cutting off the fraction would give 22.
    EXPECT_EQ(view->getTable().getHeader().getHeight(), 23);
    jdataview_setheight(grid, 25);
    EXPECT_EQ(view->getTable().getRowHeight(), 25);
}

// Works on columns alone, with no view. A column is resizable when its maximum is above its
// minimum: 10 to 20 is, while 10 to 10 and 20 to 10 are not. Being sorted at first counts only for
// a sortable column, so the third case gets no sort flag and the last gets sortedForwards.
TEST(data_view_component_flags, header_flags_follow_the_column)
{
    // No fixture sets up the kernel or the grid's class for this plain test, so it does so itself.
    zov_test::kernel_init();
    jdataview_initclass();
    t_jdataview *grid = jdataview_new();
    using H = juce::TableHeaderComponent;
    const struct {
        long hidden, draggable, hideable, sortable, initially, min, max;
        int flags;
    } cases[] = {
        {0, 0, 0, 0, 0, 10, 10, H::visible},
        {1, 0, 0, 0, 0, 10, 20, H::resizable},
        {0, 1, 1, 0, 1, 20, 10, H::visible | H::draggable | H::appearsOnColumnMenu},
        {0, 0, 0, 1, 0, 10, 10, H::visible | H::sortable},
        {0, 0, 0, 1, 1, 10, 10, H::visible | H::sortable | H::sortedForwards},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each column gets a name of its own, c0, c1 and so on. As n has already moved on, a
        // failure prints 1 for the first case.
        t_jcolumn *col = jdataview_addcolumn(grid, gensym(("c" + std::to_string(n++)).c_str()), nullptr, 0);
        jcolumn_setvisible(col, !c.hidden);
        jcolumn_setdraggable(col, c.draggable);
        jcolumn_sethideable(col, c.hideable);
        jcolumn_setsortable(col, c.sortable);
        jcolumn_setinitiallysorted(col, c.initially);
        jcolumn_setminwidth(col, c.min);
        jcolumn_setmaxwidth(col, c.max);
        // The limits are also written straight into the fields, so that the function sees exactly
        // the listed pair, even 20 with 10.
        col->minwidth = c.min;
        col->maxwidth = c.max;
        EXPECT_EQ(DataViewComponent::determineColumnFlags(col), c.flags) << n;
    }
    object_free(grid);
}

// The number column sorts the rows as c, b, a before the picture is taken. Size, columns and order
// are part of the stored picture, so changing any of them here means it no longer matches.
TEST_F(data_view_component_test, a_grid_of_three_rows_sorted_by_one_column)
{
    jdataview_addcolumn(grid, gensym("third"), nullptr, 0);
    jdataview_sortcolumn(grid, gensym("number"), 1);
    view->setSize(220, 100);
    juce::Image image(juce::Image::ARGB, 220, 100, true);
    {
        juce::Graphics g(image);
        // The white ground fills whatever the view leaves transparent, which keeps the comparison
        // to opaque pixels.
        g.fillAll(juce::Colours::white);
        view->paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/dataview/gui/golden"),
                                    "three_rows_sorted");
}

TEST_F(data_view_component_test, a_user_selection_tells_the_client)
{
    view->getTable().selectRow(1);
    // Row 1 of the unsorted grid is "c".
    EXPECT_EQ(client_log(client).back(), "selectedrow c");
    view->getTable().deselectAllRows();
    EXPECT_EQ(client_log(client).back(), "unselected");
}

}

namespace {

// A grid whose columns ask the client for cell components, shown in a view
// of the given height.
class cell_components_test : public zov_test::grid_test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    // The order matters: the columns get their component message, the rows are added and the
    // client's kind is set before the view exists, because the list asks for components as soon as
    // it has rows to show. The height decides how many rows get one.
    void show(std::initializer_list<const char *> columns, long kind, int height)
    {
        for (const char *name : columns)
            jcolumn_setrowcomponentmsg(jdataview_addcolumn(grid, gensym(name), nullptr, 0),
                                       gensym("getcellcomponent"));
        add_rows(data);
        client->kind = kind;
        view = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setSize(300, height);
        // Brings the list's rows up to date now instead of waiting for the message loop, so cells
        // can be looked up right after.
        view->getList()->updateContent();
        section = jdataview_getnthsection(grid, 0);
    }
    int column_id(const char *name) const
    {
        return static_cast<int>(jcolumn_getid(jdataview_getnamedcolumn(grid, gensym(name))));
    }
    void TearDown() override
    {
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        grid_test::TearDown();
    }
    // A derived fixture fills this before it calls show(); afterwards it must not grow, as the
    // grid refers to the rows by their addresses.
    std::vector<zov_test::grid_row> data;
    std::unique_ptr<DataViewComponent> view;
    t_jsection *section = nullptr;
};

// Cells with components: the list's rows own them, so a redrawn column
// whose components go away leaves no row holding a deleted one.
class data_view_cell_owner_test : public cell_components_test {
protected:
    void SetUp() override
    {
        grid_test::SetUp();
        data = {{"b", 2}, {"c", 0}, {"a", 3}};
        show({"number"}, JCOLUMN_COMPONENT_CHECKBOX, 200);
        id = column_id("number");
    }
    int id = 0;
};

// The kind is changed on the client first and the column then redrawn, so the list asks again and
// gets the new answer: no components for kind 0, new ones for kind 1. All three rows are checked
// both ways.
TEST_F(data_view_cell_owner_test, a_redrawn_column_replaces_its_cells_through_the_rows)
{
    // Looks the cell up again at each call rather than keeping a pointer, since a redraw may
    // delete the component.
    auto component = [&](int row) {
        return dynamic_cast<DataTableComponent *>(view->getList()->getSectionCellComponent(section, row, id));
    };
    ASSERT_NE(component(0), nullptr);
    client->kind = 0;
    jdataview_redrawcolumn(grid, gensym("number"));
    // The redraw is queued, so the cells are unchanged until the queue has run.
    zov_test::pump_low_priority_queue();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(component(row), nullptr) << row;
    client->kind = 1;
    jdataview_redrawcolumn(grid, gensym("number"));
    zov_test::pump_low_priority_queue();
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(component(row), nullptr) << row;
}

}

namespace {

// Text cells in a grid of more rows than the view shows: the grid's
// "editcell", "rowenabled" and "cellenabled" reach the cells' components.
class data_view_grid_cells_test : public cell_components_test {
protected:
    void SetUp() override
    {
        grid_test::SetUp();
        // All 40 rows are in the vector before show() hands their addresses to the grid.
        for (int i = 0; i < 40; ++i)
            data.push_back({"row" + std::to_string(i), static_cast<double>(i)});
        // At 18 pixels a row, a height of 120 holds fewer than seven rows, so most of the 40 have
        // no component at first.
        show({"text", "number"}, JCOLUMN_COMPONENT_TEXTEDITOR, 120);
    }
    // Gives null for a row that is scrolled out of view, which the tests use to tell whether a row
    // is shown.
    DataTableComponent *cell(const char *column, int row) const
    {
        return dynamic_cast<DataTableComponent *>(
            view->getList()->getSectionCellComponent(section, row, column_id(column)));
    }
};

TEST_F(data_view_grid_cells_test, editcell_opens_the_cells_editor_and_scrolls_an_unseen_row_in)
{
    // The client lets only the number column be edited; the grid starts an
    // edit 300 ms after it is asked (the driver's times count from its start).
    zov_test::sched_driver driver;
    ASSERT_NE(cell("number", 1), nullptr);
    jdataview_editcell(grid, gensym("number"), &data[1]);
    // 320 ms is just past the 300 ms delay; the edit then waits in the low priority queue, which
    // the next line runs.
    ASSERT_TRUE(driver.advance(320));
    zov_test::pump_low_priority_queue();
    ASSERT_NE(cell("number", 1), nullptr);
    EXPECT_TRUE(cell("number", 1)->isEditing());
    EXPECT_FALSE(cell("text", 1)->isEditing());
    t_rowref *rows = jdataview_getselectedrows(grid);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0], &data[1]);
    // The edit selects its own row and no other: the list ends after one entry.
    EXPECT_EQ(rows[1], nullptr);
    sysmem_freeptr(rows);

    // Row 35 has no component until it is scrolled into view.
    ASSERT_EQ(cell("number", 35), nullptr);
    jdataview_editcell(grid, gensym("number"), &data[35]);
    // Times count from the driver's start: asked at 320, the second edit is due at 620, and 640 is
    // past that.
    ASSERT_TRUE(driver.advance(640));
    zov_test::pump_low_priority_queue();
    ASSERT_NE(cell("number", 35), nullptr);
    EXPECT_TRUE(cell("number", 35)->isEditing());
}

// Disabling row 2 reaches both of its cells and leaves row 3 alone. Enabling the number cell
// afterwards overrides the row for that cell, while the text cell stays disabled.
TEST_F(data_view_grid_cells_test, rowenabled_and_cellenabled_switch_the_cells_components)
{
    jdataview_enablerow(grid, &data[2], 0);
    // The change reaches the components through the low priority queue, so the queue has to run
    // before each check.
    zov_test::pump_low_priority_queue();
    ASSERT_NE(cell("text", 2), nullptr);
    EXPECT_FALSE(cell("text", 2)->isEnabled());
    EXPECT_FALSE(cell("number", 2)->isEnabled());
    EXPECT_TRUE(cell("text", 3)->isEnabled());
    jdataview_enablecell(grid, gensym("number"), &data[2], 1);
    zov_test::pump_low_priority_queue();
    EXPECT_FALSE(cell("text", 2)->isEnabled());
    EXPECT_TRUE(cell("number", 2)->isEnabled());
}

}
