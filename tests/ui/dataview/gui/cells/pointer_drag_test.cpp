// Drags out of a grid's cells with the real X pointer: number drags of the
// text cell (the label reads the pointer's raw position, so injected events
// cannot stand in) and colours dragged out of the colour cell (the toolkit
// starts a drag only while a real button is down).
#include "tests/ui/dataview/gui/grid_view_fixture.h"
#include "ui/dataview/gui/cells/colour_cell.h"
#include "ui/dataview/gui/cells/label_cell.h"
#include "ui/dragdrop/jdrag.h"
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

class pointer_drag_test : public zov_test::grid_view_test {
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

TEST_F(pointer_drag_test, whole_steps_follow_the_pointer_up_and_down_and_the_pointer_comes_back)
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

TEST_F(pointer_drag_test, a_drag_at_the_screen_s_top_goes_on_from_the_middle_without_a_jump)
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

// The grid in a window that drags can start from.
struct drag_window : juce::Component, juce::DragAndDropContainer {};

TEST_F(pointer_drag_test, a_colour_drags_out_of_its_cell_as_a_colour_drag)
{
    client->kind = 4;
    zov_test::client_value_atoms() = {};
    for (double v : {0.0, 0.5, 1.0}) {
        zov_test::client_value_atoms().emplace_back();
        atom_setfloat(&zov_test::client_value_atoms().back(), v);
    }
    // A cell keeps its kind: the view is made again for colour cells.
    jdataview_patcherinvis(grid, nullptr);
    view.reset();
    make_view();
    drag_window window;
    window.setBounds(200, 300, 300, 200);
    window.addAndMakeVisible(*view);
    window.addToDesktop(0);
    window.setVisible(true);
    view->getList()->updateContent();
    auto colour_cell = [&] {
        return dynamic_cast<ColorCustomComponent *>(view->getList()->getSectionCellComponent(section, 0, id));
    };
    ASSERT_TRUE(zov_test::pump_until([&] { return colour_cell() != nullptr; }, 2000));
    zov_test::pump_for(100);
    const juce::Point<int> at = colour_cell()->getScreenBounds().getCentre();
    step("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
    step("mousedown 1");
    step("mousemove_relative -- 15 0");
    step("mousemove_relative -- 15 5");
    EXPECT_TRUE(window.isDragAndDropActive());
    t_object *drag = jdrag_fromstring(window.getCurrentDragDescription().toString().toRawUTF8());
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(jdrag_matchdragrole(drag, gensym("color"), 0));
    step("mouseup 1");
    // The drag's image fades out on a desktop window of its own: it goes first.
    zov_test::pump_until([] { return juce::Desktop::getInstance().getAnimator().isAnimating() == false; }, 3000);
    window.removeChildComponent(view.get());
    zov_test::client_value_atoms().clear();
}

}
