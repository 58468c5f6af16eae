/*
 * Drives a four-lane voice block directly and checks it sample by sample against closed formulas
 * or small models stepped beside it. Settings live in one State that the block reads while it
 * runs, notes and controllers go in through calls on the block, and a tick returns one sample for
 * the four lanes together. A block has to be initialised before it ticks on its own data, and a
 * new oscillator type or modulation target needs updateTickFunction before the next tick. Further
 * cases run the envelope, pitch and modulation code alone, with a State but no block.
 */
#include "externals/devices/veltra/voice_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "externals/devices/veltra/voice_tick.h"
#include "externals/dsp/fixed_seed.h"
#include "tests/externals/dsp/reference.h"

using namespace kelmara::blocks::veltra;
using kelmara::blocks::NoteData;
using kelmara::dsp::fastExp2;

namespace {

// Sample counts expected below depend on this rate: 0.0625 s is exactly 3000 samples, and a 4800
// Hz LFO moves a tenth of a cycle per sample.
constexpr float kRate = 48000.0f;

// A block as the voice manager leaves it: built, copied into place, initialised.
struct VoiceBlockTest : testing::Test {
    // Declared before block, so it is destroyed after it. The block keeps reading this object,
    // which is why a test can change a setting here between two ticks.
    State state{kRate};
    std::unique_ptr<VeltraVoiceBlock> block;

    void SetUp() override
    {
        // No attack and full sustain put envelope 1 at 1 from a note's first sample, so the output
        // levels expected below carry no envelope factor.
        state.envelope1.setAttackTime(0.0f);
        state.envelope1.setSustainLevel(1.0f);
        state.envelope1.setReleaseTime(0.05f);
        state.mixer.setOscillator1Gain(1.0f);
        state.filter.setLpFrequency(20000.0f);
        build();
    }
    void build()
    {
        block = std::make_unique<VeltraVoiceBlock>(state);
        block->init();
    }
    // Needed after a change that selects other tick code, such as the oscillator type. Plain
    // values such as the filter frequency are picked up by the next tick without it.
    void settingsChanged() { block->updateTickFunction(); }
    // The filter at rest for the cutoff the voice tick gives, as a wake-up leaves it.
    void settle()
    {
        // The tick has to come first, since it works out the cutoff that the wake-up then settles
        // on. It also moves the oscillators on by one sample, so a test that compares from phase 0
        // must restart them afterwards.
        block->tick();
        block->wakeup();
    }
    std::vector<double> lane(int which, int samples)
    {
        std::vector<double> out;
        for (int i = 0; i < samples; ++i)
            out.push_back(block->tick()[which]);
        return out;
    }
};

// Scans from..to in steps of 0.25 Hz and returns the strongest frequency; on a tie the lower one
// stays. Each step is a whole transform, so the range is kept narrow: 420 to 510 Hz already takes
// 361 of them.
double peakFrequency(const std::vector<double> &x, double from, double to)
{
    // Starting below any magnitude makes the first frequency win even for silence, so the result
    // always lies in the range.
    double best = from, bestMagnitude = -1;
    for (double f = from; f <= to; f += 0.25) {
        const double m = std::abs(dsp_reference::dft(x, 2 * M_PI * f / kRate));
        if (m > bestMagnitude)
            bestMagnitude = m, best = f;
    }
    return best;
}

} // namespace

