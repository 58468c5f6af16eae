// The murk filter block and its pieces: the resonance map, the state-
// variable filter and the diode clipper against their prototypes, the
// drive gains and their glide, silence and reset.
#include "externals/devices/voice/blocks/devices/pland/murk.h"

#include "externals/dsp/fast_math.h"
#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

using namespace kelmara::blocks;
using kelmara::blocks::pland::Murk;
using cd = std::complex<double>;
constexpr double pi = std::numbers::pi;

TEST(murk_block, resonance_maps_to_two_dampings)
{
    // The resonance r is held to 0 to 0.9, then k = 4r / (3r + 1) gives the dampings 2 - 2k and 2
    // - k. For 0.5, k = 2 / 2.5 = 0.8, so they are 0.4 and 1.2. Row 1 repeats the result of 0.9,
    // and row -1 that of 0.
    const struct {
        float r, first, second;
    } rows[] = {{0, 2, 2}, {0.5f, 0.4f, 1.2f}, {0.9f, 0.054054f, 1.027027f}, {1, 0.054054f, 1.027027f}, {-1, 2, 2}};
    for (const auto &row : rows) {
        const auto d = detail::mapResonanceToCytomic(row.r);
        EXPECT_NEAR(d[0], row.first, 1e-6) << row.r;
        EXPECT_NEAR(d[1], row.second, 1e-6) << row.r;
    }
}

// Feeds one sample of the given height followed by zeros and divides the output by that height. A
// small height keeps a nonlinear block in its linear range while the result still reads as a unit
// impulse response. The block behind `tick` keeps its state, so it must be fresh.
std::vector<double> impulse_response(auto &&tick, size_t n, float height = 1.0f)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = tick(i == 0 ? height : 0.0f) / height;
    return y;
}

TEST(murk_block, the_filter_matches_its_prototypes)
{
    const double rate = 48000;
    const struct {
        float hz, resonance;
        int stages;
        float low, band, high;
    } rows[] = {{1000, 0, 0, 1, 0, 0}, {3000, 0.5f, 0, 1, 0, 0}, {500, 0.9f, 1, 1, 0, 0},
                {2000, 0.3f, 0, 0.5f, 0.25f, 1}, {8000, 0.7f, 1, 0, 1, 0}};
    // Each row builds a fresh filter, takes its impulse response and compares the DFT at six probe
    // frequencies with the analog transfer function evaluated at the warped frequency.
    for (const auto &r : rows) {
        MorphSvfFilter<float> f(static_cast<float>(rate), 20000.0f, 125663.71f / static_cast<float>(rate));
        f.setFrequency(r.hz);
        f.setResonance(r.resonance);
        f.stages = r.stages;
        f.lowpassMix = r.low;
        f.bandpassMix = r.band;
        f.highpassMix = r.high;
        // The 16384 samples, about a third of a second, let the least damped row ring out, so
        // cutting the response off there does not disturb the DFT.
        const auto y = impulse_response([&](float x) { return f.tick(x); }, 1 << 14);
        // The same clamp and map as in the resonance test, done in double, so the two dampings
        // below are 2 - 2k and 2 - k.
        const double a = std::min(std::max(static_cast<double>(r.resonance), 0.0), 0.9), k = 4 * a / (3 * a + 1);
        const double g = std::tan(pi * r.hz / rate);
        for (double probe : {100.0, 500.0, 1000.0, 2000.0, 5000.0, 12000.0}) {
            const double w = 2 * pi * probe / rate;
            // The bilinear transform puts the cutoff at s = j: when the probe equals the filter
            // frequency both tangents agree. For the 1000 Hz row with damping 2 this gives 1 /
            // (2j), a magnitude of 0.5.
            const cd s(0, std::tan(w / 2) / g);
            const auto mix = [&](double damping) {
                return (double(r.low) + double(r.band) * s + double(r.high) * s * s) / (s * s + damping * s + 1.0);
            };
            // Stage value 0 is a single section with the first damping. Stage value 1 runs two
            // sections in series, so their responses multiply, the second with the weaker
            // resonance.
            const cd want = r.stages == 0 ? mix(2 - 2 * k) : mix(2 - 2 * k) * mix(2 - k);
            const cd got = dsp_reference::dft(y, w);
            // The tolerance is absolute for responses up to 1 and relative above that, since a
            // resonant peak also scales the rounding error.
            EXPECT_LT(std::abs(got - want), 1e-3 * std::max(1.0, std::abs(want))) << r.hz << " " << probe;
        }
    }
    MorphSvfFilter<float> off(48000.0f, 20000.0f, 125663.71f / 48000.0f);
    // A stage value of 2 selects neither path, and the output is exactly zero.
    off.stages = 2;
    EXPECT_EQ(off.tick(1.0f), 0.0f);
    // The angle is held below Nyquist.
    off.setFrequency(30000.0f);
    // 30 kHz lies above the 24 kHz Nyquist limit of this rate. The angle stays at 3.1337388, just
    // under pi, because the tangent would otherwise pass its pole and change sign.
    EXPECT_EQ(off.gain, 2.0f * kelmara::dsp::prewarpedTangent(3.1337388f));
}

