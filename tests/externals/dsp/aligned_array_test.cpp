/*
 * Checks that fixed arrays and growing vectors start on 16-byte addresses, and that an array can
 * be filled with copies of one prototype. The address checks share one predicate and place the
 * storage where a misaligned start would show: behind a single byte, or after repeated
 * reallocation. The fill checks use an element type without a default constructor, so each element
 * has to be made from the prototype.
 */
#include "externals/dsp/aligned_array.h"

#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/vec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using kelmara::dsp::AlignedArray;
using kelmara::dsp::AlignedVector;

namespace {

bool aligned16(const void *p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

// A byte before the array would shift an unaligned array off the boundary.
struct Holder {
    char before;
    AlignedArray<float, 512, 16> frame;
};

} // namespace

TEST(AlignedArray, storage_starts_on_the_alignment)
{
    EXPECT_EQ(alignof(AlignedArray<float, 512, 16>), 16u);
    // Equal sizes mean that the wrapper adds no header or padding to the elements.
    EXPECT_EQ(sizeof(AlignedArray<float, 512, 16>), 512 * sizeof(float));
    Holder holders[3];
    for (const Holder &h : holders)
        EXPECT_TRUE(aligned16(h.frame.data()));
    AlignedArray<float, 3, 16> small{{1.f, 2.f, 3.f}};
    EXPECT_EQ(small.size(), 3u);
    EXPECT_EQ(small[2], 3.f);
}

TEST(AlignedVector, every_growth_keeps_the_elements_on_16_bytes)
{
    // Element sizes that a plain allocator would place on 8-byte boundaries.
    AlignedVector<float> floats;
    AlignedVector<kelmara::dsp::StereoPair<float>> pairs;
    AlignedVector<kelmara::dsp::Vec<float, 4>> vecs;
    // Each size exceeds the one before, so the vectors have to grow, and 1025 lies just past a
    // power of two.
    for (std::size_t n : {1u, 3u, 17u, 100u, 1025u}) {
        SCOPED_TRACE(n);
        floats.resize(n);
        pairs.resize(n);
        vecs.resize(n);
        EXPECT_TRUE(aligned16(floats.data()));
        EXPECT_TRUE(aligned16(pairs.data()));
        EXPECT_TRUE(aligned16(vecs.data()));
        // A copy allocates storage of its own, which must be aligned as well.
        AlignedVector<float> copy = floats;
        EXPECT_TRUE(aligned16(copy.data()));
    }
}

namespace {

struct Buffer {
    std::string name;
    explicit Buffer(std::string n) : name(std::move(n)) {}
};

} // namespace

TEST(FilledArray, copies_the_prototype_into_every_element)
{
    const Buffer prototype("delay");
    const auto four = kelmara::dsp::detail::filledArray<Buffer, 0, 1, 2, 3>(prototype);
    ASSERT_EQ(four.size(), 4u);
    for (const Buffer &b : four)
        EXPECT_EQ(b.name, "delay");
    // Here the element type comes from the argument and the length from the index sequence.
    const auto one = kelmara::dsp::detail::filledArray(7, std::make_index_sequence<1>{});
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], 7);
}
