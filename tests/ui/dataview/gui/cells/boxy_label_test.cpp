// The text cell's label and button: the step of a decimal drag by the digit
// it starts on, the typing filter and the button's font.
#include "tests/ui/dataview/grid_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/dataview/gui/cells/boxy_label.h"

#include <gtest/gtest.h>

namespace {

using strings_t = std::vector<std::string>;

// Three fixtures build on each other here. This one calls the step function, the filter and the
// button directly; boxy_label_press_test puts a label on a cell of a one-row grid and hands mouse
// events straight to its handlers; boxy_label_editor_test swaps in a label with a listener to
// follow its text editor. A press travels from label to cell, an edit from editor to label to
// listener, while the view records which cell is being edited. Delayed effects are seen by running
// the message loop between events.
class boxy_label_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    juce::Font font{15.0f};
    static constexpr int borders = 10;

    // The middle of character i of text, as the label lays it out.
    float middle_of(const juce::String &text, int i) const
    {
        // Adds up the widths of single characters from the left border: for i = 2 in "12.345" that
        // is 10, the widths of '1' and '2', and half the width of '.'. The font and border must be
        // those passed to boxylabel_increment, or x would fall on another digit.
        float x = borders;
        for (int k = 0; k < i; ++k)
            x += font.getStringWidthFloat(juce::String::charToString(text[k]));
        return x + font.getStringWidthFloat(juce::String::charToString(text[i])) / 2;
    }
};

TEST_F(boxy_label_test, the_digit_under_the_mouse_sets_the_step)
{
    const juce::String text("12.345");
    // Both whole digits give 1, and the point counts as the first decimal. From there the step is
    // 0.1 divided by the decimal place, not a power of ten: 0.1 / 2 = 0.05 on the '4' and 0.1 / 3
    // = 1/30 on the '5'.
    const struct {
        int index;
        double step;
    } cases[] = {{0, 1.0}, {1, 1.0}, {2, 0.1}, {3, 0.1}, {4, 0.05}, {5, 1.0 / 30}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(boxylabel_increment(text, font, borders, middle_of(text, c.index)), c.step) << c.index;
    // Left of the borders steps by 1, right of the text by a hundredth.
    EXPECT_DOUBLE_EQ(boxylabel_increment(text, font, borders, borders - 1.0f), 1.0);
    EXPECT_DOUBLE_EQ(boxylabel_increment(text, font, borders, 1000.0f), 0.01);
}

TEST_F(boxy_label_test, a_text_without_a_point_steps_by_a_hundredth_anywhere)
{
    // 0 lies left of the border, where a text with a point steps by 1; without a point the
    // position makes no difference.
    for (float x : {0.0f, 12.0f, 500.0f})
        EXPECT_DOUBLE_EQ(boxylabel_increment("12", font, borders, x), 0.01) << x;
}

TEST_F(boxy_label_test, the_filter_removes_each_disallowed_character_from_typed_and_pasted_text)
{
    juce::TextEditor editor;
    DisallowedCharactersInputFilter filter(",;");
    EXPECT_EQ(filter.filterNewText(editor, "a,b;c,,"), "abc");
    DisallowedCharactersInputFilter none("");
    EXPECT_EQ(none.filterNewText(editor, "a,b;"), "a,b;");

    // Installed on an editor, pasted text goes through it too.
    editor.setInputFilter(new DisallowedCharactersInputFilter(",;"), true);
    // The true passed with the filter makes the editor its owner, so the new above has no matching
    // delete.
    editor.insertTextAtCaret("1,2;3");
    EXPECT_EQ(editor.getText(), "123");
}

TEST_F(boxy_label_test, the_button_font_is_bold_and_at_most_fifteen_high)
{
    BoxyTextButton button("Edit", "");
    // The sizes fit 0.6 of the button's height, capped at 15: 20 gives 12, while 30 and 40 would
    // give 18 and 24 and stop at 15.
    const struct {
        int height;
        float font;
    } cases[] = {{30, 15.0f}, {20, 12.0f}, {40, 15.0f}};
    for (const auto &c : cases) {
        const auto f = button.feel.getTextButtonFont(button, c.height);
        EXPECT_FLOAT_EQ(f.getHeight(), c.font) << c.height;
        EXPECT_TRUE(f.isBold());
    }
}

// A cell that counts what its label asks of it.
class counting_cell : public DataTableComponent {
public:
    using DataTableComponent::DataTableComponent;
    void setState() override {}
    void notifyClicked() override { ++clicks; }
    // A label calls notifyDrag once the mouse has been held down long enough, with no movement
    // needed, so the counter is named after the press.
    void notifyDrag() override { ++long_presses; }
    void notifyContextualClicked() override { ++contextual; }
    int clicks = 0;
    int long_presses = 0;
    int contextual = 0;
};

class boxy_label_press_test : public zov_test::grid_test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        grid_test::SetUp();
        column = jdataview_addcolumn(grid, gensym("number"), nullptr, 0);
        // Kept in a member because the grid goes on using these rows after add_rows returns.
        data = {{"a", 1}};
        add_rows(data);
        view = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        cell = std::make_unique<counting_cell>(view.get(), 0, nullptr);
        cell->setPlace(jdataview_getnthsection(grid, 0), 0, (int)jcolumn_getid(column));
        label = std::make_unique<BoxyLabel>("", "1", cell.get(), nullptr);
        label->setSize(60, 20);
    }
    // Takes things down in the reverse order of SetUp: the label was given a raw pointer to the
    // cell, and the cell one to the view, so neither may outlive what it points to. A test may
    // already have reset the label; resetting it again does nothing.
    void TearDown() override
    {
        label.reset();
        cell.reset();
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        grid_test::TearDown();
    }
    // Builds a still, single click at (5, 5): the press position and time equal the current ones
    // and the moved flag is false. The label is both the target and the originator, so its
    // handlers can be called without a window.
    juce::MouseEvent event(int mods = juce::ModifierKeys::leftButtonModifier) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5, 5}, juce::ModifierKeys(mods), 0,
                                0, 0, 0, 0, label.get(), label.get(), now, {5, 5}, now, 1, false);
    }

    t_jcolumn *column = nullptr;
    std::unique_ptr<DataViewComponent> view;
    std::unique_ptr<counting_cell> cell;
    std::vector<zov_test::grid_row> data;
    std::unique_ptr<BoxyLabel> label;
};

