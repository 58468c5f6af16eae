// The multi-stage distortion block whole: construction, the setter table's
// mappings, the modulation matrix's functions, the six routings, the
// feedback path and its gate, the tone section and the compressor.
#include "externals/devices/grull/blocks/devices/grull/grull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kelmara::blocks::grull;

// The tests give times in seconds but check single samples, so their numbers hang on this rate: 10
// ms is 480 samples and 0.015625 s is exactly 750. A different rate moves every sample index
// worked out by hand below.
constexpr float kRate = 48000.0f;

// The coefficient expected for a cutoff in Hz, worked out in double apart from the block's float
// code. 12000 Hz is a quarter of the rate and gives 2 tan(pi/4) = 2. The cap, about 23939 Hz here,
// keeps the tangent away from its pole at half the rate, where it would grow without bound and
// then turn negative.
double warped(double f) { return 2.0 * std::tan(M_PI * std::min(f, 0.49873 * kRate) / kRate); }

std::unique_ptr<Grull> make_block()
{
    return std::make_unique<Grull>(kRate);
}

// Stage i passes its input: enabled, shaper and filter off.
void pass_through(Grull &g, int i)
{
    // The stage has to stay enabled here. Under the Single routing a disabled stage gives silence,
    // not its input, so only the shaper and the filter inside it are switched off.
    g.setStageEnabled(true, i);
    g.setShaperEnabled(false, i);
    g.setFilterEnabled(false, i);
}

// The index handed to the input starts at 0 on each call, while the block keeps its state from the
// call before. Two runs on one block therefore continue its filters, gate and LFOs but restart the
// signal. The count must not be negative, as it is cast to an unsigned size.
std::vector<Vec4> run(Grull &g, const std::function<Vec4(int)> &input, int n)
{
    std::vector<Vec4> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(g.tickInternal(input(i)));
    return out;
}

// The two channels differ in level, frequency and phase, so a swapped channel or a wrong mid-side
// sum shows up. Lanes 2 and 3 stay at zero. The peaks of 0.3 and 0.2 lie well under 0 dB, the
// threshold a new block's compressor starts with.
Vec4 stereo_sine(int n)
{
    const float t = static_cast<float>(n);
    return Vec4(0.3f * std::sin(0.031f * t), 0.2f * std::sin(0.047f * t + 1.0f), 0.0f, 0.0f);
}

TEST(GrullBlock, construction_builds_the_default_block)
{
    auto g = make_block();
    // Four seconds at this rate plus three spare slots, 192003 in all. The longest delay accepted
    // in the setter table test, 192002 samples, is one less than this.
    EXPECT_EQ(g->feedbackSlots(), static_cast<std::uint64_t>(4 * kRate) + 3);
    EXPECT_EQ(g->routing(), Routing::Single);
    EXPECT_EQ(g->blend(), 0.5f);
    EXPECT_EQ(g->dryWet(), 1.0f);
    EXPECT_EQ(g->compressorThreshold(), 0.0f);
    // One tenth means a ratio of ten to one at compressor amount 0. The compressor test below
    // counts on it when it expects 10 dB over the threshold to come out as 1 dB.
    EXPECT_FLOAT_EQ(g->compressorInverseRatio(), 0.1f);
    // The fast exponential's error is relative to 1.
    EXPECT_NEAR(g->compressorAttack(), 1.0 - std::exp(-1.0 / (0.01 * kRate)), 1e-5);
    EXPECT_NEAR(g->compressorRelease(), 1.0 - std::exp(-1.0 / (0.03 * kRate)), 1e-5);
    EXPECT_NEAR(g->crossoverLow(), warped(200), 1e-6);
    EXPECT_NEAR(g->crossoverHigh(), warped(1200), 1e-6);
    EXPECT_EQ(g->dryBufferLength(0), 0u);
    EXPECT_GE(g->dryBufferReserved(0), 7u);
    EXPECT_GE(g->dryBufferReserved(1), 14u);
    EXPECT_EQ(g->gateGain(), 0.0f);
    // The band lies around 1000 Hz with a width of 8 octaves, four to each side: 1000 / 16 = 62.5
    // Hz and 1000 x 16 = 16000 Hz.
    EXPECT_NEAR(g->feedbackBand().low[0], warped(62.5), 1e-6);
    EXPECT_NEAR(g->feedbackBand().high[0], warped(16000), 1e-5);
    // Targets are set by calling the entry at their index, so a gap in the table would only be
    // noticed when that one target is used.
    for (const auto &entry : g->setterTable())
        EXPECT_TRUE(static_cast<bool>(entry));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(g->stage(i).enabled && g->stage(i).shaperEnabled && g->stage(i).filterEnabled);
        EXPECT_FALSE(g->stage(i).filterPre);
        // Comparing with stage 0 pins that the stages agree in this column of the table; it says
        // nothing about the values themselves.
        for (std::size_t e = 0; e < 256; ++e)
            ASSERT_EQ(g->stage(i).shaper.shardsTable()[e][1], g->stage(0).shaper.shardsTable()[e][1]);
    }
}

