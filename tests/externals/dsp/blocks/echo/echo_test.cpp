// The echo block: its defaults and setters, the order of its per-sample
// steps (channel modes, gate, ducking, reverb places, dry clip), reset and clear.
#include "externals/dsp/blocks/echo/echo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

namespace echo = kelmara::blocks::echo;
using echo::Echo;
using echo::Pair;

// The expected value of a sample after the clipper, worked out in double. The clamp keeps the
// result no larger than the input, and its bounds are in order for any number because -|x| is at
// most |x|.
double clipReference(double x)
{
    const double k = std::tanh(std::tanh(0.0025));
    const double v = (std::tanh(std::tanh(0.5287 * x + 0.0025)) - k) * 1.8914318;
    return std::clamp(v, -std::fabs(x), std::fabs(x));
}

// A plain echo: crossfade heads, no feedback, all wet.
std::unique_ptr<Echo> plain(float fs, float left, float right)
{
    // The steps follow an order: the delay times go in before resetModulation(), so the heads
    // start on them and the first echo falls on the exact sample. The feedback has to be set to 0
    // because the block starts at 0.5.
    auto e = std::make_unique<Echo>(fs);
    e->setRepitch(false);
    e->feedbackGain = 0;
    e->setDryWet(1.0);
    e->setDelayTimes(left, right);
    e->delayLine.resetModulation();
    return e;
}

// The block is taken by reference and keeps its state, so a second call carries on where the first
// one stopped.
std::vector<Pair> run(Echo &e, const std::vector<Pair> &x)
{
    std::vector<Pair> y;
    for (const Pair &v : x)
        y.push_back(e.tick(v));
    return y;
}

// The count must be at least 1, since the first entry is written without a check.
std::vector<Pair> impulse(std::size_t n, Pair first)
{
    std::vector<Pair> x(n);
    x[0] = first;
    return x;
}

TEST(echo_block, constructs_with_its_documented_defaults)
{
    Echo e(48000.0f);
    EXPECT_FLOAT_EQ(e.mix, 0.7f);
    // The default law is linear: dry and wet are 1 - 0.7 and 0.7, and their sum is 1.
    EXPECT_FLOAT_EQ(e.gains.dry, 0.3f);
    EXPECT_FLOAT_EQ(e.gains.wet, 0.7f);
    EXPECT_EQ(e.gateOpenLevel, 0.25f);
    EXPECT_EQ(e.gateCloseLevel, 0.125f);
    EXPECT_EQ(e.reverbLocation, 1);
    EXPECT_EQ(e.feedbackGain, 0.5f);
    EXPECT_EQ(e.ducker.slope.left, 0.2f);
    EXPECT_EQ(e.ducker.threshold.right, -6.0f);
    EXPECT_EQ(e.ducker.attackTime.left, 0.01f);
    EXPECT_EQ(e.ducker.releaseTime.left, 0.1f);
    EXPECT_EQ(e.ducker.sampleRate.left, 48000.0f);
    EXPECT_EQ(e.reverb.bandwidthFrequency.left, 16000.0f);
    EXPECT_EQ(e.reverb.dampingFrequency.right, 12000.0f);
    EXPECT_EQ(e.reverb.predelaySeconds, 0.01f);
    EXPECT_TRUE(e.delayLine.repitch);
    EXPECT_EQ(e.noisePlayer.slots[4].sampleRate, 48000.0);
    // A player starts with its rate but without a buffer. Until one is attached it has nothing to
    // play but silence.
    EXPECT_EQ(e.noisePlayer.slots[0].buffer, nullptr);
}