TEST(VeltraNotePitch, skew_and_loudness_follow_their_tables)
{
    // Notes 23 and 84 get exactly 1 even with an amount of 0.58, so they lie outside the skewed
    // range. Note 60 lies inside it but has amount 0.
    EXPECT_EQ(calcSkewFactor(23, 0.58f), 1.0f);
    EXPECT_EQ(calcSkewFactor(84, 0.58f), 1.0f);
    EXPECT_NEAR(calcSkewFactor(60, 0.0f), 1.0f, 1e-7f);
    // Note 24 is 440 * 2^(-45/12), about 32.703 Hz, and the skew moves it by only 0.003 Hz to
    // 32.7. The tolerance of 1e-4 on the next check is what tells the two apart.
    const float f24 = 440.0f * fastExp2((24 - 69) / 12.0f);
    EXPECT_NEAR(f24 * calcSkewFactor(24, 1.0f / 1.72413802f), 32.7f, 1e-4f);
    EXPECT_NEAR(f24, 32.703f, 0.01f);

    EXPECT_FLOAT_EQ(computePhon40EqualLoudness(20.0f), 99.85f);
    EXPECT_FLOAT_EQ(computePhon40EqualLoudness(10.0f), 99.85f);
    EXPECT_NEAR(computePhon40EqualLoudness(1000.0f), 40.01f, 0.01f);
    // The table's points sit at 20 Hz times tenths of a decade (12.5 kHz nominal is 12.6 kHz).
    EXPECT_NEAR(computePhon40EqualLoudness(12619.147f), 51.49f, 0.01f);
    // 1.7 decades above 20 Hz is about 1002 Hz, the table's own point for 1 kHz. Beyond the ends
    // the nearest point's value is held: 10 Hz reads as 20 Hz, and 19 kHz as 12.6 kHz.
    EXPECT_NEAR(computePhon40EqualLoudness(20.0f * std::pow(10.0f, 1.7f)), 40.01f, 0.01f);
    EXPECT_FLOAT_EQ(computePhon40EqualLoudness(19000.0f), 51.49f);
    EXPECT_EQ(computeNoteGain(20.0f), 1.0f);
    EXPECT_NEAR(computeNoteGain(440.0f), 0.9379f, 1e-4f);
    // The start value 2 is above every gain met, so the first frequency replaces it. Steps of 0.2
    // % are about 6 Hz wide near the minimum, far finer than the 100 Hz allowed.
    float lowest = 2, at = 0;
    for (float f = 20; f < 20000; f *= 1.002f)
        if (computeNoteGain(f) < lowest)
            lowest = computeNoteGain(f), at = f;
    EXPECT_NEAR(lowest, 0.9287f, 1e-4f);
    EXPECT_NEAR(at, 3150.0f, 100.0f);
}

TEST(VeltraNotePitch, glide_then_bend_and_transposition_make_the_phase_step)
{
    State s(kRate);
    s.global.setGlideTime(0.1f);
    s.global.enableGlide(true);
    s.global.setTranspose(12);
    VoiceState v;
    v.targetFrequency = 880.0f;
    v.bendRatio = 1.5f;
    const float g = s.global.glideCoefficient[0];
    // The model starts at 440 because a new VoiceState glides from there. Each step covers the
    // fraction g of the distance to 880, so the first one adds g * 440.
    double f = 440;
    for (int i = 0; i < 1000; ++i) {
        detail::updateBasePhasor(v, s);
        f = g * 880.0 + (1 - g) * f;
        ASSERT_NEAR(v.glidedFrequency[0], f, 1e-5 * f);
    }
    // Bend and transposition enter only here and leave glidedFrequency alone. The comparison is
    // exact, so the factors are multiplied in this order; another order could round differently.
    EXPECT_EQ(v.phaseIncrement[1], v.glidedFrequency[1] / kRate * 1.5f * s.global.transposeRatio[1]);
    EXPECT_NEAR(s.global.transposeRatio[1], 2.0f, 2e-4f);
}

TEST_F(VoiceBlockTest, a_first_note_sounds_at_once_at_its_pitch)
{
    // Note 69 is the centre of key tracking, so the tracking ratio stays 1 and key is 0 whatever
    // amount is set here.
    state.filter.setTracking(0.7f);
    block->processGateOn(0, NoteData{69, 1.0f, 5});
    EXPECT_EQ(block->voice.targetFrequency[0], 440.0f);
    EXPECT_EQ(block->voice.note[0], 69.0f);
    EXPECT_EQ(block->keyTracking[0], 1.0f);
    EXPECT_EQ(block->key[0], 0.0f);
    EXPECT_EQ(block->velocity.value[0], 1.0f);
    EXPECT_NEAR(block->noteGain[0], 0.9379f, 1e-4f);
    EXPECT_EQ(block->gate[0], 1.0f);
    // Marks a lane that has not yet sounded its new note; the first tick clears it.
    EXPECT_EQ(block->setImmediately[0], 1);
    block->tick();
    EXPECT_EQ(block->setImmediately[0], 0);
}

