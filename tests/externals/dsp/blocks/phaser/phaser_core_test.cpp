// The all-pass cascade: its response against the analog all-pass through
// the bilinear map, the solved feedback against the loop iterated to
// convergence, its limits, and the states it keeps and clears.
#include "externals/dsp/blocks/phaser/phaser_core.h"

#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::phaser;
using cd = std::complex<double>;
constexpr double pi = std::numbers::pi;
constexpr float rate = 48000.0f;

// 1 + A(z)^n, A the analog all-pass (s^2 - s/Q + 1)/(s^2 + s/Q + 1) at
// the prewarped centre, through s = (z - 1)/(z + 1) / tan(pi f0 / fs).
cd phaserResponse(double f, double f0, double q, int n)
{
    const cd z = std::polar(1.0, 2 * pi * f / rate);
    const cd s = (z - 1.0) / (z + 1.0) / std::tan(pi * f0 / rate);
    const cd a = (s * s - s / q + 1.0) / (s * s + s / q + 1.0);
    return 1.0 + std::pow(a, n);
}

// Lane 0 of the core's output for a cosine at f, settled, as a phasor.
cd measured(PhaserCore &core, double f, const Vec4 &fm = Vec4(0.0f), const Vec4 &qm = Vec4(0.0f))
{
    const int settle = 24000, length = 4800; // whole periods of every f used
    std::vector<double> y;
    for (int i = 0; i < settle + length; ++i) {
        const float x = static_cast<float>(std::cos(2 * pi * f * i / rate));
        const float out = core.tick(Vec4(x), fm, qm)[0];
        if (i >= settle)
            y.push_back(out);
    }
    const cd d = dsp_reference::dft(y, 2 * pi * f / rate) * (2.0 / length);
    return d * std::polar(1.0, 2 * pi * f * settle / rate);
}

PhaserCore wetCore(std::uint64_t n, float center, float q)
{
    PhaserCore core(rate);
    core.setAllpassNumber(n);
    core.setCenterFrequency(Vec4(center));
    core.setQ(Vec4(q));
    core.invertWetSignal(false);
    return core;
}

TEST(phaser_core, starts_with_eight_stages_and_a_silent_wet_path)
{
    PhaserCore core(rate);
    EXPECT_EQ(core.allpassNumber(), 8u);
    // Wet sign 0 and no feedback: the output is the input.
    for (float x : {0.5f, -0.25f, 0.125f})
        EXPECT_EQ(core.tick(Vec4(x), Vec4(0.0f), Vec4(0.0f))[0], x);
}

TEST(phaser_core, no_stages_gives_the_loop_of_the_input_alone)
{
    const struct {
        float feedback;
        bool invert;
        float expected; // for x = 0.5
    } rows[] = {{0.0f, false, 1.0f}, {0.5f, false, 2.0f}, {0.5f, true, 0.0f}, {0.75f, false, 4.0f}};
    for (const auto &r : rows) {
        PhaserCore core(rate);
        core.setAllpassNumber(0);
        core.setFeedback(Vec4(r.feedback));
        core.invertWetSignal(r.invert);
        EXPECT_FLOAT_EQ(core.tick(Vec4(0.5f), Vec4(0.0f), Vec4(0.0f))[1], r.expected) << r.feedback;
    }
}

TEST(phaser_core, response_follows_the_analog_all_pass_cascade)
{
    const struct {
        std::uint64_t n;
        float center, q;
        float fm, qm; // octaves
        double fEffective, qEffective;
    } rows[] = {
        {1, 1000, 0.5f, 0, 0, 1000, 0.5},   {4, 1000, 0.5f, 0, 0, 1000, 0.5},
        {8, 2000, 2.0f, 0, 0, 2000, 2.0},   {3, 500, 0.1f, 0, 0, 500, 0.1},
        {4, 1000, 0.5f, 1, 0, 2000, 0.5},   {4, 1000, 0.5f, -1, 0, 500, 0.5},
        {2, 1000, 0.5f, 0, 1, 1000, 1.0},   {42, 3000, 0.7f, 0, 0, 3000, 0.7},
        {2, 1000, 0.001f, 0, 0, 1000, 0.01}, {2, 1000, 0.5f, 0, -8, 1000, 0.01},
    };
    for (const auto &r : rows)
        for (double f : {100.0, 500.0, 1000.0, 2000.0, 5000.0, 12000.0}) {
            PhaserCore core = wetCore(r.n, r.center, r.q);
            const cd got = measured(core, f, Vec4(r.fm), Vec4(r.qm));
            const cd want = phaserResponse(f, r.fEffective, r.qEffective, static_cast<int>(r.n));
            EXPECT_NEAR(std::abs(got - want), 0.0, 2e-3) << r.n << " stages at " << f << " Hz, centre " << r.center;
        }
}

TEST(phaser_core, one_stage_cancels_at_its_centre)
{
    PhaserCore core = wetCore(1, 1000, 0.5f);
    EXPECT_LT(std::abs(measured(core, 1000)), 1e-3);
}

