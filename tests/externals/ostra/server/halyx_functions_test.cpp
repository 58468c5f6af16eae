/*
 * Calls the functions a device can reach, and the builders of the meta parameters, directly on a
 * set of tables. No server or network takes part: endpoint, message and connection are passed as
 * null and the tables go in as the last argument. The functions return 1 for good and bad input
 * alike, so the tests judge them by what changed in the tables and in the boxes' uids.
 */
#include "halyx_functions.h"

#include "halyx_patchers.h"
#include "hlx_log.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HalyxFunctionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        HLXInitialize();
    }
    void SetUp() override
    {
        t = halyx_tables_create();
        // The tables need a state to hold the nodes; here the test supplies it.
        t->state = HLXState_Create();
    }
    void TearDown() override
    {
        // The pointer is saved first because t is gone once the tables are freed, and the state
        // goes last so that the tables can still use it while they are torn down.
        HLXState *state = t->state;
        halyx_tables_free();
        HLXState_Free(state);
    }
    halyx_tables *t = nullptr;
};

TEST_F(HalyxFunctionsTest, meta_parameters_come_in_order_with_their_flags)
{
    // Set before the parameter is created, and read back through its value function at the end.
    t->adname = gensym("studio");
    halyx_create_meta_parameters(t);
    halyx_create_adname_parameter(t);
    HLXStateNode *root = HLXState_GetNodeForUID(t->state, 0);
    // Version, nine motion parameters and adname: 1 + 9 + 1.
    ASSERT_EQ(root->childCount, 11u);
    std::vector<std::string> ids;
    for (size_t i = 0; i < root->childCount; ++i) {
        HLXStateNode *n = root->children[i];
        ids.push_back(n->id);
        EXPECT_STREQ(n->cls, "meta");
        // Indexes 1 to 9 are values the device sends, so they have a set function and no values
        // function. Version and adname are the reverse.
        bool motion = i >= 1 && i <= 9;
        EXPECT_EQ(n->param->flags, motion ? 5 : 2) << n->id;
        EXPECT_EQ(n->param->values == nullptr, motion) << n->id;
        EXPECT_EQ(n->param->set != nullptr, motion) << n->id;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"version", "rawaccel", "rawgyro", "rawmagnet", "device", "rotationrate",
                                             "gravity", "accel", "compass", "orientation", "adname"}));
    HLXAtom a;
    root->children[0]->param->values(t->state, root, root->children[0], 1, &a);
    EXPECT_STREQ(HLXAtom_GetString(&a), "1.2.0");
    root->children[10]->param->values(t->state, root, root->children[10], 1, &a);
    EXPECT_STREQ(HLXAtom_GetString(&a), "studio");
}

TEST_F(HalyxFunctionsTest, supported_objects_rescan_whatever_the_argument)
{
    zov_test::test_box_class("halyx_functions_box", 0);
    zov_test::patcher_fixture fixture;
    t_object *b = &fixture.make("halyx_functions_box")->b_ob;
    halyx_patcher_increment(t, fixture.patcher());
    // Runs the work that counting the patcher may have queued, so the -1 below is a settled
    // result.
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(HLXIDForObject(b), -1);
    // Put in directly, because the malformed arguments below cannot name a class. The uid that
    // follows can then only come from the rescan.
    t->supported.insert(gensym("halyx_functions_box"));
    HLXAtom wrong[2];
    HLXAtom_SetInt(&wrong[0], 1);
    HLXAtom_SetInt(&wrong[1], 2);
    EXPECT_EQ(HLXSetSupportedObjects(nullptr, nullptr, nullptr, 2, wrong, t), 1);
    EXPECT_GT(HLXIDForObject(b), 0);
    // Undone while the fixture's patcher still exists.
    halyx_patcher_decrement(t, fixture.patcher());
}

TEST_F(HalyxFunctionsTest, client_params_need_a_uid_and_two_strings)
{
    HLXAtom args[3];
    HLXAtom_SetInt(&args[0], 9);
    HLXAtom_SetString(&args[1], "name");
    HLXAtom_SetInt(&args[2], 4);
    // The value is still the integer 4 here, so the call is ignored; the next one is ignored for
    // having too few arguments.
    EXPECT_EQ(HLXSetClientParam(nullptr, nullptr, nullptr, 3, args, t), 1);
    EXPECT_EQ(HLXSetClientParam(nullptr, nullptr, nullptr, 2, args, t), 1);
    EXPECT_EQ(halyx_get_client_data(9, gensym("name")), nullptr);
    HLXAtom_SetString(&args[2], "pad");
    EXPECT_EQ(HLXSetClientParam(nullptr, nullptr, nullptr, 3, args, t), 1);
    EXPECT_EQ(halyx_get_client_data(9, gensym("name")), gensym("pad"));
}

} // namespace
