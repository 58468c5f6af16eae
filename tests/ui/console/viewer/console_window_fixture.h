// The classes a stand-alone console window needs, set up once a process
// with the target flags of the build under test, and the queue served as
// the main loop would between two steps.
#pragma once

#include "tests/ui/ui_services_fixture.h"

#include "app/object/zov_object.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "support/interface_colours.h"
#include "support/x_errors.h"
#include "ui/console/zovwindow.h"
#include "ui/patcherview/patcherview.h"
#include "zov/jwind.h"

namespace zov_test {

inline void console_window_classes(long flags, bool interface_colours = false)
{
    kernel_init(flags);
    ui_services_init();
    ignore_x_errors();
    zov_patcher_init();
    patcherview_initclass();
    jwind_initclass();
    m_obj_init();
    if (interface_colours)
        load_shipped_interface_colours();
    zovwindow_initclass();
}

inline void console_window_serve()
{
    for (int i = 0; i < 100; ++i)
        sched_dequeue();
    pump_for(50);
}

}
