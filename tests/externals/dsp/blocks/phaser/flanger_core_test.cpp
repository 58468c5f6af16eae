// The modulated delay: its line, whole and fractional reads against a
// Catmull-Rom cubic written here, its limits, and the loop's sign.
#include "externals/dsp/blocks/phaser/flanger_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::phaser;
// Drives the delay core sample by sample and compares it with values worked out beside it:
// histories of past inputs for the reads, a second core for the modulation and a recurrence in
// double for the loop. A delay of d returns the input of d + 1 ticks ago, and the output is that
// read plus the signal entering the line. The expected values therefore carry the extra sample,
// and runs meant to reach the longest delay last 15000 ticks, more than the 14401 it takes to be
// heard.
constexpr float rate = 48000.0f;

// The cubic through p1 (t = 0) and p2 (t = 1), the tangents from p0 and p3.
double catmullRom(double p0, double p1, double p2, double p3, double t)
{
    // At t = 0 only 2 * p1 is left and at t = 1 the terms sum to 2 * p2, so the factor 0.5 makes
    // the curve meet both inner points.
    return 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                  (3 * (p1 - p2) + p3 - p0) * t * t * t);
}

// Frequency and offset differ by lane, so a read taken from the wrong lane cannot match.
float signal(int i, int lane) { return static_cast<float>(std::sin(0.013 * i * (lane + 1)) + 0.1 * lane); }

TEST(flanger_core, line_holds_three_tenths_of_a_second_and_three_frames)
{
    // The cubic at a delay n touches ages n - 1 to n + 2. At 48000 Hz the maximum is 14400, whose
    // oldest age is 14402; ages 0 to 14402 make 14403 frames.
    const struct {
        float rate;
        std::uint64_t length;
        float maximum;
    } rows[] = {{48000, 14403, 14400}, {44100, 13233, 13230}, {96000, 28803, 28800}};
    for (const auto &r : rows) {
        FlangerCore core(r.rate);
        EXPECT_EQ(core.delayLine().size(), r.length) << r.rate;
        EXPECT_FLOAT_EQ(core.maximumDelayInSamples()[2], r.maximum) << r.rate;
    }
}

TEST(flanger_core, a_whole_delay_reads_the_input_one_sample_further_back)
{
    for (const float d : {1.0f, 5.0f, 100.0f, 14400.0f}) {
        FlangerCore core(rate);
        core.setDelayTimeInSamples(Vec4(d));
        std::vector<float> x;
        // 15000 ticks also run past the 14403 frames of the line, so the longest delay is checked
        // across the wrap.
        for (int i = 0; i < 15000; ++i) {
            x.push_back(signal(i, 0));
            const float y = core.tick(Vec4(x.back()), Vec4(0.0f))[0];
            const int back = i - static_cast<int>(d) - 1;
            // Feedback 0: the output is the read plus the input, in float.
            ASSERT_EQ(y, back >= 0 ? x[static_cast<std::size_t>(back)] + x.back() : x.back()) << d << " at " << i;
        }
    }
}

TEST(flanger_core, fractional_delays_read_a_catmull_rom_cubic_per_lane)
{
    FlangerCore core(rate);
    // 1.5 is the tightest case: its cubic starts at age 0, the newest stored input. A delay below
    // 1 would need an age that does not exist yet.
    const Vec4 d(10.3f, 37.75f, 1.5f, 200.125f);
    core.setDelayTimeInSamples(d);
    std::vector<std::vector<double>> x(4);
    for (int i = 0; i < 1000; ++i) {
        const Vec4 in(signal(i, 0), signal(i, 1), signal(i, 2), signal(i, 3));
        const Vec4 out = core.tick(in, Vec4(0.0f));
        for (int lane = 0; lane < 4; ++lane) {
            x[lane].push_back(in[lane]);
            // Age a: the input of a + 1 samples ago, 0 before the start.
            const auto at = [&](int a) {
                const int j = i - a - 1;
                return j >= 0 ? x[lane][static_cast<std::size_t>(j)] : 0.0;
            };
            const int n = static_cast<int>(d[lane]);
            const double t = d[lane] - n;
            // For 10.3, n is 10 and t about 0.3, so the four points are the inputs of 10, 11, 12
            // and 13 samples ago.
            const double want = catmullRom(at(n - 1), at(n), at(n + 1), at(n + 2), t);
            ASSERT_NEAR(out[lane] - in[lane], want, 2e-6) << lane << " at " << i;
        }
    }
}