TEST(echo_block, setters_convert_and_ignore_values_out_of_range)
{
    Echo e(48000.0f);
    e.setGateThreshold(-6.0f);
    // The threshold is in decibels: -6 dB gives an open level of about 0.501 and, at half of it, a
    // close level of about 0.251.
    EXPECT_NEAR(e.gateOpenLevel, std::pow(10.0, -6.0 / 20), 1e-5);
    EXPECT_EQ(e.gateCloseLevel, 0.5f * e.gateOpenLevel);
    e.setInputGain(20.0f);
    EXPECT_NEAR(e.inputGain, 10.0f, 1e-4f);
    e.setModulationPhase(180.0f);
    EXPECT_NEAR(e.modulation.phaseOffset, 0.5f, 1e-7f);
    e.setModulationPhase(90.0f);
    EXPECT_NEAR(e.modulation.phaseOffset, 0.25f, 1e-7f);
    // The values 3 and -1 lie one step outside the accepted range on either side. Mode 1 is set
    // first, so a refused value shows as the mode staying at 1 and not falling back to 0.
    for (const int bad : {3, -1}) {
        e.setChannelMode(1);
        e.setChannelMode(bad);
        EXPECT_EQ(e.channelMode, 1);
        e.setReverbLocation(bad);
        EXPECT_EQ(e.reverbLocation, 1);
    }
    e.setModulationWaveform(4);
    e.setModulationWaveform(6);
    EXPECT_EQ(e.modulation.waveform, 4);
    e.setDryWet(0.5);
    // Changing the law recomputes the gains at once from the mix already set. At 0.5 both become
    // about 0.707, whose squares add up to 1, where the linear law gives 0.5 each.
    e.setDryWetMode(1);
    EXPECT_NEAR(e.gains.dry, std::sqrt(0.5), 1e-5);
    EXPECT_NEAR(e.gains.wet, std::sqrt(0.5), 1e-5);
    e.setDryWetMode(2);
    EXPECT_EQ(e.dryWetLaw, 1);
    // The limit itself still counts as off: 0.001 leaves the noise inactive and 0.0011 turns it
    // on. The wobble amount below follows the same limit.
    e.setNoiseAmount(0.001f);
    EXPECT_FALSE(e.noiseActive);
    e.setNoiseAmount(0.0011f);
    EXPECT_TRUE(e.noiseActive);
    e.setWobbleAmount(0.001f);
    EXPECT_FALSE(e.wobbleActive);
    e.setWobbleAmount(0.002f);
    EXPECT_TRUE(e.wobbleActive);
    e.setGateRelease(1.0f);
    EXPECT_NEAR(e.gateReleaseCoefficient, 1.0 - std::exp(-1.0 / 48000), 0.03 / 48000);
    e.setDuckRelease(0.5f);
    // The setter reaches both sides and also renews the coefficient: 0.5 s at 48 kHz are 24000
    // samples.
    EXPECT_EQ(e.ducker.releaseTime.right, 0.5f);
    EXPECT_NEAR(e.ducker.releaseCoefficient.left, 1.0 - std::exp(-1.0 / 24000), 0.03 / 24000);
}

TEST(echo_block, morphs_by_index_and_equal_power_weights)
{
    // The noise value is spread over four gaps between five slots, the wobble value over three
    // gaps. At 0.3 the noise stands at 1.2, so index 1 with a fraction of 0.2. At 1.0 the index
    // stays on the last gap, because index + 1 must still name a slot.
    const struct {
        float value;
        std::uint64_t noiseIndex, wobbleIndex;
    } rows[] = {{0.0f, 0, 0}, {0.3f, 1, 0}, {0.5f, 2, 1}, {0.9f, 3, 2}, {1.0f, 3, 2}};
    for (const auto &row : rows) {
        Echo e(44100.0f);
        e.setNoiseMorph(row.value);
        e.setWobbleMorph(row.value);
        EXPECT_EQ(e.noisePlayer.index, row.noiseIndex) << row.value;
        EXPECT_EQ(e.wobblePlayer.index, row.wobbleIndex) << row.value;
        // The fraction past the index turns into a quarter circle. For 0.2 that is 18 degrees,
        // giving weights of about 0.951 and 0.309. At value 1.0 the fraction is 1 and the upper
        // slot plays alone.
        const double an = (4.0 * row.value - row.noiseIndex) * std::numbers::pi / 2;
        const double aw = (3.0 * row.value - row.wobbleIndex) * std::numbers::pi / 2;
        EXPECT_NEAR(e.noisePlayer.weights[0], std::cos(an), 1e-5) << row.value;
        EXPECT_NEAR(e.noisePlayer.weights[1], std::sin(an), 1e-5) << row.value;
        EXPECT_NEAR(e.wobblePlayer.weights[0], std::cos(aw), 1e-5) << row.value;
        EXPECT_NEAR(e.wobblePlayer.weights[1], std::sin(aw), 1e-5) << row.value;
    }
}

