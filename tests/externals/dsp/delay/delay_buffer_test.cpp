/*
 * Checks a delay whose length can change within reserved storage, one sample in and one out per
 * tick.
 */
#include "externals/dsp/delay/delay_buffer.h"

#include "externals/dsp/vec.h"

#include <gtest/gtest.h>

using kelmara::dsp::DelayBuffer;

TEST(DelayBuffer, delays_by_its_length_and_passes_at_zero)
{
    DelayBuffer<float> d(8);
    // The 8 reserves room only; the length starts at 0.
    EXPECT_EQ(d.tick(3.0f), 3.0f);
    d.setLength(3);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(d.tick(static_cast<float>(i)), i <= 3 ? 0.0f : static_cast<float>(i - 3)) << i;
    d.clear();
    // A 0 here shows that clearing kept the length: at length 0 the 1 would come straight back.
    EXPECT_EQ(d.tick(1.0f), 0.0f);
}

TEST(DelayBuffer, a_copy_keeps_the_reservation_and_the_samples)
{
    DelayBuffer<kelmara::dsp::Vec<float, 4>> d(7);
    d.setLength(2);
    d.tick(kelmara::dsp::Vec<float, 4>(5.0f));
    const DelayBuffer<kelmara::dsp::Vec<float, 4>> copy(d);
    EXPECT_GE(copy.reserved(), 7u);
    EXPECT_EQ(copy.length(), 2u);
    DelayBuffer<kelmara::dsp::Vec<float, 4>> c = copy;
    // The 5 went in before the copy, so at length 2 it leaves on the copy's second tick.
    EXPECT_EQ(c.tick(kelmara::dsp::Vec<float, 4>(0.0f))[0], 0.0f);
    EXPECT_EQ(c.tick(kelmara::dsp::Vec<float, 4>(0.0f))[2], 5.0f);
    // Lengthening within the reservation keeps the storage.
    const std::size_t before = c.reserved();
    c.setLength(7);
    EXPECT_EQ(c.reserved(), before);
}