TEST(flanger_core, modulation_scales_the_delay_within_its_limits)
{
    // The delay is multiplied by 2 to the power m, then held between 1 and the maximum: 20 at -1
    // gives 10, 4 at -3 gives 0.5 and is raised to 1, and 100 at 10 gives 102400 and is cut to the
    // maximum.
    const struct {
        float delay, m, sameAs; // 0: the maximum
    } rows[] = {
        {20.0f, -1.0f, 10.0f}, {10.0f, 1.0f, 20.0f},   {4.0f, -3.0f, 1.0f},
        {0.25f, 0.0f, 1.0f},   {20000.0f, 0.0f, 0.0f}, {100.0f, 10.0f, 0.0f},
    };
    for (const auto &r : rows) {
        FlangerCore a(rate), b(rate);
        a.setDelayTimeInSamples(Vec4(r.delay));
        b.setDelayTimeInSamples(r.sameAs > 0 ? Vec4(r.sameAs) : b.maximumDelayInSamples());
        for (int i = 0; i < 15000; ++i) {
            const Vec4 x(signal(i, 1));
            ASSERT_EQ(a.tick(x, Vec4(r.m))[0], b.tick(x, Vec4(0.0f))[0]) << r.delay << " by " << r.m << " at " << i;
        }
    }
}

TEST(flanger_core, feedback_and_sign_act_on_both_the_output_and_the_loop)
{
    const int d = 9;
    for (const bool invert : {false, true})
        for (const float feedback : {0.0f, 0.5f, 1.0f}) {
            FlangerCore core(rate);
            core.setDelayTimeInSamples(Vec4(static_cast<float>(d)));
            core.setFeedback(Vec4(feedback));
            core.invertWetSignal(invert);
            const double s = invert ? -1 : 1;
            // w is the signal written into the line. With d = 9 it returns after 10 samples: for
            // feedback 0.5 and no inversion, tick 10 has y = 1, w = 0.5 and an output of 1.5;
            // inverted, w = -0.5 and the output is -1.5.
            std::vector<double> w;
            for (int i = 0; i < 2000; ++i) {
                const double x = i == 0 ? 1.0 : 0.0;
                const double y = i - d - 1 >= 0 ? w[static_cast<std::size_t>(i - d - 1)] : 0.0;
                w.push_back(x + y * feedback * s);
                const float out = core.tick(Vec4(static_cast<float>(x)), Vec4(0.0f))[3];
                ASSERT_NEAR(out, s * y + w.back(), 1e-6) << feedback << " at " << i;
            }
            // Full feedback: the impulse comes round undiminished.
            if (feedback == 1.0f) {
                EXPECT_EQ(std::abs(w[static_cast<std::size_t>(150 * (d + 1))]), 1.0);
            }
        }
}

TEST(flanger_core, reset_and_a_new_rate_clear_the_line)
{
    // The rate passed is the one already in use, so setting it must clear the line even when the
    // value does not change.
    for (const bool newRate : {false, true}) {
        FlangerCore core(rate);
        core.setDelayTimeInSamples(Vec4(3.0f));
        for (int i = 0; i < 100; ++i)
            core.tick(Vec4(1.0f), Vec4(0.0f));
        if (newRate)
            core.setSampleRate(rate);
        else
            core.reset();
        // A delay of 3 reads four samples back, so the first four ticks would return the old ones
        // if the line had kept them.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(core.tick(Vec4(0.0f), Vec4(0.0f))[0], 0.0f) << i;
    }
}

} // namespace
