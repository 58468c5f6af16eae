// The spectral resonator block: its construction, setters and gain
// compensation, the latency-matched dry path, the limiter, reset, and the
// resonance at the harmonics of the fundamental, measured by a double DFT.
#include "externals/dsp/blocks/morvex/morvex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/externals/dsp/reference.h"

using namespace kelmara::blocks::morvex;
using Pair = Morvex::Pair;

namespace {

constexpr float rate = 48000.0f;
constexpr double pi = 3.141592653589793;

std::unique_ptr<Morvex> block() { return std::make_unique<Morvex>(rate); }

// The device's settings on a block: one voice, the given fundamental and decay.
std::unique_ptr<Morvex> resonator(float hz, float decay)
{
    auto m = block();
    m->setPitchMode(PitchModes::Fixed);
    m->setMonoPolyMode(MonoPolyModes::Mono);
    m->setUnison(1);
    m->setFrequencyHz(hz);
    m->leftProcessor->decayTime = m->rightProcessor->decayTime = decay;
    m->leftProcessor->updateDecayTimes();
    m->rightProcessor->updateDecayTimes();
    return m;
}

std::vector<double> noise(std::size_t n, unsigned seed, double level)
{
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-level, level);
    std::vector<double> x(n);
    for (double &v : x)
        v = u(g);
    return x;
}

// The magnitude of a Hann-windowed stretch of x at f Hz.
double level(const std::vector<double> &x, std::size_t from, std::size_t n, double hz)
{
    std::vector<double> w(x.begin() + from, x.begin() + from + n);
    for (std::size_t i = 0; i < n; ++i)
        w[i] *= 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n));
    return std::abs(dsp_reference::dft(w, 2 * pi * hz / rate)) / double(n);
}

} // namespace

TEST(Morvex, is_built_wet_with_a_limiter_at_0_dB_and_unity_gains)
{
    auto m = block();
    EXPECT_EQ(m->dryGain, 0.0f);
    EXPECT_EQ(m->wetGain, 1.0f);
    EXPECT_EQ(m->inputGain, 1.0f);
    EXPECT_EQ(m->inputSend, 1.0f);
    EXPECT_EQ(m->dryDelay.size(), 1536u);
    EXPECT_EQ(m->limiter.threshold.left, 0.0f);
    EXPECT_EQ(m->limiter.slope.right, 1e-6f);
    EXPECT_EQ(m->limiter.attackTime.left, 0.001f);
    EXPECT_EQ(m->limiter.releaseTime.right, 0.25f);
    EXPECT_EQ(m->limiter.makeUpGain.left, 1.0f);
    EXPECT_EQ(m->limiter.sampleRate.left, rate);
    EXPECT_EQ(m->leftProcessor, &m->stft.processor.left);
    EXPECT_FALSE(m->leftProcessor->rightChannel);
    EXPECT_TRUE(m->rightProcessor->rightChannel);
    EXPECT_EQ(m->leftProcessor->fundamentalHz, 110.0f);
    EXPECT_EQ(m->leftProcessor->decayTime, 0.0f);
}