TEST_F(boxy_label_press_test, holding_the_mouse_asks_the_cell_once_releasing_earlier_does_not)
{
    label->mouseDown(event());
    // 80 ms is shorter than the hold delay. The 300 ms after the release then show that mouseUp
    // cancels the pending call instead of merely coming before it.
    zov_test::pump_for(80);
    label->mouseUp(event());
    zov_test::pump_for(300);
    EXPECT_EQ(cell->long_presses, 0);
    EXPECT_EQ(cell->clicks, 1);

    label->mouseDown(event());
    zov_test::pump_for(400);
    EXPECT_EQ(cell->long_presses, 1);
    label->mouseUp(event());
    // The held press counts as a click as well, so the total goes from 1 to 2.
    EXPECT_EQ(cell->clicks, 2);
}

TEST_F(boxy_label_press_test, the_right_button_or_super_is_a_contextual_click)
{
    using mk = juce::ModifierKeys;
    const struct {
        int mods;
        int contextual;
    } cases[] = {{mk::leftButtonModifier, 0},
                 {mk::rightButtonModifier, 1},
                 {mk::leftButtonModifier | mk::superModifier, 1},
                 {mk::leftButtonModifier | mk::ctrlModifier, 0}}; // Ctrl is the command key
    for (const auto &c : cases) {
        // Reset for each case so that the table can hold 0 or 1 instead of a running total.
        cell->contextual = 0;
        label->mouseDown(event(c.mods));
        label->mouseUp(event(c.mods));
        EXPECT_EQ(cell->contextual, c.contextual) << c.mods;
    }
}

TEST_F(boxy_label_press_test, a_drag_begins_and_ends_a_change_only_on_an_editable_cell)
{
    const struct {
        const char *column;
        strings_t log;
    } cases[] = {{"number", {"begin number a", "end number a"}}, {"text", {}}};
    for (const auto &c : cases) {
        t_jcolumn *col = jdataview_addcolumn(grid, gensym(c.column), nullptr, 0);
        jcolumn_setvaluemsg(col, gensym("setvalue"), gensym("beginchange"), gensym("endchange"));
        cell->setPlace(jdataview_getnthsection(grid, 0), 0, (int)jcolumn_getid(col));
        label->draggable = true;
        // Cleared after the cell is placed, so the log holds just what the press and release
        // cause. The press alone begins the change; with no movement, no value is sent between
        // begin and end.
        zov_test::client_log(client).clear();
        label->mouseDown(event());
        label->mouseUp(event());
        EXPECT_EQ(zov_test::client_log(client), c.log) << c.column;
        EXPECT_FALSE(label->dragging);
    }
}

// A label listener that keeps the texts it was told of.
struct text_listener : juce::Label::Listener {
    // Copies the text, so it can still be read after the label is deleted.
    void labelTextChanged(juce::Label *l) override { texts.push_back(l->getText().toStdString()); }
    strings_t texts;
};