TEST(GrullBlock, setter_table_rows_map_their_values)
{
    auto g = make_block();
    // Targets 4 to 24 are the three stages, seven in a row for each: amount is 4, 11 and 18,
    // filter frequency 7, 14 and 21. A few expected values worked out: a comb at 100 Hz has a
    // delay of half a period, 48000 / 100 / 2 = 240; a feedback time of 0.01 s is 480 samples less
    // one; 10 s is held at the last usable delay, 192002.
    const struct {
        int target;
        float value;
        std::function<double(const Grull &)> read;
        double want;
    } rows[] = {
        {0, 0.5f, [](const Grull &b) { return b.inputGain(); }, 0.5},
        {3, 0.2f, [](const Grull &b) { return b.blend(); }, 0.2},
        {4, 0.4f, [](const Grull &b) { return b.stage(0).shaper.amount(); }, 0.4},
        {11, 0.6f, [](const Grull &b) { return b.stage(1).shaper.amount(); }, 0.6},
        {19, -0.5f, [](const Grull &b) { return b.stage(2).shaper.effectiveBias(); }, -0.25},
        {7, 2000.0f, [](const Grull &b) { return b.stage(0).filter.coefficient(); }, warped(2000)},
        {14, 100.0f, [](const Grull &b) { return b.stage(1).filter.combDelay(); }, 240.0},
        {22, 1.0f, [](const Grull &b) { return b.stage(2).filter.damping(); }, 0.4},
        {8, 0.0f, [](const Grull &b) { return b.stage(0).filter.combGain(); }, 0.1},
        {16, 0.3f, [](const Grull &b) { return b.stage(1).filter.bandWeight(); }, std::sqrt(1.0 - 0.04)},
        {23, 0.6f, [](const Grull &b) { return b.stage(2).filter.highWeight(); }, 1.0},
        {25, 5.0f, [](const Grull &b) { return b.lfo1().increment(); }, 5.0 / kRate},
        {29, 100000.0f, [](const Grull &b) { return b.noise().increment(); }, 100000.0 / kRate},
        {30, 0.8f, [](const Grull &b) { return b.feedbackGain(); }, 0.4},
        {31, 0.0f, [](const Grull &b) { return b.feedbackDelay(); }, 1.0},
        {31, 0.01f, [](const Grull &b) { return b.feedbackDelay(); }, 479.0},
        {31, 10.0f, [](const Grull &b) { return b.feedbackDelay(); }, 4.0 * kRate + 2.0},
        {32, 50.0f, [](const Grull &b) { return b.feedbackBand().high[0]; }, warped(50.0 * 16)},
        {33, 9.0f, [](const Grull &b) { return b.feedbackBand().low[0]; }, warped(10)},
        {34, 2.0f, [](const Grull &b) { return b.outputGain(); }, 2.0},
        {35, 0.25f, [](const Grull &b) { return b.dryWet(); }, 0.25},
    };
    // The rows share one block and their order counts. Row 33 finds the feedback frequency of 50
    // Hz left by row 32, so a width of 9 octaves puts the lower edge at 50 / 2^4.5, about 2.2 Hz,
    // which is raised to 10. Around 1000 Hz the edge would be near 44 Hz and the row would fail.
    for (const auto &r : rows) {
        g->setterTable()[static_cast<std::size_t>(r.target)](r.value);
        // The tolerance is absolute up to 1 and relative above it, since a float delay near 192002
        // cannot be held to two millionths.
        EXPECT_NEAR(r.read(*g), r.want, 2e-6 * std::max(1.0, std::fabs(r.want))) << r.target << " " << r.value;
    }
    // Only the sign turns: the size of 0.4 is what the row for target 30 left, half of the amount
    // 0.8.
    g->setFeedbackInvert(true);
    EXPECT_FLOAT_EQ(g->feedbackGain(), -0.4f);
    g->setCompressorAmount(1.0f);
    EXPECT_EQ(g->compressorThreshold(), -24.0f);
    EXPECT_FLOAT_EQ(g->compressorInverseRatio(), 0.25f);
    // The ratio goes from 10 at amount 0 to 4 at amount 1, but not in a straight line, which would
    // give 7 halfway. The three points fit 10 - 6 x amount squared: 10 - 6 x 0.25 = 8.5.
    g->setCompressorAmount(0.5f);
    EXPECT_FLOAT_EQ(g->compressorInverseRatio(), 1.0f / 8.5f);
    // A modulatable setter keeps the value as the target's own.
    g->setFilterFrequency(3000.0f, 1);
    EXPECT_EQ(g->modulation().unmodulated(14), 3000.0f);
    EXPECT_EQ(g->modulation().current(14), 3000.0f);
    EXPECT_NEAR(g->stage(1).filter.coefficient(), warped(3000), 1e-6);
}

