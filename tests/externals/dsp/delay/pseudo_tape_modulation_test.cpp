/*
 * Checks how a tape delay finds its read position from a history of speeds. The search adds up
 * entries from the newest back until their total reaches the delay, and the state keeps the count
 * and sum between calls. The tests cover steady speed, clamping, a partly filled history and a
 * comparison with a full search at changing speeds.
 */
#include "externals/dsp/delay/pseudo_tape_modulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using Tape = kelmara::blocks::PseudoTapeModulation<float, false>;

namespace {

// Speeds are fixed point with 32 fractional bits, so this is a speed of 1.
constexpr long long one = 4294967296LL;

// A tape whose first history has been written with `capacity` entries.
Tape filled(std::uint64_t capacity, long long entry)
{
    Tape tape;
    tape.historyCapacity = capacity;
    tape.histories[0].resize(capacity);
    for (std::uint64_t k = 0; k < capacity; ++k)
        tape.histories[0].write(entry);
    // Sets how many entries the search may use, apart from the capacity.
    tape.filledLength = capacity;
    return tape;
}

} // namespace

TEST(PseudoTapeModulation, a_steady_speed_reads_one_sample_less_than_the_delay_from_the_first_call)
{
    const std::uint64_t lineLength = 1000;
    const float delays[] = {2.f, 2.25f, 2.5f, 2.75f, 10.f, 100.4f, 100.5f, 511.7f, 998.f};
    for (const float d : delays) {
        SCOPED_TRACE(d);
        const Tape tape = filled(1024, one);
        Tape::ReadState state;
        EXPECT_NEAR(tape.findReadIndex(d, tape.histories[0], state, lineLength), d - 1.0, 1e-4);
        // Half the newest entry is added to the target. For a delay of 2.25 that gives 2.75: two
        // whole entries and a remainder of 0.75, so the index is 2 - 1.5 + 0.75 = 1.25.
        EXPECT_EQ(state.count, std::uint64_t(std::floor(d + 0.5)));
        EXPECT_EQ(state.sum, static_cast<long long>(state.count) * one);
    }
}

TEST(PseudoTapeModulation, clamps_the_index_to_the_audio_line)
{
    const Tape tape = filled(256, one);
    struct Case {
        float delay;
        std::uint64_t lineLength;
        // The index is held between 1 and the line length less 3, here 97. A delay of 97.5 gives
        // 96.5 and is not clamped.
        double expected;
    } cases[] = {{0.f, 100, 1.0}, {1.5f, 100, 1.0}, {2.f, 100, 1.0}, {150.f, 100, 97.0}, {98.f, 100, 97.0}, {97.5f, 100, 96.5}};
    for (const Case &c : cases) {
        Tape::ReadState state;
        EXPECT_NEAR(tape.findReadIndex(c.delay, tape.histories[0], state, c.lineLength), c.expected, 1e-4) << c.delay;
    }
}

TEST(PseudoTapeModulation, never_spans_an_unwritten_entry)
{
    Tape tape = filled(64, one);
    tape.filledLength = 10;
    Tape::ReadState state;
    // Of 10 filled entries at most 9 are spanned, which leaves one to divide the remainder by: 9 -
    // 1.5 + 31.5 = 39.
    EXPECT_NEAR(tape.findReadIndex(40.f, tape.histories[0], state, 1000), 9 - 1.5 + 40.5 - 9, 1e-4);
    EXPECT_EQ(state.count, 9u);
    tape.filledLength = 0;
    Tape::ReadState fresh;
    tape.findReadIndex(40.f, tape.histories[0], fresh, 1000);
    // With nothing filled the limit must stay at 0 and not wrap below it.
    EXPECT_EQ(fresh.count, 0u);
}

// Against a search from scratch over prefix sums: the head spans the most
// entries whose total stays at or below the target, and reads the fraction
// of the next entry that the remainder covers.
TEST(PseudoTapeModulation, follows_a_changing_speed_as_a_full_search_would)
{
    const std::uint64_t capacity = 2048;
    Tape tape = filled(capacity, one);
    auto &history = tape.histories[0];
    std::mt19937 random(7);
    std::uniform_int_distribution<long long> speed(one / 2, 2 * one);
    // One state serves all 5000 calls. Each write shifts every entry by one age, so the kept sum
    // has to follow the new entry as well as the changed target.
    Tape::ReadState state;
    float delay = 300.f;
    for (int n = 0; n < 5000; ++n) {
        history.write(speed(random));
        if (n % 1000 == 999)
            delay = delay > 400.f ? 120.f : 700.f; // jumps both ways
        delay += 0.01f;
        const double r = tape.findReadIndex(delay, history, state, 4096);

        const long long target = static_cast<long long>(delay * 4294967296.0f) + history.read(0) / 2;
        std::uint64_t i = 0;
        long long sum = 0;
        // The delay stays below about 711, which needs at most some 1,420 entries at half speed,
        // so the capacity does not cut this search short.
        while (i + 1 < capacity && sum + history.read(i) <= target)
            sum += history.read(i++);
        ASSERT_EQ(state.count, i) << n;
        ASSERT_EQ(state.sum, sum) << n;
        const double expected = i - 1.5 + double(target - sum) / double(history.read(i));
        ASSERT_NEAR(r, expected, 1e-4 * expected) << n;
    }
}