TEST_F(VoiceBlockTest, lanes_play_the_pitch_of_their_notes)
{
    state.oscillator1.setType(OscillatorTypes::QuadraticSine);
    state.oscillator1.setShape(0.0f);
    settingsChanged();
    block->processGateOn(0, NoteData{69, 1.0f, 1});
    block->processGateOn(1, NoteData{57, 1.0f, 2});
    block->processGateOn(3, NoteData{76, 1.0f, 3});
    // One semitone up for all lanes: 440 becomes 466.16 Hz, 220 becomes 233.08 and 659.26 becomes
    // 698.46.
    block->setGlobalPitchBendDetune(fastExp2(1.0f / 12.0f));
    for (int i = 0; i < 200; ++i)
        block->tick();
    std::vector<double> l0, l1, l3;
    for (int i = 0; i < 4800; ++i) {
        // One tick advances every lane, so the three signals have to be collected from the same
        // call.
        const Vec4 v = block->tick();
        l0.push_back(v[0]), l1.push_back(v[1]), l3.push_back(v[3]);
    }
    EXPECT_NEAR(peakFrequency(l0, 420, 510), 466.16, 0.5);
    EXPECT_NEAR(peakFrequency(l1, 200, 260), 233.08, 0.5);
    EXPECT_NEAR(peakFrequency(l3, 660, 740), 698.46, 0.5);
    EXPECT_TRUE(block->hasActiveVoices());
}

TEST_F(VoiceBlockTest, a_second_note_on_a_sounding_lane_ramps_its_velocity)
{
    block->processGateOn(2, NoteData{60, 0.5f, 1});
    block->tick();
    block->processGateOn(2, NoteData{64, 1.0f, 2});
    // 960 samples are 20 ms at 48 kHz. The old velocity is still in place right after the call,
    // because the lane was already sounding.
    EXPECT_EQ(block->rampSamples, 960u);
    EXPECT_EQ(block->velocity.value[2], 0.5f);
    std::vector<float> seen;
    for (int i = 0; i < 960; ++i) {
        block->tick();
        seen.push_back(block->velocity.value[2]);
    }
    // seen[i] is the value after i + 1 ticks, so the ramp from 0.5 to 1 ends with tick 959, in
    // steps of 0.5 / 959, about 0.00052.
    EXPECT_LT(seen[957], 1.0f);
    EXPECT_EQ(seen[958], 1.0f) << "959 advances after the one the sample read";
    EXPECT_NEAR(seen[100] - seen[99], 0.5f / 959.0f, 1e-6f);
}

TEST_F(VoiceBlockTest, pressure_jumps_before_the_first_sample_and_ramps_after)
{
    block->processGateOn(1, NoteData{60, 1.0f, 1});
    // No sample has been made since the note began, so a jump cannot be heard and the value is set
    // at once. After the tick the same call starts a ramp with 959 steps left.
    block->setChannelPressure(1, 0.8f);
    EXPECT_EQ(block->pressure.value[1], 0.8f);
    block->tick();
    block->setChannelPressure(1, 0.2f);
    EXPECT_EQ(block->pressure.value[1], 0.8f);
    EXPECT_EQ(block->pressure.remaining[1], 959.0f);
    VeltraRampedVector r;
    r.rampToAtIndex(0, 0.4f, 1);
    EXPECT_EQ(r.value[0], 0.0f);
    r.advance();
    EXPECT_EQ(r.value[0], 0.4f);
    r.rampToAtIndex(0, 0.4f, 50);
    EXPECT_EQ(r.remaining[0], 0.0f) << "no ramp to the value already held";
}

TEST_F(VoiceBlockTest, phase_reset_touches_only_a_silent_lane)
{
    state.global.enableOscillatorPhaseReset(true);
    block->processGateOn(0, NoteData{60, 1.0f, 1});
    block->processGateOn(1, NoteData{67, 1.0f, 1});
    for (int i = 0; i < 100; ++i)
        block->tick();
    // Lane 1 is released but its envelope has not run out, and it gets no new note. Its phase must
    // survive the notes on lanes 0 and 2.
    block->setVoiceGate(1, false);
    block->processGateOn(0, NoteData{62, 1.0f, 2}); // still sounding
    EXPECT_NE(block->oscillator1.phase[0], 0.0f);
    EXPECT_NE(block->highPassState[0][0], 0.0f);
    block->processGateOn(2, NoteData{64, 1.0f, 3}); // silent
    EXPECT_EQ(block->oscillator1.phase[2], 0.0f);
    EXPECT_EQ(block->highPassState[1][2], 0.0f);
    EXPECT_NE(block->oscillator1.phase[1], 0.0f);
}

