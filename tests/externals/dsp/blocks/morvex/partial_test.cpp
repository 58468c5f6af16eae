// The resonator's partial groups and their bank: start values, the active
// test, one frame's steps, the four modulations and the seeding. The noise
// is fixed (ZOV_DSP_FIXED_SEED=1).
#include "externals/dsp/blocks/morvex/partial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace kelmara::blocks::morvex;
using V = kelmara::dsp::Vec<float, 4>;
using Noise = Group::Noise;

namespace {

// Groups advance once per hop of 512 samples, so R is the frame rate, 93.75 frames a second, and
// time constants in these tests count frames. A frequency is stored as radians per frame, 2π · Hz
// / R: 20 Hz is about 1.34 and 20 kHz about 1340.
constexpr float R = 48000.0f / 512.0f;
constexpr double pi = 3.141592653589793;

// A group that sounds: frequency 440 Hz in all lanes, harmonics 0 to 3.
Group sounding(Noise &n)
{
    // The group keeps a pointer to the caller's generator, so n has to outlive the returned group.
    Group g(false, R, &n);
    g.harmonic = V(0.0f, 1.0f, 2.0f, 3.0f);
    g.frequency = V(float(2 * pi * 440 / R));
    g.phase = V(0.0f);
    // The active flag is false after construction and is set only here, from the harmonics, limit
    // and frequencies, so the call follows those assignments.
    g.updateActive();
    return g;
}

// The next four signed and uniform draws of a copy of the generator.
V signedDraw(Noise n) { return n.tick(); }

} // namespace

TEST(Partial, starts_from_its_table)
{
    Noise n;
    const Group g(true, R, &n);
    EXPECT_TRUE(g.channel);
    EXPECT_TRUE(g.enabled);
    // The start frequency of 1 radian per frame lies below the 20 Hz bound of about 1.34, so a
    // fresh group could not pass the active test until it is given a real frequency.
    EXPECT_FALSE(g.active);
    EXPECT_FALSE(g.audible);
    EXPECT_FLOAT_EQ(g.lowestFrequency[0], float(2 * pi * 20 / R));
    EXPECT_FLOAT_EQ(g.highestFrequency[3], float(2 * pi * 20000 / R));
    EXPECT_EQ(g.harmonicLimit[2], 256.0f);
    EXPECT_EQ(g.frequency[0], 1.0f);
    EXPECT_EQ(g.outputReal[0], 1.0f);
    EXPECT_EQ(g.outputImag[0], 0.0f);
    EXPECT_EQ(g.chorus.frequencyHz[0], 1.0f);
    EXPECT_FLOAT_EQ(g.chorus.increment[0], (1.0f / 30.0f) / R);
    EXPECT_EQ(g.wander.shortest[0], 1.0f);
    EXPECT_EQ(g.wander.longest[0], 2.0f);
    EXPECT_EQ(g.wander.direction[1], 1.0f);
    EXPECT_EQ(g.granular.triggerLevel[0], 2.0f);
    // In frames the start span of the grain countdown runs from about 3.75 to about 37.5.
    EXPECT_FLOAT_EQ(g.granular.longest[0], 0.3996f * R);
    EXPECT_FLOAT_EQ(g.granular.shortest[0], 0.03996f * R);
    const auto m = g.modulation();
    // Level 1 and pitch 0 are the neutral modulation: the amplitude is multiplied by one and the
    // frequency is not shifted.
    EXPECT_EQ(m.amplitude[0], 1.0f);
    EXPECT_EQ(m.pitch[0], 0.0f);
}