TEST(GrullBlock, shaper_type_clears_only_on_a_change_and_compensation_only_when_switched_on)
{
    auto g = make_block();
    g->setShaperType(ShaperType::DiodeClipper, 0);
    g->setShaperAmount(0.5f, 0);
    run(*g, stereo_sine, 300);
    const float s = g->stage(0).shaper.diodeState();
    // The state must have moved away from zero first, or the comparisons that follow would hold
    // for a shaper that clears itself every time.
    ASSERT_NE(s, 0.0f);
    g->setShaperType(ShaperType::DiodeClipper, 0);
    EXPECT_EQ(g->stage(0).shaper.diodeState(), s);
    // A new filter type leaves the state of the same stage's shaper alone; only a new shaper type
    // clears it.
    g->setFilterType(FilterType::Comb, 0);
    EXPECT_EQ(g->stage(0).shaper.diodeState(), s);
    g->setShaperType(ShaperType::TubePreamp, 0);
    EXPECT_EQ(g->stage(0).shaper.diodeState(), 0.0f);

    g->setToneAmount(0.5f);
    g->setToneColorCompensation(true);
    run(*g, stereo_sine, 300);
    const float held = g->tone().compensate.lowS[0];
    ASSERT_NE(held, 0.0f);
    g->setToneColorCompensation(true);
    EXPECT_EQ(g->tone().compensate.lowS[0], held);
    // Switching off leaves the old state in place, and the next switch from off to on clears it.
    // Clearing on every call instead would interrupt the sound whenever the same value is sent
    // again.
    g->setToneColorCompensation(false);
    EXPECT_EQ(g->tone().compensate.lowS[0], held);
    g->setToneColorCompensation(true);
    EXPECT_EQ(g->tone().compensate.lowS[0], 0.0f);
}

// ---------------------------------------------------------------- modulation