TEST(Morvex, setters_reach_both_processors_with_their_compensations)
{
    auto m = block();
    m->setShift(12.0f);
    EXPECT_NEAR(m->leftProcessor->readRatio[0], 0.5f, 1e-5);
    EXPECT_NEAR(m->rightProcessor->readRatio[3], 0.5f, 1e-5);
    EXPECT_NEAR(m->inputGain, 0.70710678f, 1e-5);
    m->setShift(0.0f);
    m->setUnison(4);
    EXPECT_FLOAT_EQ(m->inputGain, 0.5f);
    EXPECT_EQ(m->rightProcessor->bank.activeCount, 256u);
    m->setUnison(1);
    m->setPartialStretch(1.0f);
    EXPECT_FLOAT_EQ(m->inputGain, std::sqrt(2.001f));
    EXPECT_EQ(m->leftProcessor->stretch[0], 1.0f);
    EXPECT_TRUE(m->rightProcessor->ratioFlag);
    m->setUnisonAmount(1.0f);
    EXPECT_NEAR(m->leftProcessor->unisonCoefficient[0], 1 - std::exp2(1.0 / 12), 1e-5);
    m->setPitchModAmount(12.0f);
    EXPECT_NEAR(m->rightProcessor->bank.partials[5].pitchModDepth[2], 1.0f, 1e-4);
    m->setNumHarmonics(3.0f);
    EXPECT_EQ(m->leftProcessor->bank.partials[0].harmonicLimit[1], 3.0f);
    // The limit silences lanes; the layout keeps every lane.
    EXPECT_EQ(m->leftProcessor->bank.activeCount, 64u);
    EXPECT_TRUE(m->leftProcessor->bank.partials[0].active);
    EXPECT_FALSE(m->leftProcessor->bank.partials[1].active);
    m->setFrequencyHz(300.0f);
    EXPECT_EQ(m->rightProcessor->fundamentalHz, 300.0f);
    EXPECT_TRUE(m->leftProcessor->fundamentalFlag);
    m->setHighFreqDamp(0.5f);
    EXPECT_EQ(m->leftProcessor->highFreqDamp[0], 0.5f);
    m->setModMode(ModulationModes::Granular);
    EXPECT_EQ(m->rightProcessor->modMode, ModulationModes::Granular);
    m->setModRate(1.0f);
    EXPECT_EQ(m->leftProcessor->bank.partials[9].chorus.rate[0], 1.0f);
}

TEST(Morvex, mixes_at_equal_power)
{
    auto m = block();
    m->setDryWet(0.5f);
    EXPECT_NEAR(m->dryGain, 0.7071f, 1e-4);
    EXPECT_NEAR(m->wetGain, 0.7071f, 1e-4);
    m->setDryWet(0.0f);
    EXPECT_EQ(m->dryGain, 1.0f);
    EXPECT_EQ(m->wetGain, 0.0f);
    m->setDryWet(1.0f);
    EXPECT_EQ(m->dryGain, 0.0f);
    EXPECT_EQ(m->wetGain, 1.0f);
}

TEST(Morvex, with_no_mix_gives_the_input_1536_samples_late)
{
    auto m = resonator(440.0f, 0.5f);
    m->setDryWet(0.0f);
    const auto l = noise(5000, 1, 0.5), r = noise(5000, 2, 0.5);
    for (std::size_t i = 0; i < l.size(); ++i) {
        const Pair y = m->tick({float(l[i]), float(r[i])});
        ASSERT_EQ(y.left, i < 1536 ? 0.0f : float(l[i - 1536])) << i;
        ASSERT_EQ(y.right, i < 1536 ? 0.0f : float(r[i - 1536])) << i;
    }
}

TEST(Morvex, rings_at_the_harmonics_of_its_fundamental)
{
    auto m = resonator(440.0f, 0.5f);
    const std::size_t n = 48000;
    const auto x = noise(n, 3, 0.3);
    std::vector<double> left(n), right(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Pair y = m->tick({float(x[i]), float(x[i])});
        left[i] = y.left;
        right[i] = y.right;
    }
    const std::size_t from = 8192, len = 32768;
    for (const double h : {1.0, 2.0, 3.0, 5.0}) {
        const double on = level(left, from, len, 440 * h);
        const double off = level(left, from, len, 440 * (h + 0.5));
        EXPECT_GT(on, 30 * off) << h;
        // No unison, no modulation: both channels ring alike.
        EXPECT_NEAR(level(right, from, len, 440 * h), on, on * 0.5) << h;
    }
}