TEST(phaser_core, centre_is_held_below_nyquist)
{
    PhaserCore a = wetCore(4, 24000, 0.5f), b = wetCore(4, 40000, 0.5f), c = wetCore(4, 1000, 0.5f);
    for (int i = 0; i < 2000; ++i) {
        const Vec4 x(static_cast<float>(std::sin(0.3 * i)));
        const float ya = a.tick(x, Vec4(0.0f), Vec4(0.0f))[0];
        ASSERT_EQ(ya, b.tick(x, Vec4(0.0f), Vec4(0.0f))[0]) << i;
        // 1000 Hz pushed up six octaves is held at the same limit.
        ASSERT_EQ(ya, c.tick(x, Vec4(6.0f), Vec4(0.0f))[0]) << i;
        ASSERT_TRUE(std::isfinite(ya));
    }
}

// One stage of the trapezoidal all-pass in double, updating its states.
double stage(double g, double k, double &s1, double &s2, double u)
{
    const double G = g / (1 + g * (g + k));
    const double hg = (u - s2 - (g + k) * s1) * G, bg = (g * (u - s2) + s1) * G;
    const double band = s1 + hg;
    s1 += 2 * hg;
    s2 += 2 * bg;
    return u - 2 * k * band;
}

TEST(phaser_core, feedback_solves_the_loop_within_the_sample)
{
    for (const bool invert : {false, true})
        for (const float feedback : {0.3f, 0.9f}) {
            const int n = 4;
            PhaserCore core = wetCore(n, 800, 0.5f);
            core.setFeedback(Vec4(feedback));
            core.invertWetSignal(invert);
            const double sign = invert ? -1 : 1, fb = feedback * sign;
            const double g = std::tan(pi * 800 / rate), k = 2;
            std::vector<double> s1(n), s2(n);
            const auto cascade = [&](double e, std::vector<double> &a, std::vector<double> &b) {
                for (int j = 0; j < n; ++j)
                    e = stage(g, k, a[j], b[j], e);
                return e;
            };
            for (int i = 0; i < 3000; ++i) {
                const float x = static_cast<float>(0.5 * std::sin(0.05 * i) + 0.2 * std::sin(0.31 * i));
                // e = x + fb cascade(e), iterated on copies of the states.
                double e = x;
                for (int it = 0; it < 2000; ++it) {
                    std::vector<double> a = s1, b = s2;
                    const double next = x + fb * cascade(e, a, b);
                    if (std::abs(next - e) < 1e-14)
                        break;
                    e = next;
                }
                const double want = sign * cascade(e, s1, s2) + e;
                ASSERT_NEAR(core.tick(Vec4(x), Vec4(0.0f), Vec4(0.0f))[0], want, 2e-4 * (1 + std::abs(want)))
                    << i << " feedback " << fb;
            }
        }
}

TEST(phaser_core, stages_past_the_count_keep_their_states)
{
    PhaserCore core = wetCore(8, 1000, 0.5f);
    for (int i = 0; i < 100; ++i)
        core.tick(Vec4(std::sin(0.1f * i)), Vec4(0.0f), Vec4(0.0f));
    std::vector<PhaserCore::Stage> kept(8);
    for (int j = 0; j < 8; ++j)
        kept[j] = core.stage(j);
    core.setAllpassNumber(2);
    for (int i = 0; i < 100; ++i)
        core.tick(Vec4(std::sin(0.2f * i)), Vec4(0.0f), Vec4(0.0f));
    EXPECT_NE(core.stage(0).s1[0], kept[0].s1[0]);
    for (int j = 2; j < 8; ++j) {
        EXPECT_EQ(core.stage(j).s1[0], kept[j].s1[0]) << j;
        EXPECT_EQ(core.stage(j).s2[0], kept[j].s2[0]) << j;
    }
}

TEST(phaser_core, reset_and_a_new_rate_clear_all_stages)
{
    for (const bool newRate : {false, true}) {
        PhaserCore core = wetCore(42, 1000, 0.5f);
        core.setFeedback(Vec4(0.5f));
        for (int i = 0; i < 200; ++i)
            core.tick(Vec4(std::sin(0.1f * i)), Vec4(0.0f), Vec4(0.0f));
        core.setAllpassNumber(3);
        if (newRate)
            core.setSampleRate(44100.0f);
        else
            core.reset();
        for (std::size_t j = 0; j < PhaserCore::maxStages; ++j)
            for (int lane = 0; lane < 4; ++lane) {
                EXPECT_EQ(core.stage(j).s1[lane], 0.0f) << j;
                EXPECT_EQ(core.stage(j).s2[lane], 0.0f) << j;
            }
        EXPECT_EQ(core.tick(Vec4(0.0f), Vec4(0.0f), Vec4(0.0f))[0], 0.0f);
    }
}

TEST(phaser_core, full_feedback_near_0_hz_stays_finite)
{
    // With feedback 1 and the centre pushed towards 0 Hz every stage's
    // direct gain rounds to 1 and the loop has no solution: the cascade
    // must not turn infinite, and it must sound again once the centre is back.
    PhaserCore core = wetCore(4, 1000, 0.5f);
    core.setFeedback(Vec4(1.0f));
    for (int i = 0; i < 2000; ++i) {
        const Vec4 y = core.tick(Vec4(0.5f * std::sin(0.01f * i)), Vec4(i < 1000 ? -40.0f : 0.0f), Vec4(0.0f));
        ASSERT_TRUE(std::isfinite(y[0])) << i;
    }
    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(std::isfinite(core.stage(j).s1[0]) && std::isfinite(core.stage(j).s2[0])) << j;
}

} // namespace
