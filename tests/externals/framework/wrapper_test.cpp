// The engine record of a framework object keeps T on T's alignment, also
// where T asks more than the allocator gives.
#include "min.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct alignas(64) wide {
    double lanes[8];
};

TEST(min_wrapper, places_the_instance_on_its_alignment_inside_the_record)
{
    using record = orv::min::minwrap<wide>;
    // Every 16-byte-aligned start an allocator may hand out.
    void *block = std::aligned_alloc(64, sizeof(record) + 64);
    ASSERT_NE(block, nullptr);
    for (uintptr_t shift = 0; shift < 64; shift += 16) {
        auto *r = reinterpret_cast<record *>(static_cast<char *>(block) + shift);
        auto *storage = reinterpret_cast<char *>(r->storage);
        auto *instance = reinterpret_cast<char *>(r->obj());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(instance) % 64, 0u) << shift;
        EXPECT_GE(instance, storage) << shift;
        EXPECT_LE(instance + sizeof(wide), storage + sizeof(r->storage)) << shift;
    }
    std::free(block);
}

}
