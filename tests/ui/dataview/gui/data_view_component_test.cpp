#include "tests/ui/dataview/grid_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dataview/gui/data_view_component.h"

namespace {

using strings = std::vector<std::string>;
using zov_test::grid_row;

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
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setSize(300, 200);
    }
    void TearDown() override
    {
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        grid_test::TearDown();
    }
    std::vector<std::string> selected_texts()
    {
        std::vector<std::string> out;
        t_rowref *rows = jdataview_getselectedrows(grid);
        for (long i = 0; rows && rows[i]; ++i)
            out.push_back(zov_test::row_name(rows[i]));
        sysmem_freeptr(rows);
        return out;
    }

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
    EXPECT_GT(client->textasks, 0);
}

TEST_F(data_view_component_test, selections_and_sorts_go_through_the_grid)
{
    jdataview_setcanselectmultiple(grid, 1);
    jdataview_selectrow(grid, &data[2], 1);
    jdataview_selectrow(grid, &data[0], 0);
    EXPECT_EQ(selected_texts(), (strings{"b", "a"})); // display order
    EXPECT_EQ(jdataview_selectedrowcount(grid), 2);
    jdataview_sortcolumn(grid, gensym("text"), 1);
    EXPECT_EQ(first_section_texts(), (strings{"a", "b", "c"}));
    EXPECT_EQ(jdataview_getsortcolumn(grid), jdataview_getnamedcolumn(grid, gensym("text")));
    jdataview_selectnone(grid);
    EXPECT_EQ(jdataview_selectedrowcount(grid), 0);
    t_dictionary *d = nullptr;
    jdataview_savecolumnwidths(grid, &d);
    t_atom_long width = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("number"), &width), 0);
    EXPECT_EQ(width, 50);
    object_free(d);
}

TEST_F(data_view_component_test, a_user_selection_tells_the_client)
{
    view->getTable().selectRow(1);
    EXPECT_EQ(client_log(client).back(), "selectedrow c");
    view->getTable().deselectAllRows();
    EXPECT_EQ(client_log(client).back(), "unselected");
}

}
