// The look-ahead stage against computations of its own: the look-ahead
// table, exact peaks of plain test signals, and a four-times windowed-sinc
// interpolation of the true peak.
#include "externals/dsp/blocks/limiter/limiter_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::limiter;
using LA = LimiterLookahead;

// Template flags of tick, as the tests below use them: linked channels, release to unity, true
// peak, automatic release. Here only release to unity is on, so each channel is limited with
// whatever linkAmount holds.
Pair run(LimiterStage &s, const Pair &x) { return s.tick<false, true, false, false>(x); }

TEST(limiter_stage, look_ahead_lengths_follow_the_table)
{
    // In these rows the length is a power of two and roughly holds its time: short_ is 64 samples
    // at 44100 (1.45 ms) and 128 at 96000 (1.33 ms). At 192000 medium and long_ both give 512.
    const struct {
        LA selector;
        float rate;
        std::uint64_t l;
    } rows[] = {
        {LA::short_, 44100, 64},   {LA::medium, 48000, 128},  {LA::long_, 48000, 256}, {LA::short_, 80000, 64},
        {LA::short_, 96000, 128},  {LA::long_, 96000, 512},   {LA::medium, 160000, 256},
        {LA::short_, 192000, 256}, {LA::medium, 192000, 512}, {LA::long_, 192000, 512},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(detail::computeStageLatencyInSamples(r.selector, r.rate), r.l) << r.rate;
        LimiterStage s(r.rate);
        s.setLookahead(r.selector);
        EXPECT_EQ(s.lookahead, r.l);
        EXPECT_EQ(s.audioDelay, r.l);
        EXPECT_EQ(s.window, r.l);
        // True peak delays the audio by 6 more samples but leaves the peak window alone, so the
        // two lengths must be kept as separate fields.
        s.setTruePeak(true);
        EXPECT_EQ(s.audioDelay, r.l + 6);
        EXPECT_EQ(s.window, r.l);
    }
}

TEST(limiter_stage, coefficients_are_one_pole_times)
{
    // A time of 0.1 s at 48000 is 4800 samples, which gives about 0.000208 per sample. A time of
    // zero must give exactly 1, a jump to the target in one sample.
    EXPECT_FLOAT_EQ(detail::stageCoefficient(0.1f, 48000), 1.0f - std::exp(-1.0f / 4800.0f));
    EXPECT_EQ(detail::stageCoefficient(0.0f, 48000), 1.0f);
    LimiterStage s(48000);
    EXPECT_FLOAT_EQ(s.releaseCoefficient, 1.0f - std::exp(-1.0f / 4800.0f));
}

TEST(limiter_stage, an_impulse_is_brought_to_the_threshold_as_it_leaves)
{
    // The look-ahead length differs with the rate, so the positions below are computed from the
    // stage's own value instead of a fixed 128.
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        LimiterStage s(rate);
        s.threshold = {0.5f, 0.5f};
        const std::uint64_t l = s.lookahead;
        std::vector<float> out, gain;
        for (std::uint64_t i = 0; i < 4 * l; ++i) {
            out.push_back(run(s, i == 10 ? Pair{1.0f, 1.0f} : Pair{}).left);
            gain.push_back(s.appliedGain[0]);
        }
        // The gain must start to fall on the very tick the impulse enters, l samples before it
        // leaves. That head start is what lets it reach 0.5 in time.
        EXPECT_EQ(gain[9], 1.0f);
        EXPECT_LT(gain[10], 1.0f);
        EXPECT_NEAR(out[10 + l], 0.5f, 5e-6) << rate;
        // The comparison is of two truths: the output is exactly zero everywhere except at index
        // 10 + l, so neither a second copy nor a smeared edge can pass.
        for (std::uint64_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i] == 0.0f, i != 10 + l) << i;
    }
}

TEST(limiter_stage, quiet_input_comes_back_delayed_and_unchanged)
{
    for (const bool truePeak : {false, true}) {
        LimiterStage s(48000);
        s.setTruePeak(truePeak);
        std::vector<Pair> in, out;
        // Both channels stay under the threshold, so the gain has to remain exactly 1 and the
        // samples can be compared for equality, without a tolerance.
        for (int i = 0; i < 1000; ++i) {
            in.push_back({0.3f * std::sin(0.01f * i), -0.2f});
            out.push_back(truePeak ? s.tick<true, true, true, true>(in.back()) : s.tick<true, true, false, true>(in.back()));
        }
        const std::uint64_t d = s.audioDelay;
        EXPECT_EQ(d, truePeak ? 134u : 128u);
        for (std::uint64_t i = 0; i < in.size(); ++i) {
            // The first d outputs come from the empty delay line and must be silence.
            const Pair want = i < d ? Pair{} : in[i - d];
            ASSERT_EQ(out[i].left, want.left) << i;
            ASSERT_EQ(out[i].right, want.right) << i;
        }
    }
}