TEST_F(VoiceBlockTest, legato_keeps_the_envelope_stage)
{
    // The attack lasts 480 samples, so after 100 ticks the level is near 0.21 and the envelope is
    // still in stage 1. Stage 0 asks for a new attack and stage 2 is the decay.
    state.envelope1.setAttackTime(0.01f);
    state.global.enableLegato(true);
    block->processGateOn(0, NoteData{60, 1.0f, 1});
    for (int i = 0; i < 100; ++i)
        block->tick();
    const float level = block->envelope1.level[0];
    block->processGateOn(0, NoteData{64, 0.3f, 2});
    EXPECT_EQ(block->envelope1.stage[0], 1.0f);
    block->tick();
    EXPECT_GT(block->envelope1.level[0], level);
    state.global.enableLegato(false);
    block->processGateOn(0, NoteData{67, 0.3f, 3});
    EXPECT_EQ(block->envelope1.stage[0], 0.0f);
}

TEST_F(VoiceBlockTest, lfo_restarts_on_notes_only_for_envelope_shapes_or_retrigger)
{
    // Retrigger is off here, so the phase may change only through the envelope shape, which
    // restarts at 0. The sine restarts at 0.25 instead.
    block->lfo.phase = 0.6f;
    block->processGateOn(0, NoteData{60, 1.0f, 1});
    EXPECT_EQ(block->lfo.phase[0], 0.6f);
    state.lfo.setShape(LfoShapes::LinearEnvelope);
    block->processGateOn(0, NoteData{60, 1.0f, 1});
    EXPECT_EQ(block->lfo.phase[0], 0.0f);
    state.lfo.setShape(LfoShapes::Sine);
    state.lfo.enableRetrigger(true);
    block->processGateOn(1, NoteData{60, 1.0f, 1});
    EXPECT_EQ(block->lfo.phase[1], 0.25f);
}

TEST_F(VoiceBlockTest, voices_stay_active_until_envelope_one_has_released)
{
    EXPECT_FALSE(block->hasActiveVoices());
    block->processGateOn(3, NoteData{60, 1.0f, 1});
    EXPECT_TRUE(block->hasActiveVoices());
    for (int i = 0; i < 10; ++i)
        block->tick();
    block->clearGates();
    // Release: one-pole toward 0 with the stored coefficient.
    const float c = state.envelope1.releaseCoefficient[0];
    // The level is 1 at this point, so after n samples of release it is (1 - c)^n.
    double level = block->envelope1.level[3];
    int samples = 0;
    while (block->hasActiveVoices()) {
        block->tick();
        level -= level * c;
        ASSERT_NEAR(block->envelope1.level[3], level, 1e-6) << samples;
        ++samples;
        // Stops the loop after one second if the release never ends.
        ASSERT_LT(samples, 48000);
    }
    EXPECT_LE(block->envelope1.level[3], 0.001f);
    const double r = 1 - c;
    // The lane counts as active while its level is above 0.001, so the count is the first n with
    // r^n at or below that. With r = 0.99, for example, n would be 688.
    EXPECT_EQ(samples, int(std::ceil(std::log(0.001) / std::log(r))));
}

