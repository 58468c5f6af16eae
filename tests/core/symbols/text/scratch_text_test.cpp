/*
 * Checks that a scratch_text borrows a block of k_size bytes tied to its thread: a later use on
 * the same thread gets the same address back, while a nested use gets another.
 */
#include "core/symbols/text/scratch_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

TEST(scratch_text, reuses_the_thread_s_block_and_gives_a_nested_use_its_own)
{
    char *first = nullptr;
    {
        scratch_text a;
        ASSERT_NE(a.get(), nullptr);
        first = a.get();
        std::memset(a.get(), 'a', scratch_text::k_size);
        scratch_text nested;
        ASSERT_NE(nested.get(), nullptr);
        EXPECT_NE(nested.get(), a.get());
        std::memset(nested.get(), 'n', scratch_text::k_size);
        EXPECT_EQ(a.get()[scratch_text::k_size - 1], 'a') << "the outer text survives the nested use";
    }
    scratch_text again;
    EXPECT_EQ(again.get(), first) << "made once per thread";

    char *other = nullptr;
    // again still holds this thread's block here, so the other thread cannot be given the same
    // address.
    std::thread([&] {
        scratch_text t;
        other = t.get();
        ASSERT_NE(other, nullptr);
        std::memset(other, 't', scratch_text::k_size);
    }).join();
    EXPECT_NE(other, first);
}

}
