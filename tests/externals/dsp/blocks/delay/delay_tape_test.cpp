// The delay block's tape read: follower, recorded speeds and read offsets.
#include "externals/dsp/blocks/delay/delay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

using namespace kelmara::blocks::delay;

/// A block whose lines count as full, so reads are not held near the head.
std::unique_ptr<Delay> filled(float rate, float seconds)
{
    auto b = std::make_unique<Delay>(rate);
    b->setDelayTimes({seconds, seconds});
    b->resetSmoothingState();
    b->validSamples = b->lines.left.size();
    return b;
}

/// The read offset found by walking back from the newest speed in double
/// precision until one tape length and half the newest speed are covered.
double referenceOffset(const Delay &b, int c, std::uint64_t limit)
{
    const auto &h = b.tape.histories[c];
    const double goal = 4294967296.0 + double(h.read(0) / 2);
    double sum = 0;
    std::uint64_t n = 0;
    while (n + 1 < b.tape.filledLength && sum + double(h.read(n)) <= goal)
        sum += double(h.read(n++));
    const double x = (goal - sum) / double(h.read(n)) + (double(n) - 0.5) - 1.0;
    return (x < 1.0 ? 1.0 : std::min(double(limit - 3), x)) + 1.0;
}

TEST(delay_tape, reset_starts_every_head_on_one_entry_of_the_target_speed)
{
    auto b = std::make_unique<Delay>(48000.0f);
    const auto speed = static_cast<std::int64_t>(4294967296.0f / 5999.0f);
    EXPECT_EQ(b->tape.filledLength, 2u);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(b->tape.readStates[c].count, 1u);
        EXPECT_EQ(b->tape.readStates[c].sum, speed);
        EXPECT_EQ(b->tape.histories[c].read(0), speed);
        EXPECT_EQ(b->tape.histories[c].read(1), speed);
    }
}

TEST(delay_tape, a_constant_target_settles_exactly)
{
    auto b = filled(48000.0f, 0.125f);
    kelmara::dsp::StereoPair<double> at;
    for (int i = 0; i < 48000 * 3; ++i)
        at = b->computeDelayIndexesRepitchMode({100.0f, 100.0f}, {1.0f, 1.0f});
    EXPECT_EQ(b->followerStage1.left, 100.0f);
    EXPECT_EQ(at.left, 100.0);
    EXPECT_EQ(at.right, 100.0);
}

TEST(delay_tape, settles_by_target_and_rate)
{
    struct Case {
        float target, rate;
        double offset, tolerance;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 2.0, 0.0},      // below two samples the head holds at two
        {1000.0f, 2.0f, 500.0, 0.5}, // twice the speed, half the delay
        {1000.0f, 0.5f, 2000.0, 1.0},
    };
    for (const Case &c : cases) {
        auto b = filled(48000.0f, 0.125f);
        kelmara::dsp::StereoPair<double> at;
        for (int i = 0; i < 48000 * 3; ++i)
            at = b->computeDelayIndexesRepitchMode({c.target, c.target}, {c.rate, c.rate});
        EXPECT_NEAR(at.left, c.offset, c.tolerance) << c.target << " x " << c.rate;
        EXPECT_NEAR(at.right, c.offset, c.tolerance) << c.target << " x " << c.rate;
    }
}

// The window kept between samples finds the same place as a full walk.
TEST(delay_tape, follows_a_jump_as_a_full_walk_would)
{
    auto b = filled(48000.0f, 1001.0f / 48000.0f);
    for (int i = 0; i < 48000; ++i)
        b->computeDelayIndexesRepitchMode({1000.0f, 1000.0f}, {1.0f, 1.0f});
    double previous = 1000.0;
    bool faster = false;
    for (int i = 0; i < 60000; ++i) {
        const auto at = b->computeDelayIndexesRepitchMode({500.0f, 500.0f}, {1.0f, 1.0f});
        ASSERT_NEAR(at.left, referenceOffset(*b, 0, b->validSamples - 1), 1e-3) << i;
        // The offset shrinks while the tape runs fast: the pitch rises.
        faster = faster || previous - at.left > 0.0;
        previous = at.left;
    }
    EXPECT_TRUE(faster);
    EXPECT_NEAR(previous, 500.0, 0.5);
}

// After a clear the offset stays within what was written since.
TEST(delay_tape, holds_reads_within_the_fresh_samples)
{
    auto b = filled(48000.0f, 0.125f);
    b->clearDelayLines();
    const auto at = b->computeDelayIndexesRepitchMode({5999.0f, 5999.0f}, {1.0f, 1.0f});
    EXPECT_EQ(at.left, 2.0);
}

} // namespace