class boxy_label_editor_test : public boxy_label_press_test {
protected:
    void SetUp() override
    {
        boxy_label_press_test::SetUp();
        label = std::make_unique<BoxyLabel>("", "1", cell.get(), &heard);
        // A single click does not open the editor, a double-click does, and losing the focus keeps
        // the typed text instead of discarding it.
        label->setEditable(false, true, false);
        label->setSize(60, 20);
    }
    bool edited_cell_is_the_label_s() const
    {
        return view->hasEditedCell() && view->getEditedSection() == cell->section &&
               view->getEditedColumn() == cell->columnId && view->getEditedRow() == cell->row;
    }
    // Must outlive the label, which reports to it even while being destroyed. Members of this
    // class go before those of the base, so it is the label.reset() in TearDown that keeps the
    // order right.
    text_listener heard;
};

TEST_F(boxy_label_editor_test, the_open_editor_is_the_grid_s_edited_cell_until_it_closes)
{
    EXPECT_FALSE(view->hasEditedCell());
    label->showEditor();
    ASSERT_NE(label->getCurrentTextEditor(), nullptr);
    EXPECT_TRUE(edited_cell_is_the_label_s());
    // true discards the editor's contents, which is why the listener has heard nothing by the end
    // of this half.
    label->hideEditor(true);
    EXPECT_EQ(label->getCurrentTextEditor(), nullptr);
    EXPECT_FALSE(view->hasEditedCell());
    EXPECT_EQ(view->getEditedRow(), -1);
    EXPECT_TRUE(heard.texts.empty());

    // A double-click opens it the same way; return in the editor closes it.
    label->mouseDoubleClick(event());
    ASSERT_NE(label->getCurrentTextEditor(), nullptr);
    EXPECT_TRUE(edited_cell_is_the_label_s());
    label->getCurrentTextEditor()->setText("7", false);
    label->getCurrentTextEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // Lets the message loop run, so that any part of the closing that is queued is done before the
    // checks.
    zov_test::pump_for(50);
    EXPECT_FALSE(view->hasEditedCell());
    EXPECT_EQ(heard.texts, strings_t{"7"});
}

TEST_F(boxy_label_editor_test, a_disabled_label_or_an_uneditable_cell_opens_no_editor)
{
    label->setEnabled(false);
    label->showEditor();
    label->mouseDoubleClick(event());
    EXPECT_EQ(label->getCurrentTextEditor(), nullptr);

    // Enabled again, so that the cell's column is the one remaining reason for the editor to stay
    // shut.
    label->setEnabled(true);
    t_jcolumn *text = jdataview_addcolumn(grid, gensym("text"), nullptr, 0); // the client refuses its edits
    cell->setPlace(jdataview_getnthsection(grid, 0), 0, (int)jcolumn_getid(text));
    label->showEditor();
    label->mouseDoubleClick(event());
    EXPECT_EQ(label->getCurrentTextEditor(), nullptr);
    EXPECT_FALSE(view->hasEditedCell());
}

TEST_F(boxy_label_editor_test, text_typed_before_the_label_goes_is_kept_as_an_edit)
{
    label->showEditor();
    ASSERT_NE(label->getCurrentTextEditor(), nullptr);
    label->getCurrentTextEditor()->setText("42", false);
    // Deleting the label with its editor open delivers the text to the listener and clears the
    // view's edited cell, which would otherwise still name a cell with no editor.
    label.reset();
    EXPECT_EQ(heard.texts, strings_t{"42"});
    EXPECT_FALSE(view->hasEditedCell());
}

TEST_F(boxy_label_editor_test, the_editor_filters_the_client_s_characters_only_when_the_cell_asks)
{
    for (long flags : {0L, 0x2000L}) {
        cell->flags = flags;
        label->showEditor();
        juce::TextEditor *editor = label->getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        // Emptied first, so that the result shows the inserted characters alone and not the
        // label's "1".
        editor->setText("", false);
        editor->insertTextAtCaret("1,2;3");
        EXPECT_EQ(editor->getText(), flags ? "123" : "1,2;3") << flags;
        // Its background is the colour of the row below, unselected.
        EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId),
                  view->getSectionItemBackgroundColour(cell->section, cell->row + 1, false));
        EXPECT_EQ(editor->findColour(juce::TextEditor::outlineColourId).getAlpha(), 0);
        label->hideEditor(true);
    }
}

TEST_F(boxy_label_editor_test, a_click_refused_while_editing_closes_the_editor_and_notes_the_time)
{
    label->showEditor();
    label->getCurrentTextEditor()->setText("5", false);
    // Set to 0 so that any later value proves the time was written by the refused click.
    cell->lastDismissTime = 0;
    // JUCE calls this on a modal component when the user clicks elsewhere; calling it directly
    // stands for that click. The typed "5" is kept, not discarded.
    label->inputAttemptWhenModal();
    EXPECT_EQ(label->getCurrentTextEditor(), nullptr);
    EXPECT_EQ(heard.texts, strings_t{"5"});
    EXPECT_GT(cell->lastDismissTime, 0u);
}

}
