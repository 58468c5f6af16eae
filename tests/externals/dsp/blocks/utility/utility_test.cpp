// The channel utility: gains, polarity and channel modes, mid/side and mono,
// and its filters against the analog prototypes through the bilinear map.
#include "externals/dsp/blocks/utility/utility.h"

#include "externals/dsp/fast_math.h"
#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::utility;
using Mode = UtilityChannelMode;
using cd = std::complex<double>;

TEST(utility_block, output_gains_follow_the_balance)
{
    // The squares of the two gains sum to 2 at unit gain, so power stays constant as the balance
    // moves: at 0.5 they are 0.293 and 1.707. A centred balance must return the gain untouched,
    // without rounding, hence the exact rows.
    const struct {
        float gain, balance, left, right;
        bool exact;
    } rows[] = {
        {1.0f, 0.0f, 1.0f, 1.0f, true},
        {0.25f, 0.0f, 0.25f, 0.25f, true},
        {1.0f, 1.0f, 0.0f, 1.41421f, false},
        {0.5f, -1.0f, 0.5f * 1.41421f, 0.0f, false},
        {1.0f, 0.5f, 0.5411961f, 1.3065630f, false},
    };
    for (const auto &r : rows) {
        const Pair g = calculateOutputGains(r.gain, r.balance);
        if (r.exact) {
            EXPECT_EQ(g.left, r.left);
            EXPECT_EQ(g.right, r.right);
        } else {
            EXPECT_NEAR(g.left, r.left, 2e-5) << r.balance;
            EXPECT_NEAR(g.right, r.right, 2e-5) << r.balance;
        }
    }
}

TEST(utility_block, crossfeed_gains_give_mid_side_and_mono)
{
    // The pair returned is the direct gain, (mid + side) / 2, and the cross gain, (mid - side) /
    // 2. Mid alone gives 0.5 and 0.5, side alone 0.5 and -0.5.
    EXPECT_EQ(calculateCrossfeedGains({1.0f, 1.0f}, false), (Pair{1.0f, 0.0f}));
    EXPECT_EQ(calculateCrossfeedGains({1.0f, 0.0f}, false), (Pair{0.5f, 0.5f}));
    EXPECT_EQ(calculateCrossfeedGains({0.0f, 1.0f}, false), (Pair{0.5f, -0.5f}));
    // Mono overrides the mid and side gains: even with mid at 0 the result is the plain average of
    // both channels.
    EXPECT_EQ(calculateCrossfeedGains({0.0f, 1.0f}, true), (Pair{0.5f, 0.5f}));
}

TEST(utility_block, channel_modes_polarity_and_mid_side)
{
    // Mid is (0.6 + 0.2) / 2 = 0.4 and side is (0.6 - 0.2) / 2 = 0.2, which gives the wanted
    // values of the mid-only and side-only rows. Polarity acts on the inputs before the mode picks
    // a channel, so an inverted left shows up on both outputs in left mode. Mode value 4 gives
    // silence.
    const Pair x{0.6f, 0.2f};
    const struct {
        Mode mode;
        bool invertL, invertR;
        float mid, side;
        bool mono;
        Pair want;
    } rows[] = {
        {Mode::stereo, false, false, 1, 1, false, {0.6f, 0.2f}},
        {Mode::left, true, false, 1, 1, false, {-0.6f, -0.6f}},
        {Mode::right, false, true, 0, 0, false, {-0.2f, -0.2f}}, // skips mid/side
        {Mode::swap, false, false, 1, 1, false, {0.2f, 0.6f}},
        {Mode::stereo, false, true, 1, 1, false, {0.6f, -0.2f}},
        {Mode::stereo, false, false, 1, 0, false, {0.4f, 0.4f}},
        {Mode::stereo, false, false, 0, 1, false, {0.2f, -0.2f}},
        {Mode::stereo, false, false, 0, 1, true, {0.4f, 0.4f}},
        {static_cast<Mode>(4), false, false, 1, 1, false, {0.0f, 0.0f}},
    };
    for (const auto &r : rows) {
        Utility u(48000);
        u.setChannelMode(r.mode);
        u.setPhaseInvertL(r.invertL);
        u.setPhaseInvertR(r.invertR);
        u.setMidSideGains(r.mid, r.side, 0);
        u.setMono(r.mono);
        // Only the first tick is compared, so a gain set with 0 as its second argument must
        // already be in full effect there.
        u.setGain(0.5f, 0);
        const Pair y = u.tick(x);
        EXPECT_FLOAT_EQ(y.left, 0.5f * r.want.left) << int(r.mode) << r.mid << r.side;
        EXPECT_FLOAT_EQ(y.right, 0.5f * r.want.right) << int(r.mode) << r.mid << r.side;
    }
}