TEST(limiter_stage, the_link_amount_decides_what_the_quiet_channel_hears)
{
    // Left is at 1.0 and right at 0.1 against a threshold of 0.5, so right needs no reduction of
    // its own. Whatever lowers it comes through the link: none at 0, some at 0.5. The last row
    // takes the separate linked routine.
    const struct {
        bool linked;
        float link;
        bool rightReduced;
    } rows[] = {{false, 0.0f, false}, {false, 0.5f, true}, {true, 1.0f, true}};
    for (const auto &r : rows) {
        LimiterStage s(48000);
        s.threshold = {0.5f, 0.5f};
        s.linkAmount = r.link;
        Pair y;
        for (int i = 0; i < 2000; ++i)
            y = r.linked ? s.tick<true, true, false, false>({1.0f, 0.1f}) : run(s, {1.0f, 0.1f});
        EXPECT_NEAR(y.left, 0.5f, 1e-5) << r.link;
        if (r.rightReduced)
            EXPECT_LT(y.right, 0.099f) << r.link;
        else
            EXPECT_EQ(y.right, 0.1f) << r.link;
    }
}

TEST(limiter_stage, a_new_look_ahead_restarts_the_gain_and_keeps_the_audio)
{
    // Both stages get the same input; only s has its look-ahead set, so any difference comes from
    // that call.
    LimiterStage s(48000), t(48000);
    for (auto *st : {&s, &t})
        st->threshold = {0.5f, 0.5f};
    for (int i = 0; i < 300; ++i) {
        run(s, {1.0f, 1.0f});
        run(t, {1.0f, 1.0f});
    }
    s.setLookahead(LA::medium); // the same length: nothing happens
    // Fifty quiet frames must stay fewer than the 64 of the shorter look-ahead. The last check
    // then reads frame 350 - 64 = 286, which is still among the 300 loud ones.
    for (int i = 0; i < 50; ++i) {
        const Pair a = run(s, {0.2f, 0.2f}), b = run(t, {0.2f, 0.2f});
        ASSERT_EQ(a.left, b.left) << i;
    }
    s.setLookahead(LA::short_);
    EXPECT_EQ(s.appliedGain[0], 1.0f);
    EXPECT_EQ(s.audioDelay, 64u);
    // The frame 64 back is still the loud input, now let through at gain 1.
    EXPECT_EQ(run(s, {0.0f, 0.0f}).left, 1.0f);
}

// A four-times interpolation of x by a long Hann-windowed sinc, in double.
double oversampledPeak(const std::vector<double> &x, std::size_t from)
{
    const int half = 64;
    double peak = 0;
    // The start must be at least 64, because x[n + k] reaches 64 samples back and the index is
    // unsigned. The upper bound keeps the same reach inside x.
    for (std::size_t n = from; n + half < x.size(); ++n)
        for (int phase = 0; phase < 4; ++phase) {
            const double t = n + phase / 4.0;
            double v = 0;
            for (int k = -half; k <= half; ++k) {
                const double a = t - double(n + k);
                // On a sample itself (phase 0, k 0) the quotient would be 0/0, so its limit 1 is
                // used.
                const double sinc = a == 0 ? 1 : std::sin(std::numbers::pi * a) / (std::numbers::pi * a);
                // Dividing by half + 1 puts the window's zero at 65, beyond the farthest distance
                // used, 64 + 0.75.
                const double w = 0.5 + 0.5 * std::cos(std::numbers::pi * a / (half + 1));
                v += x[n + k] * sinc * w;
            }
            peak = std::max(peak, std::fabs(v));
        }
    return peak;
}