TEST(GrullModulationMatrix, every_row_computes_its_function)
{
    auto g = make_block();
    g->setLfo2Waveform(LfoWaveform::Square);
    // One lane for each source, in the order LFO 1, LFO 2, envelope, noise, with the amounts below
    // in the same order. Their product sum d is 0.12 - 0.1 - 0.15 - 0.12 = -0.25, small enough
    // that no row in the table reaches its limits; those are tested apart at the end.
    const Vec4 s(0.6f, -1.0f, 0.3f, -0.4f);
    const Vec4 m(0.2f, 0.1f, -0.5f, 0.3f);
    const double d = 0.6 * 0.2 - 1.0 * 0.1 + 0.3 * -0.5 - 0.4 * 0.3;
    const auto clamp = [](double v, double lo, double hi) { return std::max(std::min(v, hi), lo); };
    // Amounts on these targets multiply instead of adding, and can only lower the value. Each
    // source is first brought to 0..1, the envelope being there already, and a negative amount
    // turns it round. For a base of 0.8 the factors are 0.96, 0.9, 0.85 and 0.79, which gives
    // about 0.464. An amount of 0 gives the factor 1.
    const auto unipolar = [&](double u) {
        const double su[4] = {0.5 * 0.6 + 0.5, 0.5 * -1.0 + 0.5, 0.3, 0.5 * -0.4 + 0.5};
        const double am[4] = {0.2, 0.1, -0.5, 0.3};
        for (int i = 0; i < 4; ++i) {
            const double w = am[i] > 0 ? su[i] : 1 - su[i];
            u *= w * std::fabs(am[i]) + 1 - std::fabs(am[i]);
        }
        return clamp(u, 0, 1);
    };
    // Lane 1's square LFO counts 0.5 S + 0.5 on the bias rows.
    const double dBias = 0.6 * 0.2 + 0.0 * 0.1 + 0.3 * -0.5 - 0.4 * 0.3;
    // With d = -0.25 the frequency rows are easy to follow: target 2 moves by 4 octaves times d,
    // so 500 Hz becomes 250, and target 21 by 8 octaves times d, so 1000 Hz becomes 250 as well.
    const struct {
        int target;
        float u;
        double want;
    } rows[] = {
        {0, 1.0f, clamp(std::pow(2, 8 * d), std::pow(10, -1.2), std::pow(10, 1.2))},
        {1, 0.3f, clamp(0.3 + 2 * d, -1, 1)},
        {2, 500.0f, clamp(500 * std::pow(2, 4 * d), 80, 2000)},
        {3, 0.5f, clamp(0.5 + d, 0, 1)},
        {4, 0.8f, unipolar(0.8)},
        {5, 0.1f, clamp(0.1 + 2 * dBias, -1, 1)},
        {13, 2.0f, clamp(2 * std::pow(2, 8 * d), std::pow(10, -1.2), std::pow(10, 1.2))},
        {21, 1000.0f, clamp(1000 * std::pow(2, 8 * d), 20, 20000)},
        {22, 0.5f, clamp(0.5 + d, 0, 1)},
        {16, 0.9f, clamp(0.9 + d, 0, 1)},
        {24, 1.0f, clamp(std::pow(2, 4 * d), std::pow(10, -0.6), std::pow(10, 0.6))},
        {25, 2.0f, clamp(2 * std::pow(10, d), 0.01, 10)},
        {28, 0.0f, clamp(2 * d, -1, 1)},
        {29, 9.0f, clamp(9 * std::pow(10, d), 0.01, 10)},
        {30, 1.0f, unipolar(1.0)},
        {31, 0.1f, clamp(0.1 * std::pow(2, 4 * d), 0.001, 4)},
        {32, 1000.0f, clamp(1000 * std::pow(2, 8 * d), 10, 18000)},
        {33, 8.0f, clamp(8 * std::pow(2, 3 * d), 0.5, 9)},
        {34, 1.0f, clamp(std::pow(2, 10 * d), std::pow(10, -2.4), std::pow(10, 0.6))},
        {35, 1.0f, unipolar(1.0)},
    };
    // The source values go straight into the matrix, so no LFO, envelope or noise generator has to
    // be brought to a known point first. Setting the base on the matrix also leaves the block's
    // own setter uncalled.
    for (const auto &r : rows) {
        for (int src = 0; src < 4; ++src)
            g->setModulationAmount(r.target, static_cast<ModulationSources>(src), m[src]);
        // The user's value as the target's base.
        const_cast<GrullModulation &>(g->modulation()).setUnmodulatedValue(r.target, r.u);
        EXPECT_NEAR(g->modulation().modulated(r.target, s), r.want, 2e-5 * std::max(1.0, std::fabs(r.want)))
            << r.target;
    }
    // Limits: far beyond the range in both directions.
    auto &mod = const_cast<GrullModulation &>(g->modulation());
    // At full amount 1000 Hz would move by 8 octaves, to 256000 Hz or to about 3.9 Hz. Exact
    // comparison works because the result is then the limit itself.
    mod.setUnmodulatedValue(7, 1000.0f);
    g->setModulationAmount(7, ModulationSources::Lfo1, 1.0f);
    EXPECT_EQ(mod.modulated(7, Vec4(1.0f, 1.0f, 1.0f, 1.0f)), 20000.0f);
    EXPECT_EQ(mod.modulated(7, Vec4(-1.0f, -1.0f, -1.0f, -1.0f)), 20.0f);
}

