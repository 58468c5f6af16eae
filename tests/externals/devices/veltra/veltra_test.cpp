// The synthesizer block without the kernel: its setters, the voice manager's
// MIDI routing and its four voice modes.
#include "externals/devices/veltra/veltra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelmara::blocks::veltra;
namespace midi = kelmara::midi;

namespace {

// At this rate a millisecond is 48 samples, so the 0.001 s attack set below lasts 48 samples and
// the 0.05 s release 2400.
constexpr float kRate = 48000.0f;

// A block with the settings the device starts it with where they matter
// here: a quick attack, full sustain, no random tuning.
struct VeltraTest : testing::Test {
    // googletest builds a new fixture object for each test, so no voice, pedal state or setting
    // carries over from one test to the next.
    std::unique_ptr<Veltra> v = std::make_unique<Veltra>(kRate);

    void SetUp() override
    {
        v->setEnvelope1AttackTime(0.001f);
        v->setEnvelope1SustainLevel(1.0f);
        v->setEnvelope1ReleaseTime(0.05f);
        v->setOscillator1Gain(0.5f);
        v->setFilterFrequency(20000.0f);
        v->setStereoVoiceDepth(0.0f);
        v->setUnisonVoiceDepth(0.0f);
        v->setMonoVoiceDepth(0.0f);
    }
    VoiceManager &manager() { return v->voiceManager; }
    // Notes started without an id share 1000; tests that look a voice up by its id pass distinct
    // ones.
    void on(int note, float velocity = 100.0f, std::uint64_t id = 1000)
    {
        v->onMidi(midi::NoteOn{note, velocity, id});
    }
    // Velocity 50 and id 77 match no note on in these tests, so a release works only if the voice
    // is found by its note number.
    void off(int note) { v->onMidi(midi::NoteOff{note, 50.0f, 77}); }
    void cc(int controller, float value) { v->onMidi(midi::ControlChange{controller, value}); }
    // Voices are numbered through blocks of four lanes: voice 6 is lane 2 of block 1, since 6 / 4
    // is 1 and 6 % 4 is 2.
    bool voiceActive(std::size_t voice)
    {
        return manager().voiceBlocks[voice / 4].voiceActivity()[static_cast<int>(voice % 4)] != 0;
    }
    float gate(std::size_t voice) { return manager().voiceBlocks[voice / 4].gate[static_cast<int>(voice % 4)]; }
    // One tick gives one stereo sample. Some callers drop the result and use the call only to let
    // time pass.
    std::vector<kelmara::dsp::StereoPair<float>> run(int samples)
    {
        std::vector<kelmara::dsp::StereoPair<float>> out;
        for (int i = 0; i < samples; ++i)
            out.push_back(v->tick());
        return out;
    }
    // A plain sum of squares, not divided by the length, so only runs of equal length can be
    // compared.
    static double energy(const std::vector<kelmara::dsp::StereoPair<float>> &x, bool left)
    {
        double e = 0;
        for (const auto &p : x)
            e += static_cast<double>(left ? p.left : p.right) * (left ? p.left : p.right);
        return e;
    }
};

TEST_F(VeltraTest, a_new_block_is_poly_with_32_voices_silent_until_a_note)
{
    // A separate block, because SetUp has already changed settings on the fixture's own.
    Veltra fresh(kRate);
    EXPECT_EQ(fresh.voiceManager.voiceMode, VoiceModes::Poly);
    EXPECT_EQ(fresh.voiceManager.voiceCount, 32u);
    EXPECT_EQ(fresh.state.global.randomTuningDepth, 0.0f);
    // The comparison is exact: an idle block has to give true zeros, not a small residue.
    for (int i = 0; i < 256; ++i) {
        const auto y = fresh.tick();
        ASSERT_EQ(y.left, 0.0f);
        ASSERT_EQ(y.right, 0.0f);
    }
    for (const auto &id : fresh.voiceManager.voiceNoteIds)
        EXPECT_EQ(id, 0u) << "no note id is 0";
}

TEST_F(VeltraTest, the_clipping_threshold_follows_the_louder_sounding_oscillator)
{
    // The factor is log2(10) / 20, which turns decibels into a power of two: -6 dB becomes
    // 2^-0.9966, a gain of about 0.501.
    const float minus6 = kelmara::dsp::fastExp2(-6.0f * 0.1660964f);
    // The expected values lie on a line of about 0.3167 - 0.0156 * gain, taken at the larger gain
    // of the enabled oscillators: 0.3011 at gain 1, 0.3167 with both off. At gain 4 the line would
    // give 0.2543, but the result stops at 0.27. In the fourth row oscillator 1 is louder but off,
    // so oscillator 2 decides.
    const struct {
        float g1, g2;
        bool on1, on2;
        float expected;
    } rows[] = {
        {minus6, minus6, true, true, 0.3089f},
        {1.0f, minus6, true, true, 0.3011f},
        {1.0f, 1.0f, false, false, 0.3167f},
        {1.0f, minus6, false, true, 0.3089f},
        {4.0f, 0.0f, true, true, 0.27f},  // clamped
    };
    for (const auto &r : rows) {
        Veltra b(kRate);
        b.setOscillator1Gain(r.g1);
        b.setOscillator2Gain(r.g2);
        b.enableOscillator1(r.on1);
        b.enableOscillator2(r.on2);
        EXPECT_NEAR(b.state.global.postFilterClippingThreshold[0], r.expected, 1e-4) << r.g1 << " " << r.on1;
        // Lanes 0 and 3 must agree, as the setting is shared by the voices of a block.
        EXPECT_EQ(b.state.global.postFilterClippingThreshold[3], b.state.global.postFilterClippingThreshold[0]);
    }
    Veltra b(kRate);
    b.setOscillator1Gain(1.0f);
    // Kept from before the noise calls: a noise gain of 4 would push the threshold down if it
    // counted.
    const float t = b.state.global.postFilterClippingThreshold[0];
    b.setNoiseGain(4.0f);
    b.enableNoise(false);
    EXPECT_EQ(b.state.global.postFilterClippingThreshold[0], t) << "noise plays no part";
}

TEST_F(VeltraTest, setters_convert_once_per_change)
{
    Veltra b(kRate);
    // The octave is put at 0 first, so that the detune alone makes the ratio: 12 semitones are
    // 2^(12/12) = 2.
    b.setOscillator2Octave(0);
    b.setOscillator2Detune(12.0f);
    EXPECT_NEAR(b.state.oscillator2.ratio[0], 2.0f, 1e-4);
    b.setOscillator1Octave(-2);
    EXPECT_NEAR(b.state.oscillator1.ratio[0], 0.25f, 1e-4);
    // The range is stored in octaves while the setter takes semitones: 5 semitones are 5/12, and
    // 12 become exactly 1.
    EXPECT_NEAR(b.state.global.pitchBendRange, 5.0f / 12.0f, 1e-7) << "the block's own default";
    b.setPitchBendRange(12.0f);
    EXPECT_EQ(b.state.global.pitchBendRange, 1.0f);
    b.state.global.enableGlide(true);
    b.setGlideTime(0.0f);
    EXPECT_EQ(b.state.global.glideCoefficient[0], 1.0f);
    // An attack of 0 is held to one sample. The increment is then 1, a full rise in a single step,
    // and stays finite.
    b.setEnvelope1AttackTime(0.0f);
    EXPECT_EQ(b.state.envelope1.attackSamples[0], 1.0f);
    EXPECT_EQ(b.state.envelope1.attackIncrement[0], 1.0f);
    // Switching the noise off leaves a factor of 0.0001, which is -80 dB, instead of a true 0; a
    // test for silence must allow for it.
    b.enableNoise(false);
    EXPECT_NEAR(b.state.mixer.noiseGain[0], 0.0001f * 0.256672025f, 1e-9);
    b.routeOscillator2ThroughFilter(false);
    EXPECT_EQ(b.state.mixer.oscillator2Routing, SourceRouting::AroundFilter);
    // The index picks one row of the matrix, and its neighbour has to stay at 0.
    b.setModulationMatrixAmount(2, 0.5f);
    EXPECT_EQ(b.state.modulationMatrix[2].amount[0], 0.5f);
    EXPECT_EQ(b.state.modulationMatrix[1].amount[0], 0.0f);
    b.setGlobalTranspose(12);
    EXPECT_NEAR(b.state.global.transposeRatio[0], 2.0f, 1e-4);
}

TEST_F(VeltraTest, the_voice_count_maps_four_names_and_anything_else_to_32)
{
    // Values 0 to 3 are the names for 4, 8, 16 and 24 voices. Both 4 and the nameless 7 end at 32,
    // so a stray value never leaves the count undefined.
    const struct {
        int value;
        std::uint64_t voices, capacity;
    } rows[] = {{0, 4, 4}, {1, 8, 8}, {2, 16, 16}, {3, 24, 24}, {4, 32, 32}, {7, 32, 32}};
    for (const auto &r : rows) {
        v->setVoiceCount(static_cast<VoiceCounts>(r.value));
        EXPECT_EQ(manager().voiceCount, r.voices) << r.value;
        EXPECT_EQ(manager().polyHandler.capacity, r.capacity) << r.value;
    }
    v->setVoiceCount(VoiceCounts::Eight);
    // Capacity counts notes, not voices. Stereo spends two voices on a note, so the 16 is still 32
    // / 2 from before the change.
    EXPECT_EQ(manager().stereoHandler.capacity, 16u) << "only the active handler hears of it";
    // Changing the mode resets the handler that takes over, which then reads the current count of
    // 8: 8 / 2 = 4 notes in stereo, 8 / 4 = 2 in unison.
    v->setVoiceMode(VoiceModes::Stereo);
    EXPECT_EQ(manager().stereoHandler.capacity, 4u) << "the others at their next reset";
    v->setVoiceMode(VoiceModes::Unison);
    EXPECT_EQ(manager().unisonHandler.capacity, 2u);
}

TEST_F(VeltraTest, poly_with_four_voices_steals_the_oldest_and_leaves_the_other_blocks_idle)
{
    v->setVoiceCount(VoiceCounts::Four);
    // Notes 60 to 63 fill voices 0 to 3 with ids 1000 to 1003, so the fifth note must take a voice
    // that is in use.
    for (int n = 0; n < 4; ++n)
        on(60 + n, 100.0f, 1000 + static_cast<std::uint64_t>(n));
    on(70, 100.0f, 2000);
    EXPECT_EQ(manager().voiceNoteIds[0], 2000u) << "note 60 started first";
    EXPECT_EQ(manager().voiceNoteIds[1], 1001u);
    run(64);
    // Eight blocks of four lanes make the 32 voices. With a limit of four, blocks 1 to 7 must
    // never be started.
    for (std::size_t b = 1; b < 8; ++b)
        EXPECT_FALSE(manager().voiceBlocks[b].hasActiveVoices()) << b;
    EXPECT_TRUE(manager().voiceBlocks[0].hasActiveVoices());
}

TEST_F(VeltraTest, a_note_on_of_velocity_0_and_a_note_off_release_their_voice)
{
    // Both notes carry the same id, 1000, so a release that went by id could not tell them apart.
    on(60);
    on(62);
    run(16);
    EXPECT_EQ(gate(0), 1.0f);
    on(60, 0.0f);
    EXPECT_EQ(gate(0), 0.0f);
    EXPECT_EQ(gate(1), 1.0f);
    off(62);
    EXPECT_EQ(gate(1), 0.0f) << "its own velocity and id play no part";
    // One second is twenty times the release time. A closed gate only starts the release; the
    // voice counts as active until its envelope has run out.
    run(48000);
    EXPECT_FALSE(manager().polyHandler.hasActiveVoices());
}

TEST_F(VeltraTest, the_same_note_twice_restarts_its_own_voice)
{
    on(60, 100.0f, 1000);
    on(60, 100.0f, 1001);
    // Voice 0 takes the newer id, and the 0 in voice 1 shows that no second voice was spent on the
    // repeated note.
    EXPECT_EQ(manager().voiceNoteIds[0], 1001u);
    EXPECT_EQ(manager().voiceNoteIds[1], 0u);
}

TEST_F(VeltraTest, sustain_keeps_released_notes_until_the_pedal_lifts)
{
    on(60);
    on(62);
    // The pedal switches between 63 and 64: 64 is the lowest value that counts as down, 63 the
    // highest that counts as up.
    cc(64, 64.0f);
    EXPECT_TRUE(manager().sustainPedal);
    off(60);
    EXPECT_EQ(gate(0), 1.0f);
    // Lifting the pedal lets go only of notes whose note off came while it was down. Note 60 had
    // one, note 62 did not.
    cc(64, 63.0f);
    EXPECT_EQ(gate(0), 0.0f);
    EXPECT_EQ(gate(1), 1.0f) << "a held note is not released";
}

TEST_F(VeltraTest, controllers_120_and_123_silence_everything_and_keep_the_pedal)
{
    for (const int controller : {120, 123}) {
        on(60);
        cc(64, 127.0f);
        run(32);
        cc(controller, 0.0f);
        // No sample is run between the controller and this check, so the voices are cut at once
        // and not released over 0.05 s.
        EXPECT_FALSE(manager().polyHandler.hasActiveVoices()) << controller;
        EXPECT_TRUE(manager().sustainPedal);
        // The manager and the handler each hold the pedal state, and the two have to stay in step.
        EXPECT_TRUE(manager().polyHandler.sustainOn);
        cc(64, 0.0f);
    }
}

TEST_F(VeltraTest, channel_controls_reach_every_block)
{
    // Controller values are divided by 127, so 127 gives 1 and 63.5 gives exactly 0.5.
    cc(1, 127.0f);
    EXPECT_EQ(v->state.global.modWheel[0], 1.0f);
    // Numbers below 0 stand for messages that are not controllers: -1 is channel pressure and -2
    // pitch bend.
    cc(-1, 63.5f);
    for (const auto &b : manager().voiceBlocks)
        EXPECT_EQ(b.globalPressure, 0.5f);
    // The bend is divided by 8192, so -8192 is -1. Times the range of 5/12 octave that makes a
    // ratio of 2^(-5/12), about 0.749.
    cc(-2, -8192.0f);
    const float expected = kelmara::dsp::fastExp2(-5.0f / 12.0f);
    for (const auto &b : manager().voiceBlocks)
        EXPECT_NEAR(b.voice.globalBendRatio[2], expected, 1e-6) << "5 semitones down at the default range";
    cc(7, 100.0f); // any other controller: nothing
}

TEST_F(VeltraTest, per_note_controls_reach_the_voices_of_that_note_only)
{
    on(60, 100.0f, 1000);
    on(64, 100.0f, 1001);
    v->onMidi(midi::PerNoteControlChange{-2, 8191.0f, 1001});
    const auto &b = manager().voiceBlocks[0];
    // A note's own bend spans 4 octaves, whatever the channel's range: 8191 / 8192 * 4 is just
    // under 4, a ratio of about 15.99.
    EXPECT_NEAR(b.voice.noteBendRatio[1], kelmara::dsp::fastExp2(8191.0f / 8192.0f * 4.0f), 1e-3);
    EXPECT_EQ(b.voice.noteBendRatio[0], 1.0f);
    v->onMidi(midi::PerNoteControlChange{-2, 8191.0f, 4242}); // no such note
    EXPECT_EQ(b.voice.noteBendRatio[0], 1.0f);
    // Switching note bends off has two effects: ratios already applied go back to 1, and later
    // bends are dropped.
    v->enableNotePitchBend(false);
    EXPECT_EQ(manager().voiceBlocks[0].voice.noteBendRatio[1], 1.0f) << "bends undone";
    v->onMidi(midi::PerNoteControlChange{-2, 8191.0f, 1001});
    EXPECT_EQ(manager().voiceBlocks[0].voice.noteBendRatio[1], 1.0f) << "ignored while off";
}

TEST_F(VeltraTest, per_note_slide_and_pressure_follow_the_note_id_in_every_mode)
{
    for (const VoiceModes mode : {VoiceModes::Poly, VoiceModes::Mono, VoiceModes::Unison}) {
        v->setVoiceMode(mode);
        on(60, 100.0f, 5000);
        v->onMidi(midi::PerNoteControlChange{74, 127.0f, 5000});
        v->onMidi(midi::PerNoteControlChange{-1, 63.5f, 5000});
        v->onMidi(midi::PerNoteControlChange{11, 127.0f, 5000}); // another controller: nothing
        const auto &b = manager().voiceBlocks[0];
        // Poly gives a note one lane, while mono and unison spread it over all four lanes of the
        // block, so each of those must follow its controls.
        const int lanes = mode == VoiceModes::Poly ? 1 : 4;
        for (int lane = 0; lane < lanes; ++lane) {
            // The targets are read because they change with the message itself; no sample has been
            // run here.
            EXPECT_EQ(b.slide.target[lane], 1.0f) << static_cast<int>(mode) << " " << lane;
            EXPECT_EQ(b.pressure.target[lane], 0.5f) << static_cast<int>(mode) << " " << lane;
        }
        if (mode == VoiceModes::Poly) {
            EXPECT_EQ(b.slide.target[1], 0.0f) << "another voice";
        }
        cc(123, 0.0f);
    }
}

TEST_F(VeltraTest, random_tuning_is_1_at_depth_0_and_repeats_at_a_depth)
{
    for (const auto &b : manager().voiceBlocks)
        for (int l = 0; l < 4; ++l) {
            ASSERT_EQ(b.voice.oscillator1RandomRatio[l], 1.0f);
            ASSERT_EQ(b.voice.oscillator2RandomRatio[l], 1.0f);
            ASSERT_EQ(b.filterRandomRatio[l], 1.0f);
        }
    v->setVeltraDepth(1.0f);
    // Block 5, lane 2 is voice 22, well away from the first block, so the tuning must have reached
    // the later voices too.
    const float first = manager().voiceBlocks[5].voice.oscillator1RandomRatio[2];
    EXPECT_NE(first, 1.0f);
    // The bound is in octaves: 0.0192 * 1200 is about 23 cents either way. The added 1e-5 leaves
    // room for rounding.
    EXPECT_LE(std::fabs(std::log2(first)), 0.0192f + 1e-5f);
    // Setting the same depth again must not draw new random values, or held voices would jump in
    // pitch.
    v->setVeltraDepth(1.0f);
    EXPECT_EQ(manager().voiceBlocks[5].voice.oscillator1RandomRatio[2], first);
}

TEST_F(VeltraTest, a_voice_mode_change_silences_and_an_unknown_mode_plays_poly)
{
    on(60);
    run(32);
    v->setVoiceMode(VoiceModes::Mono);
    EXPECT_FALSE(manager().polyHandler.hasActiveVoices());
    v->setVoiceMode(static_cast<VoiceModes>(9));
    // The cast gives both pointers the type of the base class, so they can be compared as one
    // address.
    EXPECT_EQ(&manager().activeHandler(), static_cast<VoiceModeHandler *>(&manager().polyHandler));
    on(62);
    EXPECT_TRUE(manager().polyHandler.hasActiveVoices());
}

TEST_F(VeltraTest, mono_returns_to_the_held_note_with_glide)
{
    v->setVoiceMode(VoiceModes::Mono);
    auto &mono = manager().monoHandler;
    // The first note has nothing to slide from, so glide stays off. It comes on when a second note
    // is played over a held one.
    on(57); // A
    EXPECT_FALSE(v->state.global.glideEnabled);
    on(59); // B over A
    EXPECT_TRUE(v->state.global.glideEnabled);
    EXPECT_EQ(mono.currentNote, 59);
    // Releasing the sounding note falls back to the one still held, with the gate left open, so
    // the pitch slides without a new start.
    off(59);
    EXPECT_EQ(mono.currentNote, 57);
    EXPECT_TRUE(v->state.global.glideEnabled);
    EXPECT_EQ(gate(0), 1.0f);

    on(59);
    off(57); // not sounding: only leaves the stack
    EXPECT_EQ(mono.currentNote, 59);
    EXPECT_EQ(mono.noteCount, 1u);
    cc(64, 100.0f);
    // This empties the stack, yet the pedal keeps the gate open. Only when the pedal lifts do the
    // gate and the glide go off.
    off(59);
    EXPECT_EQ(gate(0), 1.0f) << "the pedal holds the last note";
    cc(64, 0.0f);
    EXPECT_EQ(gate(0), 0.0f);
    EXPECT_FALSE(v->state.global.glideEnabled);
}

TEST_F(VeltraTest, mono_lanes_carry_the_note_and_its_lower_octaves)
{
    v->setVoiceMode(VoiceModes::Mono);
    on(60, 127.0f, 1234);
    const auto &b = manager().voiceBlocks[0];
    for (std::size_t lane = 0; lane < 4; ++lane)
        EXPECT_EQ(manager().voiceNoteIds[lane], 1234u);
    // The lanes lie 0, 12, 12 and 24 semitones below the note, so lanes 1 and 2 share an octave.
    EXPECT_NEAR(b.voice.note[1], b.voice.note[0] - 12.0f, 1e-4);
    EXPECT_NEAR(b.voice.note[2], b.voice.note[0] - 12.0f, 1e-4);
    EXPECT_NEAR(b.voice.note[3], b.voice.note[0] - 24.0f, 1e-4);
    auto &mono = manager().monoHandler;
    // About -1 dB, the gain of a lane that is fully in.
    const float g = 0.8912506f;
    mono.setVoiceDepth(0.0f);
    EXPECT_EQ(mono.laneGains[0], g);
    EXPECT_EQ(mono.laneGains[1], 0.0f);
    // Depth brings the lower lanes in one after another: at 0.5 lane 1 is full, lane 2 at half and
    // lane 3 still silent.
    mono.setVoiceDepth(0.5f);
    EXPECT_FLOAT_EQ(mono.laneGains[1], g);
    EXPECT_FLOAT_EQ(mono.laneGains[2], g * 0.5f);
    EXPECT_EQ(mono.laneGains[3], 0.0f);
    mono.setVoiceDepth(1.0f);
    EXPECT_EQ(mono.laneGains[3], g);
    // With note 60 still held, 40 more notes would make 41 entries, but the count stops at 32.
    for (int n = 0; n < 40; ++n)
        on(20 + n);
    EXPECT_EQ(mono.noteCount, 32u) << "the stack is bounded";
}

TEST_F(VeltraTest, stereo_depth_1_puts_even_voices_left_and_odd_voices_right)
{
    v->setVoiceMode(VoiceModes::Stereo);
    v->setStereoVoiceDepth(1.0f);
    on(60);
    EXPECT_TRUE(voiceActive(0));
    EXPECT_TRUE(voiceActive(1));
    // Voice 1 alone: only the right channel carries it.
    manager().voiceBlocks[0].setVoiceGate(0, false);
    // This clears the level in all four lanes. Voice 1 still has its gate open and rises again,
    // while voice 0, whose gate is closed, stays at 0.
    manager().voiceBlocks[0].envelope1.level = Vec4(0.0f);
    // These 50 ms are thrown away, so the tail measured next starts well after the cut.
    run(2400);
    const auto tail = run(2400);
    // The floor on the right channel comes first: without it two silent channels could not be told
    // from a working pan. The 1e-6 below is -60 dB.
    EXPECT_GT(energy(tail, false), 1e-3);
    EXPECT_LT(energy(tail, true), energy(tail, false) * 1e-6);
}

TEST_F(VeltraTest, unison_at_depth_0_is_four_centred_undetuned_copies_at_minus_6_5_db)
{
    // The reference is a single poly voice with the same settings and note, against which the four
    // copies are held sample by sample.
    Veltra poly(kRate);
    for (Veltra *b : {v.get(), &poly}) {
        b->setEnvelope1AttackTime(0.001f);
        b->setEnvelope1SustainLevel(1.0f);
        b->setOscillator1Gain(0.5f);
        b->setFilterFrequency(20000.0f);
        b->setUnisonVoiceDepth(0.0f);
    }
    v->setVoiceMode(VoiceModes::Unison);
    v->onMidi(midi::NoteOn{69, 127.0f, 1000});
    poly.onMidi(midi::NoteOn{69, 127.0f, 1000});
    // The gain is about 0.473, so four copies in phase add up to about 1.893 times the one poly
    // voice.
    const float g = kelmara::dsp::fastDbToAmp<float>(-6.5f);
    double err = 0, ref = 0;
    for (int i = 0; i < 4800; ++i) {
        const auto u = v->tick();
        const auto p = poly.tick();
        EXPECT_EQ(u.left, u.right);
        err += std::pow(u.left - 4.0f * g * p.left, 2);
        ref += std::pow(4.0f * g * p.left, 2);
    }
    // The reference must carry real energy, or an error of 0 would prove nothing.
    EXPECT_GT(ref, 1.0);
    EXPECT_LT(err, ref * 1e-6);
}

TEST_F(VeltraTest, output_is_scaled_by_the_global_gain)
{
    Veltra full(kRate), half(kRate);
    for (Veltra *b : {&full, &half}) {
        b->setEnvelope1AttackTime(0.001f);
        b->setEnvelope1SustainLevel(1.0f);
        b->setOscillator1Gain(0.5f);
        b->onMidi(midi::NoteOn{60, 100.0f, 1000});
    }
    // Only the gain differs between the two blocks. A gain applied ahead of a stage that clips
    // would not give an exact half in every sample.
    half.setGlobalGain(0.5f);
    for (int i = 0; i < 2000; ++i) {
        const auto a = full.tick();
        const auto h = half.tick();
        ASSERT_FLOAT_EQ(h.left, a.left * 0.5f) << i;
    }
}

} // namespace
