// The application's operations that the plug-in library answers otherwise,
// with the switch on as the library's load turns it on.
#include "app/interface/interface_file.h"
#include "app/interface/jmenu_records.h"
#include "zov/jmenu.h"
#include "app/plugin/plugin_build.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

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

} // namespace