TEST(VeltraEnvelope, attack_is_straight_then_decay_is_one_pole)
{
    State s(kRate);
    s.envelope1.setAttackTime(0.0625f); // 3000 samples exactly
    s.envelope1.setDecayTime(0.2f);
    s.envelope1.setSustainLevel(0.5f);
    VeltraEnvelope e;
    const Vec4 gate(1.0f);
    for (int i = 1; i <= 3000; ++i) {
        detail::envelopeStep(e, s.envelope1, gate);
        ASSERT_NEAR(e.level[0], i / 3000.0f, 1e-4f) << i;
        ASSERT_EQ(e.stage[0], 1.0f);
    }
    const float c = s.envelope1.decayCoefficient[0];
    double level = e.level[0];
    EXPECT_NEAR(level, 1.0, 1e-4);
    for (int i = 0; i < 2000; ++i) {
        detail::envelopeStep(e, s.envelope1, gate);
        level += (0.5 - level) * c;
        ASSERT_EQ(e.stage[0], 2.0f);
        ASSERT_NEAR(e.level[0], level, 1e-5) << i;
    }
    // A retrigger restarts the attack from the current level in as many samples.
    e.stage = 0.0f;
    // The level decays toward 0.5 without reaching it, so the new attack starts above 0.5. It
    // still takes 3000 samples, only with smaller steps.
    const float from = e.level[0];
    for (int i = 1; i <= 3000; ++i)
        detail::envelopeStep(e, s.envelope1, gate);
    EXPECT_NEAR(e.level[0], 1.0f, 1e-5f);
    EXPECT_GT(from, 0.5f);
    // A fractional attack length lasts one sample more, held at 1.
    s.envelope2.setAttackTime(10.5f / kRate);
    // Each step is 1 / 10.5, so ten steps reach 0.952 and the eleventh would reach 1.048; it is
    // cut to 1 while the stage is still the attack.
    VeltraEnvelope f;
    for (int i = 0; i < 11; ++i)
        detail::envelopeStep(f, s.envelope2, gate);
    EXPECT_EQ(f.stage[0], 1.0f);
    EXPECT_EQ(f.level[0], 1.0f);
}

TEST(VeltraCyclingEnvelope, shapes_follow_mid_point_and_hold)
{
    State s(kRate);
    // At mid point 0.5 the shape is a plain triangle. At 0 it only falls, ending at 0.8 of the
    // cycle: 0.4 is half way, and 0.5^4 = 0.0625. At 1 it only rises, from 0.2: (0.9 - 0.2) / 0.8
    // = 0.875, and 0.875^4 = 0.58618. With full hold the sides grow steep and the top is cut at 1.
    struct Case {
        float mid, hold, p, expected;
    } cases[] = {
        {0.5f, 0.0f, 0.25f, 0.5f}, {0.5f, 0.0f, 0.5f, 1.0f},  {0.5f, 0.0f, 0.75f, 0.5f}, {0.5f, 0.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 0.8f, 0.0f},  {0.0f, 0.0f, 0.4f, 0.0625f},
        {1.0f, 0.0f, 0.9f, 0.586181640625f}, {0.5f, 1.0f, 0.02f, 0.8f}, {0.5f, 1.0f, 0.25f, 1.0f},
    };
    for (const Case &c : cases) {
        s.cyclingEnvelope.setMidPoint(c.mid);
        s.cyclingEnvelope.setHold(c.hold);
        EXPECT_NEAR(detail::cyclingEnvelopeOutput(Vec4(c.p), s.cyclingEnvelope)[0], c.expected, 1e-5f)
            << c.mid << " " << c.hold << " " << c.p;
    }
}

TEST_F(VoiceBlockTest, inactive_blocks_move_only_their_lfo)
{
    // Twenty-five samples make 2.5 cycles from phase 0, so the phase must end at 0.5, having
    // wrapped below 1 at each step.
    state.lfo.setSpeedForFrequencyMode(4800.0f); // a tenth of a cycle per sample
    const auto oscillatorPhase = block->oscillator1.phase;
    for (int i = 1; i <= 25; ++i) {
        const Vec4 v = block->tickInactive();
        for (int l = 0; l < 4; ++l)
            ASSERT_EQ(v[l], 0.0f);
        ASSERT_LT(block->lfo.phase[0], 1.0f);
    }
    EXPECT_NEAR(block->lfo.phase[0], 0.5f, 1e-5f);
    EXPECT_EQ(block->oscillator1.phase[0], oscillatorPhase[0]);
    EXPECT_EQ(block->envelope1.level[0], 0.0f);
}

