// The crunzel oscillator block: its window and flip-chance laws, the
// parity output against a count kept here from the written steps, the
// working rate under the limiter, and a reset that repeats the sequence.
#include "externals/devices/voice/blocks/devices/pland/crunzel.h"

#include <gtest/gtest.h>

#include <bit>
#include <bitset>
#include <cstdint>

namespace {

using kelmara::blocks::pland::Crunzel;

Crunzel make(float rate, float f, float depth, float mult)
{
    Crunzel c(rate);
    c.setFrequency(f);
    c.setDepth(depth);
    c.setMult(mult);
    return c;
}

TEST(Crunzel, depth_and_mult_set_the_bit_window_and_flip_chance)
{
    const struct {
        float depth, mult;
        int low, high;
        float chance;
    } rows[] = {{1, 1, 0, 1, 0.01f}, {0, 0, 9, 16, 0}, {0, 1, 9, 10, 0.01f}, {1, 0, 0, 16, 0},
                {0.5f, 0.5f, 4, 10, 0}, {0.5f, 0.75f, 4, 7, 0.005f}, {0.2f, 0.3f, 7, 13, 0}};
    for (const auto &r : rows) {
        const auto c = make(44100, 440, r.depth, r.mult);
        EXPECT_EQ(c.lowBit, r.low) << r.depth << " " << r.mult;
        EXPECT_EQ(c.highBit, r.high) << r.depth << " " << r.mult;
        EXPECT_NEAR(c.flipChance, r.chance, 1e-9) << r.mult;
    }
    // 32 steps a cycle, 16 from half the working rate on.
    EXPECT_FLOAT_EQ(make(44100, 441, 0, 0).increment, 0.32f);
    EXPECT_EQ(make(44100, 22050, 0, 0).increment, 16.0f);
    EXPECT_EQ(make(32000, 20000, 0, 0).increment, 16.0f);
    EXPECT_EQ(make(96000, 20000, 0, 0).rate, 44100.0f);
}

TEST(Crunzel, polarity_is_the_parity_of_the_window_of_the_count)
{
    for (const auto &[depth, mult] : {std::pair{0.0f, 0.0f}, {1.0f, 1.0f}, {0.6f, 0.8f}, {0.3f, 0.4f}}) {
        auto c = make(44100, 1234, depth, mult);
        ASSERT_EQ(c.noise.x, 0xFFFFFFFFu);
        ASSERT_EQ(c.noise.y, 0x00D643A7u);
        // The count kept here, with its own noise words.
        std::uint32_t count = 0, x = 0xFFFFFFFFu, y = 0x00D643A7u;
        float fraction = 0;
        const float chance = 0.02f * std::clamp(mult, 0.5f, 1.0f) - 0.01f;
        double out = -0.7;
        for (int i = 0; i < 20000; ++i) {
            const float s = fraction + c.increment;
            const auto n = static_cast<std::uint32_t>(s);
            fraction = s - static_cast<float>(n);
            count += n;
            for (std::uint32_t k = 0; k < n; ++k) {
                const std::uint32_t t = x ^ (x << 10);
                x = y;
                y = y ^ (y >> 10) ^ t ^ (t >> 13);
                if (0.5f * std::bit_cast<float>((y >> 9) | 0x40000000u) - 1.0f <= chance)
                    ++count;
            }
            if (n > 0) {
                const std::bitset<32> window((count >> c.lowBit) & ((1u << (c.highBit - c.lowBit)) - 1));
                out = window.count() % 2 ? 0.7 : -0.7;
            }
            ASSERT_EQ(c.tick(), static_cast<float>(out)) << depth << " " << mult << " " << i;
        }
    }
}

TEST(Crunzel, a_fresh_block_holds_minus_point_seven_until_its_first_step)
{
    auto c = make(44100, 0, 0.5f, 0.5f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(c.tick(), -0.7f);
    // Bit 0 alone follows the lowest bit of the count.
    auto d = make(44100, 44100.0f / 32, 1, 0.5f);
    d.setMult(1);
    d.flipChance = 0;
    for (int i = 1; i < 50; ++i)
        ASSERT_EQ(d.tick(), i % 2 ? 0.7f : -0.7f) << i;
}

TEST(Crunzel, runs_at_44100_under_a_faster_host_and_flips_about_one_step_in_a_hundred)
{
    // One count step a working sample, no flips: the count is the number of steps.
    auto c = make(48000, 44100.0f / 32, 0, 0);
    for (int i = 0; i < 48000; ++i)
        c.tick();
    EXPECT_NEAR(c.count, 44100, 1);
    auto d = make(44100, 44100.0f / 32, 1, 1);
    for (int i = 0; i < 100000; ++i)
        d.tick();
    // Binomial: 1000 extra steps expected, sd about 31.
    EXPECT_NEAR(static_cast<double>(d.count) - 100000, 1000, 130);
}

TEST(Crunzel, reset_repeats_the_sequence_after_the_held_polarity)
{
    auto c = make(48000, 700, 0.7f, 0.9f);
    for (int i = 0; i < 3000; ++i)
        c.tick();
    c.reset();
    EXPECT_EQ(c.count, 0u);
    EXPECT_EQ(c.fraction, 0.0f);
    EXPECT_EQ(c.limiter.lastPhase, 1.0f);
    std::vector<float> first(5000), second(5000);
    for (float &v : first)
        v = c.tick();
    c.reset();
    const bool held = c.polarity;
    for (float &v : second)
        v = c.tick();
    // Until the first count step the held polarity shows; from there on the same.
    auto fresh = make(48000, 700, 0.7f, 0.9f);
    fresh.polarity = held;
    for (size_t i = 0; i < second.size(); ++i)
        ASSERT_EQ(second[i], fresh.tick()) << i;
    EXPECT_EQ(std::vector<float>(first.begin() + 200, first.end()),
              std::vector<float>(second.begin() + 200, second.end()));
}

} // namespace