TEST(GrullModulationMatrix, a_sine_lfo_sweeps_its_target_and_the_last_amount_at_zero_restores_it)
{
    auto g = make_block();
    g->setLfo1Waveform(LfoWaveform::Sine);
    g->setLfo1Frequency(10.0f);
    g->setFilterFrequency(1000.0f, 0);
    // An amount of 0.25 on a range of 8 octaves swings the filter by two octaves either way, from
    // 1000 / 4 = 250 to 1000 x 4 = 4000 Hz.
    g->setModulationAmount(7, ModulationSources::Lfo1, 0.25f);
    EXPECT_EQ(g->modulation().current(7), 1000.0f) << "not yet ticked";
    float lo = 1e9f, hi = 0.0f;
    // At 10 Hz one LFO period is 4800 samples, so the loop meets both extremes of the sine. The
    // coefficient is compared on every tick, as it must follow the modulated frequency without
    // lagging behind it.
    for (int n = 0; n < 4800; ++n) {
        g->tickInternal(Vec4(0.0f));
        const float f = g->modulation().current(7);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        ASSERT_NEAR(g->stage(0).filter.coefficient(), warped(f), 2e-5 * warped(f)) << n;
    }
    EXPECT_NEAR(lo, 250.0f, 1.0f);
    EXPECT_NEAR(hi, 4000.0f, 10.0f);
    // Only the targets with an amount change.
    EXPECT_EQ(g->modulation().current(14), 0.0f);
    // A user value while modulated is the next base; amount 0 restores it at once.
    g->setFilterFrequency(2000.0f, 0);
    g->setModulationAmount(7, ModulationSources::Lfo1, 0.0f);
    EXPECT_EQ(g->modulation().current(7), 2000.0f);
    EXPECT_NEAR(g->stage(0).filter.coefficient(), warped(2000), 1e-6);
}

TEST(GrullModulationMatrix, square_lfo_on_bias_is_unipolar_and_the_envelope_lowers_dry_wet)
{
    auto g = make_block();
    g->setLfo1Waveform(LfoWaveform::Square);
    g->setLfo1Frequency(10.0f);
    // The base is 0 and the square counts as 0 or 1 on a bias target. The low half therefore stays
    // at 0, where a bipolar source would pull it down to -1, and the high half reaches 2 and is
    // limited to 1.
    g->setModulationAmount(5, ModulationSources::Lfo1, 1.0f);
    std::vector<float> seen;
    for (int n = 0; n < 4800; ++n) {
        g->tickInternal(Vec4(0.0f));
        seen.push_back(g->modulation().current(5));
    }
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 0.0f);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 1.0f);

    auto e = make_block();
    e->setDryWet(1.0f); // the base: a bare block's targets start at 0
    e->setEnvelopeGain(4.0f);
    // With an amount of -1 the factor is 1 minus the envelope: the mix stays whole in silence and
    // falls as the signal gets louder. Ending under 0.1 means the envelope has risen above 0.9.
    e->setModulationAmount(35, ModulationSources::Envelope, -1.0f);
    e->tickInternal(Vec4(0.0f));
    EXPECT_EQ(e->dryWet(), 1.0f) << "envelope at 0";
    for (int n = 0; n < 4800; ++n)
        e->tickInternal(Vec4(0.8f * std::sin(0.13f * static_cast<float>(n))));
    EXPECT_LT(e->dryWet(), 0.1f);
}

TEST(GrullModulationMatrix, reset_keeps_the_amounts_and_the_values)
{
    auto g = make_block();
    g->setFilterFrequency(1500.0f, 2);
    g->setModulationAmount(21, ModulationSources::Noise, 0.4f);
    run(*g, stereo_sine, 100);
    // A reset clears the running state, such as the gate, but not what the user has set. The
    // amount is read back in lane 3, the place of the noise source.
    g->reset();
    EXPECT_EQ(g->modulation().amounts(21)[3], 0.4f);
    EXPECT_EQ(g->modulation().unmodulated(21), 1500.0f);
    EXPECT_EQ(g->gateGain(), 0.0f);
}

// ---------------------------------------------------------------- routings

// Wet output of a block whose stages pass their input, at low level.
struct Through {
    // Built by its initialiser, before the constructor body runs, so that the body already has a
    // block to configure. Each Through owns its own block and no state passes between the ones
    // compared.
    std::unique_ptr<Grull> g = make_block();
    explicit Through(Routing r, float blend = 0.5f)
    {
        for (int i = 0; i < 3; ++i)
            pass_through(*g, i);
        g->setRouting(r);
        g->setBlend(blend);
    }
};

