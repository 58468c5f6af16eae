/*
 * Checks how a table of sections flattens them into rows, and how presses, keys, hovers and menu
 * choices on those rows get back to the model. The tests fill model.sections, lay the table out,
 * drive it with direct calls and hand-made events, then compare flags or the whole log, order
 * included. The model hands out the addresses of its section structs as the opaque section
 * handles, so the list must have its final shape before a handle is taken.
 */
#include "tests/ui/ui_services_fixture.h"
#include "tests/ui/lists/translation_words.h"
#include "ui/lists/hierarchical_table_list_box.h"

#include <string>
#include <vector>

namespace {

// The tests fill this by position, so the order of the members matters: {"c", 30, true, false,
// false, 5} is an open section of 30 rows without a header, showing 5 of them until all is set.
struct section {
    std::string name;
    int rows = 0;
    bool open = true;
    bool header = true;
    bool all = false;
    int showing = 0;
};

// Answers the table from sections and turns its notifications into lines of log. The setters do
// not log, so a test can check a changed flag and the notice about it apart.
class table_model : public HierarchicalTableListBoxModel {
public:
    std::vector<section> sections;
    std::vector<std::string> log;

    int getNumSections() override { return static_cast<int>(sections.size()); }
    void *getSectionAtIndex(int i) override
    {
        return i >= 0 && i < getNumSections() ? &sections[static_cast<size_t>(i)] : nullptr;
    }
    static section &of(void *s) { return *static_cast<section *>(s); }
    bool isSectionOpen(void *s) override { return of(s).open; }
    void sectionSetOpen(void *s, bool open) override { of(s).open = open; }
    bool sectionShowsAll(void *s) override { return of(s).all; }
    void sectionSetShowsAll(void *s, bool all) override { of(s).all = all; }
    bool isSectionHeaderVisible(void *s) override { return of(s).header; }
    int getNumRowsForSection(void *s) override { return of(s).rows; }
    int getSectionDefaultShowingItemCount(void *s) override { return of(s).showing; }
    juce::String getSectionHeaderName(void *s) override { return of(s).name; }
    void sectionOpeningChanged(void *s) override { log.push_back("opening " + of(s).name); }
    void sectionShowsAllChanged(void *s) override { log.push_back("showall " + of(s).name); }
    void selectedRowsChangedInSection(void *s, int row) override
    {
        log.push_back("selected " + of(s).name + " " + std::to_string(row));
    }
    void allRowsUnselected() override { log.emplace_back("unselected"); }
    bool keyPressedWhenNothingSelected(const juce::KeyPress &key) override
    {
        log.push_back("nothing selected " + std::to_string(key.getKeyCode()));
        return true;
    }
    int getColumnAutoSizeWidthForSection(void *, int column) override { return column * 30; }
    void mouseEnteredSectionCell(void *s, int row, int column, const juce::MouseEvent &) override
    {
        log.push_back("enter " + of(s).name + " " + std::to_string(row) + " " + std::to_string(column));
    }
    void mouseExitedSectionCell(void *s, int row, int column, const juce::MouseEvent &) override
    {
        log.push_back("exit " + of(s).name + " " + std::to_string(row) + " " + std::to_string(column));
    }
    void mouseMovedInSectionCell(void *, int, int, const juce::MouseEvent &) override { log.emplace_back("move"); }
};

class table_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        table = std::make_unique<HierarchicalTableListBox>("table", &model);
        // Three columns of 60 pixels: 0-59, 60-119 and 120-179. The hover test picks its x values
        // from these.
        for (int id = 1; id <= 3; ++id)
            table->getHeader().addColumn("c" + juce::String(id), id, 60);
        table->setSize(300, 200);
    }
    // The flat row of item r in section s, where r = -1 asks for the section's header. No case
    // expects 99, so a call that leaves row unwritten is noticed.
    int flat(void *s, int r)
    {
        int row = 99;
        table->sectionAndRowToRow(s, r, row);
        return row;
    }
    // Brings the table in line with the sections just set. The log is cleared last, so whatever
    // these calls report does not reach the expectations.
    void layout()
    {
        table->updateContent();
        table->resized();
        model.log.clear();
    }
    juce::MouseEvent press_at(juce::Component *c, int x)
    {
        const juce::Point<float> p(static_cast<float>(x), 5.0f);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, c, c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
    }
    // Null when the cell has no component or one of another kind. Look it up again after a press
    // that changes a section, as the update may replace the component.
    HTLBSectionHeaderComponent *header_at(int row, int column = 1)
    {
        return dynamic_cast<HTLBSectionHeaderComponent *>(table->getCellComponent(column, row));
    }

    // Declared before the table, which is given its address, so that it is destroyed after it.
    table_model model;
    std::unique_ptr<HierarchicalTableListBox> table;
};

