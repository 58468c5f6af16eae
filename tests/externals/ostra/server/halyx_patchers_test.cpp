/*
 * Checks how patchers are activated and released by counted sessions, how a client's JSON adds
 * classes and watched attributes, and how long client data is kept. The first increment gives the
 * patcher a node at once and queues a scan for its boxes, so a test must pump the low priority
 * queue before boxes have uids. The last decrement takes the patcher and its boxes out again.
 */
#include "halyx_patchers.h"

#include "hlx_log.h"
#include "support/patcher_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using zov_test::patcher_fixture;

class HalyxPatchersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { HLXInitialize(); }

    void SetUp() override
    {
        t = halyx_tables_create();
        t->state = HLXState_Create();
        zov_test::test_box_class("halyx_patchers_box", 0);
        zov_test::test_box_class("halyx_patchers_other", 0);
        // "halyx_patchers_other" is left out on purpose, so a scan has a box to pass over.
        t->supported.insert(gensym("jpatcher"));
        t->supported.insert(gensym("halyx_patchers_box"));
    }

    void TearDown() override
    {
        HLXState *state = t->state;
        halyx_tables_free();
        HLXState_Free(state);
    }

    t_object *box(const char *cls) { return &fixture.make(cls)->b_ob; }

    halyx_tables *t = nullptr;
    patcher_fixture fixture;
};

TEST_F(HalyxPatchersTest, two_frames_activate_a_patcher_once)
{
    t_object *p = fixture.patcher();
    t_object *a = box("halyx_patchers_box");
    t_object *other = box("halyx_patchers_other");
    halyx_patcher_increment(t, p);
    int64_t patcher_uid = HLXIDForObject(p);
    EXPECT_GT(patcher_uid, 0);
    // A second increment only raises the count; the node and its uid stay the same.
    halyx_patcher_increment(t, p);
    EXPECT_EQ(HLXIDForObject(p), patcher_uid);
    EXPECT_EQ(t->session_count, 2);

    zov_test::pump_low_priority_queue(); // the queued scan
    EXPECT_GT(HLXIDForObject(a), 0);
    EXPECT_EQ(HLXIDForObject(other), -1); // not asked for

    // From 2 to 1 everything stays. From 1 to 0 the nodes of the patcher and its box go, and so
    // does the patcher's order list.
    halyx_patcher_decrement(t, p);
    EXPECT_EQ(t->session_count, 1);
    EXPECT_GT(HLXIDForObject(p), 0);
    halyx_patcher_decrement(t, p);
    EXPECT_EQ(t->session_count, 0);
    EXPECT_EQ(HLXIDForObject(p), -1);
    EXPECT_EQ(HLXIDForObject(a), -1);
    EXPECT_FALSE(t->orders.count(halyx_object_findname(p)));
}

TEST_F(HalyxPatchersTest, supported_objects_add_classes_and_rescan)
{
    t_object *p = fixture.patcher();
    t_object *other = box("halyx_patchers_other");
    halyx_patcher_increment(t, p);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(HLXIDForObject(other), -1);

    // Broken JSON changes nothing. In the next text "size" is not an array, so that class is not
    // taken up, while "nosuch" with its empty array is, though no box of that class exists here.
    halyx_set_supported_objects(t, "{not json");
    halyx_set_supported_objects(t, R"({"halyx_patchers_other": "size", "nosuch": []})");
    EXPECT_EQ(HLXIDForObject(other), -1);
    halyx_set_supported_objects(t, R"({"halyx_patchers_other": ["patching_rect", 3, "varname"]})");
    // The new scan has run before the call returns, with no pumping. The 3 in the array isn't a
    // string and is skipped.
    ASSERT_GT(HLXIDForObject(other), 0);
    EXPECT_EQ(t->watched[gensym("halyx_patchers_other")],
              (std::vector<t_symbol *>{gensym("patching_rect"), gensym("varname")}));
    EXPECT_GT(HLXState_GetNamedParameter(t->state, HLXIDForObject(other), "patching_rect"), 0);
    EXPECT_TRUE(t->supported.count(gensym("nosuch")));
    halyx_patcher_decrement(t, p);
}

TEST_F(HalyxPatchersTest, client_data_lives_until_the_client_goes)
{
    halyx_set_client_param(t, 3, 1, gensym("name"), gensym("pad"));
    halyx_set_client_param(t, 4, 2, gensym("uid"), gensym("u-4"));
    EXPECT_EQ(halyx_get_client_data(3, gensym("name")), gensym("pad"));
    // Only client 3 is listed, since client 4 has a uid but no name.
    EXPECT_EQ(halyx_clients(t), (std::vector<std::pair<int64_t, t_symbol *>>{{3, gensym("pad")}}));
    halyx_remove_client(t, 3);
    EXPECT_EQ(halyx_get_client_data(3, gensym("name")), nullptr);
    EXPECT_TRUE(halyx_clients(t).empty());
    // Removing client 3 leaves the data of client 4 alone.
    EXPECT_EQ(halyx_get_client_data(4, gensym("uid")), gensym("u-4"));
}

} // namespace