TEST_F(VoiceBlockTest, dispatch_fills_every_valid_combination)
{
    for (std::size_t i = 0; i < VeltraVoiceBlock::TickSwitcher::entries; ++i) {
        // Each oscillator type takes three bits of the index, and 7 is not a type, so those
        // entries stay null. Any other null entry would be a setting with no tick code to call.
        const bool empty = (i >> 7) == 7 || ((i >> 4) & 7) == 7;
        ASSERT_EQ(!block->tickSwitcher.entry(i), empty) << i;
    }
    for (std::size_t i = 0; i < VeltraVoiceModulation::KernelSwitcher::entries; ++i)
        ASSERT_TRUE(block->modulation.kernelSwitcher.entry(i)) << i;
    state.oscillator1.setType(OscillatorTypes::Pulse);
    state.oscillator2.setType(OscillatorTypes::Triangle);
    state.global.setEnvelope2Mode(Envelope2Modes::Cycling);
    EXPECT_EQ(block->tickIndex(), (4u << 7) | (2u << 4) | (1u << 3) | (1u << 2));
    state.modulationMatrix[1].target = ModMatrixModulationTarget::HighPassFrequency;
    state.modulationMatrix[2].target = ModMatrixModulationTarget::LowPassResonance;
    EXPECT_EQ(block->modulation.kernelIndex(), (1u << 10) | (1u << 3) | 1u);
}

TEST_F(VoiceBlockTest, a_copy_runs_on_the_original_until_it_is_initialised)
{
    // A copy takes over the tick table as it stands, still bound to the block it was copied from.
    // Until init binds it to its own data, its ticks advance the original.
    VeltraVoiceBlock copy(*block);
    copy.processGateOn(0, NoteData{60, 1.0f, 1});
    const auto before = block->oscillator1.phase[0];
    copy.tick();
    EXPECT_NE(block->oscillator1.phase[0], before);
    EXPECT_EQ(copy.oscillator1.phase[0], 0.0f);
    copy.init();
    copy.tick();
    EXPECT_NE(copy.oscillator1.phase[0], 0.0f);
}

TEST_F(VoiceBlockTest, switching_the_oscillator_type_keeps_its_phase)
{
    state.mixer.setOscillator1Routing(SourceRouting::AroundFilter);
    settle();
    block->processGateOn(0, NoteData{60, 1.0f, 1});
    for (int i = 0; i < 37; ++i)
        block->tick();
    // Taken before the switch, so it holds the phase that the new type must carry on from.
    VeltraOscillator expected = block->oscillator1;
    state.oscillator1.setType(OscillatorTypes::Rectangle);
    settingsChanged();
    const Vec4 v = block->tick();
    const Vec4 o = expected.tick<OscillatorTypes::Rectangle>(state.oscillator1.shape,
                                                            block->voice.phaseIncrement, Vec4(0.0f));
    const float gain = 0.128215343f * block->noteGain[0] * 3.16226864f;
    EXPECT_NEAR(v[0], o[0] * gain, 1e-4f);
}

TEST_F(VoiceBlockTest, sources_around_the_filter_skip_both_filters)
{
    state.mixer.setOscillator1Routing(SourceRouting::AroundFilter);
    settle();
    // The tick inside settle has already moved the phase, so both oscillators are started afresh
    // to run in step.
    block->oscillator1 = VeltraOscillator{};
    block->processGateOn(0, NoteData{69, 1.0f, 1});
    VeltraOscillator reference;
    for (int i = 0; i < 500; ++i) {
        const Vec4 v = block->tick();
        const float o = reference.tick<OscillatorTypes::Saw>(Vec4(0.5f), Vec4(440.0f / kRate), Vec4(0.0f))[0];
        ASSERT_NEAR(v[0], std::clamp(o * 0.128215343f, -1.0f, 1.0f) * block->noteGain[0] * 3.16226864f, 1e-4f)
            << i;
    }
    // Clipped at the threshold.
    state.global.setPostFilterClippingThreshold(0.05f);
    // The threshold applies before the note gain and output factor, so the peak is about 0.05 *
    // 0.938 * 3.162 = 0.148. The 500 samples span over four cycles, enough to reach it.
    float peak = 0;
    for (int i = 0; i < 500; ++i)
        peak = std::max(peak, std::fabs(block->tick()[0]));
    EXPECT_NEAR(peak, 0.05f * block->noteGain[0] * 3.16226864f, 1e-6f);
}

