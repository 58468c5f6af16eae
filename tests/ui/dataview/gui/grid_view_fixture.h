// A grid with a logging client, shown in a view of its own (no patcher view).
#pragma once

#include "tests/ui/dataview/grid_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dataview/gui/data_view_component.h"

#include "support/x_errors.h"

#include <memory>

namespace zov_test {

class grid_view_test : public grid_test {
protected:
    static void SetUpTestSuite()
    {
        ignore_x_errors();
        ui_services_init();
    }
    // The view, once the test's columns and rows are in place.
    void make_view(juce::Rectangle<int> bounds = {0, 0, 300, 200})
    {
        view = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setBounds(bounds);
        section = jdataview_getnthsection(grid, 0);
    }
    void TearDown() override
    {
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        grid_test::TearDown();
    }

    std::unique_ptr<DataViewComponent> view;
    t_jsection *section = nullptr;
};

}
