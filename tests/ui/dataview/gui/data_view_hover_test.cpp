// A grid's view and the mouse over cells: the client's enter, move and exit
// messages, and the info button with its help bubble.
#include "tests/ui/dataview/gui/grid_view_fixture.h"

#include "support/message_loop_wait.h"

namespace {

using strings = std::vector<std::string>;
using zov_test::client_log;
using zov_test::grid_row;

class data_view_hover_test : public zov_test::grid_view_test {
protected:
    void SetUp() override
    {
        grid_view_test::SetUp();
        column = jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
        jcolumn_setcellentermsg(column, gensym("enter"));
        jcolumn_setcellmovedmsg(column, gensym("enter")); // logged as enter too
        jcolumn_setcellcluemsg(column, gensym("clue"));
        data = {{"bob", 2}, {"carl", 1}};
        add_rows(data);
        make_view({100, 100, 300, 200});
        id = static_cast<int>(jcolumn_getid(column));
        client_log(client).clear();
    }
    // A mouse event at a screen point.
    juce::MouseEvent at(juce::Point<int> screen) const
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> local = view->getLocalPoint(nullptr, screen).toFloat();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local, juce::ModifierKeys(), 0, 0,
                                0, 0, 0, view.get(), view.get(), now, local, now, 1, false);
    }
    juce::MouseEvent in_cell(int row) const
    {
        const juce::Rectangle<int> r = view->getList()->getSectionCellPosition(section, row, id, true);
        return at(view->getList()->localPointToGlobal(r.getCentre()));
    }
    // Puts the view on screen and gives it the focus.
    bool shown_active()
    {
        view->addToDesktop(0);
        view->setVisible(true);
        view->toFront(true);
        return zov_test::pump_until([&] { return view->getPeer() && view->getPeer()->isFocused(); }, 3000);
    }

    t_jcolumn *column = nullptr;
    int id = 0;
    std::vector<grid_row> data;
};

TEST_F(data_view_hover_test, entering_moving_and_leaving_cells_tell_the_client)
{
    const juce::MouseEvent e = in_cell(0);
    view->mouseEnteredSectionCell(section, 0, id, e);
    EXPECT_TRUE(view->isHoveredCell(section, 0, id));
    ASSERT_EQ(client_log(client).size(), 1u);
    // Moving within the cell sends only the move; into another cell the enter first.
    view->mouseMovedInSectionCell(section, 0, id, e);
    EXPECT_EQ(client_log(client).size(), 2u);
    view->mouseMovedInSectionCell(section, 1, id, e);
    EXPECT_EQ(client_log(client).size(), 4u);
    EXPECT_TRUE(view->isHoveredCell(section, 1, id));
    view->mouseExitedSectionCell(section, 1, id, e);
    EXPECT_FALSE(view->isHoveredCell(section, 1, id));
    // Without an info-button column nothing shows.
    EXPECT_EQ(view->getInfoButton(), nullptr);
}

TEST_F(data_view_hover_test, the_info_button_shows_once_per_cell_and_only_in_the_active_window)
{
    jcolumn_setshowinfobutton(column, 1);
    // Not on screen: not the active window.
    view->mouseEnteredSectionCell(section, 0, id, in_cell(0));
    EXPECT_EQ(view->getInfoButton(), nullptr);
    view->mouseExitedSectionCell(section, 0, id, in_cell(0));

    ASSERT_TRUE(shown_active());
    view->mouseEnteredSectionCell(section, 0, id, in_cell(0));
    InfoButtonComponent *button = view->getInfoButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isForCell(section, 0, id));
    // Its place: the cell's info-button rectangle on screen, 2 right and 2 down.
    const juce::Rectangle<int> cell = view->getList()->getSectionCellPosition(section, 0, id, true);
    const juce::Rectangle<int> expected =
        view->getSectionCellInfoButtonRect(section, 0, id, cell.getWidth(), cell.getHeight())
            .translated(cell.getX() + view->getList()->getScreenX() + 2, cell.getY() + view->getList()->getScreenY() + 2);
    EXPECT_EQ(button->getBounds(), expected);
    // It comes up after 200 ms.
    EXPECT_FALSE(button->isOnDesktop());
    EXPECT_TRUE(zov_test::pump_until([&] { return button->isOnDesktop(); }, 2000));
    // Entering the same cell again keeps it.
    view->mouseEnteredSectionCell(section, 0, id, in_cell(0));
    EXPECT_EQ(view->getInfoButton(), button);
    // Leaving the cell onto the button keeps it; elsewhere it goes.
    view->mouseExitedSectionCell(section, 0, id, at(button->getScreenBounds().getCentre()));
    EXPECT_EQ(view->getInfoButton(), button);
    view->mouseEnteredSectionCell(section, 1, id, in_cell(1));
    ASSERT_NE(view->getInfoButton(), nullptr);
    EXPECT_TRUE(view->getInfoButton()->isForCell(section, 1, id));
    view->mouseExitedSectionCell(section, 1, id, in_cell(0));
    EXPECT_EQ(view->getInfoButton(), nullptr);
}

TEST_F(data_view_hover_test, hovering_the_button_shows_the_clue_and_leaving_takes_it_away_at_once)
{
    InfoButtonComponent button(view.get(), {10, 10, 12, 12}, juce::Colours::black, juce::Colours::white);
    button.section = section;
    button.row = 1;
    button.columnId = id;
    button.showBubble();
    ASSERT_NE(button.bubble, nullptr);
    EXPECT_EQ(button.bubble->singleLineText, "about carl");
    EXPECT_TRUE(button.bubble->isOnDesktop());
    button.mouseExit(at({0, 0}));
    EXPECT_EQ(button.bubble, nullptr);
    // A cell without a clue text shows no bubble.
    jcolumn_setcellcluemsg(column, nullptr);
    button.showBubble();
    EXPECT_EQ(button.bubble, nullptr);
}

}
