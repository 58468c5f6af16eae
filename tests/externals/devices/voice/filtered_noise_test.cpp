// The filtered-noise oscillator block: its edges, damping and gain laws as
// written, the level for the rate, the band it passes, and a reset that
// clears the filters while the noise runs on. Noise runs use the fixed seed.
#include "externals/devices/voice/blocks/devices/pland/filtered_noise.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/fixed_seed.h"
#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kelmara::blocks::pland::FilteredNoiseOscillator;

struct FixedSeed {
    FixedSeed() { ++kelmara::dsp::FixedSeedSingleton::getInstance(); }
    ~FixedSeed() { --kelmara::dsp::FixedSeedSingleton::getInstance(); }
};

FilteredNoiseOscillator make(float rate, float f, float offset, float narrow)
{
    FilteredNoiseOscillator o(rate);
    o.setFrequency(f);
    o.setOffset(offset);
    o.setNarrow(narrow);
    return o;
}

TEST(FilteredNoise, edges_damping_and_gain_follow_the_settings)
{
    FixedSeed seed;
    const float rate = 44100;
    const auto g = [rate](float hz) { return kelmara::dsp::prewarp(hz * (1 / rate) * 6.2831855f); };
    const struct {
        float f, offset, narrow, upper, lower, damping, db;
    } rows[] = {
        {440, 0, 0, 7040, 20, 2, -9.48f},        // defaults: centre 110, six octaves up
        {440, 0.5f, 0, 22050, 20, 2, -9.48f},    // centre on the frequency
        {1000, 1, 0.75f, 4000, 4000, 2, 16},     // two octaves up, both edges at the centre
        {1000, 0.5f, 1, 1000, 1000, 1.0f / 12, -19},
        {0, 0.5f, 0.75f, 20, 20, 2, 16},         // the centre never goes below 20 Hz
        {20000, 1, 0.75f, 22050, 22050, 2, 16},  // nor above half the rate
        {1000, 0.5f, 0.375f, 8000, 125, 2, 28 * 0.4225f - 12},
    };
    for (const auto &r : rows) {
        const auto o = make(rate, r.f, r.offset, r.narrow);
        EXPECT_NEAR(o.lowpassStage.gain, g(r.upper), 2e-4 * g(r.upper)) << r.f << " " << r.narrow;
        EXPECT_NEAR(o.highpassStage.gain, g(r.lower), 2e-4 * g(r.lower)) << r.f << " " << r.narrow;
        EXPECT_NEAR(o.lowpassStage.damping, r.damping, 1e-6);
        EXPECT_NEAR(o.noiseGain, 1.5 * std::pow(10.0, r.db / 20), 2e-4 * o.noiseGain) << r.narrow;
        EXPECT_EQ(o.lowpassStage.lowpassMix, 1.0f);
        EXPECT_EQ(o.highpassStage.highpassMix, 1.0f);
        EXPECT_EQ(o.highpassStage.lowpassMix, 0.0f);
    }
    EXPECT_FLOAT_EQ(FilteredNoiseOscillator(44100).level, 1.5f);
    EXPECT_NEAR(FilteredNoiseOscillator(96000).level, 1.5 * std::sqrt(96000 / 44100.0), 1e-5);
    EXPECT_NEAR(FilteredNoiseOscillator(96000).level, 2.213, 1e-3);
}

// Power near f over the power in a reference band, by the DFT's bins.
double bandPower(const std::vector<double> &y, double lo, double hi, double rate)
{
    double p = 0;
    const double n = static_cast<double>(y.size());
    for (double f = lo; f <= hi; f += rate / n)
        p += std::norm(dsp_reference::dft(y, 2 * M_PI * f / rate));
    return p;
}

TEST(FilteredNoise, a_narrow_band_passes_its_centre)
{
    FixedSeed seed;
    for (float rate : {44100.0f, 96000.0f}) {
        auto o = make(rate, 2000, 0.5f, 1);
        for (int i = 0; i < 4000; ++i)
            o.tick();
        std::vector<double> y(8192);
        for (double &v : y)
            v = o.tick();
        const double centre = bandPower(y, 1900, 2100, rate);
        EXPECT_GT(centre, 30 * bandPower(y, 7800, 8200, rate)) << rate;
        EXPECT_GT(centre, 30 * bandPower(y, 400, 600, rate)) << rate;
    }
}

TEST(FilteredNoise, reset_clears_the_filters_and_the_noise_runs_on)
{
    FixedSeed seed;
    auto o = make(48000, 500, 0.5f, 0.9f);
    std::vector<float> start(200);
    for (float &v : start)
        v = o.tick();
    const auto noise = o.noise;
    o.reset();
    EXPECT_EQ(o.lowpassStage.s1, 0.0f);
    EXPECT_EQ(o.lowpassStage.s2, 0.0f);
    EXPECT_EQ(o.highpassStage.s1, 0.0f);
    EXPECT_EQ(o.highpassStage.s2, 0.0f);
    EXPECT_EQ(o.noise.x, noise.x);
    EXPECT_EQ(o.noise.y, noise.y);
    // The same filters from rest on the next noise: not the start again.
    auto fresh = make(48000, 500, 0.5f, 0.9f);
    fresh.noise = noise;
    bool repeats = true;
    for (size_t i = 0; i < start.size(); ++i) {
        const float v = o.tick();
        ASSERT_EQ(v, fresh.tick()) << i;
        repeats = repeats && v == start[i];
    }
    EXPECT_FALSE(repeats);
}

} // namespace