// Feeds one sample and then zeros, and records one output channel. The filter state stays in the
// object afterwards, so each response needs a newly made Utility.
std::vector<double> impulseResponse(Utility &u, Pair first, std::size_t n, bool right = false)
{
    std::vector<double> h(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Pair y = u.tick(i == 0 ? first : Pair{});
        h[i] = right ? y.right : y.left;
    }
    return h;
}

// H of the analog prototype at the bilinear image of omega for a cutoff fc.
template <typename F> cd analog(F prototype, double omega, double fc, double rate)
{
    // Dividing by the tangent at the cutoff normalises the axis: at the cutoff itself the quotient
    // is 1, so every prototype passed in has its corner at s = j.
    const double s = std::tan(omega / 2) / std::tan(std::numbers::pi * fc / rate);
    return prototype(cd(0, s));
}

TEST(utility_block, bass_mono_high_passes_the_side_at_third_order)
{
    // The cutoff is not set on the object, so this also pins the default of 120 Hz.
    const double rate = 48000, fc = 120;
    Utility u(static_cast<float>(rate));
    u.setBassMono(true);
    // Pure side in: the left output is the side filter's response.
    const auto h = impulseResponse(u, {1.0f, -1.0f}, 48000);
    // A first-order section times a second-order one, the third-order Butterworth high-pass. At s
    // = j the first has magnitude 0.707 and the second 1, so the corner sits at -3 dB.
    const auto third = [](cd s) { return s / (s + 1.0) * (s * s) / (s * s + s + 1.0); };
    for (const double f : {30.0, 80.0, 120.0, 200.0, 1000.0, 5000.0}) {
        const double w = 2 * std::numbers::pi * f / rate;
        // The difference is taken between complex values, so a phase error fails as well as a
        // magnitude error.
        EXPECT_NEAR(std::abs(dsp_reference::dft(h, w) - analog(third, w, fc, rate)), 0.0, 1e-3) << f;
    }
}

TEST(utility_block, audition_passes_the_low_band_third_order)
{
    const double rate = 44100, fc = 200;
    for (const bool bassMono : {false, true}) {
        Utility u(static_cast<float>(rate));
        u.setBassMonoFrequency(static_cast<float>(fc));
        u.setBassMono(bassMono);
        u.setBassMonoAudition(true);
        // The low-pass partner of the high-pass above, with the same denominators and a numerator
        // of 1.
        const auto third = [](cd s) { return 1.0 / (s + 1.0) / (s * s + s + 1.0); };
        // Mid in: both outputs are the mid low band.
        const auto h = impulseResponse(u, {1.0f, 1.0f}, 44100);
        // Side in: the low side band, or nothing with bass mono.
        Utility v(static_cast<float>(rate));
        // A second object with the same settings is used because the first still holds the tail of
        // the mid impulse.
        v.setBassMonoFrequency(static_cast<float>(fc));
        v.setBassMono(bassMono);
        v.setBassMonoAudition(true);
        const auto hs = impulseResponse(v, {1.0f, -1.0f}, 44100);
        for (const double f : {50.0, 200.0, 600.0, 3000.0}) {
            const double w = 2 * std::numbers::pi * f / rate;
            const cd want = analog(third, w, fc, rate);
            EXPECT_NEAR(std::abs(dsp_reference::dft(h, w) - want), 0.0, 1e-3) << f;
            EXPECT_NEAR(std::abs(dsp_reference::dft(hs, w) - (bassMono ? 0.0 : want)), 0.0, 1e-3) << f;
        }
    }
}

TEST(utility_block, the_dc_blocker_is_a_second_order_high_pass_at_five_hertz)
{
    const double rate = 48000;
    Utility u(static_cast<float>(rate));
    u.setDcFilter(true);
    // At a 5 Hz corner the time constant is about 32 ms, so four seconds let the tail die out
    // before the transform cuts it off.
    const auto h = impulseResponse(u, {1.0f, 1.0f}, 48000 * 4);
    // Both poles lie at s = -1, so the response at the corner is 0.5 (-6 dB) rather than the 0.707
    // of a Butterworth filter.
    const auto second = [](cd s) { return s * s / (s * s + 2.0 * s + 1.0); };
    for (const double f : {1.0, 5.0, 20.0, 1000.0}) {
        const double w = 2 * std::numbers::pi * f / rate;
        EXPECT_NEAR(std::abs(dsp_reference::dft(h, w) - analog(second, w, 5.0, rate)), 0.0, 2e-3) << f;
    }
    Utility steady(static_cast<float>(rate));
    steady.setDcFilter(true);
    // Only the last output is kept, after two seconds of constant input. The opposite signs make
    // the input pure side, so the offset must vanish in each channel and not just in their sum.
    Pair y;
    for (int i = 0; i < 48000 * 2; ++i)
        y = steady.tick({0.5f, -0.5f});
    EXPECT_NEAR(y.left, 0.0f, 1e-4);
    EXPECT_NEAR(y.right, 0.0f, 1e-4);
}

