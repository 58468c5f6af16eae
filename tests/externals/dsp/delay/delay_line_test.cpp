/*
 * Checks a circular history that is read by age, where age 0 is the newest element. Writes move
 * the newest position downwards, and a resize must carry the history over by age rather than by
 * storage position. The same rules are checked for several element types, for an element whose
 * copies throw and for interpolated reads between ages.
 */
#include "externals/dsp/delay/delay_line.h"

#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/vec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

using kelmara::dsp::DelayLine;
using kelmara::dsp::StereoPair;
using kelmara::dsp::Vec;

namespace {

// A line of `size` that has had values 1, 2, ... `writes` written into it.
template <typename T> DelayLine<T> written(std::uint64_t size, int writes)
{
    DelayLine<T> line(size);
    for (int v = 1; v <= writes; ++v)
        line.write(T(float(v)));
    return line;
}

} // namespace

TEST(DelayLine, writes_move_the_newest_element_down_and_wrap_at_zero)
{
    DelayLine<float> line(4);
    EXPECT_EQ(line.newestIndex(), 0u);
    // From index 0 the first write wraps to 3, and the fifth wraps again and overwrites the oldest
    // value. An age that has not been written yet reads 0.
    const std::uint64_t expected[] = {3, 2, 1, 0, 3, 2};
    for (int v = 1; v <= 6; ++v) {
        line.write(float(v));
        EXPECT_EQ(line.newestIndex(), expected[v - 1]) << v;
        for (std::uint64_t age = 0; age < 4; ++age)
            EXPECT_EQ(line.read(age), v - int(age) > 0 ? float(v - int(age)) : 0.f) << v << " age " << age;
    }
}

TEST(DelayLine, resize_keeps_every_age_below_both_sizes)
{
    struct Case {
        std::uint64_t size;
        int writes;
        std::uint64_t newSize;
    } cases[] = {
        {5, 3, 9},  // newest not at 0, grown
        {5, 7, 9},  // wrapped history, grown
        {5, 7, 3},  // shrunk: the newest three stay
        {5, 12, 2}, //
        {6, 6, 6},  // the same size
        {4, 2, 0},  // emptied
        {0, 0, 4},  // from empty
        {1, 3, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " after " << c.writes << " writes to " << c.newSize);
        // A line of size 0 has no slot to write to, so that case starts without any writes.
        auto line = written<float>(c.size, c.size ? c.writes : 0);
        std::vector<float> before;
        for (std::uint64_t age = 0; age < c.size; ++age)
            before.push_back(line.read(age));
        const auto position = line.newestIndex();
        line.resize(c.newSize);
        ASSERT_EQ(line.size(), c.newSize);
        // A resize to the same size leaves the position alone, while any other size puts the
        // newest element at index 0.
        EXPECT_EQ(line.newestIndex(), c.newSize == c.size ? position : 0u);
        // With size 5 after 7 writes, ages 0 to 4 hold 7, 6, 5, 4, 3. Grown to 9, ages 5 to 8 must
        // read 0 and not stale storage.
        for (std::uint64_t age = 0; age < c.newSize; ++age)
            EXPECT_EQ(line.read(age), age < c.size ? before[age] : 0.f) << "age " << age;
    }
}

TEST(DelayLine, every_element_type_keeps_its_history_alike)
{
    auto pairs = written<StereoPair<float>>(5, 7);
    auto lanes = written<Vec<float, 4>>(5, 7);
    auto counts = written<long long>(5, 7);
    pairs.resize(8);
    lanes.resize(8);
    counts.resize(8);
    for (std::uint64_t age = 0; age < 8; ++age) {
        const float expected = age < 5 ? float(7 - int(age)) : 0.f;
        EXPECT_EQ(pairs.read(age), StereoPair<float>(expected)) << age;
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(lanes.read(age)[lane], expected) << age;
        EXPECT_EQ(counts.read(age), static_cast<long long>(expected)) << age;
    }
    // The storage made by the resize must still meet the 16-byte alignment of a four-float vector.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&lanes.read(0)) % 16, 0u);
}

// An element whose copies fail once armed: the new storage cannot be made,
// as when memory runs out, without asking the allocator for the impossible
// (which a sanitized build aborts on instead of throwing).
struct Fragile {
    // Counts the copies still allowed, shared by all elements: 2 lets two copies succeed and makes
    // the third throw.
    static inline int copiesLeft = -1; // below 0: never fails
    float value = 0;

    Fragile() = default;
    explicit Fragile(float v) : value(v) {}
    // Declaring this constructor also suppresses the implicit move constructor, so moving an
    // element counts as a copy. Assignment stays defaulted and never throws.
    Fragile(const Fragile &other) : value(other.value)
    {
        if (copiesLeft == 0)
            throw std::bad_alloc();
        if (copiesLeft > 0)
            --copiesLeft;
    }
    Fragile &operator=(const Fragile &) = default;
};

TEST(DelayLine, a_failed_allocation_leaves_the_line_as_it_was)
{
    // Shrinking and growing are both tried, since each has to build new elements before the old
    // ones may be given up.
    for (const std::uint64_t newSize : {3u, 9u}) {
        DelayLine<Fragile> line(6);
        for (int v = 1; v <= 4; ++v)
            line.write(Fragile(float(v)));
        Fragile::copiesLeft = 2;
        EXPECT_THROW(line.resize(newSize), std::bad_alloc);
        // The counter is static, so if left at 0 it would make later copies throw, including those
        // of the next round.
        Fragile::copiesLeft = -1;
        EXPECT_EQ(line.size(), 6u);
        // Four writes into six slots take the index through 5, 4, 3 and 2.
        EXPECT_EQ(line.newestIndex(), 2u);
        for (std::uint64_t age = 0; age < 6; ++age)
            EXPECT_EQ(line.read(age).value, age < 4 ? float(4 - int(age)) : 0.f) << newSize << " age " << age;
    }
}

TEST(DelayLine, clear_zeroes_the_history_and_keeps_the_length)
{
    auto line = written<float>(3, 5);
    line.clear();
    EXPECT_EQ(line.size(), 3u);
    for (std::uint64_t age = 0; age < 3; ++age)
        EXPECT_EQ(line.read(age), 0.f);
}

TEST(HermiteRead, interpolates_a_ramp_exactly_and_reads_taps_beyond_the_valid_count_as_zero)
{
    DelayLine<float> line(64);
    for (int i = 1; i <= 40; ++i)
        line.write(static_cast<float>(i));
    // Age a holds 40 - a: a cubic through a line is the line.
    for (const double d : {1.0, 1.25, 7.5, 20.75})
        EXPECT_NEAR(kelmara::dsp::hermiteRead(line, 40, d), 40.0 - d, 1e-4) << d;
    // Only the four newest count: taps at ages 4 and 5 read 0, not 36 and 35.
    const float f = 0.5f;
    // At a delay of 3.5 the taps are ages 2 to 5. With the last two at 0 the coefficients are c1 =
    // -19, c2 = -54.5 and c3 = 36.5, and the result is 18.4375.
    const float ym1 = 38, y0 = 37, y1 = 0, y2 = 0;
    const float c1 = 0.5f * (y1 - ym1), c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1), c2 = ym1 - y0 + c1 - c3;
    EXPECT_FLOAT_EQ(kelmara::dsp::hermiteRead(line, 4, 3.5), ((c3 * f + c2) * f + c1) * f + y0);
    EXPECT_EQ(kelmara::dsp::hermiteRead(line, 4, 10.0), 0.0f);
}
