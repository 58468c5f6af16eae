// The application's operations that the plug-in library answers otherwise,
// with the switch on as the library's load turns it on.
#include "app/interface/interface_file.h"
#include "app/interface/jmenu_records.h"
#include "zov/jmenu.h"
#include "app/object/zov_quit.h"
#include "app/platform/input_state.h"
#include "app/plugin/plugin_build.h"
#include "app/services/frontmost_patcher.h"
#include "app/shell/sched_notify.h"

#include "support/app_patchers.h"
#include "support/file_tree.h"
#include "support/forwarding_core_interface.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/shell_recorder.h"
#include "zov/attr.h"
#include "zov/msg_stack.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class plugin_rows_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_plugin_build_set(""); }
    void SetUp() override
    {
        zov_test::kernel_init();
        fixtures = zov_test::folder_id((zov_test::fixtures_root() / "interface").string());
    }

    short fixtures = 0;
};

TEST_F(plugin_rows_test, the_interface_file_defines_commands_but_no_menus)
{
    ASSERT_EQ(jmenu_interface_fromfile("order_earlier.json", fixtures), ERR_NONE);
    EXPECT_NE(jcommand_lookup(gensym("if_earlier_cmd")), nullptr);
    EXPECT_EQ(jmenu_lookup(gensym("if_earlier_inner")), nullptr);
    EXPECT_EQ(jmenu_lookup(gensym("if_earlier_outer")), nullptr);
}

// Command-period, held with the program in front, stops the application's
// scheduler; inside a host it never does. (Keys held on a display of its own.)
TEST_F(plugin_rows_test, command_period_never_stops_the_scheduler)
{
    input_state_setforeground([] { return true; });
    ASSERT_EQ(std::system("xdotool keydown Control_L period"), 0);
    EXPECT_EQ(cocoa_utils_cmdperioddown(), 1);
    EXPECT_EQ(sched_shouldstop(), 0);
    std::system("xdotool keyup Control_L period");
    input_state_setforeground(nullptr);
}

// With no window left to ask, the application would quit at once.
TEST_F(plugin_rows_test, quitting_belongs_to_the_host)
{
    zov_test::shell_recorder shell;
    wind_quit();
    EXPECT_TRUE(shell.quits().empty());
    EXPECT_EQ(g_zov_quit, 0);
}

// The application brings the console up; inside a host a console nobody
// opened stays closed.
TEST_F(plugin_rows_test, with_no_patcher_in_front_and_no_console_nothing_is_shown)
{
    zov_test::app_patchers_init();
    zov_test::counting_console console;
    object_attr_setobj(gensym("zov")->s_thing, gensym("activewindow"), nullptr);
    EXPECT_EQ(jpatcher_frontmost_or_zovwindow(), nullptr);
    EXPECT_EQ(console.shown, 0);
}

} // namespace