TEST(limiter_stage, the_true_peak_is_within_a_tenth_of_a_decibel_of_an_oversampled_reference)
{
    // The ratios are cycles per sample. At 0.25 with a phase of pi/4 each sample has magnitude 0.9
    // * 0.707 = 0.636, while the wave between them reaches 0.9.
    for (const double ratio : {0.245, 0.25, 0.23}) {
        std::vector<double> x(3000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = 0.9 * std::sin(2 * std::numbers::pi * ratio * double(i) + std::numbers::pi / 4);
        LimiterStage s(48000);
        double detected = 0, samplePeak = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // A peak between samples depends on earlier input, so the calls run in order from
            // sample 0, though results count only after the onset has passed.
            const Pair p = s.getAbsolutePeak(Pair(static_cast<float>(x[i])));
            if (i > 200) {
                detected = std::max(detected, double(p.left));
                samplePeak = std::max(samplePeak, std::fabs(x[i]));
            }
        }
        const double reference = oversampledPeak(x, 200);
        // The reference is itself checked against the known amplitude before the stage is judged
        // by it. A tenth of a decibel is about 1.2 percent, so detection must land near 0.89 to
        // 0.91.
        EXPECT_NEAR(reference, 0.9, 0.01) << ratio;
        EXPECT_LT(std::fabs(20 * std::log10(detected / reference)), 0.1) << ratio;
        if (ratio == 0.25) {
            EXPECT_LT(samplePeak, 0.7) << "the samples miss the peak";
        }
    }
}

TEST(limiter_stage, release_to_unity_follows_the_release_time)
{
    LimiterStage s(48000);
    s.threshold = {0.5f, 0.5f};
    s.releaseCoefficient = detail::stageCoefficient(0.1f, 48000);
    for (int i = 0; i < 1000; ++i)
        run(s, {1.0f, 1.0f});
    // The peak leaves the window after 128 samples, the averages follow.
    std::vector<float> gain;
    for (int i = 0; i < 10000; ++i) {
        run(s, {0.0f, 0.0f});
        gain.push_back(s.appliedGain[0]);
    }
    // With silent input the gain may pause but never fall back, including while the loud peak is
    // still in the window.
    for (std::size_t i = 1; i < gain.size(); ++i)
        ASSERT_GE(gain[i], gain[i - 1]) << i;
    // One time constant after the window and the averages: 1 - 0.5/e.
    EXPECT_NEAR(gain[128 + 64 + 4800], 1.0f - 0.5f * std::exp(-1.0f), 0.01f);
}

TEST(limiter_stage, automatic_release_recovers_deep_reduction_fast)
{
    const auto recovery = [](bool automatic) {
        LimiterStage s(48000);
        s.threshold = {0.25f, 0.25f};
        s.releaseCoefficient = detail::stageCoefficient(1.0f, 48000);
        for (int i = 0; i < 1000; ++i)
            automatic ? s.tick<true, true, false, true>({1.0f, 1.0f}) : s.tick<true, true, false, false>({1.0f, 1.0f});
        int n = 0;
        // The count limit ends the loop after one second. With the plain 1 s release the gain is
        // then about 1 - 0.75/e = 0.72, still under 0.85, so that run returns 48000.
        while (s.appliedGain[0] < 0.85f && n < 48000) {
            automatic ? s.tick<true, true, false, true>({}) : s.tick<true, true, false, false>({});
            ++n;
        }
        return n;
    };
    EXPECT_LT(recovery(true), 48000 * 0.02);
    EXPECT_GT(recovery(false), 48000 * 0.5);
}

TEST(limiter_stage, two_speed_release_settles_on_the_target)
{
    LimiterStage s(48000);
    s.threshold = {0.5f, 0.5f};
    Pair y;
    // The second flag is off here, which selects the two-speed release. Two seconds per level let
    // it settle: first at a gain of 0.5, then back at unity for the quiet input.
    for (int i = 0; i < 96000; ++i)
        y = s.tick<true, false, false, true>({1.0f, 1.0f});
    EXPECT_NEAR(y.left, 0.5f, 1e-4);
    for (int i = 0; i < 96000; ++i)
        y = s.tick<true, false, false, true>({0.1f, 0.1f});
    EXPECT_NEAR(y.left, 0.1f, 1e-4);
}

TEST(limiter_stage, reset_clears_the_delayed_audio)
{
    LimiterStage s(48000);
    // These 50 frames are still inside the 128-sample delay. Without the reset they would come out
    // at i = 78 to 127 below, which the 200 silent ticks cover.
    for (int i = 0; i < 50; ++i)
        run(s, {0.2f, 0.2f});
    s.reset();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(run(s, {}).left, 0.0f) << i;
}

} // namespace
