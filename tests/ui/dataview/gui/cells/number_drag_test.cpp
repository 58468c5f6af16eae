// Number drags of a grid's text cell with the real X pointer (the label
// reads the pointer's raw position, so injected events cannot stand in).
#include "tests/ui/dataview/gui/grid_view_fixture.h"
#include "ui/dataview/gui/cells/label_cell.h"
#include "ui/dataview/gui/data_view_component.h"

#include "support/message_loop_wait.h"

#include <cstdlib>

namespace {

using strings = std::vector<std::string>;
using zov_test::client_log;
using zov_test::grid_row;

void xdotool(const std::string &args)
{
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

class number_drag_test : public zov_test::grid_view_test {
protected:
    void SetUp() override
    {
        grid_view_test::SetUp();
        t_jcolumn *column = jdataview_addcolumn(grid, gensym("number"), nullptr, 0);
        jcolumn_setrowcomponentmsg(column, gensym("getcellcomponent"));
        jcolumn_setvaluemsg(column, gensym("storevalue"), gensym("beginchange"), gensym("endchange"));
        client->kind = 2;
        client->kindflags = 0x200; // whole steps; a cell keeps the flags it was made with
        data = {{"b", 2}};
        add_rows(data);
        make_view({200, 300, 300, 200});
        id = static_cast<int>(jcolumn_getid(column));
    }
    void TearDown() override
    {
        std::system("xdotool mouseup 1 2>/dev/null");
        grid_view_test::TearDown();
    }
    // Shows the grid; the label's centre on screen.
    juce::Point<int> shown()
    {
        view->addToDesktop(0);
        view->setVisible(true);
        view->getList()->updateContent();
        EXPECT_TRUE(zov_test::pump_until([&] { return text_cell() != nullptr; }, 2000));
        zov_test::pump_for(100);
        return text_cell() ? text_cell()->label->getScreenBounds().getCentre() : juce::Point<int>();
    }
    LabelCustomComponent *text_cell()
    {
        return dynamic_cast<LabelCustomComponent *>(view->getList()->getSectionCellComponent(section, 0, id));
    }
    // The client's change messages, without the selection's.
    strings changes()
    {
        strings out;
        for (const std::string &s : client_log(client))
            if (s.rfind("begin", 0) == 0 || s.rfind("store", 0) == 0 || s.rfind("end", 0) == 0)
                out.push_back(s);
        return out;
    }
    void step(const std::string &args)
    {
        xdotool(args);
        zov_test::pump_for(60);
    }

    std::vector<grid_row> data;
    int id = 0;
};

TEST_F(number_drag_test, whole_steps_follow_the_pointer_up_and_down_and_the_pointer_comes_back)
{
    const juce::Point<int> start = shown();
    ASSERT_NE(text_cell(), nullptr);
    step("mousemove " + std::to_string(start.x) + " " + std::to_string(start.y));
    client_log(client).clear();
    step("mousedown 1");
    EXPECT_TRUE(text_cell()->label->dragging);
    step("mousemove_relative -- 0 -5");
    step("mousemove_relative -- 0 -3");
    step("mousemove_relative -- 0 4");
    step("mouseup 1");
    EXPECT_EQ(changes(), (strings{"begin number b", "store number b 7", "store number b 10", "store number b 6",
                                  "end number b"}));
    EXPECT_FALSE(text_cell()->label->dragging);
    EXPECT_EQ(juce::Desktop::getInstance().getMainMouseSource().getRawScreenPosition().roundToInt(), start);
}

TEST_F(number_drag_test, a_drag_at_the_screen_s_top_goes_on_from_the_middle_without_a_jump)
{
    const juce::Point<int> start = shown();
    ASSERT_NE(text_cell(), nullptr);
    step("mousemove " + std::to_string(start.x) + " " + std::to_string(start.y));
    client_log(client).clear();
    step("mousedown 1");
    // Up to 5 pixels from the top: the pointer is moved to the middle of the screen.
    step("mousemove " + std::to_string(start.x) + " 5");
    const juce::Rectangle<int> user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const juce::Point<int> middle(user.getX() + 10 + (user.getWidth() - 20) / 2, user.getY() + 10 + (user.getHeight() - 20) / 2);
    EXPECT_EQ(juce::Desktop::getInstance().getMainMouseSource().getRawScreenPosition().roundToInt(), middle);
    const double after = data[0].number;
    EXPECT_EQ(after, 2 + (start.y - 5));
    // The jump itself counts for nothing; moving on changes by the pixels moved.
    step("mousemove_relative -- 0 -2");
    EXPECT_EQ(data[0].number, after + 2);
    step("mouseup 1");
    EXPECT_EQ(juce::Desktop::getInstance().getMainMouseSource().getRawScreenPosition().roundToInt(), start);
}

}
