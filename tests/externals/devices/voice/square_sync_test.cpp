// The square sync block: the default square against the band-limited
// steps written out, its aliasing, the offsets, the caps, the master's
// sync, the standing case and reset.
#include "externals/devices/voice/blocks/devices/pland/square_sync.h"
#include "tests/externals/devices/voice/voice_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using kelmara::blocks::pland::SquareSyncOscillator;

SquareSyncOscillator make(float rate, float f, double first, double second)
{
    SquareSyncOscillator o(rate);
    o.setFrequency(f);
    o.setFirst(first);
    o.setSecond(second);
    return o;
}

// With both offsets at 0 the two squares run in step, so their mean is one square and a single
// reference phase serves for both.
TEST(SquareSyncOscillator, defaults_are_the_band_limited_square_on_a_slow_sweep)
{
    for (const float rate : {32000.0f, 44100.0f, 96000.0f}) {
        SquareSyncOscillator o = make(rate, 440.0f, 0.0, 0.0);
        for (int n = 0; n < 40000; ++n) {
            const float f = 50.0f + 3000.0f * static_cast<float>(n) / 40000.0f;
            o.setFrequency(f);
            const float p = o.phase1;
            ASSERT_EQ(o.phase2, p);
            const double dt = f / rate;
            // The terms after an edge use the previous phase and this step.
            double after = o.previousPhase1 + dt;
            after = after >= 1 ? after - 1 : after;
            const float y = o.tick();
            // A fresh square has no edge behind its first sample.
            const double want = n == 0 ? 1.0 : voice_reference::bandLimitedSquare(p, dt, after);
            ASSERT_NEAR(y, want, 5e-4) << rate << " " << n << " " << p;
            // A changing step moves the edge behind a little.
            ASSERT_LE(std::fabs(y), 1.001f);
        }
    }
}

TEST(SquareSyncOscillator, aliases_far_less_than_a_naive_square_of_the_same_phase)
{
    // The frequency gives 93 whole periods, so the energy off the multiples of bin 93 is aliasing.
    // The step is constant here, and the output has to stay within 1 without the margin the sweep
    // needs.
    const std::size_t n = 4096, k0 = 93;
    SquareSyncOscillator o = make(44100.0f, 44100.0f * k0 / n, 0.0, 0.0);
    std::vector<double> limited(n), naive(n);
    for (std::size_t i = 0; i < n; ++i) {
        naive[i] = voice_reference::naiveSquare(o.phase1);
        limited[i] = o.tick();
        ASSERT_LE(std::fabs(limited[i]), 1.0);
    }
    const double ours = voice_reference::nonHarmonicEnergy(limited, k0);
    const double plain = voice_reference::nonHarmonicEnergy(naive, k0);
    EXPECT_LT(ours, 0.1 * plain) << ours << " " << plain;
}

// The law is v * v / 2000 in Hz: a setting of 1000 gives 500 Hz and 500 gives 125 Hz.
TEST(SquareSyncOscillator, offsets_are_the_square_of_the_setting_over_2000)
{
    const float rate = 48000.0f;
    const struct {
        double v, hz;
    } rows[] = {{2000, 2000}, {1000, 500}, {500, 125}, {0, 0}};
    for (const auto &r : rows) {
        SquareSyncOscillator o = make(rate, 0.0f, r.v, r.v);
        EXPECT_FLOAT_EQ(o.extraIncrement1, static_cast<float>(r.hz / rate)) << r.v;
        EXPECT_FLOAT_EQ(o.extraIncrement2, static_cast<float>(r.hz / rate)) << r.v;
    }
    // No master: square 1 runs at its offset, square 2 at both.
    SquareSyncOscillator o = make(rate, 0.0f, 1000.0, 500.0);
    float p1 = 0.0f, p2 = 0.0f;
    for (int n = 0; n < 1000; ++n) {
        o.tick();
        p1 += o.extraIncrement1;
        p1 = p1 >= 1.0f ? p1 - 1.0f : p1;
        // The second offset adds to the first, so square 2 runs at 125 + 500 = 625 Hz. Rounding
        // depends on the order of the sums, hence the tolerance on phase2 below.
        p2 += o.extraIncrement2 + o.extraIncrement1;
        p2 = p2 >= 1.0f ? p2 - 1.0f : p2;
        ASSERT_EQ(o.phase1, p1) << n;
        ASSERT_NEAR(o.phase2, p2, 1e-5) << n;
        ASSERT_EQ(o.masterPhase, 0.0f);
    }
    // A 500 Hz square when both squares sound it.
    SquareSyncOscillator s = make(rate, 0.0f, 1000.0, 0.0);
    std::vector<double> y(48000);
    for (double &v : y)
        v = s.tick();
    EXPECT_NEAR(voice_reference::amplitudeAt(y, 500, rate), 4 / std::numbers::pi,
                0.02);
}