TEST(murk_block, the_clipper_is_an_rc_lowpass_for_small_signals)
{
    for (double rate : {44100.0, 96000.0}) {
        DiodeClipper<float> c(static_cast<float>(rate));
        const auto y = impulse_response([&](float x) { return c.tick(x); }, 1 << 14, 1e-3f);
        // K is R C times the sample rate, with R = 1000 and C = 3.3e-8. R C is 33 microseconds, a
        // corner near 4.8 kHz, and K is about 1.455 at 44.1 kHz. The impulse of 1e-3 is far too
        // small for the diodes to conduct noticeably.
        const double K = 1000 * 3.3e-8 * rate;
        for (double probe : {100.0, 1000.0, 4800.0, 15000.0}) {
            const double w = 2 * pi * probe / rate;
            // The capacitor by the trapezoidal rule: s = 2 fs (1 - z^-1) / (1 + z^-1).
            const cd z = std::polar(1.0, w), s = 2.0 * K * (1.0 - 1.0 / z) / (1.0 + 1.0 / z);
            const cd want = 1.0 / (1.0 + s);
            EXPECT_LT(std::abs(dsp_reference::dft(y, w) - want), 2e-3) << rate << " " << probe;
        }
    }
}

TEST(murk_block, the_clipper_holds_large_inputs_inside_its_limit)
{
    DiodeClipper<float> c(48000.0f);
    // The sine peaks at 10, far above what the diodes let through, so the bound is tested on both
    // signs and over the whole swing.
    for (int i = 0; i < 5000; ++i) {
        const float y = c.tick(10.0f * std::sin(0.01f * static_cast<float>(i)));
        ASSERT_LE(std::fabs(y), 0.7625831f) << i;
    }
    // Settled on a constant input, the resistor's current is the diodes':
    // (x - v) / R = 2 Is sinh(v / Vt).
    DiodeClipper<float> d(48000.0f);
    float v = 0;
    // 2000 samples are about 42 ms, long against the 33 microsecond time constant. The capacitor
    // then carries no current, which the balance below relies on.
    for (int i = 0; i < 2000; ++i)
        v = d.tick(0.6f);
    EXPECT_GT(v, 0.4f);
    EXPECT_LT(v, 0.6f);
    // For 0.6 the balance lies near v = 0.585: about 0.015 is lost across the resistor, and 2e-12
    // sinh(23.4) gives the same amount.
    EXPECT_NEAR(0.6 - v, 1000 * 2e-15 * std::sinh(v / 0.025), 1e-3);
}

TEST(murk_block, silence_gives_exact_zeros)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        Murk m(rate);
        m.setFrequency(2000);
        m.setResonance(0.8f);
        m.setDrive(0.5f);
        // The gains are still gliding during this loop, yet zero input must give exact zeros:
        // scaling zero may not produce an offset or a tiny residue.
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(m.tick(0.0f), 0.0f) << rate << " " << i;
        // The loud sine fills the filter and clipper states, so the silence after `reset` shows
        // that they were cleared and not merely never used.
        for (int i = 0; i < 1000; ++i)
            m.tick(0.8f * std::sin(0.03f * static_cast<float>(i)));
        m.reset();
        // Reset also ends the glide by putting the gains on their targets, so no ramp from the old
        // settings is left.
        EXPECT_EQ(m.inputGain, m.inputGainTarget);
        EXPECT_EQ(m.outputGain, m.outputGainTarget);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(m.tick(0.0f), 0.0f) << rate << " after reset " << i;
    }
}

TEST(murk_block, drive_sets_the_gain_targets_which_glide)
{
    // Both gains are linear in decibels over the drive d: the input is -15 + 18d and the output 24
    // - 14d. At 0.5 that gives -6 and 17 dB.
    const struct {
        float drive;
        double in_db, out_db;
    } rows[] = {{0, -15, 24}, {1, 3, 10}, {0.5f, -6, 17}};
    for (const auto &r : rows) {
        Murk m(48000.0f);
        m.setDrive(r.drive);
        EXPECT_NEAR(m.inputGainTarget, std::pow(10.0, r.in_db / 20), 1e-4 * std::pow(10.0, r.in_db / 20)) << r.drive;
        EXPECT_EQ(m.postFilterGainTarget, m.inputGainTarget);
        EXPECT_NEAR(m.outputGainTarget, std::pow(10.0, r.out_db / 20), 1e-4 * std::pow(10.0, r.out_db / 20)) << r.drive;
        // `setDrive` moves only the target; the gain itself stays at its starting value 1 until
        // the first tick.
        EXPECT_EQ(m.inputGain, 1.0f);
        m.tick(0.0f);
        // Each tick covers a fixed fraction of the remaining distance. The fraction is 1 - exp(-1
        // / 240), about 0.00416 at 48 kHz, which is a time constant of 5 ms.
        EXPECT_EQ(m.inputGain, 1.0f + (m.inputGainTarget - 1.0f) * m.smoothing);
        EXPECT_NEAR(m.smoothing, 1 - std::exp(-1 / (0.005 * 48000)), 1e-6);
    }
}

TEST(murk_block, a_closed_filter_decays_to_silence)
{
    Murk m(48000.0f);
    m.setFrequency(0);
    // Frequency 0 gives gain 0, so the input cannot move the filter's integrators, and `s2` must
    // still be exactly 0 after a second of sine.
    EXPECT_EQ(m.filter.gain, 0.0f);
    float y = 1;
    for (int i = 0; i < 48000; ++i)
        y = m.tick(std::sin(0.1f * static_cast<float>(i)));
    EXPECT_EQ(m.filter.s2, 0.0f);
    EXPECT_LT(std::fabs(y), 1e-4f);
}

} // namespace
