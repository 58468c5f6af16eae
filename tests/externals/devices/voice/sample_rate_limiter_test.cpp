// The sample-rate limiter against its steps written out here, and the
// counts and delays its callers rely on.
#include "externals/devices/voice/blocks/devices/pland/sample_rate_limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Limiter = kelmara::blocks::pland::detail::SampleRateLimiter<float>;

// The limiter's steps as written, with its own ring and c2 grouped as
// ym1 + c1 - y0 - c3.
struct ReferenceLimiter {
    // Starting last at 1 makes the very first tick, with phase 0, count as a wrap and so generate
    // a sample.
    float phase = 0, ratio, last = 1.0f, ring[5] = {};
    unsigned w = 0;
    explicit ReferenceLimiter(float r) : ratio(r) {}
    template <typename G> float tick(G &&g)
    {
        const float a = phase;
        phase = a + ratio >= 1.0f ? a + ratio - 1.0f : a + ratio;
        // With a ratio below 1 the phase fails to rise only after a wrap, and that is when a new
        // sample is due. The test uses the phase from before this tick's advance.
        if (a <= last) {
            // Writing downwards puts the newest sample at w and older ones at rising offsets,
            // modulo 5.
            w = w == 0 ? 4 : w - 1;
            ring[w] = g();
        }
        last = a;
        // The read point lies 2 - a samples behind the newest. Phase 0 gives n = 2 and t = 0, and
        // phase 0.5 gives n = 1 and t = 0.5. Offsets 0 to 4 can be read, which is why the ring
        // holds five.
        const double d = 2.0 - a;
        const int n = static_cast<int>(d);
        const float t = static_cast<float>(d - n);
        float y[4];
        for (int k = -1; k <= 2; ++k)
            y[k + 1] = ring[(w + static_cast<unsigned>(n + k)) % 5];
        // The cubic passes through its two middle points: t = 0 gives y[1], and at t = 1 the three
        // coefficients add up to y[2] - y[1].
        const float c1 = 0.5f * (y[2] - y[0]);
        const float c3 = 1.5f * (y[1] - y[2]) + 0.5f * (y[3] - y[0]);
        const float c2 = y[0] + c1 - y[1] - c3;
        return y[1] + ((c3 * t + c2) * t + c1) * t;
    }
};

TEST(sample_rate_limiter, at_or_below_the_internal_rate_each_tick_is_one_generator_call_without_delay)
{
    for (float host : {44100.0f, 32000.0f, 22050.0f}) {
        Limiter l(host, 44100.0f);
        EXPECT_FALSE(l.active);
        int calls = 0;
        for (int i = 0; i < 100; ++i) {
            // The generator returns its own call number, so a delayed, skipped or repeated call
            // would show in the output.
            const float y = l.tick([&] { return static_cast<float>(++calls); });
            EXPECT_EQ(y, static_cast<float>(i + 1));
        }
        EXPECT_EQ(calls, 100);
    }
}

TEST(sample_rate_limiter, at_48_khz_it_generates_44100_samples_per_48000_ticks_never_two_at_once)
{
    Limiter l(48000.0f, 44100.0f);
    ASSERT_TRUE(l.active);
    EXPECT_EQ(l.ratio, 0.91875f);
    int calls = 0;
    for (int i = 0; i < 48000; ++i) {
        int here = 0;
        l.tick([&] {
            ++here;
            return 0.0f;
        });
        EXPECT_LE(here, 1) << i;
        calls += here;
    }
    // One sample of slack allows for the call on the first tick and for rounding in the phase.
    EXPECT_NEAR(calls, 44100, 1);
}

TEST(sample_rate_limiter, the_first_tick_generates_and_returns_zero_and_the_ring_fills_downwards)
{
    Limiter l(96000.0f, 44100.0f);
    int calls = 0;
    // The generator gives 1, but phase 0 reads two samples back, where the ring still holds zero.
    EXPECT_EQ(l.tick([&] {
        ++calls;
        return 1.0f;
    }),
              0.0f);
    EXPECT_EQ(calls, 1);
    std::vector<std::size_t> slots{l.writeIndex};
    while (slots.size() < 7) {
        int before = calls;
        l.tick([&] {
            ++calls;
            return 1.0f;
        });
        // At 96 kHz fewer than half the ticks generate, so a slot is noted only when the call
        // count has moved.
        if (calls != before)
            slots.push_back(l.writeIndex);
    }
    EXPECT_EQ(slots, (std::vector<std::size_t>{4, 3, 2, 1, 0, 4, 3}));
}

TEST(sample_rate_limiter, a_constant_is_exact_once_five_samples_are_in)
{
    for (float host : {48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
        Limiter l(host, 44100.0f);
        int calls = 0;
        for (int i = 0; i < 400; ++i) {
            const float y = l.tick([&] {
                ++calls;
                return 0.37f;
            });
            // Until the fifth call the ring still holds zeros that the cubic can reach. After it
            // the four points are equal, all three coefficients are exactly 0, and the output
            // needs no tolerance.
            if (calls >= 5) {
                EXPECT_EQ(y, 0.37f) << host << " " << i;
            }
        }
    }
}

TEST(sample_rate_limiter, a_sine_reads_as_the_steps_give)
{
    for (float host : {48000.0f, 96000.0f, 176400.0f}) {
        Limiter l(host, 44100.0f);
        // The reference takes the limiter's own rounded ratio, so both phases wrap on the same
        // ticks. Separate sine counters then show whether the call counts agree.
        ReferenceLimiter r(l.ratio);
        int k1 = 0, k2 = 0;
        for (int i = 0; i < 5000; ++i) {
            const float a = l.tick([&] { return static_cast<float>(std::sin(0.05 * k1++)); });
            const float b = r.tick([&] { return static_cast<float>(std::sin(0.05 * k2++)); });
            ASSERT_NEAR(a, b, 1e-6) << host << " " << i;
        }
        EXPECT_EQ(k1, k2);
    }
}

TEST(sample_rate_limiter, reset_clears_phase_and_history_but_keeps_the_write_position)
{
    Limiter l(96000.0f, 44100.0f);
    // Seven ticks generate on the first, fourth and sixth, leaving the write position at 2, which
    // differs from a new limiter's.
    for (int i = 0; i < 7; ++i)
        l.tick([] { return 0.5f; });
    const std::size_t w = l.writeIndex;
    l.reset();
    EXPECT_EQ(l.phase, 0.0f);
    // The last phase returns to 1 so that the next tick generates at once. With the history all
    // zero, any write position serves equally well.
    EXPECT_EQ(l.lastPhase, 1.0f);
    EXPECT_EQ(l.writeIndex, w);
    for (float h : l.history)
        EXPECT_EQ(h, 0.0f);
    int calls = 0;
    EXPECT_EQ(l.tick([&] {
        ++calls;
        return 0.5f;
    }),
              0.0f);
    EXPECT_EQ(calls, 1);
}

} // namespace
