// The main-thread dispatch wakes its owner once per batch.
#include "hlx_dispatch.h"
#include "hlx_log.h"

#include <gtest/gtest.h>

namespace {

// Counts the calls of the wake callback to show when a dispatch tells its owner that messages
// wait. The first push outside work wakes; further pushes stay silent until a round of BeginWork
// and FinishWork ends with messages left, which wakes once more. The messages are plain pointers
// to the tests' own integers, so the checks compare addresses.
struct hlx_dispatch : testing::Test {
    int wakes = 0;
    HLXMessageDispatch *dispatch = nullptr;
    void SetUp() override
    {
        HLXInitialize();
        dispatch = HLXMessageDispatch_Create([](void *data) { ++*static_cast<int *>(data); }, &wakes);
    }
    void TearDown() override
    {
        HLXMessageDispatch_Free(dispatch);
        HLXTerminate();
    }
};

TEST_F(hlx_dispatch, a_hundred_messages_wake_the_owner_once)
{
    static int items[100];
    for (int &i : items)
        HLXMessageDispatch_PushMessage(dispatch, &i);
    EXPECT_EQ(wakes, 1);
    // A hundred messages are queued, yet nothing can be popped before BeginWork.
    EXPECT_EQ(HLXMessageDispatch_PopMessage(dispatch, 1000), nullptr) << "outside work";
    HLXMessageDispatch_BeginWork(dispatch);
    int popped = 0;
    while (HLXMessageDispatch_PopMessage(dispatch, 1000))
        ++popped;
    HLXMessageDispatch_FinishWork(dispatch);
    EXPECT_EQ(popped, 100);
    EXPECT_EQ(wakes, 1) << "nothing left, nothing added";
}

TEST_F(hlx_dispatch, work_left_or_added_during_work_wakes_again)
{
    int a = 1, b = 2, c = 3;
    HLXMessageDispatch_PushMessage(dispatch, &a);
    HLXMessageDispatch_PushPriorityMessage(dispatch, &b, 0);
    EXPECT_EQ(wakes, 1);
    HLXMessageDispatch_BeginWork(dispatch);
    // Comes out first though it was pushed after a, because priority messages are popped from a
    // queue of their own.
    EXPECT_EQ(HLXMessageDispatch_PopPriorityMessage(dispatch, 1000), &b);
    HLXMessageDispatch_PushMessage(dispatch, &c); // during work: no wake yet
    EXPECT_EQ(wakes, 1);
    HLXMessageDispatch_FinishWork(dispatch);
    // Both a and c are left, and together they cause one wake.
    EXPECT_EQ(wakes, 2);
    HLXMessageDispatch_BeginWork(dispatch);
    EXPECT_EQ(HLXMessageDispatch_PopMessage(dispatch, 1000), &a);
    EXPECT_FALSE(HLXMessageDispatch_IsEmpty(dispatch));
    HLXMessageDispatch_FinishWork(dispatch); // one left
    EXPECT_EQ(wakes, 3);
    HLXMessageDispatch_BeginWork(dispatch);
    EXPECT_EQ(HLXMessageDispatch_PopMessage(dispatch, 1000), &c);
    EXPECT_TRUE(HLXMessageDispatch_IsPriorityEmpty(dispatch));
    HLXMessageDispatch_FinishWork(dispatch);
    // The last round emptied the queue, so finishing it adds no wake.
    EXPECT_EQ(wakes, 3);
}

} // namespace