TEST(Morvex, holds_a_loud_wet_signal_near_0_dB)
{
    auto m = resonator(440.0f, 2.0f);
    m->setInputSend(100.0f);
    const auto x = noise(30000, 4, 0.5);
    double peak = 0, loudest = 0, power = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Pair y = m->tick({float(x[i]), float(x[i])});
        if (i > 12000) {
            peak = std::max(peak, double(std::fabs(y.left)));
            power += double(y.left) * double(y.left);
        }
        loudest = std::max(loudest, std::fabs(double(m->stft.overlapAdd.output.firstRun()[0].left)));
    }
    // The wet signal peaks far above 0 dB; what leaves the limiter stays
    // within a few dB of it, its attack letting only the sharpest peaks by.
    EXPECT_GT(loudest, 4.0);
    EXPECT_LT(peak, 2.0);
    const double rms = std::sqrt(power / double(x.size() - 12001));
    EXPECT_LT(rms, 1.0);
    EXPECT_GT(rms, 0.3);
}

TEST(Morvex, reset_clears_the_sound_and_keeps_the_settings)
{
    auto m = resonator(440.0f, 2.0f);
    m->setDryWet(0.3f);
    // A whole number of hops before the reset, which keeps the hop count:
    // the next frame is a hop away, the first sound two hops.
    const auto x = noise(20480, 5, 0.5);
    for (double v : x)
        m->tick({float(v), float(v)});
    m->reset();
    EXPECT_EQ(m->leftProcessor->fundamentalHz, 440.0f);
    EXPECT_EQ(m->leftProcessor->decayTime, 2.0f);
    EXPECT_EQ(m->dryWriteIndex, 0u);
    EXPECT_EQ(m->limiter.gainState.left, 0.0f);
    for (std::size_t i = 0; i < 1024; ++i) {
        const Pair y = m->tick({float(x[i]), float(x[i])});
        ASSERT_EQ(y.left, 0.0f) << i;
        ASSERT_EQ(y.right, 0.0f) << i;
    }
    double peak = 0;
    for (std::size_t i = 1024; i < 8000; ++i)
        peak = std::max(peak, double(std::fabs(m->tick({float(x[i]), float(x[i])}).left)));
    EXPECT_GT(peak, 0.01);
}

TEST(Morvex, a_steady_sine_rings_as_a_steady_sine_at_its_own_frequency)
{
    // One partial on the input's frequency: the Hann-shaped frames overlap
    // at half their length and add up to a constant envelope, their phases
    // advancing by the partial's frequency from frame to frame.
    for (const double hz : {468.75, 440.0, 1234.5}) {
        auto m = resonator(float(hz), 1.0f);
        m->setNumHarmonics(1.0f);
        const std::size_t n = 25000;
        std::vector<double> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            const float x = float(0.5 * std::sin(2 * pi * hz * double(i) / rate));
            out[i] = m->tick({x, x}).left;
        }
        double low = 1e9, high = 0;
        for (std::size_t b = 8000; b + 512 <= n; b += 512) {
            double peak = 0;
            for (std::size_t i = b; i < b + 512; ++i)
                peak = std::max(peak, std::fabs(out[i]));
            low = std::min(low, peak);
            high = std::max(high, peak);
        }
        EXPECT_GT(low, 0.1) << hz;
        EXPECT_LT(high / low, 1.03) << hz;
        const double on = level(out, 8000, 16384, hz);
        EXPECT_GT(on, 100 * level(out, 8000, 16384, hz * 1.5)) << hz;
    }
}