TEST(utility_block, bass_mono_centres_the_low_tone_and_keeps_the_high_one)
{
    const float rate = 48000;
    const struct {
        float hz;
        bool centred;
    } rows[] = {{40.0f, true}, {2000.0f, false}};
    for (const auto &r : rows) {
        // A tone in the left channel alone splits into equal mid and side. Where the side is
        // removed, both outputs carry the mid and the energy ratio nears 1; where it passes, mid
        // minus side cancels on the right and the ratio nears 0.
        Utility u(rate);
        u.setBassMono(true);
        double left = 0, right = 0;
        for (int i = 0; i < 48000; ++i) {
            const float x = std::sin(2 * std::numbers::pi_v<float> * r.hz * float(i) / rate);
            const Pair y = u.tick({x, 0.0f});
            // The first half second is left out so that the settling of the filters does not
            // count. Summing energy makes the comparison independent of small phase differences
            // between the channels.
            if (i > 24000) {
                left += y.left * y.left;
                right += y.right * y.right;
            }
        }
        if (r.centred) {
            EXPECT_NEAR(right / left, 1.0, 0.1) << r.hz;
        } else {
            EXPECT_LT(right / left, 0.01) << r.hz;
        }
    }
}

TEST(utility_block, mute_is_silent_and_holds_every_state)
{
    // Both objects see the same first 500 samples, and then only one is ticked while muted. If
    // those 100 muted ticks moved any filter state, the outputs from sample 500 on would no longer
    // match bit for bit.
    Utility muted(48000), plain(48000);
    for (Utility *u : {&muted, &plain}) {
        u->setBassMono(true);
        u->setDcFilter(true);
    }
    const auto input = [](int i) { return Pair{std::sin(0.01f * i), 0.3f * std::cos(0.02f * i)}; };
    for (int i = 0; i < 500; ++i) {
        muted.tick(input(i));
        plain.tick(input(i));
    }
    muted.setMute(true);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(muted.tick(input(i)), Pair{});
    muted.setMute(false);
    for (int i = 500; i < 600; ++i)
        ASSERT_EQ(muted.tick(input(i)), plain.tick(input(i))) << i;
}

TEST(utility_block, setters_clear_the_filters_as_they_switch)
{
    // Builds an object whose filters hold the history of 1000 samples, so that state left
    // uncleared shows in the next tick.
    const auto settled = [] {
        auto u = std::make_unique<Utility>(48000.0f);
        u->setBassMono(true);
        u->setDcFilter(true);
        for (int i = 0; i < 1000; ++i)
            u->tick({std::sin(0.01f * i), 0.0f});
        return u;
    };
    // The same settings with no history, as the reference for a full reset.
    const auto fresh = [] {
        auto u = std::make_unique<Utility>(48000.0f);
        u->setBassMono(true);
        u->setDcFilter(true);
        return u;
    };
    const Pair probe{0.2f, -0.1f};
    {
        auto u = settled();
        u->reset();
        EXPECT_EQ(u->tick(probe), fresh()->tick(probe));
    }
    {
        // Off and on again: the bands start from zero, the DC state is kept.
        auto u = settled(), w = settled();
        u->setBassMono(false);
        u->setBassMono(true);
        u->setDcFilter(false);
        u->setDcFilter(true);
        w->reset();
        EXPECT_EQ(u->tick(probe), w->tick(probe));
    }
    {
        auto u = settled();
        u->setGain(0.5f, 0);
        u->setBalance(0.5f, 0);
        u->reset();
        // The pair is read without a tick in between, so after a reset the gains must already
        // stand at their targets.
        EXPECT_EQ(u->outputGainPair(), calculateOutputGains(0.5f, 0.5f));
    }
}

TEST(utility_block, the_bass_mono_coefficient_is_the_prewarped_tangent)
{
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        Utility u(rate);
        u.setBassMonoFrequency(500.0f);
        // The two checks together fix the scale: the helper takes the full angle 2 pi f / rate and
        // gives the tangent of half of it. At 44100 the coefficient is about 0.07127. The second
        // check bounds the helper's own error against the standard tangent.
        EXPECT_FLOAT_EQ(u.bassMonoCoefficient(),
                        2.0f * kelmara::dsp::prewarpedTangent(6.2831855f * 500.0f / rate));
        EXPECT_NEAR(u.bassMonoCoefficient(), 2 * std::tan(std::numbers::pi * 500 / rate), 1e-5);
    }
}

} // namespace