TEST(GrullRoutings, pass_through_stages_give_each_routing_its_mix)
{
    Through single(Routing::Single), serial(Routing::Serial, 0.3f), parallel(Routing::Parallel, 0.7f),
        fb(Routing::Feedback, 0.0f);
    // The reference is a run under Single, not the sine itself. The sections around the routing
    // then act on both sides of each comparison, and only the routing can make a difference. With
    // equal stages a blend has nothing to show: 0.3 x + 0.7 x is x again.
    const auto ref = run(*single.g, stereo_sine, 2000);
    const auto s = run(*serial.g, stereo_sine, 2000), p = run(*parallel.g, stereo_sine, 2000),
               f = run(*fb.g, stereo_sine, 2000);
    for (std::size_t n = 0; n < ref.size(); ++n)
        for (int lane = 0; lane < 2; ++lane) {
            ASSERT_NEAR(s[n][lane], ref[n][lane], 1e-6) << n;
            ASSERT_NEAR(p[n][lane], ref[n][lane], 1e-6) << n;
            ASSERT_NEAR(f[n][lane], ref[n][lane], 1e-6) << n;
        }

    // Mid-side: blend 0 the mid in both channels, blend 1 the side and its negative.
    Through mid(Routing::MidSide, 0.0f), side(Routing::MidSide, 1.0f);
    const auto m = run(*mid.g, stereo_sine, 2000), sd = run(*side.g, stereo_sine, 2000);
    for (std::size_t n = 0; n < ref.size(); ++n) {
        ASSERT_EQ(m[n][0], m[n][1]);
        ASSERT_NEAR(m[n][0], 0.5f * (ref[n][0] + ref[n][1]), 1e-6);
        ASSERT_NEAR(sd[n][0], 0.5f * (ref[n][0] - ref[n][1]), 1e-6);
        ASSERT_EQ(sd[n][1], -sd[n][0]);
    }

    // Single with its stage off: silence.
    Through off(Routing::Single);
    off.g->setStageEnabled(false, 0);
    for (const Vec4 &y : run(*off.g, stereo_sine, 500))
        ASSERT_EQ(y[0], 0.0f);
}

TEST(GrullRoutings, multiband_bands_sum_to_the_input_through_the_two_allpasses_and_dry_gets_the_same_phase)
{
    Through single(Routing::Single), multi(Routing::Multiband);
    const auto ref = run(*single.g, stereo_sine, 3000);
    const auto wet = run(*multi.g, stereo_sine, 3000);
    // The stage input through the all-passes at 200 and 1200 Hz.
    const Vec4 k(1.4142135f), gl(kelmara::dsp::prewarpedCoefficient(200.0f, kRate)),
        gh(kelmara::dsp::prewarpedCoefficient(1200.0f, kRate));
    // Two state variables for each all-pass. They have to live outside the loop, as every sample
    // continues from the one before.
    Vec4 a1(0.0f), a2(0.0f), b1(0.0f), b2(0.0f);
    for (std::size_t n = 0; n < ref.size(); ++n) {
        Vec4 v = ref[n];
        v = v - Vec4(2.0f) * k * kelmara::dsp::stateVariableTick(gl, k, a1, a2, v).bp;
        v = v - Vec4(2.0f) * k * kelmara::dsp::stateVariableTick(gh, k, b1, b2, v).bp;
        ASSERT_NEAR(wet[n][0], v[0], 1e-5) << n;
        ASSERT_NEAR(wet[n][1], v[1], 1e-5) << n;
    }
    // Dry alone: the raw input through the same all-passes.
    Through dry(Routing::Multiband);
    // At 0 only the dry path is heard. It needs the phase of the wet one, or a partial mix would
    // cancel or boost frequencies around the crossovers.
    dry.g->setDryWet(0.0f);
    Vec4 c1(0.0f), c2(0.0f), d1(0.0f), d2(0.0f);
    for (int n = 0; n < 1000; ++n) {
        Vec4 v = stereo_sine(n);
        v = v - Vec4(2.0f) * k * kelmara::dsp::stateVariableTick(gl, k, c1, c2, v).bp;
        v = v - Vec4(2.0f) * k * kelmara::dsp::stateVariableTick(gh, k, d1, d2, v).bp;
        ASSERT_NEAR(dry.g->tickInternal(stereo_sine(n))[0], v[0], 1e-6) << n;
    }
}