TEST(Morvex, every_mode_at_the_ends_of_the_ranges_gives_finite_bounded_sound)
{
    const struct {
        ModulationModes mode;
        unsigned voices;
        float hz, stretch, shift, unison, pitchMod, rate;
    } rows[] = {
        {ModulationModes::Chorus, 8, 20.0f, -1.0f, -48.0f, 1.0f, 4.0f, 1.0f},
        {ModulationModes::Wander, 8, 20000.0f, 1.0f, 48.0f, 1.0f, 4.0f, 1.0f},
        {ModulationModes::Granular, 5, 110.0f, 1.0f, -12.0f, 0.5f, 4.0f, 0.0f},
        {ModulationModes::Granular, 1, 440.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {ModulationModes::Chorus, 3, 1000.0f, 0.3f, 7.0f, 0.2f, 1.0f, 0.5f},
    };
    for (const auto &r : rows) {
        auto m = resonator(r.hz, 3.0f);
        m->setModMode(r.mode);
        m->setUnison(r.voices);
        m->setPartialStretch(r.stretch);
        m->setShift(r.shift);
        m->setUnisonAmount(r.unison);
        m->setPitchModAmount(r.pitchMod);
        m->setModRate(r.rate);
        m->setHighFreqDamp(0.9f);
        m->setLowFreqDamp(1.0f);
        const auto x = noise(30000, 6, 0.8);
        double peak = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const Pair y = m->tick({float(x[i]), float(-x[i])});
            ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << int(r.mode) << " " << i;
            peak = std::max({peak, double(std::fabs(y.left)), double(std::fabs(y.right))});
        }
        EXPECT_LT(peak, 2.0) << int(r.mode) << " " << r.hz;
    }
}

TEST(Morvex, a_decay_or_damping_change_reaches_each_group_at_its_turn_in_the_hop)
{
    // A ramp sets these every sample: the groups take the new factors as
    // each is processed (group k at sample k of a hop), never all at once,
    // and end where a recompute of every group would put them.
    auto m = resonator(110.0f, 1.0f), eager = resonator(110.0f, 1.0f);
    const auto tick = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            m->tick({0.1f, -0.1f});
            eager->tick({0.1f, -0.1f});
        }
    };
    const auto sameFactors = [&] {
        for (const auto &[a, b] : {std::pair{m->leftProcessor, eager->leftProcessor},
                                   std::pair{m->rightProcessor, eager->rightProcessor}})
            for (std::size_t k = 0; k < a->bank.end; ++k)
                for (int l = 0; l < 4; ++l) {
                    ASSERT_EQ(a->bank.partials[k].decay[l], b->bank.partials[k].decay[l]) << k << " " << l;
                    ASSERT_EQ(a->bank.partials[k].granular.envelopeDecay[l], b->bank.partials[k].decay[l]) << k;
                }
    };
    tick(1024); // the first hop lays out the groups; the next starts now
    const Group &fundamental = m->leftProcessor->bank.partials[0], &top = m->leftProcessor->bank.partials[63];
    const float g = fundamental.decay[0];
    ASSERT_GT(g, 0.9f);
    ASSERT_EQ(top.decay[3], g);

    m->setHighFreqDamp(1.0f);
    m->setLowFreqDamp(1.0f);
    for (MorvexProcessor *p : {eager->leftProcessor, eager->rightProcessor}) {
        p->highFreqDamp = p->lowFreqDamp = MorvexProcessor::V(1.0f);
        p->updateDecayTimes();
    }
    EXPECT_EQ(fundamental.decay[0], g);
    EXPECT_EQ(top.decay[3], g);
    tick(1);
    EXPECT_NEAR(fundamental.decay[0], 0.8f * g, 1e-6); // low damping on harmonic 0
    EXPECT_EQ(top.decay[3], g);
    tick(63);
    EXPECT_EQ(top.decay[3], 0.0f); // high damping 1 silences harmonic 255
    sameFactors();

    // Undamped, a layout change walks no group's factors either: the groups
    // that join the range catch up at their first turn.
    m = resonator(110.0f, 1.0f);
    eager = resonator(110.0f, 1.0f);
    tick(1024);
    for (MorvexProcessor *p : {m->leftProcessor, m->rightProcessor})
        p->setDecayTime(0.25f);
    EXPECT_EQ(m->leftProcessor->bank.partials[5].decay[1], g);
    for (MorvexProcessor *p : {eager->leftProcessor, eager->rightProcessor}) {
        p->decayTime = 0.25f;
        p->updateDecayTimes();
    }
    m->setUnison(8);
    eager->setUnison(8);
    tick(1024);
    ASSERT_EQ(m->leftProcessor->bank.end, 512u);
    sameFactors();
}