TEST_F(table_test, rows_a_section_does_not_show_map_to_none)
{
    // The header of a is row 0 and its items are 1-3. b is closed, so just its header takes row 4.
    // c has no header and shows 5 of its 30 items, which take rows 5-9; its item 5 and its missing
    // header both map to -1.
    model.sections = {{"a", 3}, {"b", 2, false}, {"c", 30, true, false, false, 5}};
    // Not part of the model, so even its item 0 has no row.
    section stranger{"x", 1};
    struct {
        void *s;
        int r, expected;
    } cases[] = {
        {&model.sections[0], -1, 0}, {&model.sections[0], 0, 1},  {&model.sections[0], 2, 3},
        {&model.sections[0], 3, -1}, {&model.sections[0], -2, -1}, {&model.sections[1], 0, -1},
        {&model.sections[1], -1, 4}, {&model.sections[2], 0, 5},  {&model.sections[2], 4, 9},
        {&model.sections[2], 5, -1}, {&model.sections[2], -1, -1}, {&stranger, 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(flat(c.s, c.r), c.expected) << table_model::of(c.s).name << " " << c.r;
    layout();
    // Item 0 of a closed section and item 5 of a section with three rows have no flat row, so
    // neither call selects anything.
    table->selectRowInSection(&model.sections[1], 0, true, true);
    table->selectRowInSection(&model.sections[0], 5, true, true);
    EXPECT_EQ(table->getNumSelectedRows(), 0);
    EXPECT_FALSE(table->isRowSelectedInSection(&model.sections[1], 0));
    table->selectRowInSection(&model.sections[0], 1, true, true);
    EXPECT_TRUE(table->isRowSelectedInSection(&model.sections[0], 1));
}

TEST_F(table_test, a_header_row_has_one_component_as_wide_as_the_table)
{
    model.sections = {{"a", 2}};
    layout();
    HTLBSectionHeaderComponent *h = header_at(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getWidth(), table->getWidth());
    // The other cells keep the toolkit's empty placeholders.
    EXPECT_EQ(header_at(0, 2), nullptr);
    EXPECT_EQ(header_at(0, 3), nullptr);
    // Hiding the first column moves the header component to the next one.
    table->getHeader().setColumnVisible(1, false);
    layout();
    EXPECT_NE(header_at(0, 2), nullptr);
}

TEST_F(table_test, header_presses_open_close_and_show_all_on_the_show_more_text)
{
    model.sections = {{"a", 30, true, true, false, 5}, {"b", 1}};
    layout();
    HTLBSectionHeaderComponent *h = header_at(0);
    ASSERT_NE(h, nullptr);
    juce::Image image(juce::Image::ARGB, h->getWidth(), h->getHeight(), true);
    juce::Graphics g(image);
    h->paint(g); // places the show-more text
    // Keeps the presses apart: x = 30 has to lie left of the text for the next check to mean
    // anything.
    ASSERT_GT(h->getShowMoreLeft(), 40);
    h->mouseDown(press_at(h, 30)); // left of the show-more text: nothing
    EXPECT_TRUE(model.log.empty());
    h->mouseDown(press_at(h, h->getShowMoreLeft() + 2)); // the component goes with this update
    EXPECT_TRUE(model.sections[0].all);
    HTLBSectionHeaderComponent *again = header_at(0);
    ASSERT_NE(again, nullptr);
    again->mouseDown(press_at(again, 10));
    EXPECT_FALSE(model.sections[0].open);
    // The double click opens what the press at x = 10 closed, so each of the two leaves an
    // "opening a" in the log.
    header_at(0)->mouseDoubleClick(press_at(header_at(0), 200));
    EXPECT_TRUE(model.sections[0].open);
    EXPECT_EQ(model.log, (std::vector<std::string>{"showall a", "opening a", "opening a"}));
}

TEST_F(table_test, selection_and_keys_report_by_section)
{
    model.sections = {{"a", 2}};
    layout();
    // Row 1 is item 0, because the header takes row 0. Moving on to the header drops the item
    // selection, which the model hears as "unselected".
    table->selectRow(1);
    table->selectRow(0); // the header
    // The table has 3 rows with the header, so row 7 belongs to no section and the key goes to the
    // model's nothing-selected handler.
    table->deleteKeyPressed(7); // no section there
    EXPECT_EQ(model.log, (std::vector<std::string>{"selected a 0", "unselected",
                                                   "nothing selected " + std::to_string(juce::KeyPress::deleteKey)}));
    table->selectRow(1);
    EXPECT_TRUE(table->otherKeyPressed(juce::KeyPress(juce::KeyPress::downKey), 1));
    EXPECT_EQ(table->getSelectedRow(), 2);
    EXPECT_TRUE(table->otherKeyPressed(juce::KeyPress(juce::KeyPress::downKey), 2)); // wraps past the header
    EXPECT_EQ(table->getSelectedRow(), 1);
}

TEST_F(table_test, hover_is_mapped_to_cells)
{
    model.sections = {{"a", 3}};
    layout();
    const int top = table->getHeader().getHeight();
    const int h = table->getRowHeight();
    // Positions are in table coordinates, so the height of the column header is added to reach the
    // rows.
    auto at = [&](int x, int y) {
        const juce::Point<float> p(static_cast<float>(x), static_cast<float>(y));
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, table.get(), table.get(), juce::Time::getCurrentTime(), p,
                                juce::Time::getCurrentTime(), 1, false);
    };
    table->hover(at(65, top + h + 5), false);     // row 1: item 0, column 2
    table->hover(at(70, top + h + 6), false);     // the same cell
    table->hover(at(130, top + 2 * h + 5), false); // item 1, column 3
    table->hover(at(130, top + 2 * h + 5), true);  // the mouse leaves
    // A change of cell reports the exit before the enter, and "move" comes just for the second
    // event in the same cell.
    EXPECT_EQ(model.log, (std::vector<std::string>{"enter a 0 2", "move", "exit a 0 2", "enter a 1 3",
                                                   "exit a 1 3"}));
}

TEST_F(table_test, auto_size_all_fits_the_table_width)
{
    model.sections = {{"a", 2}};
    layout();
    EXPECT_EQ(table->getColumnAutoSizeWidth(2), 60);
    table->setAutoSizeMenuOptionShown(true);
    auto &header = dynamic_cast<HierarchicalTableHeaderComponent &>(table->getHeader());
    header.setStretchToFitActive(true); // the toolkit fits columns only in this mode
    header.reactToMenuItem(HierarchicalTableHeaderComponent::autoSizeAllItem, 0);
    // The model asks for 30 + 60 + 90 = 180, yet the columns end up filling the table's 300. The
    // margin of 3 leaves room for rounding in the three columns.
    EXPECT_NEAR(header.getColumnWidth(1) + header.getColumnWidth(2) + header.getColumnWidth(3), table->getWidth(), 3);
    juce::PopupMenu menu;
    header.addMenuItems(menu, 2);
    juce::PopupMenu::MenuItemIterator items(menu);
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.getItem().itemID, HierarchicalTableHeaderComponent::autoSizeColumnItem);
    EXPECT_EQ(items.getItem().text, "Auto-size this column");
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.getItem().itemID, HierarchicalTableHeaderComponent::autoSizeAllItem);
}

TEST_F(table_test, the_auto_size_items_read_the_translation_table)
{
    model.sections = {{"a", 2}};
    layout();
    table->setAutoSizeMenuOptionShown(true);
    auto &header = dynamic_cast<HierarchicalTableHeaderComponent &>(table->getHeader());
    juce::PopupMenu menu;
    {
        // In force just for this block. The texts are read after it ends, so they have to be
        // translated when the items are added.
        const zov_test::translation_words words{{"Auto-size this column", "Diese Spalte anpassen"},
                                                {"Auto-size all columns", "Alle Spalten anpassen"}};
        header.addMenuItems(menu, 2);
    }
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator items(menu); items.next() && texts.size() < 2;)
        texts.push_back(items.getItem().text);
    EXPECT_EQ(texts, (std::vector<juce::String>{"Diese Spalte anpassen", "Alle Spalten anpassen"}));
}

}
