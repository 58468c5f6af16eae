// The double envelope: its defaults, the gate, the loop-mode transitions and
// the setters that re-time, rebuild or re-bend the running segment, against
// sample counts and curves computed here.
#include "externals/dsp/modulation/adsr_envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

using kelmara::blocks::AdsrEnvelope;
using kelmara::blocks::EnvelopeLoopMode;
using Envelope = AdsrEnvelope<double>;
using Stage = Envelope::Stage;

namespace {

// At 1000 Hz a millisecond is a sample.
Envelope make(double attack, double decay, double sustain, double release,
              EnvelopeLoopMode mode = EnvelopeLoopMode::None)
{
    Envelope e(1000.0);
    e.setLoopMode(mode);
    e.setSustainLevel(sustain);
    e.setAttackTime(attack);
    e.setDecayTime(decay);
    e.setReleaseTime(release);
    return e;
}

std::vector<double> run(Envelope &e, int samples)
{
    std::vector<double> out;
    for (int i = 0; i < samples; ++i)
        out.push_back(e.tick());
    return out;
}

void expectNear(const std::vector<double> &actual, const std::vector<double> &expected, double tolerance = 1e-12)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

// The shape of a curved segment at phase a for a slope.
double curve(double slope, double a)
{
    const double k = -7.5 * slope;
    return (std::exp(k * a) - 1) / (std::exp(k) - 1);
}

} // namespace

TEST(AdsrEnvelopeDouble, starts_at_rest_with_its_own_defaults)
{
    Envelope e(48000.0);
    EXPECT_EQ(e.stage, Stage::End);
    EXPECT_EQ(e.loopMode, EnvelopeLoopMode::None);
    EXPECT_FALSE(e.gate);
    EXPECT_EQ(e.attackTime, 0.01);
    EXPECT_EQ(e.decayTime, 0.01);
    EXPECT_EQ(e.releaseTime, 0.1);
    EXPECT_EQ(e.sustainLevel, 0.5);
    EXPECT_EQ(e.curvature, 7.5);
    EXPECT_EQ(e.tick(), 0.0);
    e.gateOn();
    EXPECT_EQ(e.stage, Stage::Attack);
    EXPECT_EQ(e.remaining, 480u);
}

TEST(AdsrEnvelopeDouble, counts_whole_samples_of_at_least_one_and_at_most_two_to_the_63)
{
    struct Case {
        double rate, ms;
        std::size_t samples;
    } cases[] = {
        {48000, 50, 2400},       {48000, 0.01, 1},   {44100, 10, 441},
        {1000, 0, 1},            {96000, 0.0104, 1}, {48000, 1e300, std::size_t{1} << 63},
        {48000, std::numeric_limits<double>::max(), std::size_t{1} << 63},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        Envelope e(c.rate);
        e.setDecayTime(c.ms);
        e.triggerStage(Stage::Decay);
        const auto expected = c.samples;
        EXPECT_EQ(e.remaining, expected);
    }
    // Re-timing beyond the range: the rest lasts 2^63 samples too.
    auto e = make(10, 10, 0.5, 10);
    e.gateOn();
    run(e, 3);
    e.setAttackTime(std::numeric_limits<double>::max());
    EXPECT_EQ(e.remaining, std::size_t{1} << 63);
    EXPECT_EQ(e.stage, Stage::Attack);
}

