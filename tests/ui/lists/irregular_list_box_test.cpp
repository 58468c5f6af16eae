/*
 * Checks a list whose rows are a whole number of lines tall: row geometry, selection by key and
 * click, and which rows get components. The model keeps a line count per row and logs what the
 * list reports; the fixture's fill() swaps the counts in and starts the log afresh. Selection has
 * two parts to keep in step, the set of rows and the last row selected, which is the anchor for
 * ranges and for the return and delete keys.
 */
#include "tests/ui/ui_services_fixture.h"
#include "ui/lists/irregular_list_box.h"

#include <string>
#include <vector>

namespace {

class lines_model : public juce::IrregularListBoxModel {
public:
    std::vector<int> lines; // per row
    std::vector<std::string> log;
    std::vector<int> painted;
    juce::var drag;

    int getNumRows() override { return static_cast<int>(lines.size()); }
    // Answers 1 for a row outside the list, so a question about row -1 of an empty list does not
    // index the vector.
    int getLinesForRow(int row) override
    {
        return row >= 0 && row < getNumRows() ? lines[static_cast<size_t>(row)] : 1;
    }
    void paintListBoxItem(int row, juce::Graphics &, int, int, bool) override { painted.push_back(row); }
    void selectedRowsChanged(int last) override { log.push_back("selected " + std::to_string(last)); }
    void deleteKeyPressed(int row) override { log.push_back("delete " + std::to_string(row)); }
    void returnKeyPressed(int row) override { log.push_back("return " + std::to_string(row)); }
    juce::var getDragSourceDescription(const juce::SparseSet<int> &) override { return drag; }
};

class irregular_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        list = std::make_unique<juce::IrregularListBox>("list", &model);
        list->setSize(200, 100);
    }
    // The list takes in the new counts through updateContent(). The log is cleared after it, so a
    // test sees just the reports of its own calls.
    void fill(std::vector<int> lines)
    {
        model.lines = std::move(lines);
        list->updateContent();
        model.log.clear();
    }
    // Copies the selected rows, which the sparse set yields in ascending order, so the order of
    // selecting does not show here.
    std::vector<int> selection()
    {
        std::vector<int> out;
        const auto s = list->getSelectedRows();
        for (int i = 0; i < s.size(); ++i)
            out.push_back(s[i]);
        return out;
    }
    bool key(int code, juce::ModifierKeys mods = {}) { return list->keyPressed(juce::KeyPress(code, mods, 0)); }

    lines_model model;
    std::unique_ptr<juce::IrregularListBox> list;
};

TEST_F(irregular_test, line_height_is_at_least_one_and_rows_are_lines_tall)
{
    EXPECT_EQ(list->getLineHeight(), 22);
    for (int h : {0, -4}) {
        list->setLineHeight(h);
        EXPECT_EQ(list->getLineHeight(), 1) << h;
    }
    list->setLineHeight(10);
    fill({1, 3, 2});
    EXPECT_EQ(list->getRowHeight(1), 30);
    // Row 2 starts below the 1 + 3 lines of the rows above it: 4 * 10 = 40.
    EXPECT_EQ(list->getRowTop(2), 40);
    EXPECT_EQ(list->getRowArea(1).getHeight(), 30);
    EXPECT_EQ(list->getRowArea(1).getY(), 10);
}