// ---------------------------------------------------------------- feedback

TEST(GrullFeedback, returns_after_its_delay_time_and_the_gate_follows_the_input)
{
    Through quiet(Routing::Single), loop(Routing::Single);
    for (Through *t : {&quiet, &loop}) {
        // The gate is switched off in both blocks, since a single click after long silence would
        // otherwise meet a closed gate. The two then differ in the feedback amount alone.
        t->g->setFeedbackGateEnabled(false);
        t->g->setFeedbackDelayTime(0.015625f); // 750 samples
    }
    loop.g->setFeedbackAmount(1.0f);
    const auto click = [](int n) { return Vec4(n == 1000 ? 0.5f : 0.0f, 0.0f, 0.0f, 0.0f); };
    const auto a = run(*quiet.g, click, 2000), b = run(*loop.g, click, 2000);
    // The click enters at 1000 and first comes back at 1000 + 750 = 1750. Exact equality before
    // that point shows that nothing leaks out of the loop early.
    for (int n = 0; n < 1750; ++n)
        ASSERT_EQ(a[static_cast<std::size_t>(n)][0], b[static_cast<std::size_t>(n)][0]) << n;
    EXPECT_NE(a[1750][0], b[1750][0]);

    // The gate: shut after construction, open within 10 ms of signal, held
    // 10 ms after it stops, then down over 5 s.
    auto g = make_block();
    g->setFeedbackAmount(1.0f);
    run(*g, [](int) { return Vec4(0.0f); }, 1000);
    EXPECT_EQ(g->gateGain(), 0.0f);
    // The runs from here on follow each other on one block and cannot be reordered: each starts
    // from the gate state the last one left.
    run(*g, stereo_sine, 480);
    EXPECT_EQ(g->gateGain(), 1.0f);
    run(*g, [](int) { return Vec4(0.0f); }, 480);
    EXPECT_EQ(g->gateGain(), 1.0f);
    // Halfway down a ramp of 5 s, hence a gain of 0.5. The silent run before has used up the hold
    // time exactly, and the one extra sample starts the fall.
    run(*g, [](int) { return Vec4(0.0f); }, static_cast<int>(2.5 * kRate) + 1);
    EXPECT_NEAR(g->gateGain(), 0.5f, 1e-3);
    auto open = make_block();
    open->setFeedbackGateEnabled(false);
    run(*open, [](int) { return Vec4(0.0f); }, 480);
    EXPECT_EQ(open->gateGain(), 1.0f);
}

TEST(GrullFeedback, after_a_reset_the_line_plays_no_sample_written_before_it)
{
    for (const float time : {3.0f / kRate, 5.0f / kRate, 0.01f}) {
        Through t(Routing::Single);
        t.g->setFeedbackGateEnabled(false);
        t.g->setFeedbackAmount(1.0f);
        t.g->setFeedbackDelayTime(time);
        t.g->setFeedbackFrequency(2000.0f);
        t.g->setFeedbackBandwidth(9.0f);
        // The loud signal runs for more samples than the longest delay tried, 480. The silence
        // after the reset is also longer than that, so a leftover sample would come due within it.
        // Comparing with exact zero catches even a faint one.
        run(*t.g, [](int n) { return Vec4(0.9f * std::sin(0.5f * static_cast<float>(n))); }, 2000);
        t.g->reset();
        for (const Vec4 &y : run(*t.g, [](int) { return Vec4(0.0f); }, 1000))
            ASSERT_EQ(y[0], 0.0f) << "a stale sample at delay " << time * kRate;
    }
}

TEST(GrullFeedback, the_feedback_routing_loops_stage_two_through_lanes_two_and_three)
{
    Through fb(Routing::Feedback, 1.0f);
    // An open gate is needed here, as the second stage gets its signal from the loop and from
    // nowhere else. The click at 500 is therefore first heard at 500 + 375 = 875.
    fb.g->setFeedbackGateEnabled(false);
    fb.g->setFeedbackAmount(1.0f);
    fb.g->setFeedbackDelayTime(0.0078125f); // 375 samples
    fb.g->setFeedbackBandwidth(9.0f);
    const auto click = [](int n) { return Vec4(n == 500 ? 0.5f : 0.0f, 0.0f, 0.0f, 0.0f); };
    const auto y = run(*fb.g, click, 1500);
    // Blend 1: only stage 2, which hears the loop alone.
    for (int n = 0; n < 875; ++n)
        ASSERT_EQ(y[static_cast<std::size_t>(n)][0], 0.0f) << n;
    EXPECT_NE(y[875][0], 0.0f);
}