TEST(AdsrEnvelopeDouble, skips_zero_time_stages_by_loop_mode)
{
    struct Case {
        double attack, decay;
        EnvelopeLoopMode mode;
        Stage stage;
        double first; // the level the next tick gives
    } cases[] = {
        {0, 4, EnvelopeLoopMode::None, Stage::Decay, 1.0},
        {0, 0, EnvelopeLoopMode::None, Stage::Sustain, 0.5},
        {0, 0, EnvelopeLoopMode::OneShot, Stage::AutoRelease, 0.5},
        {0, 0, EnvelopeLoopMode::Loop, Stage::AutoRelease, 0.5},
        {0, 0, EnvelopeLoopMode(7), Stage::End, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto e = make(c.attack, c.decay, 0.5, 4, c.mode);
        e.gateOn();
        EXPECT_EQ(e.stage, c.stage);
        EXPECT_EQ(e.tick(), c.first);
    }
}

TEST(AdsrEnvelopeDouble, starts_from_the_initial_level_at_rest_and_from_the_level_reached_in_a_release)
{
    auto e = make(4, 2, 0.5, 8);
    e.setInitialLevel(0.2);
    e.gateOn();
    expectNear(run(e, 6), {0.2, 0.4, 0.6, 0.8, 1.0, 0.75});
    e.gateOff();
    run(e, 3);
    const double level = e.output;
    e.gateOn();
    EXPECT_EQ(e.stage, Stage::Attack);
    // The attack's first step is taken at once: no level repeats.
    EXPECT_NEAR(e.tick(), level + (1 - level) / 4, 1e-12);
}

TEST(AdsrEnvelopeDouble, ignores_a_gate_off_when_one_shot_or_at_rest_and_restarts_a_release)
{
    auto oneShot = make(2, 2, 0.5, 2, EnvelopeLoopMode::OneShot);
    oneShot.gateOn();
    oneShot.tick();
    oneShot.gateOff();
    EXPECT_EQ(oneShot.stage, Stage::Attack);
    expectNear(run(oneShot, 7), {0.5, 1, 0.75, 0.5, 0.25, 0, 0});
    EXPECT_EQ(oneShot.stage, Stage::End);

    Envelope rest(1000.0);
    int ends = 0;
    int *count = &ends;
    rest.endCallback = [count] { ++*count; };
    rest.gateOff();
    EXPECT_EQ(rest.stage, Stage::End);
    EXPECT_EQ(ends, 0);

    // A second gate-off during a release: a new full release from the level reached.
    auto e = make(0, 0, 1, 4);
    e.gateOn();
    e.tick();
    e.gateOff();
    expectNear(run(e, 2), {0.75, 0.5});
    e.gateOff();
    EXPECT_EQ(e.remaining, 3u);
    expectNear(run(e, 4), {0.375, 0.25, 0.125, 0.0});
    EXPECT_EQ(e.stage, Stage::End);
}

TEST(AdsrEnvelopeDouble, bends_segments_by_seven_and_a_half_times_the_slope)
{
    for (const double slope : {1.0, -1.0, 0.4, -0.02}) {
        SCOPED_TRACE(slope);
        auto e = make(100, 100, 0.5, 100);
        e.setAttackSlope(slope);
        e.gateOn();
        const auto out = run(e, 100);
        // The fast exponential's error grows by 1 / (e^k - 1) for a small k.
        const double tolerance = 1e-5 / std::fmin(1.0, 7.5 * std::fabs(slope));
        for (int i = 0; i < 100; ++i)
            ASSERT_NEAR(out[static_cast<std::size_t>(i)], curve(slope, i / 100.0), tolerance) << i;
    }
    // At 0.001 / 7.5 or below the exponent is 0: straight.
    auto flat = make(4, 4, 0.5, 4);
    flat.setAttackSlope(0.001 / 7.5);
    flat.gateOn();
    expectNear(run(flat, 4), {0, 0.25, 0.5, 0.75});
    auto bent = make(4, 4, 0.5, 4);
    bent.setAttackSlope(0.0002);
    bent.gateOn();
    EXPECT_NE(bent.exponent, 0.0);
}

TEST(AdsrEnvelopeDouble, a_time_shortened_to_zero_ends_its_segment_at_the_end_level_next)
{
    struct Case {
        Stage stage;
        double end;
    } cases[] = {{Stage::Attack, 1.0}, {Stage::Decay, 0.5}, {Stage::Release, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        auto e = make(10, 10, 0.5, 10);
        e.gateOn();
        if (c.stage != Stage::Attack)
            run(e, 13);
        if (c.stage == Stage::Release)
            e.gateOff();
        ASSERT_EQ(e.stage, c.stage);
        if (c.stage == Stage::Attack)
            e.setAttackTime(0);
        else if (c.stage == Stage::Decay)
            e.setDecayTime(0);
        else
            e.setReleaseTime(0);
        EXPECT_DOUBLE_EQ(e.tick(), c.end);
        EXPECT_NE(e.stage, c.stage);
    }
    // A longer time stretches the rest of the segment from the same phase.
    auto e = make(10, 10, 0.5, 10);
    e.gateOn();
    run(e, 5);
    e.setAttackTime(20);
    EXPECT_EQ(e.remaining, 10u);
    expectNear(run(e, 3), {0.5, 0.55, 0.6});
}

TEST(AdsrEnvelopeDouble, a_level_setter_rebuilds_the_running_segment_at_the_same_phase)
{
    auto e = make(4, 4, 0.5, 4);
    e.gateOn();
    run(e, 2);
    e.setPeakLevel(0.6);
    expectNear(run(e, 2), {0.3, 0.45});
    e.setInitialLevel(0.2);
    expectNear(run(e, 2), {0.6, 0.6 - 0.1 / 4});
    e.setSustainLevel(0.1);
    expectNear(run(e, 3), {0.6 - 1.0 / 4, 0.6 - 1.5 / 4, 0.1});
    EXPECT_EQ(e.stage, Stage::Sustain);
    e.setSustainLevel(0.3);
    EXPECT_EQ(e.tick(), 0.3);
    // A release from the level reached is rebuilt from the sustain.
    e.setSustainLevel(0.8);
    e.gateOff();
    e.setFinalLevel(0.4);
    expectNear(run(e, 2), {0.8 - 0.4 / 4, 0.8 - 0.8 / 4});
    run(e, 2);
    e.setFinalLevel(0.1);
    EXPECT_EQ(e.stage, Stage::End);
    EXPECT_EQ(e.tick(), 0.1);

    // An attack that went on from a released level starts from the initial one.
    auto legato = make(4, 4, 0.5, 8);
    legato.gateOn();
    run(legato, 9);
    legato.gateOff();
    run(legato, 2);
    legato.gateOn();
    legato.setInitialLevel(0.0);
    EXPECT_NEAR(legato.tick(), 0.25, 1e-12);
}

TEST(AdsrEnvelopeDouble, re_bends_the_running_segment_but_not_an_automatic_release)
{
    auto e = make(10, 10, 0.5, 10);
    e.gateOn();
    run(e, 5);
    e.setAttackSlope(1);
    EXPECT_NEAR(e.tick(), curve(1, 0.5), 1e-5);
    run(e, 5);
    e.setDecaySlope(-1);
    EXPECT_NEAR(e.tick(), 1 - 0.5 * curve(-1, 0.1), 1e-5);

    auto autoRelease = make(0, 0, 1, 10, EnvelopeLoopMode::OneShot);
    autoRelease.gateOn();
    autoRelease.tick();
    autoRelease.setReleaseSlope(1);
    EXPECT_EQ(autoRelease.exponent, 0.0);
    EXPECT_NEAR(autoRelease.tick(), 0.9, 1e-12);

    auto release = make(0, 0, 1, 10);
    release.gateOn();
    release.tick();
    release.gateOff();
    release.setReleaseSlope(1);
    EXPECT_NEAR(release.tick(), 1 - curve(1, 0.1), 1e-5);
}

TEST(AdsrEnvelopeDouble, leaving_a_loop_mode_moves_a_sustain_a_held_note_or_a_closed_gate)
{
    // None to attack-decay loop in Sustain: the attack goes on from the sustain.
    auto e = make(4, 4, 0.5, 4);
    e.gateOn();
    run(e, 9);
    ASSERT_EQ(e.stage, Stage::Sustain);
    e.setLoopMode(EnvelopeLoopMode::AttackDecayLoop);
    EXPECT_EQ(e.stage, Stage::Attack);
    EXPECT_NEAR(e.tick(), 0.5 + 0.5 / 4, 1e-12);

    // None to any other mode in Sustain: the automatic release.
    auto other = make(0, 0, 0.5, 4);
    other.gateOn();
    other.setLoopMode(EnvelopeLoopMode::OneShot);
    EXPECT_EQ(other.stage, Stage::AutoRelease);

    // One-shot left with the gate closed: released at once.
    auto oneShot = make(4, 4, 0.5, 4, EnvelopeLoopMode::OneShot);
    oneShot.gateOn();
    oneShot.gateOff();
    run(oneShot, 2);
    oneShot.setLoopMode(EnvelopeLoopMode::Loop);
    EXPECT_EQ(oneShot.stage, Stage::Release);

    // Loop to None in an automatic release with the note held: a straight
    // 10 ms glide to the sustain, then held.
    auto loop = make(0, 0, 0.5, 100, EnvelopeLoopMode::Loop);
    loop.gateOn();
    run(loop, 41);
    const double level = loop.output;
    loop.setLoopMode(EnvelopeLoopMode::None);
    EXPECT_EQ(loop.stage, Stage::Decay);
    const double step = (0.5 - level) / 10;
    std::vector<double> glide;
    for (int i = 1; i < 10; ++i)
        glide.push_back(level + i * step);
    glide.push_back(0.5);
    expectNear(run(loop, 10), glide);
    EXPECT_EQ(loop.stage, Stage::Sustain);

    // The same switch with the gate closed changes only the mode.
    auto closed = make(0, 0, 0.5, 100, EnvelopeLoopMode::Loop);
    closed.gateOn();
    closed.gate = false;
    run(closed, 3);
    closed.setLoopMode(EnvelopeLoopMode::None);
    EXPECT_EQ(closed.stage, Stage::AutoRelease);
}

TEST(AdsrEnvelopeDouble, calls_back_on_every_entry_into_end)
{
    auto e = make(2, 2, 0.5, 2, EnvelopeLoopMode::OneShot);
    int ends = 0;
    int *count = &ends;
    e.endCallback = [count] { ++*count; };
    for (int note = 0; note < 3; ++note) {
        e.gateOn();
        run(e, 10);
    }
    EXPECT_EQ(ends, 3);
    e.setLoopMode(EnvelopeLoopMode::None);
    e.gateOn();
    e.gateOff();
    run(e, 3);
    e.triggerStage(Stage::End);
    EXPECT_EQ(ends, 5);
}