TEST(echo_block, without_feedback_it_plays_the_clipped_input_after_each_delay)
{
    auto e = plain(48000.0f, 0.01f, 0.02f);
    const auto y = run(*e, impulse(2000, {0.8f, -0.5f}));
    for (std::size_t n = 0; n < y.size(); ++n) {
        // 0.01 s and 0.02 s are 480 and 960 samples. The clipper turns 0.8 into about 0.716 and
        // -0.5 into about -0.479, and the other samples must stay silent.
        ASSERT_NEAR(y[n].left, n == 480 ? clipReference(0.8) : 0.0, 1e-4) << n;
        ASSERT_NEAR(y[n].right, n == 960 ? clipReference(-0.5) : 0.0, 1e-4) << n;
    }
    // Feedback inverted at gain 0 changes nothing.
    auto inverted = plain(48000.0f, 0.01f, 0.02f);
    inverted->feedbackInvert = true;
    const auto z = run(*inverted, impulse(2000, {0.8f, -0.5f}));
    for (std::size_t n = 0; n < y.size(); ++n)
        ASSERT_EQ(z[n], y[n]) << n;
}

TEST(echo_block, ping_pong_crosses_left_to_right_and_returns_with_the_gain_squared)
{
    auto e = plain(48000.0f, 0.01f, 0.005f);
    e->setChannelMode(1);
    e->feedbackGain = 0.5f;
    const auto y = run(*e, impulse(2000, {0.1f, 0.0f}));
    // The left input enters the loop at about 0.707 of its level. At 0.07 the clipper is almost
    // straight, so the 1 per cent allowed below covers its bend.
    const double a = 0.1 * 0.70710677;
    const struct {
        std::size_t at;
        bool left;
        double level;
    } rows[] = {{480, true, a}, {720, false, a}, {1200, true, a * 0.25}};
    // The left line takes 480 samples and the right one 240. The first crossing at 720 carries no
    // feedback gain, so it is as loud as the echo at 480. The return at 720 + 480 = 1200 has
    // passed the gain twice: 0.5 * 0.5 = 0.25.
    for (const auto &row : rows) {
        const Pair v = y[row.at];
        EXPECT_NEAR(row.left ? v.left : v.right, row.level, 0.01 * row.level) << row.at;
        EXPECT_EQ(row.left ? v.right : v.left, 0.0f) << row.at;
    }
    // The search stops at 1300, before the next crossing at 1200 + 240 = 1440.
    for (std::size_t n = 0; n < 1300; ++n)
        if (n != 480 && n != 720 && n != 1200) {
            ASSERT_EQ(y[n].left, 0.0f) << n;
            ASSERT_EQ(y[n].right, 0.0f) << n;
        }
}

TEST(echo_block, mid_side_leaves_the_side_line_silent_for_equal_channels)
{
    auto e = plain(48000.0f, 0.004f, 0.006f);
    e->setChannelMode(2);
    e->feedbackGain = 0.6f;
    std::vector<Pair> x(4000);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = Pair(static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(n))));
    const auto y = run(*e, x);
    float loudest = 0;
    for (std::size_t n = 0; n < y.size(); ++n) {
        // With no side signal both outputs are made from the middle alone and must match to the
        // last bit.
        ASSERT_EQ(y[n].left, y[n].right) << n;
        loudest = std::max(loudest, std::fabs(y[n].left));
    }
    // Without this check a block that gave no sound at all would pass.
    EXPECT_GT(loudest, 0.3f);
    // In this mode the right line holds the difference of the channels. The ages run over as many
    // entries as there were ticks, so a single nonzero write would be found.
    for (std::uint64_t age = 0; age < 4000; ++age)
        ASSERT_EQ(e->delayLine.lines.right.read(age), 0.0f) << age;
}