// ---------------------------------------------------------------- tone and dynamics

TEST(GrullTone, compensation_undoes_the_tilt_and_without_it_the_tilt_is_heard)
{
    Through flat(Routing::Single), comp(Routing::Single), tilt(Routing::Single);
    comp.g->setToneColorCompensation(true);
    for (Through *t : {&comp, &tilt})
        t->g->setToneAmount(0.8f);
    // The flat block gets the compensation too, so it differs from comp in the tone amount alone.
    // The two tilts can cancel because the stages between them pass their input; a shaper in
    // between would leave a difference.
    flat.g->setToneColorCompensation(true);
    const auto a = run(*flat.g, stereo_sine, 4000), b = run(*comp.g, stereo_sine, 4000),
               c = run(*tilt.g, stereo_sine, 4000);
    double diff = 0.0, heard = 0.0;
    for (std::size_t n = 0; n < a.size(); ++n) {
        diff = std::max(diff, static_cast<double>(std::fabs(a[n][0] - b[n][0])));
        heard = std::max(heard, static_cast<double>(std::fabs(a[n][0] - c[n][0])));
    }
    EXPECT_LT(diff, 1e-4);
    EXPECT_GT(heard, 0.05);
}

TEST(GrullCompressor, passes_below_threshold_and_reduces_ten_decibels_over_to_nine_at_amount_zero)
{
    // The sign alternates with every sample while the magnitude stays put, so the level to be
    // measured is steady and has no ripple.
    const auto nyquist = [](float amplitude) {
        return [amplitude](int n) { return Vec4(n % 2 ? amplitude : -amplitude); };
    };
    Through small(Routing::Single), loud(Routing::Single);
    for (Through *t : {&small, &loud}) {
        t->g->setCompressorHighpassEnabled(false);
        // The low output gain keeps the loud run out of the output clipping, which would otherwise
        // be taken for compression.
        t->g->setOutputGain(0.1f);
    }
    // The loud input is 10 dB over the 0 dB threshold. At ten to one, 1 dB of that remains, a
    // reduction of 9 dB. The second of signal is long against the 10 ms attack, so the last sample
    // is the settled one. Dividing by the quiet run removes the output gain.
    const auto a = run(*small.g, nyquist(0.1f), 48000), b = run(*loud.g, nyquist(3.1622777f), 48000);
    const double ratio = std::fabs(b.back()[0] / 3.1622777) / std::fabs(a.back()[0] / 0.1);
    EXPECT_NEAR(20.0 * std::log10(ratio), -9.0, 0.05);
    // Below 0 dB nothing changes: the same run scaled.
    Through half(Routing::Single);
    half.g->setCompressorHighpassEnabled(false);
    half.g->setOutputGain(0.1f);
    const auto h = run(*half.g, nyquist(0.5f), 1000);
    EXPECT_NEAR(h[999][0], 5.0f * a[999][0], 1e-6);
}

TEST(GrullOutput, the_wet_part_is_clipped_before_the_mix_and_the_dry_part_never)
{
    Through t(Routing::Single);
    t.g->setOutputGain(4.0f);
    t.g->setDryWet(0.5f);
    // The wet part would be 12 without the clip. Half of the dry 3 is already 1.5, so a result
    // above 1.5 shows both an unclipped dry part and a wet part added to it.
    const auto y = run(*t.g, [](int) { return Vec4(3.0f, -3.0f, 0.0f, 0.0f); }, 10);
    // Dry 3 and wet at most 1: at most 2 in the mix.
    EXPECT_LE(y[5][0], 2.0f);
    EXPECT_GT(y[5][0], 1.5f);
    EXPECT_GE(y[5][1], -2.0f);
}

TEST(GrullBlockDeathTest, a_routing_outside_its_list_is_a_failed_assertion)
{
    // The statement runs in a child process, so the failed assertion ends that process and not the
    // test program. The block is built inside it for the same reason: nothing of it is needed
    // outside.
    EXPECT_DEATH(
        {
            auto g = make_block();
            g->setRouting(static_cast<Routing>(9));
            g->tickInternal(Vec4(0.0f));
        },
        "ASSERT 'false'");
}

} // namespace
