// The development build (flag 0x20) never opens the stand-alone console:
// its console is a sidebar's.
#include "tests/ui/ui_services_fixture.h"

#include "app/object/zov_object.h"
#include "patcher/record/jpatcher.h"
#include "support/x_errors.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/console/zovwindow.h"
#include "ui/patcherview/patcherview.h"
#include "zov/jwind.h"

#include <gtest/gtest.h>

namespace {

// Brings up the kernel with flag 0x20 and then the classes a console window needs, asks for the
// window through three different calls, and expects both getters to still give null.
TEST(console_window_editor, the_stand_alone_console_never_opens)
{
    zov_test::kernel_init(0x20);
    zov_test::ui_services_init();
    zov_test::ignore_x_errors();
    zov_patcher_init();
    patcherview_initclass();
    jwind_initclass();
    m_obj_init();
    zovwindow_initclass();
    zovwindowcontroller_showstandalone();
    zovwindowcontroller_showstandalone_frominterface();
    // One pair of checks after this covers all three calls, since a window left open by any of
    // them would show.
    zovwindow_mayshow();
    EXPECT_EQ(zovwindowcontroller_getstandalonepatcher(), nullptr);
    EXPECT_EQ(zovwindowcontroller_getstandalone(), nullptr);
}

}
