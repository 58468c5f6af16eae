/*
 * Checks how a grid orders its rows, finds a row from typed text, copies rows as text and keeps
 * column widths. Sorting rearranges the rows of each section, and the tests read the result back
 * as texts or row pointers. Typed search works on text cached from the client, which lasts until
 * an empty string is passed. The client's log and its counters of questions show whether the grid
 * asked, and a recording view shows what was passed on to views.
 */
#include "tests/ui/dataview/grid_fixture.h"

#include "ui/editing/fontpanel_least.h"

using zov_test::grid_row;
using zov_test::grid_test;
using zov_test::recording_grid_view;

namespace {

using strings = std::vector<std::string>;

// Gives the tests one column compared as text and one compared as numbers; the rows are left to
// each test.
class sort_test : public grid_test {
protected:
    void SetUp() override
    {
        grid_test::SetUp();
        text = jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
        number = jdataview_addcolumn(grid, gensym("number"), nullptr, 0);
        jcolumn_setnumeric(number, 1);
    }
    t_jcolumn *text = nullptr;
    t_jcolumn *number = nullptr;
};

TEST_F(sort_test, textual_sort_is_case_insensitive_and_stable_both_ways)
{
    std::vector<grid_row> data{{"b1"}, {"A"}, {"B1"}, {"a"}, {"c"}};
    add_rows(data);
    // Ties keep their order: A came before a, and b1 before B1. The descending sort below turns
    // the groups round but not the ties, so it is not simply the ascending list reversed.
    EXPECT_EQ(jdataview_sort(grid, gensym("text"), 1), 1);
    EXPECT_EQ(first_section_texts(), (strings{"A", "a", "b1", "B1", "c"}));
    EXPECT_EQ(jdataview_sort(grid, gensym("text"), 0), 0);
    EXPECT_EQ(first_section_texts(), (strings{"c", "b1", "B1", "A", "a"}));
    EXPECT_EQ(jcolumn_getsortdirection(text), 0);
    // With case counted, capitals come before small letters, so B1 moves ahead of a.
    jcolumn_setcasesensitive(text, 1);
    jdataview_sort(grid, gensym("text"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"A", "B1", "a", "b1", "c"}));
}

TEST_F(sort_test, numeric_sort_reads_the_first_value)
{
    // The values order as -1, 2.5, 3, 10. Compared as text, 10 would come before 2.5, and cutting
    // off fractions would lose the half.
    std::vector<grid_row> data{{"x", 3}, {"y", -1}, {"z", 10}, {"w", 2.5}};
    add_rows(data);
    jdataview_sort(grid, gensym("number"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"y", "w", "x", "z"}));
    jdataview_sort(grid, gensym("number"), 0);
    EXPECT_EQ(first_section_texts(), (strings{"z", "x", "w", "y"}));
    EXPECT_GT(client->valueasks, 0);
}

TEST_F(sort_test, every_section_is_sorted_on_its_own)
{
    std::vector<grid_row> data{{"b"}, {"a"}, {"d"}, {"c"}};
    t_jsection *second = jdataview_newsection(grid, "second", nullptr, nullptr, 1, 1);
    jdataview_addrow(grid, &data[0]);
    jdataview_addrow(grid, &data[1]);
    jdataview_addrowtosection(grid, second, &data[2]);
    jdataview_addrowtosection(grid, second, &data[3]);
    jdataview_sort(grid, gensym("text"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"a", "b"}));
    // Index 0 of the second section is now the row c, which was added after d; rows do not cross
    // from one section to the other.
    EXPECT_EQ(jdataview_id2row(grid, second, 0), &data[3]);
}

TEST_F(sort_test, an_unsortable_column_changes_nothing)
{
    std::vector<grid_row> data{{"b"}, {"a"}};
    add_rows(data);
    jcolumn_setsortable(text, 0);
    jdataview_sort(grid, gensym("text"), 0);
    EXPECT_EQ(first_section_texts(), (strings{"b", "a"}));
    // A refused sort does not store the requested direction either: 0 was asked for and the column
    // keeps its 1.
    EXPECT_EQ(jcolumn_getsortdirection(text), 1);
    jdataview_sort(grid, gensym("nosuch"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"b", "a"}));
}