TEST(Partial, is_active_when_enabled_with_a_harmonic_under_the_limit_and_a_frequency_in_range)
{
    Noise n;
    const struct {
        bool enabled;
        float limit;
        V frequency;
        bool active;
    } rows[] = {
        {true, 256, V(3.0f), true},
        {false, 256, V(3.0f), false},
        {true, 0, V(3.0f), false},                        // every h at or above the limit
        {true, 1, V(3.0f), true},                         // lane 0 is under it
        {true, 256, V(1.0f), false},                      // below 20 Hz everywhere
        {true, 256, V(1.0f, 1.0f, 1.0f, 3.0f), true},     // one lane in range
        {true, 256, V(1500.0f), false},                    // above 20 kHz
    };
    // The frequencies are in radians per frame, with the range about 1.34 to 1340: 3 is inside, 1
    // is too low and 1500 too high. The harmonic limit is exclusive, so limit 1 admits harmonic 0
    // and limit 0 admits none. One qualifying lane is enough to make the whole group active.
    for (const auto &r : rows) {
        Group g(false, R, &n);
        g.harmonic = V(0.0f, 1.0f, 2.0f, 3.0f);
        g.enabled = r.enabled;
        g.harmonicLimit = V(r.limit);
        g.frequency = r.frequency;
        g.updateActive();
        EXPECT_EQ(g.active, r.active) << r.limit << " " << r.frequency[0];
    }
}

TEST(Partial, rises_at_once_and_falls_by_the_decay_factor)
{
    Noise n;
    Group g = sounding(n);
    g.decay = V(0.5f);
    // Each lane compares its input with its own amplitude: a higher input is taken over directly,
    // a lower one is approached as decay · old + (1 − decay) · input. One group can therefore rise
    // and fall in different lanes in the same frame.
    g.inputAmplitude = V(1.0f, 0.2f, 0.0f, 0.0f);
    g.amplitude = V(0.5f, 0.6f, 0.0005f, 0.0f);
    g.tick();
    // Lane 0 rises to 1; lane 1 falls to 0.5 · 0.6 + 0.5 · 0.2; lane 2 falls
    // to 0.00025, still counted with lane 0 as audible.
    EXPECT_EQ(g.amplitude[0], 1.0f);
    EXPECT_FLOAT_EQ(g.amplitude[1], 0.4f);
    EXPECT_FLOAT_EQ(g.amplitude[2], 0.00025f);
    EXPECT_TRUE(g.audible);
    // With decay 0 the amplitude is the input every frame.
    g.decay = V(0.0f);
    g.inputAmplitude = V(0.3f);
    g.tick();
    // Lane 1 stood at 0.4, so this is a fall: 0 · 0.4 + 1 · 0.3 = 0.3, with no trace of the old
    // level.
    EXPECT_EQ(g.amplitude[1], 0.3f);
}

TEST(Partial, is_audible_from_a_thousandth)
{
    Noise n;
    // The threshold is inclusive, so the two values sit on it and just under it.
    for (const float a : {0.001f, 0.000999f}) {
        Group g = sounding(n);
        g.inputAmplitude = V(a);
        const V phase = g.phase;
        // No amplitude this small could produce a 7, so finding it afterwards proves that the
        // frame did not write the output. The phase works as a marker too: 440 Hz advances about
        // 4.69 turns a frame, which would not bring it back to its start.
        g.outputReal = V(7.0f);
        g.tick();
        EXPECT_EQ(g.audible, a >= 0.001f) << a;
        if (!g.audible) {
            // Phase and output keep their values.
            EXPECT_EQ(g.phase[0], phase[0]);
            EXPECT_EQ(g.outputReal[0], 7.0f);
        }
    }
}

TEST(Partial, lanes_outside_the_mask_are_silenced_and_a_group_with_none_keeps_its_amplitude)
{
    Noise n;
    Group g = sounding(n);
    // The tick applies the limit itself, without another updateActive. Harmonics 0 and 1 are under
    // 2 and keep sounding, while 2 and 3 are set to zero although their input is 0.5.
    g.harmonicLimit = V(2.0f);
    g.inputAmplitude = V(0.5f);
    g.tick();
    EXPECT_EQ(g.amplitude[1], 0.5f);
    EXPECT_EQ(g.amplitude[2], 0.0f);
    EXPECT_EQ(g.amplitude[3], 0.0f);

    g.harmonicLimit = V(0.0f);
    g.inputAmplitude = V(1.0f);
    int calls = 0;
    int *counter = &calls;
    // The lambda captures a pointer, so copies of the callable still count into the same variable.
    g.modulation = [counter] {
        ++*counter;
        return Group::noop();
    };
    g.tick();
    // Modulation state such as a chorus phase or a grain countdown thus moves on while the lanes
    // are masked.
    EXPECT_EQ(calls, 1); // the modulation still runs
    EXPECT_FALSE(g.audible);
    // The input of 1 would have raised the amplitude at once, so 0.5 shows that the update was
    // skipped, not that it decayed.
    EXPECT_EQ(g.amplitude[0], 0.5f);
}

