// The echo's lines and their read model: sizes, clear, the two ways of
// following a delay time, speed offsets and the limits of the valid region.
#include "externals/dsp/blocks/echo/echo_delay_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Line = kelmara::blocks::echo::EchoDelayLine<float>;
using Pair = Line::Pair;

// One tick of the owner: read, then write x on both sides.
Pair step(Line &l, float x, Pair speed = {0.0f, 0.0f})
{
    // The read comes before the write, so a sample written on one tick is first within reach on
    // the next. A delay of D samples thus returns what was written D ticks ago.
    const Pair y = l.tickRead(speed);
    l.write({x, x});
    return y;
}

// The fields are set directly and resetModulation() follows, so the heads start at the given time.
// Without it a changed time would still be gliding or fading while a test takes its readings.
std::unique_ptr<Line> line(float fs, float seconds, bool repitch)
{
    auto l = std::make_unique<Line>(fs);
    l->delayTimes = {seconds, seconds};
    l->repitch = repitch;
    l->resetModulation();
    return l;
}

TEST(echo_delay_line, sizes_its_lines_and_histories_for_eight_seconds)
{
    for (const float fs : {44100.0f, 48000.0f, 1000.5f}) {
        Line l(fs);
        // The cast drops any fraction. At 1000.5 Hz eight seconds are 8004 samples, so the line
        // holds 8008 entries and a history 8006.
        const auto n = static_cast<std::uint64_t>(8.0f * fs);
        EXPECT_EQ(l.lineSize, n + 4);
        EXPECT_EQ(l.lines.left.size(), n + 4);
        EXPECT_EQ(l.lines.right.size(), n + 4);
        for (const auto *h : {&l.repitchHead.histories, &l.fadeHeads[0].histories, &l.fadeHeads[1].histories})
            for (const auto &history : *h)
                EXPECT_EQ(history.size(), n + 2);
        EXPECT_EQ(l.validCount, 4u);
        EXPECT_TRUE(l.repitch);
        EXPECT_EQ(l.delayTimes.left, 0.5f);
        // The library's fast exponential is coarse near 1: a few per cent high.
        const float c = static_cast<float>(1.0 - std::exp(-1.0 / (0.4 * static_cast<double>(fs))));
        EXPECT_NEAR(l.smoothingCoefficient.left, c, 0.03f * c);
        EXPECT_EQ(l.smoothingCoefficient.right, l.smoothingCoefficient.left);
        EXPECT_EQ(l.smoothed.left, 0.5f * fs);
        EXPECT_EQ(l.repitchHead.filledLength, 2u);
        EXPECT_EQ(l.repitchHead.readStates[0].count, 1u);
        // The sum is a speed in units where 2^32 stands for one whole delay, cut to an integer. At
        // 48 kHz it is 2^32 / 24000 = 178956.97, stored as 178956. The lost 0.97 makes the head
        // need about 24000.13 ticks to cover the delay.
        EXPECT_EQ(l.repitchHead.readStates[0].sum, static_cast<std::int64_t>(4294967296.0f / (0.5f * fs)));
        EXPECT_EQ(l.fadeHeads[1].readStates[1].sum, 4294967296LL);
    }
}

TEST(echo_delay_line, reads_half_a_second_back_in_both_modes)
{
    // A slow sine: the repitch head's truncated speed puts it 0.13 sample late.
    const auto x = [](int n) { return static_cast<float>(std::sin(0.001 * n)); };
    for (const bool repitch : {false, true}) {
        auto l = line(48000.0f, 0.5f, repitch);
        for (int n = 0; n < 30000; ++n) {
            const Pair y = step(*l, x(n));
            if (n >= 24000) {
                // The sine moves by at most 0.001 a sample, so 0.13 sample late costs up to
                // 1.3e-4, inside the 2e-4 allowed. The crossfade head lands on whole entries and
                // gets the tighter limit.
                ASSERT_NEAR(y.left, x(n - 24000), repitch ? 2e-4 : 1e-6) << n << " repitch " << repitch;
                ASSERT_EQ(y.left, y.right);
            } else if (n < 23990) {
                // Ticks 23990 to 23999 fall under neither check, which leaves room for a read that
                // blends neighbouring entries near the first sample.
                ASSERT_EQ(y.left, 0.0f) << n;
            }
        }
    }
}

TEST(echo_delay_line, a_speed_offset_of_minus_one_doubles_the_delay_and_plus_one_halves_it)
{
    for (const bool repitch : {false, true})
        for (const float offset : {-1.0f, 1.0f}) {
            auto l = line(48000.0f, 0.1f, repitch);
            // The impulse goes in long after the start, when even the doubled delay of 9600
            // samples has run through. The 12000 ticks from there on leave room for that echo to
            // arrive.
            const int start = 30000;
            int peakAt = -1;
            float peak = 0;
            for (int n = 0; n < start + 12000; ++n) {
                const Pair y = step(*l, n == start ? 1.0f : 0.0f, {offset, offset});
                if (std::fabs(y.left) > peak) {
                    peak = std::fabs(y.left);
                    peakAt = n - start;
                }
            }
            // The offset counts in octaves of speed: -1 halves the speed and turns 4800 samples
            // into 9600, +1 doubles it and gives 2400. If nothing is heard, peakAt stays at -1 and
            // the check fails.
            EXPECT_EQ(peakAt, offset < 0 ? 9600 : 2400) << "repitch " << repitch << " offset " << offset;
            if (!repitch) {
                // The crossfade head reads the impulse from one whole entry at full height. The
                // repitch head may spread it over neighbours, so its peak height is left open.
                EXPECT_EQ(peak, 1.0f);
            }
        }
}