TEST_F(VoiceBlockTest, with_every_source_off_only_the_noise_floor_is_left)
{
    state.mixer.enableOscillator1(false);
    state.mixer.enableOscillator2(false);
    state.mixer.setNoiseGain(0.8f);
    state.mixer.enableNoise(false);
    state.mixer.setNoiseRouting(SourceRouting::AroundFilter);
    settle();
    block->processGateOn(0, NoteData{69, 1.0f, 1});
    const float floor = 0.0001f * state.mixer.noiseScale;
    for (int i = 0; i < 200; ++i) {
        // A copy of the generator predicts the next draw without using it up; the block then makes
        // the same draw in its tick.
        auto generator = block->noise;
        const float n = detail::gaussianNoise(generator)[0];
        const Vec4 v = block->tick();
        ASSERT_NEAR(v[0], floor * n * 0.128215343f * block->noteGain[0] * 3.16226864f, 1e-6f) << i;
    }
}

TEST(VeltraVoiceTick, filter_type_zero_runs_the_same_two_stages)
{
    std::vector<float> outputs[2];
    for (int type = 0; type < 2; ++type) {
        State s(kRate);
        s.filter.type = static_cast<FilterTypes>(type);
        s.envelope1.setAttackTime(0.0f);
        s.envelope1.setSustainLevel(1.0f);
        s.mixer.setOscillator1Gain(1.0f);
        s.filter.setLpResonance(0.8f);
        // Set only around construction, so both blocks start with the same noise and their outputs
        // can be compared exactly. It goes back to 0 so that later blocks do not share the seed.
        kelmara::dsp::FixedSeedSingleton::getInstance() = 1;
        VeltraVoiceBlock block(s);
        kelmara::dsp::FixedSeedSingleton::getInstance() = 0;
        block.init();
        block.processGateOn(1, NoteData{50, 1.0f, 1});
        for (int i = 0; i < 500; ++i)
            outputs[type].push_back(block.tick()[1]);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST_F(VoiceBlockTest, an_idle_envelope_gives_exact_silence)
{
    // Full resonance and noise keep the filter busy, so the zeros can come only from the idle
    // envelope.
    state.filter.setLpResonance(1.0f);
    state.mixer.setNoiseGain(1.0f);
    block->wakeup();
    for (int i = 0; i < 200; ++i) {
        const Vec4 v = block->tick();
        for (int l = 0; l < 4; ++l)
            ASSERT_EQ(v[l], 0.0f) << i;
    }
}

TEST_F(VoiceBlockTest, filter_settings_are_held_in_range)
{
    state.filter.setLpFrequency(1.0f);
    state.filter.setLpResonance(2.0f);
    block->tick();
    EXPECT_EQ(block->filter.cutoff[0], 10.0f);
    EXPECT_FLOAT_EQ(block->filter.resonance[0], 1.3f);
    state.filter.setLpFrequency(1e6f);
    block->tick();
    EXPECT_EQ(block->filter.cutoff[0], 20000.0f);
}

TEST_F(VoiceBlockTest, reset_silences_and_keeps_settings)
{
    block->processGateOn(0, NoteData{60, 1.0f, 1});
    block->setPerNotePitchBendDetune(0, 1.2f);
    for (int i = 0; i < 50; ++i)
        block->tick();
    block->reset();
    EXPECT_FALSE(block->hasActiveVoices());
    EXPECT_EQ(block->oscillator1.phase[0], 0.0f);
    EXPECT_EQ(block->voice.noteBendRatio[0], 1.0f);
    // Reset puts the LFO at 0.25, not at 0 like the oscillator phase.
    EXPECT_EQ(block->lfo.phase[0], 0.25f);
    EXPECT_EQ(block->noiseGainValue[0], 0.0f);
    const Vec4 v = block->tick();
    EXPECT_EQ(v[0], 0.0f);
}

TEST(VeltraModulation, neutral_settings_give_neutral_outputs)
{
    State s(kRate);
    s.global.setVelocityToVolume(0.25f);
    VeltraVoiceModulation m(s);
    m.initTickerTable();
    // The order of the values is envelope 1, envelope 2, LFO, key and velocity, with pressure at
    // index 6.
    ModulationSourceValues sources;
    sources.values = {Vec4(0.8f), Vec4(0.3f), Vec4(0.5f), Vec4(0.2f), Vec4(0.6f), Vec4(0.0f), Vec4(0.1f), Vec4(0.0f)};
    m.tick(sources);
    EXPECT_EQ(m.pitchRatio[0], 1.0f);
    EXPECT_EQ(m.phaseModulation[0], 0.0f);
    EXPECT_EQ(m.oscillator1Gain[0], 1.0f);
    EXPECT_EQ(m.lowPassRatio[0], 1.0f);
    EXPECT_EQ(m.highPassRatio[0], 1.0f);
    // A quarter of the volume follows velocity: 0.8 * (0.75 + 0.15) = 0.72. The LFO's 0.5 becomes
    // (0.5 + 1) / 2 = 0.75 as a unipolar source, and velocity is centred by subtracting 64/127.
    EXPECT_FLOAT_EQ(m.mainVolume[0], 0.8f * (0.75f + 0.6f * 0.25f));
    EXPECT_FLOAT_EQ(m.unipolarSources.values[2][0], 0.75f);
    EXPECT_FLOAT_EQ(m.centredSources.values[4][0], 0.6f - 0.503937006f);
}

TEST(VeltraModulation, routings_apply_their_laws_and_clear_when_removed)
{
    State s(kRate);
    VeltraVoiceModulation m(s);
    m.initTickerTable();
    ModulationSourceValues sources;
    sources.values = {Vec4(0.8f), Vec4(0.3f), Vec4(-0.5f), Vec4(0.1f), Vec4(64.0f / 127), Vec4(0.0f), Vec4(0.4f),
                      Vec4(0.0f)};
    s.oscillatorsModSources[0] = ModulationSources::Key;
    s.oscillatorsModAmounts[0] = 1.0f;
    s.filterModSources[1] = ModulationSources::Velocity;
    s.filterModAmounts[1] = 1.0f;
    s.modulationMatrix[0] = {ModulationSources::Envelope1, ModMatrixModulationTarget::Oscillator1Gain, Vec4(-1.0f)};
    s.modulationMatrix[1] = {ModulationSources::Pressure, ModMatrixModulationTarget::LfoRate, Vec4(0.5f)};
    s.modulationMatrix[2] = {ModulationSources::Lfo, ModMatrixModulationTarget::MainVolume, Vec4(0.5f)};
    m.updateTickFunction();
    m.tick(sources);
    EXPECT_NEAR(m.pitchRatio[0], std::exp2(0.1 * 10), 2e-4);
    EXPECT_NEAR(m.lowPassRatio[0], 1.0f, 1e-6f) << "centred velocity at 64/127 moves nothing";
    EXPECT_NEAR(m.oscillator1Gain[0], 1.0f - 0.8f, 1e-6f);
    EXPECT_NEAR(m.lfoRateRatio[0], std::exp2(4 * 0.4 * 0.5), 2e-4);
    // The LFO at -0.5 is 0.25 unipolar. Half depth gives 0.25 * 0.5 + 0.5 = 0.625, and envelope 1
    // at 0.8 brings the volume to 0.5.
    EXPECT_NEAR(m.mainVolume[0], 0.8f * (0.25f * 0.5f + 0.5f), 1e-6f);
    // A removed routing has to return its output to neutral rather than leave the last value
    // standing.
    s.modulationMatrix[0].target = ModMatrixModulationTarget::None;
    s.modulationMatrix[1].target = ModMatrixModulationTarget::None;
    m.updateTickFunction();
    m.tick(sources);
    EXPECT_EQ(m.oscillator1Gain[0], 1.0f);
    EXPECT_EQ(m.lfoRateRatio[0], 1.0f);
}

TEST(VeltraModulation, pitch_following_modulators_move_the_phase)
{
    State s(kRate);
    // With this flag set the LFO source moves the phase, 0.4 * 0.5 = 0.2, and leaves the pitch
    // ratio to envelope 2 alone: 2^(0.3 * 4), about 2.3.
    s.lfo.modeFlag = true;
    VeltraVoiceModulation m(s);
    m.initTickerTable();
    s.oscillatorsModSources = {ModulationSources::Lfo, ModulationSources::Envelope2};
    s.oscillatorsModAmounts = {Vec4(0.5f), Vec4(1.0f)};
    ModulationSourceValues sources;
    sources.values[2] = Vec4(0.4f);
    sources.values[1] = Vec4(0.3f);
    m.updateTickFunction();
    m.tick(sources);
    EXPECT_FLOAT_EQ(m.phaseModulation[0], 0.2f);
    EXPECT_NEAR(m.pitchRatio[0], std::exp2(0.3 * 4), 2e-4) << "envelope 2 is not cycling: it still bends";
}