TEST(Partial, outputs_the_folded_sine_pair_and_advances_the_phase_wrapping_pi_to_minus_pi)
{
    Noise n;
    Group g = sounding(n);
    // Lane 2 lands exactly on π.
    const V phases(0.3f, -2.5f, float(pi) - 2.0f, -0.1f);
    g.phase = phases;
    g.frequency = V(2.1f, 2.2f, 2.0f, 2.4f);
    g.inputAmplitude = V(0.8f);
    g.tick();
    // S is an odd polynomial close to the sine between −π/2 and π/2 only, so larger phases have to
    // be folded into that span before it is used.
    const auto S = [](double x) {
        return x * (0.99999833 + x * x * (-0.16664949 + x * x * (0.008304825 - 0.00018284567 * x * x)));
    };
    for (int l = 0; l < 4; ++l) {
        const double phi = phases[l];
        // Cosine is sin(π/2 − |φ|), and the sine folds twice to stay in range. For φ = −2.5, |φ +
        // π/2| is 0.929, π minus that is 2.212, and π/2 − 2.212 = −0.642, whose sine is −0.598,
        // the same as sin(−2.5).
        const double c = S(pi / 2 - std::fabs(phi));
        const double s = S(pi / 2 - std::fabs(pi - std::fabs(phi + pi / 2)));
        EXPECT_NEAR(g.outputReal[l], 0.8 * c, 1e-6) << l;
        EXPECT_NEAR(g.outputImag[l], 0.8 * s, 1e-6) << l;
        EXPECT_NEAR(c, std::cos(phi), 2e-6);
        EXPECT_NEAR(s, std::sin(phi), 2e-6);
    }
    // The output above used the phase from before the step; the frequency is added afterwards,
    // here 0.3 + 2.1. Phases stay in the half-open range from −π up to but not including π.
    EXPECT_NEAR(g.phase[0], 2.4f, 1e-6);
    EXPECT_NEAR(g.phase[1], -0.3f, 1e-6);
    EXPECT_EQ(g.phase[2], -float(pi)); // π wraps to −π
    EXPECT_NEAR(g.phase[3], 2.3f, 1e-6);
}

TEST(Partial, chorus_wobbles_level_and_pitch_on_a_triangle_faster_for_higher_partials)
{
    Noise n;
    Group g(false, R, &n);
    g.installModulation(ModulationModes::Chorus);
    g.chorus.phase = V(0.0f, 0.25f, 0.5f, 0.9f);
    g.chorus.increment = V(0.2f);
    // The triangle follows a sine's course over one cycle: 0 at 0, 1 at a quarter, 0 at a half and
    // −1 at three quarters.
    const auto tri = [](double u) { return 1 - std::fabs(2 - std::fabs(4 * u - 3)); };
    const V before = g.chorus.phase;
    const auto m = g.modulation();
    for (int l = 0; l < 4; ++l) {
        const double a = before[l];
        // The level reads the triangle a quarter cycle ahead of the pitch. At phase 0 the pitch is
        // 0 and the level at its highest, 1.4125; at phase 0.5 the level reads −1 and falls to 0.
        const double q = a + 0.25 - std::floor(a + 0.25);
        EXPECT_NEAR(m.amplitude[l], (tri(q) * 0.5 + 0.5) * 1.4125376, 1e-6) << l;
        EXPECT_NEAR(m.pitch[l], tri(a), 1e-6) << l;
    }
    EXPECT_NEAR(g.chorus.phase[3], 0.1f, 1e-6); // wrapped at 1
    EXPECT_NEAR(g.chorus.phase[2], 0.7f, 1e-6);
    // A mode outside 1 to 3 is no modulation.
    g.installModulation(static_cast<ModulationModes>(7));
    EXPECT_EQ(g.modulation().amplitude[0], 1.0f);

    // Increment (Hz / 30 · rate) / R, at most R / 2, 0.01 Hz when not positive.
    const struct {
        float hz, rate, increment;
    } rows[] = {{1500, 0.5f, 25.0f / R}, {60000, 1, 0.5f}, {3000, 0, 0.01f / R}, {-5, 1, 0.01f / R}};
    // The rows give 1500 / 30 · 0.5 = 25 Hz; 2000 Hz, about 21 cycles a frame, capped at half a
    // cycle; and a zero and a negative rate, both lifted to 0.01 Hz so that the phase keeps
    // moving.
    for (const auto &r : rows) {
        g.chorus.frequencyHz = V(r.hz);
        g.chorus.rate = V(r.rate);
        g.updateChorusIncrement();
        EXPECT_FLOAT_EQ(g.chorus.increment[0], r.increment) << r.hz << " " << r.rate;
    }
}

