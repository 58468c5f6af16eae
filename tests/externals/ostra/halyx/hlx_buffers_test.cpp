// The byte ring and the store of preallocated buffers.
#include "hlx_buffers.h"
#include "hlx_log.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace {

// Copies the held bytes in order without consuming them: first the run from the start position to
// the end of the storage, then the wrapped rest from the storage's beginning. The second part is
// empty when nothing wraps.
std::vector<uint8_t> content(const HLXCircularBuffer *ring)
{
    std::vector<uint8_t> out;
    const size_t first = HLXCircularBuffer_GetLinearLength(ring);
    out.insert(out.end(), HLXCircularBuffer_GetStart(ring), HLXCircularBuffer_GetStart(ring) + first);
    out.insert(out.end(), ring->storage, ring->storage + (ring->used - first));
    return out;
}

TEST(hlx_circular_buffer, grows_to_a_power_of_two_keeping_the_order)
{
    HLXCircularBuffer *ring = HLXCircularBuffer_Create(10);
    EXPECT_EQ(ring->capacity, 16u);
    // 10 bytes held from position 12: the content wraps.
    std::vector<uint8_t> bytes(20);
    std::iota(bytes.begin(), bytes.end(), 1);
    HLXCircularBuffer_Append(ring, bytes.data(), 12);
    HLXCircularBuffer_Advance(ring, 12);
    // Four bytes fill positions 12 to 15 and the other six go to 0 to 5, hence the linear length
    // of 4.
    HLXCircularBuffer_Append(ring, bytes.data(), 10);
    EXPECT_EQ(ring->start, 12u);
    EXPECT_EQ(HLXCircularBuffer_GetLinearLength(ring), 4u);
    // 10 held plus 10 new exceed 16, so the ring doubles. The wrapped part has to be put back
    // behind the first for the content to read 1 to 20.
    HLXCircularBuffer_Append(ring, bytes.data() + 10, 10);
    EXPECT_EQ(ring->capacity, 32u);
    EXPECT_EQ(content(ring), bytes);
    HLXCircularBuffer_Free(ring);
}

TEST(hlx_circular_buffer, advances_only_over_what_it_holds)
{
    HLXCircularBuffer *ring = HLXCircularBuffer_Create(16);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    HLXCircularBuffer_Append(ring, bytes, 6);
    // Asking for 7 of 6 held bytes is ignored as a whole, not cut down to 6.
    HLXCircularBuffer_Advance(ring, 7);
    EXPECT_EQ(ring->used, 6u);
    HLXCircularBuffer_Advance(ring, 4);
    EXPECT_EQ(content(ring), (std::vector<uint8_t>{5, 6}));
    HLXCircularBuffer_Clear(ring);
    EXPECT_EQ(ring->used, 0u);
    EXPECT_EQ(HLXCircularBuffer_GetLinearLength(ring), 0u);
    HLXCircularBuffer_Free(ring);
}

TEST(hlx_preallocated_store, lends_in_order_and_refuses_beyond_its_size_and_count)
{
    HLXInitialize();
    HLXPreallocatedStore *store = HLXPreallocatedStore_Create(1024, 32);
    EXPECT_EQ(HLXPreallocatedStore_BorrowBuffer(nullptr, 1), nullptr);
    // One byte more than a buffer's size is refused, even with all 32 buffers free.
    EXPECT_EQ(HLXPreallocatedStore_BorrowBuffer(store, 1025), nullptr);
    std::vector<HLXByteBuffer *> lent;
    for (int i = 0; i < 32; ++i) {
        lent.push_back(HLXPreallocatedStore_BorrowBuffer(store, 1024));
        ASSERT_NE(lent.back(), nullptr) << i;
    }
    // The 33rd borrow returns null at once instead of waiting, even for a single byte, because
    // buffers are lent whole.
    EXPECT_EQ(HLXPreallocatedStore_BorrowBuffer(store, 1), nullptr);
    // No buffer is named: giving back applies to the one lent longest ago, here the first.
    HLXPreallocatedStore_ReturnBuffer(store);
    // The ring comes round to the first buffer again.
    EXPECT_EQ(HLXPreallocatedStore_BorrowBuffer(store, 8), lent[0]);
    HLXPreallocatedStore_Free(store);
    HLXTerminate();
}

TEST(hlx_preallocated_store, a_give_back_with_nothing_lent_waits_for_a_borrow)
{
    HLXInitialize();
    HLXPreallocatedStore *store = HLXPreallocatedStore_Create(16, 2);
    std::thread giver([&] { HLXPreallocatedStore_ReturnBuffer(store); });
    // Lets the other thread reach the give-back first, while nothing is lent, so that it really
    // has to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // This borrow is what releases the waiting thread; without it the join below would never
    // return.
    ASSERT_NE(HLXPreallocatedStore_BorrowBuffer(store, 16), nullptr);
    giver.join();
    // Given back: both buffers can be lent again.
    EXPECT_NE(HLXPreallocatedStore_BorrowBuffer(store, 16), nullptr);
    EXPECT_NE(HLXPreallocatedStore_BorrowBuffer(store, 16), nullptr);
    // Two borrows succeed and the third fails, so the give-back freed exactly one buffer.
    EXPECT_EQ(HLXPreallocatedStore_BorrowBuffer(store, 16), nullptr);
    HLXPreallocatedStore_Free(store);
    HLXTerminate();
}

} // namespace
