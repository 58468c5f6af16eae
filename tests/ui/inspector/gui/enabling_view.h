// A data-view view for the inspector tests that keeps the enable flag of
// every "rowenabled" it hears.
#pragma once

#include "tests/ui/dataview/grid_fixture.h"

#include <vector>

namespace zov_test {

// A grid view that also keeps the enable flag of each "rowenabled" (the
// grid's parameters live only during the call).
class enabling_view : public recording_grid_view {
public:
    std::vector<long> enables;
    void handleNotification(t_jdataview *grid, t_symbol *s, void *data) override
    {
        if (s == gensym("rowenabled"))
            enables.push_back(static_cast<long>(static_cast<t_jdv_notifyparams *>(data)->data));
        recording_grid_view::handleNotification(grid, s, data);
    }
};

}