TEST_F(sort_test, custom_sorts)
{
    std::vector<grid_row> data{{"a", 1}, {"b", 5}, {"c", 3}};
    add_rows(data);
    jcolumn_setcustomsort(text, gensym("bigfirst"));
    // The client's comparison puts the larger number first: 5, 3, 1 gives b, c, a. It is told
    // twice, with a record before the sort and with none after it.
    jdataview_sort(grid, gensym("text"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"b", "c", "a"}));
    EXPECT_EQ(client_log(client), (strings{"sortdata text record", "sortdata text none"}));
    // The record still names the grid and column once the sort is over, so it can outlive the
    // column unless it is cleared.
    EXPECT_EQ(jdataview_getsortrecord()->grid, grid);
    EXPECT_EQ(jdataview_getsortrecord()->column, text);

    // With the override flag the client sorts itself: the rows stay.
    client_log(client).clear();
    jcolumn_setoverridesort(text, 1);
    // Sorting by number first gives a, c, b (1, 3, 5), an order the text sort would change if the
    // grid still did the work. The log holds text entries alone, since number has no custom sort
    // yet.
    jdataview_sort(grid, gensym("number"), 1);
    jdataview_sort(grid, gensym("text"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"a", "c", "b"}));
    EXPECT_EQ(client_log(client), (strings{"sortdata text record", "sortdata text none"}));

    // A message the client does not answer leaves the rows alone.
    jcolumn_setcustomsort(number, gensym("nosuch"));
    jdataview_sort(grid, gensym("number"), 0);
    EXPECT_EQ(first_section_texts(), (strings{"a", "c", "b"}));
}

TEST_F(sort_test, freeing_the_sorted_column_clears_the_sort_record)
{
    std::vector<grid_row> data{{"a"}};
    add_rows(data);
    jdataview_sort(grid, gensym("text"), 1);
    // The record is shared and keeps a column pointer, which would dangle if deleting the column
    // did not clear it.
    jdataview_colname_delete(grid, gensym("text"));
    EXPECT_EQ(jdataview_getsortrecord()->column, nullptr);
}

TEST_F(sort_test, sortcolumn_notifies_views_or_waits_for_the_first)
{
    // No view exists yet, so the request is kept and delivered when the first one is attached.
    jdataview_sortcolumn(grid, gensym("number"), 0);
    recording_grid_view &view = add_view();
    EXPECT_EQ(view.notes.back(), "sortcolumn");
    view.notes.clear();
    jdataview_sortcolumn(grid, gensym("text"), 1);
    EXPECT_EQ(view.notes, strings{"sortcolumn"});
    EXPECT_EQ(view.notedata.back(), text);
}

// Adds six rows in no sorted order and makes text the search column, so a correct hit cannot come
// from the order of the rows.
class navigation_test : public sort_test {
protected:
    void SetUp() override
    {
        sort_test::SetUp();
        data = {{"banana"}, {"apple"}, {"cherry"}, {"Blueberry"}, {"date"}, {"apricot"}};
        add_rows(data);
        jdataview_setsearchcolumn(grid, text);
    }
    // Returns the text of the row the client was last told is selected, or "none" if it heard
    // nothing. The log is cleared first, so an old selection is not taken for a new one.
    std::string typed(const char *s)
    {
        client_log(client).clear();
        jdataview_keynavigate(grid, const_cast<char *>(s));
        const strings &log = client_log(client);
        return log.empty() ? "none" : log.back().substr(std::strlen("selected text "));
    }
    std::vector<grid_row> data;
};

TEST_F(navigation_test, typed_text_selects_the_best_entry)
{
    // The search takes the entry that shares the longest beginning, the first in sorted order on a
    // tie: ap gives apple, apr gives apricot, and cz gives cherry for its c. With nothing shared
    // it takes the next entry in order, so 0 gives apple, or the last one when the text lies past
    // the end, so e gives date.
    struct {
        const char *typed;
        const char *expected;
    } cases[] = {
        {"a", "apple"},     {"ap", "apple"},   {"apr", "apricot"},     {"B", "banana"},
        {"bl", "Blueberry"}, {"cz", "cherry"}, {"b", "banana"},        {"0", "apple"},
        {"zzz", "date"},    {"dx", "date"},    {"apricots", "apricot"}, {"e", "date"},
        {"\xc3\xa9", "apple"}, // bytes compare signed: a lead byte sorts before letters
    };
    for (const auto &c : cases) {
        jdataview_keynavigate(grid, const_cast<char *>("")); // a new burst
        EXPECT_EQ(typed(c.typed), c.expected) << c.typed;
    }
}

