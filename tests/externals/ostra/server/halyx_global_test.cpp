#include "halyx_global.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class HalyxGlobalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        zov_test::kernel_init();
    }
    void TearDown() override { halyx_global_free(); }
};

TEST_F(HalyxGlobalTest, one_server_registered_and_listening)
{
    t_halyx_global *x = halyx_global_create();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(halyx_global_create(), x);
    EXPECT_EQ(halyx_get_global_singleton(), x);
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("halyx_global")), x);
    EXPECT_EQ(gensym("halyx_global")->s_thing, x);

    t_atom port;
    atom_setlong(&port, 0);
    object_method(x, gensym("halyx_get_server_port"), &port);
    EXPECT_GE(atom_getlong(&port), 2337);

    halyx_tables *t = halyx_tables_get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->supported.size(), 29u);
    EXPECT_TRUE(t->supported.count(gensym("dova.grid")));
    HLXStateNode *root = HLXState_GetNodeForUID(t->state, 0);
    ASSERT_EQ(root->childCount, 11u);
    EXPECT_STREQ(root->children[0]->id, "version");
    EXPECT_STREQ(root->children[10]->id, "adname");
}

TEST_F(HalyxGlobalTest, freed_server_clears_its_name)
{
    ASSERT_NE(halyx_global_create(), nullptr);
    halyx_global_free();
    EXPECT_EQ(halyx_get_global_singleton(), nullptr);
    EXPECT_EQ(gensym("halyx_global")->s_thing, nullptr);
    EXPECT_EQ(halyx_tables_get(), nullptr);
    ASSERT_NE(halyx_global_create(), nullptr); // made again
}

} // namespace