TEST_F(irregular_test, arrows_with_nothing_selected)
{
    fill({1, 1, 1});
    EXPECT_TRUE(key(juce::KeyPress::downKey));
    // With nothing selected, down lands on row 1 and not on row 0.
    EXPECT_EQ(selection(), std::vector<int>{1});
    list->deselectAllRows();
    EXPECT_TRUE(key(juce::KeyPress::upKey));
    EXPECT_EQ(selection(), std::vector<int>{0});
    EXPECT_TRUE(key(juce::KeyPress::endKey));
    EXPECT_EQ(selection(), std::vector<int>{2});
    // Shift without multiple selection moves one selection.
    EXPECT_TRUE(key(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(selection(), std::vector<int>{1});
}

TEST_F(irregular_test, return_and_delete_need_a_selected_anchor)
{
    fill({1, 1});
    // False leaves the key unhandled, as there is no selected row to report.
    EXPECT_FALSE(key(juce::KeyPress::returnKey));
    list->selectRowInternal(1, false, true, false);
    model.log.clear();
    EXPECT_TRUE(key(juce::KeyPress::deleteKey));
    EXPECT_TRUE(key(juce::KeyPress::returnKey));
    EXPECT_EQ(model.log, (std::vector<std::string>{"delete 1", "return 1"}));
    EXPECT_FALSE(key('x'));
}

TEST_F(irregular_test, shrinking_drops_rows_past_the_end_once)
{
    list->setMultipleSelectionEnabled(true);
    fill({1, 1, 1, 1, 1});
    list->selectRangeOfRows(1, 4);
    EXPECT_EQ(selection(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list->getLastRowSelected(), 4);
    model.log.clear();
    model.lines = {1, 1, 1};
    list->updateContent();
    EXPECT_EQ(selection(), (std::vector<int>{1, 2}));
    // The anchor, row 4, is gone. The new one is the first row still selected, not row 2, the
    // nearest survivor. The lost rows and the moved anchor come out as a single report.
    EXPECT_EQ(list->getLastRowSelected(), 1);
    EXPECT_EQ(model.log, std::vector<std::string>{"selected 1"});
}

TEST_F(irregular_test, selecting_out_of_range_clears_and_reports_none)
{
    fill({1, 1});
    list->selectRowInternal(0, false, true, false);
    model.log.clear();
    // The list has 2 rows. The old selection goes even though the third argument, true in the call
    // above, is false here.
    list->selectRowInternal(7, false, false, false);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(model.log, std::vector<std::string>{"selected -1"});
}

TEST_F(irregular_test, select_all_keeps_the_clamped_last_row_as_anchor)
{
    list->setMultipleSelectionEnabled(true);
    fill({1, 1, 1});
    EXPECT_TRUE(key('a', juce::ModifierKeys::commandModifier));
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->getLastRowSelected(), 2);
}

TEST_F(irregular_test, command_and_shift_clicks)
{
    list->setMultipleSelectionEnabled(true);
    fill({1, 1, 1, 1});
    list->selectRowsBasedOnModifierKeys(0, {}, false);
    list->selectRowsBasedOnModifierKeys(2, juce::ModifierKeys::commandModifier, false);
    EXPECT_EQ(selection(), (std::vector<int>{0, 2}));
    list->selectRowsBasedOnModifierKeys(2, juce::ModifierKeys::commandModifier, false);
    EXPECT_EQ(selection(), std::vector<int>{0});
    // The toggle before this took row 2 away, so the range starts at row 0, the one left. Started
    // from row 2, it would leave row 1 out.
    list->selectRowsBasedOnModifierKeys(3, juce::ModifierKeys::shiftModifier, false);
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2, 3}));
    // A press on a selected row keeps the selection; the release reduces it.
    list->selectRowsBasedOnModifierKeys(1, {}, false);
    EXPECT_EQ(selection().size(), 4u);
    list->selectRowsBasedOnModifierKeys(1, {}, true);
    EXPECT_EQ(selection(), std::vector<int>{1});
}

TEST_F(irregular_test, an_empty_list_lays_out_row_minus_one)
{
    fill({});
    list->setVisible(true);
    list->visibilityChanged();
    // With no rows both indices are -1 rather than 0, and a component is still made for that row.
    EXPECT_EQ(list->getFirstIndex(), -1);
    EXPECT_EQ(list->getLastWholeIndex(), -1);
    ASSERT_NE(list->getComponentForRow(-1), nullptr);
}

TEST_F(irregular_test, rows_on_screen_have_components)
{
    list->setLineHeight(10);
    // 14 lines of 10 make 140 pixels in a view of 100. Row 2 spans 20 to 70.
    fill({1, 1, 5, 1, 1, 1, 1, 1, 1, 1});
    list->visibilityChanged();
    EXPECT_EQ(list->getFirstIndex(), 0);
    EXPECT_EQ(list->getLastWholeIndex(), 5); // rows 0-4 end at 90, row 5 at 100
    EXPECT_NE(list->getComponentForRow(2), nullptr);
    EXPECT_EQ(list->getComponentForRow(2)->getHeight(), 50);
    // Row 7 starts at 110, below the view.
    EXPECT_EQ(list->getComponentForRow(7), nullptr);
    list->scrollToEnsureRowIsOnscreen(9);
    // Row 9 ends at 140, so the view moves just far enough to bring its lower edge to the bottom.
    EXPECT_EQ(list->getViewport()->getViewPositionY(), 140 - 100);
}

}
