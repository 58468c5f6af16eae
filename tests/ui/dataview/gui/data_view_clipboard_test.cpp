// Cut, copy and paste in the text editor of a grid's cell: only while the
// edited cell's editor has the keyboard focus.
#include "tests/ui/dataview/gui/grid_view_fixture.h"
#include "ui/dataview/gui/cells/label_cell.h"
#include "ui/dataview/gui/data_view_component.h"

#include "support/message_loop_wait.h"

namespace {

using zov_test::grid_row;

// Puts the view on the desktop and in front, because an editor can get the keyboard focus only in
// a window that is showing.
class data_view_clipboard_test : public zov_test::grid_view_test {
protected:
    void SetUp() override
    {
        grid_view_test::SetUp();
        t_jcolumn *column = jdataview_addcolumn(grid, gensym("number"), nullptr, 0);
        jcolumn_setrowcomponentmsg(column, gensym("getcellcomponent"));
        client->kind = 2;
        data = {{"b", 1}};
        add_rows(data);
        make_view({100, 100, 300, 200});
        view->addToDesktop(0);
        view->setVisible(true);
        view->toFront(true);
        view->getList()->updateContent();
        id = static_cast<int>(jcolumn_getid(column));
    }
    // Gives null until the list has made the row's component, so the test waits for it first.
    LabelCustomComponent *text_cell()
    {
        return dynamic_cast<LabelCustomComponent *>(view->getList()->getSectionCellComponent(section, 0, id));
    }

    std::vector<grid_row> data;
    int id = 0;
};

// An argument of 0 to enableCellTextMenu asks about commands that need a selection, 1 about those
// that do not.
TEST_F(data_view_clipboard_test, act_only_on_the_focused_editor_of_the_edited_cell)
{
    ASSERT_TRUE(zov_test::pump_until([&] { return text_cell() != nullptr; }, 2000));
    // No editor open: nothing is enabled and nothing changes.
    juce::SystemClipboard::copyTextToClipboard("before");
    EXPECT_EQ(view->enableCellTextMenu(1), 0);
    view->cellCopy();
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "before");

    LabelCustomComponent *cell = text_cell();
    cell->edit();
    juce::TextEditor *editor = cell->label->getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    // Focus arrives through the message loop, and the commands ignore the editor until it has it.
    ASSERT_TRUE(zov_test::pump_until([&] { return editor->hasKeyboardFocus(false); }, 3000));
    editor->setText("hello world", false);
    editor->setHighlightedRegion({0, 0});
    EXPECT_EQ(view->enableCellTextMenu(1), 1);
    EXPECT_EQ(view->enableCellTextMenu(0), 0); // nothing selected
    // Characters 6 to 11 of "hello world" are "world".
    editor->setHighlightedRegion({6, 11});
    EXPECT_EQ(view->enableCellTextMenu(0), 1);
    view->cellCopy();
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "world");
    EXPECT_EQ(editor->getText(), "hello world");
    editor->setHighlightedRegion({0, 5});
    view->cellCut();
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "hello");
    // Cutting characters 0 to 5 leaves the space in front, which is why the pasted text ends as "
    // worldhello".
    EXPECT_EQ(editor->getText(), " world");
    // The caret is moved to the end so that the paste goes after " world".
    editor->setCaretPosition(editor->getTotalNumChars());
    view->cellPaste();
    EXPECT_EQ(editor->getText(), " worldhello");

    // Closed, the editor is no longer the edited cell's.
    cell->label->hideEditor(true);
    // The text menu is off again as soon as the editor is hidden.
    EXPECT_EQ(view->enableCellTextMenu(1), 0);
}

}