TEST(echo_block, the_reverb_holds_at_amount_zero_and_resets_only_on_a_new_place)
{
    auto e = plain(48000.0f, 0.004f, 0.006f);
    std::vector<Pair> x(3000, Pair{0.0f, 0.0f});
    for (std::size_t n = 0; n < 200; ++n)
        x[n] = {0.5f, -0.3f};
    e->reverbAmount = 0.5f;
    run(*e, x);
    const std::uint64_t index = e->reverb.predelayLine.newestIndex();
    const Pair held = e->reverb.tank[0].read(10);
    // The tank must hold sound at this point, or the comparisons that follow would pass on zeros.
    ASSERT_NE(held.left, 0.0f);
    e->reverbAmount = 0;
    run(*e, x);
    // The predelay index moves on each tick of the reverb, so an unchanged index after 3000
    // samples means it was not run.
    EXPECT_EQ(e->reverb.predelayLine.newestIndex(), index);
    EXPECT_EQ(e->reverb.tank[0].read(10), held);
    // Place 1 is already set, so the call leaves the tail alone. Place 2 is new and empties the
    // tank.
    e->setReverbLocation(1);
    EXPECT_EQ(e->reverb.tank[0].read(10), held);
    e->setReverbLocation(2);
    EXPECT_EQ(e->reverb.tank[0].read(10), (Pair{0.0f, 0.0f}));
    // Raised again, it ticks once a sample.
    e->reverbAmount = 0.3f;
    e->tick({0.0f, 0.0f});
    // The newest index counts downwards and goes from 0 to the last entry.
    EXPECT_EQ(e->reverb.predelayLine.newestIndex(), index == 0 ? e->reverb.predelayLine.size() - 1 : index - 1);
}

TEST(echo_block, the_gate_opens_above_the_open_level_and_closes_at_half)
{
    Echo e(48000.0f);
    e.setGateOn(true);
    // 0 dB puts the open level at 1 and the close level at 0.5. The 0.9 is above the second but
    // not the first, so a closed gate stays closed.
    e.setGateThreshold(0.0f);
    e.tick({0.9f, 0.0f});
    EXPECT_FALSE(e.gateOpen);
    // The right side opens the gate with a negative sample, so the detector takes magnitudes and
    // does not depend on the left side alone.
    e.tick({0.0f, -1.2f});
    EXPECT_TRUE(e.gateOpen);
    EXPECT_GT(e.gateGain, 0.0f);
    int ticks = 0;
    // The tick limit ends the loop if the gate should never close. While it is open the envelope
    // has to be above the close level, and the tick that closes it has to find the envelope at or
    // below it.
    while (e.gateOpen && ticks < 100000) {
        e.tick({0.0f, 0.0f});
        ++ticks;
        if (e.gateOpen) {
            ASSERT_GT(e.gateEnvelope, 0.5f) << ticks;
        }
    }
    EXPECT_LE(e.gateEnvelope, 0.5f);
    const float gain = e.gateGain;
    e.tick({0.0f, 0.0f});
    // Once closed, the gain loses a fixed share of itself on each tick and so fades instead of
    // dropping to 0.
    EXPECT_NEAR(e.gateGain, gain * (1 - e.gateReleaseCoefficient), 1e-7f);
    // Turned on again from off: a closed gate from zero.
    e.setGateOn(false);
    // A gain left over from earlier is planted while the gate is off, to show that switching on
    // clears it.
    e.gateGain = 0.4f;
    e.setGateOn(true);
    EXPECT_EQ(e.gateGain, 0.0f);
    EXPECT_EQ(e.gateEnvelope, 0.0f);
}

TEST(echo_block, ducking_lowers_the_wet_signal_while_the_input_is_loud)
{
    auto loud = plain(48000.0f, 0.01f, 0.01f);
    auto ducked = plain(48000.0f, 0.01f, 0.01f);
    ducked->setDuckOn(true);
    ducked->setDuckThreshold(-20.0f);
    // A peak of 0.5 is about -6 dB, some 14 dB over the threshold of -20 dB. The second half is
    // silent, so the ducker can let go.
    std::vector<Pair> x(24000);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = Pair(n < 12000 ? static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(n))) : 0.0f);
    const auto a = run(*loud, x);
    const auto b = run(*ducked, x);
    const auto level = [](const std::vector<Pair> &y, std::size_t from, std::size_t to) {
        double p = 0;
        for (std::size_t n = from; n < to; ++n)
            p = std::max(p, double(std::fabs(y[n].left)));
        return p;
    };
    // The window starts at 6000, long after the 10 ms attack and the first echo at 480, so the
    // ducking has settled.
    EXPECT_LT(level(b, 6000, 12000), 0.5 * level(a, 6000, 12000));
    // The last echo, after the input stops, recovers within the release.
    EXPECT_GT(level(b, 12000, 12480), 0.0);
    // The 12000 silent samples last 0.25 s, two and a half times the default release of 0.1 s.
    EXPECT_GT(ducked->ducker.gainState.left, -1.0f);
}

