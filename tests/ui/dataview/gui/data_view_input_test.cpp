// A grid's view and keys: the type-ahead, tab and space, the return key.
#include "tests/ui/dataview/grid_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dataview/gui/data_view_component.h"

#include <thread>

namespace {

using strings = std::vector<std::string>;
using zov_test::grid_row;

class data_view_input_test : public zov_test::grid_test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        grid_test::SetUp();
        jdataview_setsearchcolumn(grid, jdataview_addcolumn(grid, gensym("text"), nullptr, 0));
        data = {{"bob", 2}, {"carl", 1}, {"cat", 3}};
        add_rows(data);
        view = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setSize(300, 200);
        section = jdataview_getnthsection(grid, 0);
    }
    void TearDown() override
    {
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        grid_test::TearDown();
    }
    strings selected()
    {
        strings out;
        t_rowref *rows = jdataview_getselectedrows(grid);
        for (long i = 0; rows && rows[i]; ++i)
            out.push_back(zov_test::row_name(rows[i]));
        sysmem_freeptr(rows);
        return out;
    }
    bool type(juce::juce_wchar c, void *in = nullptr)
    {
        const int code = c == ' ' ? juce::KeyPress::spaceKey : c == '\t' ? juce::KeyPress::tabKey : c;
        return view->otherKeyPressedInSection(juce::KeyPress(code, 0, c), in, 0);
    }

    std::vector<grid_row> data;
    std::unique_ptr<DataViewComponent> view;
    t_jsection *section = nullptr;
};

TEST_F(data_view_input_test, typed_text_finds_rows_until_a_pause)
{
    EXPECT_FALSE(type('c'));
    EXPECT_FALSE(type('a'));
    EXPECT_FALSE(type('t'));
    EXPECT_EQ(view->getTypedText(), "cat");
    EXPECT_EQ(selected(), (strings{"cat"}));
    // Tab never takes part; space only without a section.
    EXPECT_TRUE(type('\t'));
    EXPECT_TRUE(type(' ', section));
    EXPECT_EQ(view->getTypedText(), "cat");
    EXPECT_FALSE(type(' '));
    EXPECT_EQ(view->getTypedText(), "cat");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    juce::Time::getMillisecondCounter(); // moves the approximate counter on, as the message loop does
    EXPECT_FALSE(type('b'));
    EXPECT_EQ(view->getTypedText(), "b");
    EXPECT_EQ(selected(), (strings{"bob"}));
}

TEST_F(data_view_input_test, return_goes_nowhere_when_nothing_is_selected)
{
    EXPECT_FALSE(view->keyPressedWhenNothingSelected(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(view->getTypedText().isEmpty());
    EXPECT_FALSE(view->keyPressedWhenNothingSelected(juce::KeyPress('c', 0, 'c')));
    EXPECT_EQ(view->getTypedText(), "c");
}

}
