// A runtime program (the `zov` program's flags) never opens the stand-alone
// console: only the editors have a console window.
#include "tests/ui/console/viewer/console_window_fixture.h"

#include "app/object/zov_object.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "support/message_loop_wait.h"
#include "support/x_errors.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/console/zovwindow.h"
#include "ui/patcherview/patcherview.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jwind.h"
#include "zov/kernel.h"

#include <gtest/gtest.h>

namespace {

class console_window_runtime : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::console_window_classes(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME); }
    // Runs what the frees left queued.
    static void serve() { zov_test::console_window_serve(); }
};

TEST_F(console_window_runtime, the_stand_alone_console_never_opens)
{
    zovwindowcontroller_showstandalone();
    zovwindowcontroller_showstandalone_frominterface();
    zovwindow_mayshow();
    EXPECT_EQ(zovwindowcontroller_getstandalonepatcher(), nullptr);
    EXPECT_EQ(zovwindowcontroller_getstandalone(), nullptr);
}

// A patcher window's drawer still shows the console, its title as it stands.
TEST_F(console_window_runtime, a_drawer_console_keeps_the_title_case)
{
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_atom a;
    atom_setobj(&a, patcher);
    auto *host = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a));
    ASSERT_NE(host, nullptr);
    auto *view = reinterpret_cast<t_patcherview *>(zovwindowcontroller_drawer(host));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(object_attr_getsym(view->patcher, gensym("title"))->s_name, "Zov Console");
    object_free(view->patcher);
    serve();
    object_free(host);
    object_free(patcher);
    serve();
}

}
