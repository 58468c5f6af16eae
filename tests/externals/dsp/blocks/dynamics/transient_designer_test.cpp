// The transient designer: coefficients against closed forms, the gain it
// applies to a switched tone against the figures its law gives, and the
// limits that hold for any amount.
#include "externals/dsp/blocks/dynamics/transient_designer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Designer = kelmara::blocks::TransientDesigner<double>;

double coefficient(double t, double fs) { return 1 - std::exp(-1 / (t * fs)); }

// The gain in dB the designer applies at each sample of a 1 kHz tone of
// amplitude 1 in both inputs from sample 0 to `off`, measured where the
// input is large enough to read it.
struct GainTrace {
    std::vector<double> gainDb;
};
GainTrace run(Designer &d, size_t n, size_t off)
{
    GainTrace r;
    double last = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = i < off ? std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 48000) : 0.0;
        // Silence is measured on a unit probe: the gain is a factor.
        const double probe = std::fabs(x) > 0.2 ? x : 1.0;
        const double y = d.tick(probe, x);
        last = 20 * std::log10(std::fabs(y / probe));
        r.gainDb.push_back(last);
    }
    return r;
}

TEST(TransientDesigner, coefficients_follow_the_time_constants_at_48_khz)
{
    const Designer d(48000.0f);
    const struct {
        double got, time;
    } rows[] = {{d.fastAttackCoeff, 0.000011}, {d.slowAttackCoeff, 0.00955}, {d.envelopeReleaseCoeff, 0.0956},
                {d.levelAttackCoeff, 0.00061},  {d.levelReleaseCoeff, 0.088}};
    for (const auto &r : rows)
        EXPECT_NEAR(r.got, coefficient(r.time, 48000), 1e-5 + 1e-4 * coefficient(r.time, 48000)) << r.time;
    EXPECT_NEAR(d.fastAttackCoeff, 0.8495, 1e-4);
    EXPECT_DOUBLE_EQ(d.attackSmootherScale, M_PI * 1000 / 48000);
    // The high-pass: unity at Nyquist, a zero at DC.
    EXPECT_DOUBLE_EQ(d.highPassB0, -d.highPassB1);
    const double x = 2 * std::tan(M_PI * 2.1 / 48000);
    EXPECT_NEAR(d.highPassA1, (x - 2) / (x + 2), 1e-9);
}

TEST(TransientDesigner, no_amounts_pass_the_input_exactly)
{
    Designer d(44100.0f);
    for (int i = 0; i < 5000; ++i) {
        const double x = std::sin(0.01 * i) * (i % 300 < 20 ? 1.0 : 0.1);
        ASSERT_EQ(d.tick(x, x * 3), x) << i;
    }
}

TEST(TransientDesigner, an_attack_on_a_switched_tone_peaks_at_the_ceiling_and_fades)
{
    Designer d(48000.0f);
    d.attack = 1;
    const GainTrace r = run(d, 48000 / 5, ~size_t{});
    double peak = -1e9;
    size_t at = 0;
    for (size_t i = 0; i < r.gainDb.size(); ++i)
        if (r.gainDb[i] > peak)
            peak = r.gainDb[i], at = i;
    EXPECT_LE(peak, 15.376 + 1e-3);
    EXPECT_GT(peak, 15.0);
    EXPECT_LT(at, 48u * 8);
    EXPECT_NEAR(r.gainDb[48 * 50], 1.7, 0.6);
    EXPECT_LT(r.gainDb[48 * 100], 0.05);
}

TEST(TransientDesigner, sustain_holds_after_the_tone_stops)
{
    Designer d(48000.0f);
    d.sustain = 1;
    const size_t off = 48000 / 2;
    const GainTrace r = run(d, off + 48 * 250, off);
    EXPECT_NEAR(r.gainDb[off - 48 * 100], 0.19, 0.1);
    EXPECT_NEAR(r.gainDb[off + 48 * 50], 16, 4);
    EXPECT_NEAR(r.gainDb[off + 48 * 200], 36, 6);
}

TEST(TransientDesigner, any_amount_keeps_the_gain_between_minus_200_and_60_db_and_nan_gives_silence)
{
    for (double amount : {1e6, -1e6}) {
        Designer d(48000.0f);
        d.sustain = amount;
        d.attack = amount;
        const GainTrace r = run(d, 48000 / 2, 48000 / 4);
        for (double g : r.gainDb) {
            ASSERT_LE(g, 60.0 + 1e-3);
            ASSERT_GE(g, -200.0 - 1e-3);
        }
    }
    Designer d(48000.0f);
    d.attack = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(d.tick(0.5, std::sin(0.1 * i)), 0.0);
}

TEST(TransientDesigner, a_new_rate_changes_the_constants_and_keeps_the_state)
{
    Designer d(44100.0f);
    d.sustain = 1;
    for (int i = 0; i < 1000; ++i)
        d.tick(1.0, std::sin(0.1 * i));
    const Designer before = d;
    d.setSampleRate(96000.0f);
    EXPECT_EQ(d.fastEnvelope, before.fastEnvelope);
    EXPECT_EQ(d.sustainSmootherState, before.sustainSmootherState);
    EXPECT_EQ(d.highPassState, before.highPassState);
    EXPECT_EQ(d.sustain, 1.0);
    EXPECT_EQ(d.sampleRate, 96000.0);
    // The fast exponential's error is relative to 1: it shows in full here.
    EXPECT_NEAR(d.levelReleaseCoeff, coefficient(0.088, 96000), 5e-6);
}

} // namespace