TEST(Partial, wander_starts_a_ramp_at_once_and_takes_its_level_from_the_next_lane)
{
    Noise n;
    Group g(false, R, &n);
    g.setModRate(0.5f);
    g.installModulation(ModulationModes::Wander);
    // The copy is taken before the modulation runs, so it replays the same draws. Their order
    // matters: the first vector sets the durations, the second the targets.
    Noise copy = n;
    const V u = (copy.tick() + 1.0f) * 0.5f;
    const V target = copy.tick();
    g.modulation();
    // Value 0 equals target 0: every lane starts a ramp towards a new target.
    for (int l = 0; l < 4; ++l) {
        // The draw, mapped from −1..1 to 0..1, blends from shortest to longest, and the duration
        // is cut to whole frames. The slope is the target over that duration because the ramp
        // starts at 0.
        const float duration = std::floor((1 - u[l]) * g.wander.shortest[l] + u[l] * g.wander.longest[l]);
        EXPECT_GE(duration, g.wander.shortest[l]);
        EXPECT_LE(duration, g.wander.longest[l]);
        EXPECT_EQ(g.wander.target[l], target[l]);
        EXPECT_FLOAT_EQ(g.wander.slope[l], target[l] / duration);
        EXPECT_EQ(g.wander.direction[l], target[l] >= 0 ? 1.0f : -1.0f);
    }
    // Pitch is the value; loudness the next lane's value.
    g.wander.value = V(-1.0f, -0.5f, 0.0f, 0.5f);
    g.wander.slope = V(0.0f);
    g.wander.target = V(9.0f);
    g.wander.direction = V(1.0f);
    const auto m = g.modulation();
    const float values[4] = {-1.0f, -0.5f, 0.0f, 0.5f};
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(m.pitch[l], values[l]);
        // The lanes form a ring: lane 3 takes its loudness from lane 0, whose −1 gives silence, so
        // a lane's pitch and loudness do not move together.
        EXPECT_FLOAT_EQ(m.amplitude[l], (values[(l + 1) % 4] * 0.5f + 0.5f) * 1.4125376f);
    }
}

TEST(Partial, granular_triggers_at_two_and_decays_with_the_group)
{
    Noise n;
    Group g(false, R, &n);
    g.installModulation(ModulationModes::Granular);
    g.granular.countdown = V(1.5f, 5.0f, 5.0f, 5.0f);
    g.granular.envelopeDecay = V(0.5f);
    Noise copy = n;
    const V u = (copy.tick() + 1.0f) * 0.5f;
    auto m = g.modulation();
    // Only lane 0 is due; its envelope jumps to the trigger level of 2, and the following frames
    // multiply it by envelopeDecay: 2, 1, 0.5.
    EXPECT_EQ(m.amplitude[0], 2.0f);
    EXPECT_EQ(m.pitch[0], 2.0f);
    EXPECT_EQ(m.amplitude[1], 0.0f);
    // The blend runs opposite to the wander one: a draw of 0 gives the longest wait and a draw
    // near 1 the shortest.
    EXPECT_FLOAT_EQ(g.granular.countdown[0], (1 - u[0]) * g.granular.longest[0] + u[0] * g.granular.shortest[0]);
    EXPECT_EQ(g.granular.countdown[1], 4.0f);
    m = g.modulation();
    EXPECT_FLOAT_EQ(m.amplitude[0], 1.0f);
    m = g.modulation();
    EXPECT_FLOAT_EQ(m.amplitude[0], 0.5f);
}