// The cap is the smaller of 12543.85 Hz over the rate and 0.5: at 20000 the quotient is 0.627, so
// 0.5 applies.
TEST(SquareSyncOscillator, increments_stop_at_note_127_or_half_the_rate)
{
    const struct {
        float rate, cap;
    } rows[] = {{96000.0f, 12543.85f / 96000.0f}, {44100.0f, 12543.85f / 44100.0f}, {20000.0f, 0.5f}};
    for (const auto &r : rows) {
        SquareSyncOscillator o = make(r.rate, 20500.0f, 2000.0, 2000.0);
        EXPECT_EQ(o.zezIncrement, r.cap);
        o.reset();
        o.tick();
        EXPECT_EQ(o.masterPhase, r.cap) << r.rate;
        // The offset of 2000 Hz comes on top of a master already at the cap, so the sum has to be
        // held too.
        EXPECT_LE(o.phase1, r.cap);
    }
}

TEST(SquareSyncOscillator, the_masters_wrap_restarts_both_squares)
{
    SquareSyncOscillator o = make(44100.0f, 220.0f, 1000.0, 700.0);
    // The sums are formed in this order because the phases below are compared for equality. The
    // settings give 500 and 245 Hz, so the squares run at 720 and 965 Hz under a 220 Hz master.
    const float i0 = o.fundamentalIncrement, i1 = i0 + o.extraIncrement1, i2 = o.extraIncrement2 + i1;
    int syncs = 0;
    for (int n = 0; n < 44100; ++n) {
        const float before = o.masterPhase;
        o.tick();
        if (o.masterPhase < before) {
            ++syncs;
            // What the master has gone past its wrap, over its increment, is the part of a sample
            // since the sync: 0.001 / 0.004989 is about 0.2. Each square restarts from 0 at that
            // moment and has moved on by that part of its own step.
            const float r = o.masterPhase / i0;
            ASSERT_EQ(o.phase1, r * i1) << n;
            ASSERT_EQ(o.phase2, r * i2) << n;
        }
    }
    EXPECT_NEAR(syncs, 220, 1);
}

TEST(SquareSyncOscillator, a_sync_before_the_half_cycle_makes_no_edge)
{
    SquareSyncOscillator o = make(1000.0f, 150.0f, 0.0, 0.0);
    // The step is 0.15, so the master wraps two thirds into this sample, when the squares are at
    // about 0.2. They are still in their high half and restart high, so there is no jump to
    // correct and the output is exactly 1.
    o.masterPhase = 0.9f;
    o.phase1 = o.phase2 = 0.1f;
    o.previousPhase1 = o.previousPhase2 = 0.0f;
    EXPECT_EQ(o.tick(), 1.0f);
    EXPECT_LT(o.syncPhase1, 0.5f);
}

TEST(SquareSyncOscillator, standing_still_gives_the_mean_of_the_naive_squares)
{
    SquareSyncOscillator o = make(44100.0f, 300.0f, 900.0, 1300.0);
    for (int n = 0; n < 1234; ++n)
        o.tick();
    o.setFrequency(0.0f);
    o.setFirst(0.0);
    o.setSecond(0.0);
    const double want = 0.5 * (voice_reference::naiveSquare(o.phase1) + voice_reference::naiveSquare(o.phase2));
    // This sample goes unchecked: the terms after an edge use the previous phase, which can still
    // differ from the current one until the block has stood still for a tick.
    o.tick();
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(o.tick(), want) << n;
    o.reset();
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(o.tick(), 1.0f);
}

TEST(SquareSyncOscillator, reset_restarts_both_squares_high)
{
    SquareSyncOscillator o = make(48000.0f, 440.0f, 300.0, 800.0);
    for (int n = 0; n < 321; ++n)
        o.tick();
    o.reset();
    EXPECT_EQ(o.masterPhase, 0.0f);
    EXPECT_EQ(o.phase1, 0.0f);
    EXPECT_EQ(o.phase2, 0.0f);
    EXPECT_EQ(o.previousPhase1, 0.0f);
    EXPECT_EQ(o.previousPhase2, 0.0f);
    EXPECT_EQ(o.syncPhase1, 1.0f);
    EXPECT_EQ(o.syncPhase2, 1.0f);
    // No edge lies behind the first sample after reset, so it is exactly 1 with no correction. The
    // fresh block is ticked once below to draw level with this one.
    EXPECT_EQ(o.tick(), 1.0f);
    SquareSyncOscillator fresh = make(48000.0f, 440.0f, 300.0, 800.0);
    fresh.tick();
    for (int n = 0; n < 500; ++n)
        ASSERT_EQ(o.tick(), fresh.tick()) << n;
}

} // namespace
