// The stand-alone console with the host-integration target: titled for the
// host instead of "Zov Console".
#include "tests/ui/console/viewer/console_window_fixture.h"

#include "ui/console/viewer/zovwindowcontroller.h"
#include "zov/attr.h"
#include "zov/kernel.h"

#include <gtest/gtest.h>

namespace {

TEST(console_window_host, the_stand_alone_console_is_titled_for_the_host)
{
    zov_test::console_window_classes(ZOV_TARGET_ZFD | ZOV_TARGET_EDITOR_NODB);
    // Inside a host it comes up from the queue.
    zovwindowcontroller_showstandalone();
    zov_test::console_window_serve();
    t_object *patcher = zovwindowcontroller_getstandalonepatcher();
    ASSERT_NE(patcher, nullptr);
    EXPECT_STREQ(object_attr_getsym(patcher, gensym("title"))->s_name, "Zov for Dova");
    object_free(patcher);
    zov_test::console_window_serve();
    EXPECT_EQ(zovwindowcontroller_getstandalonepatcher(), nullptr);
}

} // namespace