TEST(Partial, mod_rate_sets_the_spans_and_keeps_running_ramps_in_proportion)
{
    Noise n;
    Group g(false, R, &n);
    g.wander.slope = V(0.1f);
    g.granular.countdown = V(4.0f);
    // Both spans are read first because setModRate overwrites them, and the expected rescaling
    // needs the old values.
    const float oldLongest = g.wander.longest[0], oldShortest = g.granular.shortest[0];
    g.setModRate(0.0f);
    EXPECT_FLOAT_EQ(g.wander.shortest[0], R / 0.1f);
    EXPECT_FLOAT_EQ(g.wander.longest[0], R / 0.05f);
    // A ramp slows as its span grows: from a longest span of 2 frames to 1875, the slope 0.1
    // becomes about 0.000107.
    EXPECT_FLOAT_EQ(g.wander.slope[0], 0.1f * oldLongest / (R / 0.05f));
    EXPECT_FLOAT_EQ(g.granular.longest[0], R / 0.005f);
    EXPECT_FLOAT_EQ(g.granular.shortest[0], R / 0.05f);
    // A countdown is stretched by the ratio of the shortest spans, so 4 frames become 4 · 1875 /
    // 3.746, about 2002.
    EXPECT_FLOAT_EQ(g.granular.countdown[0], 4.0f * (R / 0.05f) / oldShortest);
    // Never below one frame.
    g.setModRate(1.0f);
    EXPECT_EQ(g.wander.shortest[0], 1.0f);
    // R / 50 is 1.875 frames, above the floor of one frame, while the shortest span is held at the
    // floor.
    EXPECT_EQ(g.wander.longest[0], std::max(1.0f, R / 50.0f));
    EXPECT_FLOAT_EQ(g.granular.longest[0], R / 5.0f);
}

TEST(PartialBank, is_built_with_drawn_countdowns_and_phases_and_seed_42_when_fixed)
{
    auto b = std::make_unique<Bank>(true, R);
    EXPECT_EQ(b->seed, 42u);
    // 512 groups of four lanes hold 2048 partials, enough for eight unison voices of 256 harmonics
    // each.
    EXPECT_EQ(b->cursor, 512u);
    EXPECT_EQ(b->end, 512u);
    EXPECT_EQ(b->activeCount, 512u);
    EXPECT_EQ(b->groupsPerSample, 0u);
    EXPECT_FALSE(b->countChanged);
    bool phasesDiffer = false;
    for (const Group &g : b->partials) {
        EXPECT_TRUE(g.channel);
        // The groups share the bank's generator, so the values a group gets depend on the order in
        // which the groups draw.
        EXPECT_EQ(g.noise, &b->noise);
        for (int l = 0; l < 4; ++l) {
            EXPECT_GE(g.granular.countdown[l], g.granular.shortest[l]);
            EXPECT_LE(g.granular.countdown[l], g.granular.longest[l]);
            EXPECT_GE(g.phase[l], -float(pi));
            EXPECT_LT(g.phase[l], float(pi));
        }
        // Group 0 compared with itself leaves the flag false; one other group with a different
        // first phase is enough to set it.
        phasesDiffer = phasesDiffer || g.phase[0] != b->partials[0].phase[0];
    }
    EXPECT_TRUE(phasesDiffer);
}

TEST(PartialBank, reseeds_from_the_standard_seed_sequence)
{
    auto b = std::make_unique<Bank>(false, R);
    b->reseed(5031937u);
    std::uint32_t w[8];
    std::seed_seq s{5031937u};
    s.generate(w, w + 8);
    // The eight words of the sequence fill the generator's state in order, the first four into x
    // and the last four into y, one word per lane.
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(b->noise.x[l], w[l]);
        EXPECT_EQ(b->noise.y[l], w[4 + l]);
    }
    // The same seed gives the same draws.
    const V first = signedDraw(b->noise);
    b->reseed(5031937u);
    EXPECT_EQ(signedDraw(b->noise)[2], first[2]);
}