TEST(echo_block, noise_goes_in_before_the_gate)
{
    auto e = plain(48000.0f, 0.001f, 0.001f);
    // A constant buffer gives 0.25 at any read position, so the result does not depend on where
    // the player stands. The slot keeps a plain pointer, so the buffer has to live as long as the
    // ticks that read it.
    echo::EchoBufferPlayer::Buffer noise(std::vector<float>(100, 0.25f), 48000.0f);
    e->noisePlayer.slots[0].buffer = &noise;
    e->setNoiseAmount(1.0f);
    auto y = run(*e, std::vector<Pair>(500, Pair{0.0f, 0.0f}));
    EXPECT_NEAR(y.back().left, clipReference(0.25), 1e-4);
    e->setGateOn(true);
    // The second of ticks lets the noise already in the line run out. The output then falls
    // silent, which it could not do if the noise were added after the gate.
    for (int n = 0; n < 48000; ++n)
        e->tick({0.0f, 0.0f});
    EXPECT_LT(std::fabs(e->tick({0.0f, 0.0f}).left), 1e-6f);
}

TEST(echo_block, dry_clip_applies_the_input_and_output_gains_to_the_dry_signal)
{
    auto e = plain(48000.0f, 0.1f, 0.1f);
    // A mix of 0 removes the wet signal, and the line of 0.1 s has nothing to return in these two
    // ticks anyway.
    e->setDryWet(0.0);
    e->setInputGain(12.0f);
    e->setOutputGain(-6.0f);
    // With the dry clip off, the 12 dB and -6 dB set above must not touch the dry path, so the
    // sample comes back exactly.
    EXPECT_EQ(e->tick({0.3f, -0.3f}).left, 0.3f);
    e->dryClip = true;
    const double in = std::pow(10.0, 12.0 / 20), out = std::pow(10.0, -6.0 / 20);
    const Pair y = e->tick({0.3f, -0.3f});
    // 12 dB lifts 0.3 to about 1.194, the clipper brings that to 0.957 and -6 dB takes it down to
    // about 0.48.
    EXPECT_NEAR(y.left, clipReference(0.3 * in) * out, 1e-3);
    EXPECT_NEAR(y.right, clipReference(-0.3 * in) * out, 1e-3);
}

TEST(echo_block, reset_plays_as_a_fresh_block_and_clear_silences_the_loop)
{
    // One set of settings serves both blocks, so a difference in their output can come from the
    // state alone. The heads are reset last, once the delay times are in.
    const auto configure = [](Echo &e) {
        e.setDryWet(0.6);
        e.setDelayTimes(0.003f, 0.005f);
        e.modulationDepth = 0.2f;
        e.modulation.setFrequency(3);
        e.reverbAmount = 0.4f;
        e.setReverbDecay(0.7f);
        e.setGateOn(true);
        e.setDuckOn(true);
        e.setGateThreshold(-30.0f);
        e.delayLine.resetModulation();
    };
    std::vector<Pair> x(3000);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = {static_cast<float>(0.6 * std::sin(0.07 * n)), static_cast<float>(0.4 * std::sin(0.03 * n))};
    Echo used(48000.0f), fresh(48000.0f);
    configure(used);
    configure(fresh);
    run(used, x);
    // The settings are not applied again afterwards. The exact match below therefore shows that
    // reset() keeps them and returns the running state to its start.
    used.reset();
    const auto a = run(used, x);
    const auto b = run(fresh, x);
    for (std::size_t n = 0; n < x.size(); ++n)
        ASSERT_EQ(a[n], b[n]) << n;

    auto e = plain(48000.0f, 0.005f, 0.005f);
    // A strong feedback would keep a remainder going: 2000 samples are more than eight rounds of
    // the 240-sample loop, time enough for it to be heard.
    e->feedbackGain = 0.9f;
    run(*e, x);
    e->clear();
    const auto silent = run(*e, std::vector<Pair>(2000, Pair{0.0f, 0.0f}));
    for (const Pair &v : silent)
        ASSERT_EQ(v, (Pair{0.0f, 0.0f}));
    // The clear leaves the delay time in place, so a new impulse comes out after 0.005 s, at
    // sample 240.
    const auto again = run(*e, impulse(300, {0.5f, 0.5f}));
    EXPECT_NEAR(again[240].left, clipReference(0.5), 1e-4);
}

} // namespace