TEST_F(navigation_test, the_cache_lives_until_an_empty_text)
{
    EXPECT_EQ(typed("c"), "cherry");
    // The count is taken once the first search has filled the cache; if it is unchanged after the
    // second, no cell was read again.
    const long asks = client->textasks;
    data[2].text = "zebra"; // not seen: the cached text still finds the row
    EXPECT_EQ(typed("ch"), "zebra");
    EXPECT_EQ(client->textasks, asks);
    jdataview_keynavigate(grid, const_cast<char *>(""));
    // The texts are read afresh and nothing starts with c any more, so ch falls to date, the next
    // entry in order.
    EXPECT_EQ(typed("ch"), "date");
}

TEST_F(navigation_test, closed_sections_are_not_searched)
{
    std::vector<grid_row> more{{"zucchini"}};
    t_jsection *closed = jdataview_newsection(grid, "closed", nullptr, nullptr, 0, 1);
    jdataview_addrowtosection(grid, closed, &more[0]);
    // Zucchini would be the better match for zu, but its section is closed, so the last open entry
    // is chosen.
    EXPECT_EQ(typed("zu"), "date");
}

TEST_F(navigation_test, a_hit_scrolls_every_view_to_it)
{
    recording_grid_view &view = add_view();
    EXPECT_EQ(typed("d"), "date");
    // Date is the fifth row, index 4 in the unsorted section.
    EXPECT_EQ(view.calls.back(), "visible 4 column");
    EXPECT_EQ(view.notes.back(), "selectcell");
}

TEST_F(navigation_test, without_a_search_column_nothing_happens)
{
    jdataview_setsearchcolumn(grid, nullptr);
    EXPECT_EQ(typed("a"), "none");
}

TEST_F(sort_test, copying_rows_as_text)
{
    std::vector<grid_row> data{{"a", 1}, {"", 2}, {"", 0}};
    data[2].number = 0;
    // The list of rows ends with a null. The second row has an empty text cell, which adds no
    // delimiter: its line is just 2.
    t_rowref rows[] = {&data[0], &data[1], nullptr};
    char *out = nullptr;
    jdataview_gettextinrows(grid, rows, const_cast<char *>("\t"), &out);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "a\t1\r2\r");
    // The call allocated the text and the caller must free it.
    sysmem_freeptr(out);

    // Cells that are all empty give no text and leave the output alone.
    jdataview_deletecolumn(grid, number);
    char junk[] = "keep";
    out = junk;
    t_rowref empty[] = {&data[1], nullptr};
    jdataview_gettextinrows(grid, empty, const_cast<char *>(","), &out);
    EXPECT_EQ(out, junk);
}

TEST_F(sort_test, column_widths_are_saved_by_the_view_and_restored)
{
    recording_grid_view &view = add_view();
    // A width of 0 stands for a hidden column: it is saved like the others and hides the column
    // when restored.
    view.widths = {{"text", 120}, {"number", 0}};
    t_dictionary *d = nullptr;
    jdataview_savecolumnwidths(grid, &d);
    ASSERT_NE(d, nullptr);
    t_atom_long w = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("text"), &w), 0);
    EXPECT_EQ(w, 120);
    view.notes.clear();
    // A name the grid does not have is skipped on restoring, so saved widths may mention columns
    // that are gone.
    dictionary_appendlong(d, gensym("nosuch"), 40);
    jdataview_restorecolumnwidths(grid, d);
    EXPECT_EQ(jcolumn_getwidth(text), 120);
    EXPECT_EQ(jcolumn_getvisible(number), 0);
    // Sorted so that the check does not depend on the order in which the columns are restored.
    std::sort(view.notes.begin(), view.notes.end());
    EXPECT_EQ(view.notes, (strings{"columnwidthchanged", "visibilitychanged"}));
    // A width shows a hidden column again.
    dictionary_appendlong(d, gensym("number"), 50);
    view.notes.clear();
    jdataview_restorecolumnwidths(grid, d);
    EXPECT_EQ(jcolumn_getvisible(number), 1);
    // There is no width note: text already has its 120, and number still has the default 50.
    EXPECT_EQ(view.notes, strings{"visibilitychanged"});
    object_free(d);
}

}