TEST(echo_delay_line, with_repitch_a_new_time_glides_by_a_plain_one_pole)
{
    auto l = line(48000.0f, 0.5f, true);
    for (int n = 0; n < 30000; ++n)
        step(*l, 0.0f);
    l->delayTimes = {0.25f, 0.25f};
    // The reference uses the line's own coefficient, so this comparison tests the shape of the
    // glide and not the accuracy of the exponential.
    const double c = l->smoothingCoefficient.left;
    double want = 24000;
    for (int n = 0; n < 19200; ++n) {
        step(*l, 0.0f);
        want += (12000 - want) * c;
    }
    // e^-1 of the jump is left after 0.4 s.
    EXPECT_NEAR(l->smoothed.left, want, 5.0);
    // Here the ideal e^-1 is the measure, and 0.02 takes up the coarse coefficient: one that is 3
    // per cent high leaves about 0.357 of the jump in place of 0.368.
    EXPECT_NEAR((l->smoothed.left - 12000.0f) / 12000.0f, std::exp(-1.0), 0.02);
}

TEST(echo_delay_line, without_repitch_a_new_time_is_a_25_ms_straight_crossfade)
{
    // A ramp: each head reads n minus its delay exactly, so the output shows the weight.
    auto l = line(48000.0f, 0.1f, false);
    // The counter lives outside both loops because the ramp must run on without a break when the
    // delay time changes.
    int n = 0;
    for (; n < 6000; ++n)
        ASSERT_EQ(step(*l, static_cast<float>(n)).left, n >= 4800 ? static_cast<float>(n - 4800) : 0.0f) << n;
    l->delayTimes = {0.05f, 0.05f};
    std::vector<double> weights;
    for (int k = 0; k < 4000; ++k, ++n) {
        const float y = step(*l, static_cast<float>(n)).left;
        // With weight w on the new head the output is (1 - w)(n - 4800) + w(n - 2400). Taking away
        // n - 4800 leaves 2400w.
        weights.push_back((y - (n - 4800)) / 2400.0);
    }
    // The fade need not begin on the tick of the change, so its first step is searched for. It may
    // start up to 1200 ticks later, which is 25 ms at 48 kHz.
    std::size_t first = 0;
    while (first < weights.size() && weights[first] < 1e-6)
        ++first;
    EXPECT_LE(first, 1200u);
    // A fade of 1200 samples climbs in 1199 equal steps. The first nonzero weight is already
    // 1/1199, so the weight reaches 1 at first + 1198 and the next loop can demand a full 1.
    for (std::size_t k = first; k < first + 1199; ++k)
        ASSERT_NEAR(weights[k] - (k == first ? 0.0 : weights[k - 1]), 1.0 / 1199.0, 1e-4) << k;
    for (std::size_t k = first + 1199; k < weights.size(); ++k)
        ASSERT_NEAR(weights[k], 1.0, 1e-6) << k;
}

TEST(echo_delay_line, after_clear_it_is_silent_until_new_input_has_travelled)
{
    for (const bool repitch : {false, true}) {
        auto l = line(48000.0f, 0.01f, repitch);
        for (int n = 0; n < 5000; ++n)
            step(*l, 0.7f);
        // The line is full of 0.7 at this point, so an entry that outlived the clear would show at
        // once in the ticks below.
        l->clear();
        EXPECT_EQ(l->validCount, 4u);
        // The repitch head sits a fraction past 479 samples and touches the first one.
        for (int k = 0; k < 480; ++k)
            ASSERT_NEAR(step(*l, 1.0f).left, 0.0f, k == 479 && repitch ? 1e-3f : 0.0f) << k << " repitch " << repitch;
        // The 480 ticks above were the whole delay of 0.01 s, so this one meets the first 1.0
        // written after the clear.
        EXPECT_NEAR(step(*l, 1.0f).left, 1.0f, repitch ? 0.2f : 0.0f);
    }
}

TEST(echo_delay_line, no_delay_reaches_past_the_line)
{
    auto l = line(1000.0f, 10.0f, false);
    // 9000 ticks are more than the 8004 entries, so the valid count has reached its ceiling and
    // stays there.
    for (int n = 0; n < 9000; ++n)
        step(*l, 0.0f);
    EXPECT_EQ(l->validCount, l->lineSize);
    // The impulse of tick 0 has age 0 on tick 1, because the read comes first. Heard on tick 8002
    // it has age 8001, which is the line's 8004 less three.
    int heard = -1;
    for (int k = 0; k < 12000 && heard < 0; ++k)
        if (step(*l, k == 0 ? 1.0f : 0.0f).left != 0.0f)
            heard = k;
    // The head stops three entries short of the line's 8,004.
    EXPECT_EQ(heard, 8002);
}

TEST(echo_delay_line, below_80_hz_the_heads_switch_without_a_crossfade)
{
    // 25 ms are 1.5 samples at 60 Hz and two samples at 80 Hz. A fade that climbs by one over its
    // length less one has no step to take when it is a single sample long.
    auto l = line(60.0f, 0.5f, false);
    for (int k = 0; k < 6; ++k) {
        step(*l, 1.0f);
        EXPECT_EQ(l->fadeRemaining, 0u);
        // The position is 0 or 1 here, the number of the slot being heard, and no value in
        // between.
        EXPECT_EQ(l->fadePosition, static_cast<float>(l->activeSlot));
    }
}

} // namespace
